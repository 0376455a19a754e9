// The GDI's face towards the rest of the platform layer: the screen a window DC draws into, and
// PNG capture of the screen or of any bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win_gdi.h"

namespace platform {

// Which parts of a screen were drawn into since its device last looked, in tiles of
// kTileWidth x kTileHeight pixels, so that a device showing the screen looks at those only.
// The GDI marks what every drawing call through a screen DC may have changed (kMaybe), and, for a
// screen with exactChanges, what its small copies and fills did change (kChanged: they compare
// as they write); marking is cheap and can be repeated. A device that keeps no track leaves the marks set.
struct ScreenDamage {
    static constexpr int kTileWidth = 32;
    static constexpr int kTileHeight = 8;
    static constexpr uint8_t kMaybe = 1;
    static constexpr uint8_t kChanged = 2;
    int width = 0, height = 0;  // of the screen the tiles were laid out for
    int columns = 0, rows = 0;
    std::vector<uint8_t> tiles;  // one byte a tile, row-major: 0, kMaybe or kChanged
    bool any = false;

    // Lays the tiles out for a screen of this size when it has another; all of them then count
    // as drawn.
    void Fit(int screenWidth, int screenHeight);
    // Marks the tiles under the pixels left..right-1, top..bottom-1 (cut to the screen); a tile
    // keeps the stronger of its mark and the new one.
    void Mark(int left, int top, int right, int bottom, uint8_t kind = kMaybe);
    void MarkAll();
    void Clear();
};

// A colour surface of 32-bit pixels 0x00RRGGBB, row-major, width pixels per row.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ScreenDamage damage;
    // Set by a device that shows only what changed: the GDI's small copies and fills then compare
    // as they write and mark only what they changed, as changed. (Comparing costs a read of each
    // row before its write, which a device that keeps no track need not pay.)
    bool exactChanges = false;
    // Marks pixels as drawn (kind: ScreenDamage::kMaybe or kChanged), laying the tiles out again
    // first if the buffer changed its size.
    void MarkDrawn(int left, int top, int right, int bottom,
                   uint8_t kind = ScreenDamage::kMaybe) {
        if (damage.width != width || damage.height != height) damage.Fit(width, height);
        damage.Mark(left, top, right, bottom, kind);
    }
};

// A DC that draws into `screen` (which must outlive it). Its point (0, 0) is the screen pixel
// (originX, originY); everything it draws is clipped to `visible`, a rectangle in screen pixels
// (right and bottom excluded), and to the screen. The screen's size and pixels are read at every
// drawing call, so the device may resize the buffer between calls. GetDeviceCaps answers the
// screen's size for HORZRES/VERTRES.
HDC GdiCreateScreenDC(PixelBuffer* screen, int originX, int originY, const RECT& visible);
void GdiDeleteScreenDC(HDC dc);

// Where a window's DC draws: the screen pixel of its point (0, 0), and the part of the screen
// the window shows in (rectangles that do not overlap, screen pixels): the windows above it
// take their part away.
struct ScreenPlacement {
    int originX = 0, originY = 0;
    std::vector<RECT> visible;
};
// A DC that draws into `screen` where `placement` says. The placement is asked for when the DC
// is made and again at the first drawing call after GdiScreenLayoutChanged, so a DC held while
// windows move, open or close keeps drawing only where its window shows.
HDC GdiCreateWindowDC(PixelBuffer* screen, std::function<ScreenPlacement()> placement);
// The windows moved, opened, closed or changed their order.
void GdiScreenLayoutChanged();

// Writes pixels (0x00RRGGBB, rows of stridePixels) as an 8-bit RGB PNG. False on any failure;
// a partly written file is removed.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int stridePixels);

// Writes a bitmap (colour or monochrome) as a PNG. False for a bad handle or a write failure.
bool GdiCaptureBitmapToPng(HBITMAP bitmap, const char* path);

}  // namespace platform
