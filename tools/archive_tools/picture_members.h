// Builds the picture members of an archive from indexed pixels: palettes ("PAL:"), screens
// ("SCR:") and sprite sheets ("BMP:"). Used by the content pack's generators and by test fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace archive_tools {

// A picture of colour values 0-15, rows from top to bottom. In sprites 0 is transparent.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height

    IndexedPicture() = default;
    IndexedPicture(int w, int h, uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// One palette entry as stored: red, green, blue, each 0-63.
using StoredColor = std::array<uint8_t, 3>;

// The rows of a picture two pixels per byte, the left one in the high four bits.
std::vector<uint8_t> PackNibbleRows(const IndexedPicture& picture);

// A "PAL:" member: one unpacked 768-byte "PAL:VGA:" chunk, the given entries first, the rest zero.
// False with *error for more than 256 entries or a component above 63.
bool PaletteMemberData(std::span<const StoredColor> colors, std::vector<uint8_t>* out,
                       std::string* error);

// A "SCR:" member: "SCR:DIM:" then "SCR:BIN:" packed with method (0, 1 or 2). False with *error
// when the width is not a multiple of 8, a size is 0 or above 65535, or a pixel is above 15.
bool ScreenMemberData(const IndexedPicture& picture, int method, std::vector<uint8_t>* out,
                      std::string* error);

// A "BMP:" member: "BMP:INF:" (count, widths, heights), "BMP:BIN:" (every sprite's rows in
// order) packed with method and, when withVga, a "BMP:VGA:" chunk of the same size that readers
// skip. False with *error for no sprites, more than 65535, a width not a multiple of 8, a size 0
// or above 65535, or a pixel above 15.
bool SheetMemberData(std::span<const IndexedPicture> sprites, int method, bool withVga,
                     std::vector<uint8_t>* out, std::string* error);

}  // namespace archive_tools
