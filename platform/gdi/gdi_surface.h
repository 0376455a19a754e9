// The GDI's face towards the rest of the platform layer: the screen a window DC draws into, and
// PNG capture of the screen or of any bitmap.
#pragma once

#include <cstdint>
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

// Writes pixels (0x00RRGGBB, rows of stridePixels) as an 8-bit RGB PNG. False on any failure;
// a partly written file is removed.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int stridePixels);

// Writes a bitmap (colour or monochrome) as a PNG. False for a bad handle or a write failure.
bool GdiCaptureBitmapToPng(HBITMAP bitmap, const char* path);

}  // namespace platform
