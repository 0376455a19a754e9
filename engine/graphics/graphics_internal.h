// Shared helpers of the drawing layer's files; not for use outside engine/graphics.
#pragma once

#include <winapi.h>

#include <cstddef>
#include <cstdint>

#include "engine/archive/resource_stream.h"
#include "engine/graphics/surfaces.h"

namespace graphics_detail {

// The pixels of a surface (kSceneWidth per row, top row first, 0x00RRGGBB), or null when the
// surface is not open, its bitmap does not give them, or direct access is off.
uint32_t* SurfaceBits(Surface surface);
// The C library's copy, reached through a pointer so that the compiler never expands it inline:
// an inlined copy of unknown length becomes a string move instruction that is slow to start on
// short rows, while the library's copy is fast at every length.
extern void* (*volatile gPixelCopy)(void*, const void*, size_t);
// Copies count pixels.
inline void CopyPixels(uint32_t* to, const uint32_t* from, size_t count) {
    gPixelCopy(to, from, count * sizeof(uint32_t));
}
// Whether a clip region is installed on the surfaces now.
bool ClipApplied();

// A sprite in the form drawn straight into surface pixels: its colours, and for each row the runs
// of opaque pixels.
struct FastSprite {
    int width = 0, height = 0;
    const uint32_t* colors = nullptr;   // width x height, row-major
    const uint32_t* rowRuns = nullptr;  // height + 1 indices into runs
    const uint16_t* runs = nullptr;     // (start, length) pairs
};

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

// An unsigned 16-bit value as the resources store it, low byte first; false when the data end.
inline bool ReadWord(ResStream stream, uint16_t* out) {
    uint8_t bytes[2];
    if (ResRead(bytes, 2, 1, stream) != 1) return false;
    *out = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

// Floor division by 8 for column arithmetic on any sign.
constexpr int FloorDiv8(int v) {
    return v >= 0 ? v / 8 : -((-v + 7) / 8);
}

}  // namespace graphics_detail
