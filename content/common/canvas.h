// Drawing for the pack's generators: a Cairo image surface to draw vector shapes on, and the
// steps that turn it into palette pictures (snapping, ordered dithering, outlines, 8-pixel
// widths) and into member files.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/common/pack_palette.h"
#include "tools/archive_tools/picture_members.h"

namespace content {

using archive_tools::IndexedPicture;

// An ARGB32 Cairo surface of a fixed size with its context; starts fully transparent. Sprites are
// drawn with antialiasing off (hard edges), so every pixel is either covered or not.
class Canvas {
  public:
    Canvas(int width, int height, bool antialias = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Sets the source colour to palette entry index as it shows.
    void SetColor(int index);
    // Fills the current path with palette entry index (and clears the path).
    void Fill(int index);

    // Each pixel's colour: alpha 0-255 and 8-bit red, green, blue (not premultiplied).
    struct Pixel {
        uint8_t alpha, red, green, blue;
    };
    Pixel At(int x, int y) const;

  private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// The nearest palette entry to a colour among the allowed ones (all 16 when empty; entry 0 is
// skipped for sprites, where it means transparent).
uint8_t NearestColor(uint8_t red, uint8_t green, uint8_t blue,
                     std::span<const uint8_t> allowed = {});

// A canvas as palette values. For sprites (transparentBelow > 0) pixels whose alpha is below it
// become 0 and the others the nearest colour other than 0; for screens every pixel gets its
// nearest colour, 0 included.
IndexedPicture SnapToPalette(const Canvas& canvas, int transparentBelow,
                             std::span<const uint8_t> allowed = {});

// Ordered dithering: the 8 x 8 Bayer threshold at (x, y) picks between two colours for a mix
// ratio t (0 gives first, 1 gives second), so that soft gradients need only two palette entries
// at a time and repeat exactly.
uint8_t DitherPick(int x, int y, uint8_t first, uint8_t second, double t);

// Gives every transparent pixel that touches an opaque one (up, down, left, right) the outline
// colour: the dark edge every sprite has.
void AddOutline(IndexedPicture& sprite, uint8_t outline = kBlack);

// The picture with transparent columns added on the right up to a multiple of 8 pixels.
IndexedPicture PadWidthTo8(const IndexedPicture& picture);

// Reads a pixel map: one text line per row, '.' or ' ' for transparent (0) and the hex digits
// 1-9 and a-f (or A-F) for the colours; shorter rows are padded with transparent. Lines starting
// with '#' are comments. False with *error naming the line of a bad character.
bool ParsePixelMap(std::string_view text, IndexedPicture* out, std::string* error);

// Copies picture into destination with its top left at (x, y), skipping transparent pixels
// (and everything that falls outside).
void Stamp(IndexedPicture& destination, const IndexedPicture& picture, int x, int y);

// Writes a member file (the bytes of a palette, screen or sheet) atomically. False with *error.
bool WriteMemberFile(const std::string& path, const std::vector<uint8_t>& data, std::string* error);

// The most one sheet of the pack holds. The engine keeps a sheet's sprite records in its small
// heap and unpacks all its pixels into one block while it loads, and a frame script may have six
// sheets loaded at once: these keep every sheet of ours well inside both.
inline constexpr size_t kSheetMostSprites = 60;
inline constexpr size_t kSheetMostPixelBytes = 160 * 1024;
inline constexpr int kSpriteMostSide = 399;

// Writes the sprite sheet member `name` into the folder `dir`, its pixels packed with method 2,
// refusing a sheet beyond the limits above. False with *error naming the sheet and the reason.
bool WriteSheetMember(const std::string& dir, const std::string& name,
                      std::span<const IndexedPicture> sprites, std::string* error);

}  // namespace content
