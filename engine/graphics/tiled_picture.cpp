// The tiled picture: one bitmap built from a sheet's tiles by the "BMP:MTX:" map, shown through a
// view offset that can be panned tile by tile.
#include <algorithm>
#include <cstdint>

#include "engine/archive/chunk_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/sprite_draw.h"
#include "engine/graphics/surfaces.h"

namespace {

using graphics_detail::ReadWord;

// Bitmaps above this size on a side are damaged maps, not pictures.
constexpr int64_t kMaxPictureSide = 32767;
// The view offset is not limited, but it must not overflow.
constexpr int64_t kMaxOffset = 1 << 30;

struct TiledPicture {
    HBITMAP bitmap = nullptr;
    int width = 0, height = 0;
    int tileWidth = 0, tileHeight = 0;
    int viewX = 0, viewY = 0;
};
TiledPicture gPicture;

// Reads the tile map; null when it is missing or no memory.
uint16_t* ReadTileMap(const char* name, uint16_t* cols, uint16_t* rows) {
    ResStream stream = ChunkOpen(name);
    if (!stream) return nullptr;
    uint16_t* tiles = nullptr;
    if (ChunkFind(stream, "BMP:MTX:", 0) != kChunkNotFound && ReadWord(stream, cols) &&
        ReadWord(stream, rows) && *cols > 0 && *rows > 0) {
        uint32_t count = static_cast<uint32_t>(*cols) * *rows;
        tiles = static_cast<uint16_t*>(BigAlloc(count * 2, kBigZeroFill));
        // A short map leaves the missing tiles at number 0.
        for (uint32_t i = 0; tiles && i < count; i++)
            if (!ReadWord(stream, &tiles[i])) break;
    }
    ChunkClose(stream);
    return tiles;
}

}  // namespace

bool TiledPictureLoad(const char* name) {
    TiledPictureFree();
    uint16_t cols = 0, rows = 0;
    uint16_t* tiles = ReadTileMap(name, &cols, &rows);
    if (!tiles) return false;
    SpriteSheet* sheet = SheetLoad(name, false);
    const Sprite* first = SheetSprite(sheet, 0);
    if (!first || first->width <= 0 || first->height <= 0) {
        SheetRelease(sheet);
        BigFree(tiles);
        return false;
    }
    int tw = first->width, th = first->height;
    int64_t width = static_cast<int64_t>(cols) * tw, height = static_cast<int64_t>(rows) * th;
    HBITMAP bitmap = nullptr;
    if (width <= kMaxPictureSide && height <= kMaxPictureSide)
        bitmap = graphics_detail::CreateBlankColorBitmap(static_cast<int>(width),
                                                         static_cast<int>(height));
    HDC pictureDC = bitmap ? CreateCompatibleDC(SurfaceDC(Surface::Front)) : nullptr;
    HDC scratch = graphics_detail::ScratchDC();
    if (!bitmap || !pictureDC || !scratch) {
        if (pictureDC) DeleteDC(pictureDC);
        if (bitmap) DeleteObject(bitmap);
        SheetRelease(sheet);
        BigFree(tiles);
        return false;
    }
    HGDIOBJ previousPicture = SelectObject(pictureDC, bitmap);
    PatBlt(pictureDC, 0, 0, static_cast<int>(width), static_cast<int>(height), BLACKNESS);
    // Column after column, each from top to bottom.
    for (int i = 0; i < cols; i++) {
        for (int j = 0; j < rows; j++) {
            const Sprite* tile = SheetSprite(sheet, tiles[i * rows + j]);
            if (!tile || !tile->image) continue;
            HGDIOBJ previous = SelectObject(scratch, tile->image);
            BitBlt(pictureDC, i * tw, j * th, tw, th, scratch, 0, 0, SRCCOPY);
            SelectObject(scratch, previous);
        }
    }
    SelectObject(pictureDC, previousPicture);
    DeleteDC(pictureDC);
    SheetRelease(sheet);
    BigFree(tiles);
    gPicture =
        TiledPicture{bitmap, static_cast<int>(width), static_cast<int>(height), tw, th, 0, 0};
    return true;
}

void TiledPictureDraw(int x, int y, int w, int h) {
    HDC target = SurfaceDC(Draw.target);
    HDC scratch = graphics_detail::ScratchDC();
    if (!gPicture.bitmap || !target || !scratch) return;
    // Only the part of the view that lies on the picture is copied; the rest of the target stays.
    int left = std::max(gPicture.viewX, 0), top = std::max(gPicture.viewY, 0);
    int right = std::min(gPicture.viewX + w, gPicture.width);
    int bottom = std::min(gPicture.viewY + h, gPicture.height);
    if (right > left && bottom > top) {
        HGDIOBJ previous = SelectObject(scratch, gPicture.bitmap);
        BitBlt(target, x + left - gPicture.viewX, y + top - gPicture.viewY, right - left,
               bottom - top, scratch, left, top, SRCCOPY);
        SelectObject(scratch, previous);
    }
    PresentRect(x, y, w, h);
}

void TiledPicturePan(int direction, int count) {
    if (!gPicture.bitmap) return;
    int64_t x = gPicture.viewX, y = gPicture.viewY;
    switch (direction) {
        case 0:
            y -= static_cast<int64_t>(count) * gPicture.tileHeight;
            break;
        case 1:
            y += static_cast<int64_t>(count) * gPicture.tileHeight;
            break;
        case 2:
            x -= static_cast<int64_t>(count) * gPicture.tileWidth;
            break;
        case 3:
            x += static_cast<int64_t>(count) * gPicture.tileWidth;
            break;
        default:
            return;
    }
    gPicture.viewX = static_cast<int>(std::clamp(x, -kMaxOffset, kMaxOffset));
    gPicture.viewY = static_cast<int>(std::clamp(y, -kMaxOffset, kMaxOffset));
}

void TiledPictureFree() {
    if (gPicture.bitmap) DeleteObject(gPicture.bitmap);
    gPicture = TiledPicture{};
}

bool TiledPictureExists() {
    return gPicture.bitmap != nullptr;
}
