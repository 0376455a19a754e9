// The GDI's face towards the rest of the platform layer: the screen a window DC draws into, and
// PNG capture of the screen or of any bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win_gdi.h"

namespace platform {

// A colour surface of 32-bit pixels 0x00RRGGBB, row-major, width pixels per row.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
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
// The screen pixels a screen DC may draw into (the box around its visible part).
RECT GdiScreenDCBounds(HDC dc);

// Writes pixels (0x00RRGGBB, rows of stridePixels) as an 8-bit RGB PNG. False on any failure;
// a partly written file is removed.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int stridePixels);

// Writes a bitmap (colour or monochrome) as a PNG. False for a bad handle or a write failure.
bool GdiCaptureBitmapToPng(HBITMAP bitmap, const char* path);

}  // namespace platform
