// Sprite bitmaps and transparent drawing, plain, flipped or stretched.
#pragma once

#include <cstdint>

#include "engine/graphics/sprite_sheet.h"

// Flip flags of a draw.
constexpr int kFlipUpsideDown = 1;
constexpr int kFlipMirrored = 2;

// Whether mirrored copies may be built at all (on at start; off when memory is short).
void SetFlipEnabled(bool on);
bool FlipEnabled();

// 1-bit mask rows of a sprite: one byte per 8 pixels, most significant bit first, 1 where the pixel
// is not 0, rows padded to 16 bits. `pixels` is width / 2 bytes per row, left pixel in the high
// nibble; `out` holds MaskRowBytes(width) x height bytes.
int MaskRowBytes(int width);
void SpriteMaskBits(const uint8_t* pixels, int width, int height, uint8_t* out);
// One row of `width` 4-bit pixels mirrored left to right (for even widths: bytes end for end,
// nibbles swapped). `row` has width / 2 bytes, `out` (width + 1) / 2.
void MirrorPixelRow(const uint8_t* row, int width, uint8_t* out);

// Makes the bitmaps of one sprite (width and height already set) from its pixels, with the
// mirrored pair when asked and flipping is enabled. False when a bitmap could not be made.
bool SpriteBuild(Sprite* sprite, const uint8_t* pixels, bool mirrored);
// Draws the sprite with its top left at (x, y) into Draw.target, colour 0 transparent.
void SpriteDraw(const Sprite* sprite, int x, int y, int flags);
// The same, scaled to w x h; always from the normal pair.
void SpriteDrawStretched(const Sprite* sprite, int x, int y, int flags, int w, int h);
// Deletes everything SpriteBuild made for the sprite.
void SpriteDestroy(Sprite* sprite);
// Deletes the bitmaps of every sprite, then frees the sheet.
void SheetRelease(SpriteSheet* sheet);
