// Shared helpers of the drawing layer's files, and the layer's process-wide state besides Draw;
// not for use outside engine/graphics.
#pragma once

#include <winapi.h>

#include <cstddef>
#include <cstdint>

#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "engine/graphics/palette.h"
#include "engine/graphics/surfaces.h"
#include "engine/graphics/update_rects.h"

namespace graphics_internal {

// ---- The layer's state ------------------------------------------------------------------------

// One of the three scene surfaces.
struct SurfaceRecord {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;  // the DC's own bitmap, put back before the DC is deleted
    uint32_t* bits = nullptr;    // the pixels, when the bitmap lets us at them (top row first)
};

struct SurfaceSet {
    static constexpr int kCount = 3;  // front, composite, background
    SurfaceRecord records[kCount];
    bool open = false;
    bool clipApplied = false;  // a clip region is installed on the surfaces
    bool directAccess = true;  // sprites and copies may work on the pixels
    HDC scratch = nullptr;     // for selecting sprite and picture bitmaps into
};

// Where and how the scene is shown.
struct Presentation {
    HWND window = nullptr;
    int windowWidth = 0, windowHeight = 0;  // the client size, 0 until the frame tells it
    HDC dc = nullptr;                       // a stand-in for the window's DC (tests, tools)
    PresentObserver observer = nullptr;
};

// The built-in 16 colours, current until a palette is applied.
inline constexpr ColorEntry kBuiltInColors[kPaletteEntries] = {
    {0, 0, 0},    {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 64, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},  {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

struct Colors {
    const ColorEntry* table = kBuiltInColors;  // the current colour table
    Palette* slots[kPaletteSlots] = {};
    Palette* applied = nullptr;
    ColorEntry* ownTable = nullptr;  // the table palettes are copied into, from the first apply on
};

struct DialogFont {
    bool created = false;
    bool resourceAdded = false;  // the font file was found and added
    HFONT handle = nullptr;
};

// The update-rectangle pool and its lists.
struct PoolBlock {
    PoolBlock* next = nullptr;
    UpdateRect* records = nullptr;
    int count = 0;
};

// Each list keeps a copy of its records' bounds in arrays, in list order from the tail (index 0)
// to the head (the last index), so that the merge walk tests a block of records at a time instead
// of following links. A list that grows beyond the arrays is walked through its links until it is
// emptied.
struct ListIndex {
    static constexpr int kCapacity = 128;
    static constexpr int kBlock = 8;  // records compared at once
    int count = 0;
    bool overflow = false;
    uint16_t left[kCapacity] = {}, top[kCapacity] = {}, right[kCapacity] = {},
             bottom[kCapacity] = {}, area[kCapacity] = {};
    UpdateRect* records[kCapacity] = {};
};

struct UpdatePool {
    PoolBlock* blocks = nullptr;
    UpdateRect* free = nullptr;
    UpdateRect* heads[kUpdateListHeads] = {};
    int lengths[kUpdateListHeads] = {};  // records in each list, so a merge walk needs no count
    ListIndex index[kUpdateListHeads];
};

struct TiledPicture {
    HBITMAP bitmap = nullptr;
    int width = 0, height = 0;
    int tileWidth = 0, tileHeight = 0;
    int viewX = 0, viewY = 0;
};

// The band heights of the last screen drawn, for tests.
struct ScreenBands {
    static constexpr int kKept = 64;
    int count = 0;
    int rows[kKept] = {};
};

// Everything the drawing layer keeps between calls, besides the drawing state of Draw.
struct GraphicsState {
    SurfaceSet surfaces;
    Presentation presentation;
    Colors colors;
    DialogFont font;
    UpdatePool updates;
    TiledPicture picture;
    ScreenBands screenBands;
    bool flipEnabled = true;         // mirrored copies may be built
    bool sheetWorkAreaLent = false;  // a sheet load has lent the packed reader a work area
    uint64_t sheetBuildBytes = 0;    // what the sheets loaded now cost once built, all together
};
extern GraphicsState Graphics;

// ---- Helpers ----------------------------------------------------------------------------------

// The pixels of a surface (kSceneWidth per row, top row first, 0x00RRGGBB), or null when the
// surface is not open, its bitmap does not give them, or direct access is off.
uint32_t* SurfaceBits(Surface surface);
// The C library's copy, reached through a pointer so that the compiler never expands it inline:
// an inlined copy of unknown length becomes a string move instruction that is slow to start on
// short rows, while the library's copy is fast at every length.
extern void* (*volatile g_pixelCopy)(void*, const void*, size_t);
// Copies count pixels.
inline void CopyPixels(uint32_t* to, const uint32_t* from, size_t count) {
    g_pixelCopy(to, from, count * sizeof(uint32_t));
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

// CopyRect from source to target; Draw.source and Draw.target stay as they were.
void CopyBetween(Surface source, Surface target, int x, int y, int w, int h);

// The header of a 32-bit DIB of width x height whose rows are stored top first.
BITMAPINFO TopDown32Info(int width, int height);
// A colour bitmap compatible with the surfaces, filled from a DIB.
HBITMAP CreateColorBitmap(const BITMAPINFO* info, const void* bits, int width, int height);
// An empty colour bitmap compatible with the surfaces.
HBITMAP CreateBlankColorBitmap(int width, int height);

// The text code selects its font into freshly opened surfaces.
void TextSurfacesOpened();
// Deletes the dialog font, once the surfaces it was selected into are closed (ResetDrawState).
void DeleteDialogFont();

// 4-bit DIB header plus 16 colours.
struct Dib16 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[16];
};
void InitDib16(Dib16* dib, int width, int height, bool blackZero);

// An unsigned 16-bit value as the resources store it, low byte first; false when the data end.
inline bool ReadWord(ResStream stream, uint16_t* out) {
    uint8_t word[2];
    if (ResRead(word, 2, 1, stream) != 1) return false;
    *out = bytes::ReadLe16(word);
    return true;
}

// Floor division by 8 for column arithmetic on any sign.
constexpr int FloorDiv8(int v) {
    return v >= 0 ? v / 8 : -((-v + 7) / 8);
}

}  // namespace graphics_internal
