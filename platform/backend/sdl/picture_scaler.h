// Showing a screen on a monitor or window of another size: where the picture goes (the largest
// rectangle of the screen's aspect that fits, centred, the rest black) and the scaling of any
// part of it. At whole multiples each screen pixel becomes a block of equal pixels; at other
// sizes a target pixel that straddles two screen pixels mixes them by how much of each it
// covers, so the pixels stay sharp and evenly sized. Below one the picture is filtered
// bilinearly.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi_surface.h"
#include "win_types.h"

namespace platform::sdl_internal {

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the source's aspect that fits the target, centred.
Placement FitPicture(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// Where a 32-bit target pixel keeps its red, green and blue bytes; the alpha bits, if any, are
// set to opaque.
struct PixelLayout {
    int redShift = 16, greenShift = 8, blueShift = 0;
    uint32_t alphaMask = 0;
    bool IsScreenLayout() const {
        return redShift == 16 && greenShift == 8 && blueShift == 0 && alphaMask == 0;
    }
};

class PictureScaler {
  public:
    // A source of sourceWidth x sourceHeight shown at `placement` in the target.
    void Configure(int sourceWidth, int sourceHeight, const Placement& placement);
    const Placement& Where() const { return placement_; }
    bool WholeMultiple() const { return wholeMultiple_; }

    // The target pixels (inside the placement) whose colour depends on the source rectangle.
    RECT TargetArea(const RECT& sourceRect) const;
    // Computes the target pixels of `area` (target coordinates, inside the placement) from the
    // source (0x00RRGGBB, sourceStride pixels a row) into the target (targetStride pixels a row).
    void Draw(const uint32_t* source, int sourceStride, uint32_t* target, int targetStride,
              const RECT& area, const PixelLayout& layout) const;

  private:
    // A target column or row mixes source index `first` with `second` by weight/256 of second.
    struct Tap {
        int first = 0, second = 0;
        uint32_t weight = 0;
    };
    static std::vector<Tap> Taps(int sourceLength, int targetLength);

    Placement placement_;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    bool wholeMultiple_ = false;
    std::vector<Tap> columns_, rows_;
};

// Finds what changed on the screen since it was last looked at, without a copy of it: the screen
// is cut into tiles, and a tile whose pixels hash to another value than last time has changed.
// Only the tiles the GDI marked as drawn are looked at.
class ChangeTracker {
  public:
    static constexpr int kTileWidth = ScreenDamage::kTileWidth;
    static constexpr int kTileHeight = ScreenDamage::kTileHeight;

    // Looks at the tiles of the screen (0x00RRGGBB, width pixels a row) marked in `damage`, clears
    // the marks, and returns the rectangles that changed: one per band of tile rows with changes,
    // as wide as the changed tiles. A screen of another size than last time counts as changed
    // everywhere.
    std::vector<RECT> Take(const uint32_t* screen, int width, int height, ScreenDamage& damage);

  private:
    // The hashes of the marked tiles of one band of tiles, into bandHashes_[column].
    void BandHashes(const uint32_t* screen, int row, const uint8_t* marks);

    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    std::vector<uint64_t> hashes_;
    std::vector<uint64_t> bandHashes_, bandLanes_;  // one band's hashes, and its four lanes a tile
};

}  // namespace platform::sdl_internal
