// The tiled picture: one bitmap built from a sheet's tiles by the "BMP:MTX:" map, shown through a
// view offset that can be panned tile by tile.
#include "engine/graphics/tiled_picture.h"

#include <algorithm>
#include <cstdint>

#include "engine/archive/chunk_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/sprite_draw.h"
#include "engine/graphics/surfaces.h"

namespace {

using graphics_internal::ReadWord;

// Bitmaps above this size on a side are damaged maps, not pictures.
constexpr int64_t kMaxPictureSide = 32767;
// The view offset is not limited, but it must not overflow.
constexpr int64_t kMaxOffset = 1 << 30;

// The picture's part of the layer's record.
graphics_internal::TiledPicture& g_picture = graphics_internal::Graphics.picture;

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
        bitmap = graphics_internal::CreateBlankColorBitmap(static_cast<int>(width),
                                                           static_cast<int>(height));
    HDC pictureDC = bitmap ? CreateCompatibleDC(SurfaceDC(Surface::Front)) : nullptr;
    HDC scratch = graphics_internal::ScratchDC();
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
    g_picture = graphics_internal::TiledPicture{
        bitmap, static_cast<int>(width), static_cast<int>(height), tw, th, 0, 0};
    return true;
}

void TiledPictureDraw(int x, int y, int w, int h) {
    HDC target = SurfaceDC(Draw.target);
    HDC scratch = graphics_internal::ScratchDC();
    if (!g_picture.bitmap || !target || !scratch) return;
    // Only the part of the view that lies on the picture is copied; the rest of the target stays.
    int left = std::max(g_picture.viewX, 0), top = std::max(g_picture.viewY, 0);
    int right = std::min(g_picture.viewX + w, g_picture.width);
    int bottom = std::min(g_picture.viewY + h, g_picture.height);
    if (right > left && bottom > top) {
        HGDIOBJ previous = SelectObject(scratch, g_picture.bitmap);
        BitBlt(target, x + left - g_picture.viewX, y + top - g_picture.viewY, right - left,
               bottom - top, scratch, left, top, SRCCOPY);
        SelectObject(scratch, previous);
    }
    PresentRect(x, y, w, h);
}

void TiledPicturePan(int direction, int count) {
    if (!g_picture.bitmap) return;
    int64_t x = g_picture.viewX, y = g_picture.viewY;
    switch (direction) {
        case 0:
            y -= static_cast<int64_t>(count) * g_picture.tileHeight;
            break;
        case 1:
            y += static_cast<int64_t>(count) * g_picture.tileHeight;
            break;
        case 2:
            x -= static_cast<int64_t>(count) * g_picture.tileWidth;
            break;
        case 3:
            x += static_cast<int64_t>(count) * g_picture.tileWidth;
            break;
        default:
            return;
    }
    g_picture.viewX = static_cast<int>(std::clamp(x, -kMaxOffset, kMaxOffset));
    g_picture.viewY = static_cast<int>(std::clamp(y, -kMaxOffset, kMaxOffset));
}

void TiledPictureFree() {
    if (g_picture.bitmap) DeleteObject(g_picture.bitmap);
    g_picture = graphics_internal::TiledPicture{};
}

bool TiledPictureExists() {
    return g_picture.bitmap != nullptr;
}
