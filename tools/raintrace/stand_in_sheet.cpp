/*
 * Builds an 8-bit bitmap in memory, laid out as a bitmap resource: header, colour table, then
 * pixels. MakeStandInSheet goes through every band and glyph, has DrawGlyph turn the glyph's
 * stroke bits into Line calls on a small tile, and copies the tile into its place in the sheet.
 * The shape of a glyph is the same in all bands; only the colour index changes. Nothing is kept
 * between calls, and the caller owns the returned bytes.
 */
#include "tools/raintrace/stand_in_sheet.h"

#include <winapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTile = 14, kGlyphs = 26, kBands = 5;
// The sheet is 364 x 70 pixels. Rows of a bitmap are padded to a multiple of 4 bytes, and 364 is
// one already, so the code can treat the rows as adjoining; another tile width or glyph count may
// need padding.
constexpr int kWidth = kTile * kGlyphs, kHeight = kTile * kBands;

// Strokes on a 3 x 5 grid of points inside the tile: the six sides of two stacked squares, the
// middle bar, two diagonals and two short ticks. Each glyph takes its own set.
enum Stroke {
    kTop = 1 << 0,
    kMiddle = 1 << 1,
    kBottom = 1 << 2,
    kUpperLeft = 1 << 3,
    kUpperRight = 1 << 4,
    kLowerLeft = 1 << 5,
    kLowerRight = 1 << 6,
    kRise = 1 << 7,
    kFall = 1 << 8,
    kTick = 1 << 9,
    kDot = 1 << 10,
};

// The position in this table is the glyph's column in the sheet.
constexpr int kGlyphStrokes[kGlyphs] = {
    kTop | kBottom | kUpperLeft | kUpperRight | kLowerLeft | kLowerRight,
    kUpperLeft | kLowerLeft | kTick,
    kTop | kMiddle | kBottom | kUpperLeft | kLowerRight,
    kTop | kMiddle | kBottom | kUpperLeft | kLowerLeft,
    kMiddle | kUpperRight | kUpperLeft | kLowerLeft,
    kTop | kMiddle | kBottom | kUpperRight | kLowerLeft,
    kTop | kMiddle | kBottom | kUpperRight | kLowerLeft | kLowerRight,
    kTop | kUpperLeft | kFall,
    kTop | kMiddle | kBottom | kUpperLeft | kUpperRight | kLowerLeft | kLowerRight,
    kTop | kMiddle | kBottom | kUpperLeft | kUpperRight | kLowerLeft,
    kRise | kFall,
    kRise | kMiddle | kDot,
    kFall | kBottom | kTick,
    kTop | kRise | kBottom,
    kUpperRight | kLowerRight | kMiddle | kDot,
    kTop | kUpperLeft | kLowerLeft | kDot,
    kMiddle | kTick | kDot,
    kRise | kUpperLeft | kLowerRight,
    kFall | kUpperRight | kLowerLeft,
    kTop | kMiddle | kTick,
    kBottom | kMiddle | kDot | kLowerLeft,
    kTop | kBottom | kRise,
    kUpperLeft | kUpperRight | kMiddle | kLowerLeft | kLowerRight,
    kTop | kUpperRight | kLowerRight | kBottom | kTick,
    kMiddle | kRise | kFall | kDot,
    kTop | kMiddle | kLowerRight | kUpperLeft | kTick,
};

// Steps along the longer of the two distances, so that the stroke has no gaps, and paints both end
// points. From (3, 11) to (9, 2) there are 9 steps, and step 3 falls on (5, 8).
void Line(unsigned char* tile, int x0, int y0, int x1, int y1, unsigned char index) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s) {
        // With equal end points steps is 0; the test avoids dividing by it and paints a single
        // spot.
        const int x = steps ? x0 + (x1 - x0) * s / steps : x0;
        const int y = steps ? y0 + (y1 - y0) * s / steps : y0;
        // Two pixels wide, so that a stroke reads at 14 pixels.
        for (int dx = 0; dx < 2; ++dx) {
            const int px = x + dx;
            // Without the bound on px, a stroke at the right edge would run on into the next row
            // of the tile.
            if (px >= 0 && px < kTile && y >= 0 && y < kTile) tile[y * kTile + px] = index;
        }
    }
}

void DrawGlyph(int strokes, unsigned char index, unsigned char* tile) {
    // Mirrored: the vertical strokes stand on the right where a digit has them on the left.
    const int left = 9, right = 3, top = 2, middle = 6, bottom = 11;
    if (strokes & kTop) Line(tile, right, top, left, top, index);
    if (strokes & kMiddle) Line(tile, right, middle, left, middle, index);
    if (strokes & kBottom) Line(tile, right, bottom, left, bottom, index);
    if (strokes & kUpperLeft) Line(tile, left, top, left, middle, index);
    if (strokes & kUpperRight) Line(tile, right, top, right, middle, index);
    if (strokes & kLowerLeft) Line(tile, left, middle, left, bottom, index);
    if (strokes & kLowerRight) Line(tile, right, middle, right, bottom, index);
    if (strokes & kRise) Line(tile, right, bottom, left, top, index);
    if (strokes & kFall) Line(tile, right, top, left, bottom, index);
    // The tick takes rows 0 and 1 and the dot rows 12 and 13, clear of the other strokes, which
    // stay within rows 2 to 11.
    if (strokes & kTick) Line(tile, 6, 0, 6, 1, index);
    if (strokes & kDot) Line(tile, 6, 12, 6, 13, index);
}

}  // namespace

std::vector<unsigned char> MakeStandInSheet() {
    // 40 bytes of header, 1024 of colours and 25480 of pixels, 26544 in all. The vector starts
    // zeroed.
    std::vector<unsigned char> data(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) +
                                    size_t(kWidth) * kHeight);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kWidth;
    // A positive height means that the bottom row is stored first, which the copy at the end has
    // to follow.
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    header.biClrUsed = 256;
    std::memcpy(data.data(), &header, sizeof header);
    // Index 0 black; 1 to 4 the body levels, dim to bright; 5 the pale highlight; the rest a
    // ramp of greens so that every entry is one.
    auto* table = reinterpret_cast<RGBQUAD*>(data.data() + sizeof header);
    // An RGBQUAD holds blue, green, red and a reserved byte in that order, so {10, 70, 0, 0} is a
    // dark green.
    const RGBQUAD levels[6] = {{0, 0, 0, 0},      {10, 70, 0, 0},    {20, 120, 10, 0},
                               {30, 175, 20, 0},  {50, 235, 40, 0},  {200, 255, 200, 0}};
    for (int i = 0; i < 256; ++i)
        table[i] = i < 6 ? levels[i]
                         : RGBQUAD{static_cast<BYTE>(i / 4), static_cast<BYTE>(i),
                                   static_cast<BYTE>(i / 4), 0};
    unsigned char* bits = data.data() + sizeof header + 256 * sizeof(RGBQUAD);
    unsigned char tile[kTile * kTile];
    for (int band = 0; band < kBands; ++band)
        for (int glyph = 0; glyph < kGlyphs; ++glyph) {
            // Line writes only the pixels of a stroke, so the previous glyph has to be wiped to
            // index 0, the black background.
            std::memset(tile, 0, sizeof tile);
            // Index 0 is the background, so band 0 draws with index 1 and band 4 with index 5, the
            // highlight.
            DrawGlyph(kGlyphStrokes[glyph], static_cast<unsigned char>(band + 1), tile);
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    const int sheetY = band * kTile + y;
                    // Turns the sheet upside down for the bottom-up order: sheet row 0 goes to
                    // stored row 69 and sheet row 69 to stored row 0.
                    bits[size_t(kHeight - 1 - sheetY) * kWidth + size_t(glyph * kTile + x)] =
                        tile[y * kTile + x];
                }
        }
    return data;
}
