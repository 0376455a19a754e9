// Sprite sheets: a numbered set of sprites read from a "BMP:" resource. Loading unpacks every
// sprite's pixels and turns them into bitmaps at once (sprite_draw.h); the pixels are then
// discarded. Colours are those of the current colour table at load time.
#pragma once

#include <winapi.h>

#include <cstdint>

#include "engine/archive/resource_stream.h"

// The packed pixels are unpacked in pieces of this size.
constexpr uint32_t kSheetReadPiece = 32767;
// A load lends the packed reader an LZW work area of kSheetLoanBytes from the small-block heap
// when the heap has room for it and kSheetHeapReserve bytes more (a trial allocation of both
// tells), so that the loan never takes the heap's last bytes; else the reader allocates its own.
constexpr uint32_t kSheetLoanBytes = 15044;
constexpr uint32_t kSheetHeapReserve = 512;

struct Sprite {
    HBITMAP image = nullptr;  // the picture, transparent pixels black
    HBITMAP mask = nullptr;   // 1-bit: 1 where opaque
    int16_t width = 0, height = 0;
    HBITMAP mirroredImage = nullptr;  // left-right mirrored pair, or none
    HBITMAP mirroredMask = nullptr;
    // The same picture in the drawing layer's own form, for drawing straight into surface pixels.
    void* direct = nullptr;
};

struct SpriteSheet {
    Sprite** list = nullptr;  // count entries, then null
    Sprite* records = nullptr;
    int16_t count = 0;
    // Where the two blocks came from: the small-block heap, or the large one when the small heap
    // could not hold them.
    bool recordsLarge = false;
    bool sheetLarge = false;
    uint64_t buildBytes = 0;  // its share of the budget of all loaded sheets
};

// Loads the named sheet; null on failure. With `mirrored` (the frame scripts' mirror request) every
// sprite also gets its mirrored pair, when the flip-enable flag is on. A sheet with a sprite wider
// or taller than 2,048 pixels, or one whose bitmaps (mirrored pairs included) and pixels would
// take more than 64 MB once built, is damaged and fails before anything is made. All sheets loaded
// at once may take 128 MB together; a load beyond that fails like a load without memory.
SpriteSheet* SheetLoad(const char* name, bool mirrored = false);
// The same from an open resource, which is left open.
SpriteSheet* SheetLoad(ResStream stream, bool mirrored = false);
int SheetCount(const SpriteSheet* sheet);                   // 0 for none
Sprite* SheetSprite(const SpriteSheet* sheet, int number);  // null when out of range
// Releases the records and the list; the bitmaps must be gone (SheetRelease does both).
void SheetFree(SpriteSheet* sheet);
