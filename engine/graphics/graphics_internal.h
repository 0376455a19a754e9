// Shared helpers of the drawing layer's files; not for use outside engine/graphics.
#pragma once

#include <winapi.h>

#include <cstdint>

#include "engine/graphics/surfaces.h"

namespace graphics_detail {

// The palette code replaces the table the colour model reads.
void SetColorTable(const ColorEntry* table);
// Fills a 16-entry DIB colour table from the current colour table; entry 0 black when asked.
void FillDibColors(RGBQUAD* out, bool blackZero);

// A memory DC for selecting sprite and picture bitmaps into; lives while the surfaces are open
// (or is made on demand when they are not).
HDC ScratchDC();
void DeleteScratchDC();

// A colour bitmap compatible with the surfaces, filled from a DIB.
HBITMAP CreateColorBitmap(const BITMAPINFO* info, const void* bits, int width, int height);
// An empty colour bitmap compatible with the surfaces.
HBITMAP CreateBlankColorBitmap(int width, int height);

// The text code selects its font into freshly opened surfaces.
void TextSurfacesOpened();

// 4-bit DIB header plus 16 colours.
struct Dib16 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[16];
};
void InitDib16(Dib16* dib, int width, int height, bool blackZero);

// Floor division by 8 for column arithmetic on any sign.
constexpr int FloorDiv8(int v) {
    return v >= 0 ? v / 8 : -((-v + 7) / 8);
}

}  // namespace graphics_detail
