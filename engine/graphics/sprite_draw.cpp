// Sprite bitmaps (image, 1-bit mask, optional mirrored pair) and transparent drawing.
#include "engine/graphics/sprite_draw.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surfaces.h"

using graphics_internal::Graphics;

namespace {

// Destination AND NOT source: where the mask (turned to all ones) is opaque the target becomes 0.
constexpr DWORD kRopDestAndNotSource = 0x00220326;

inline uint8_t PixelAt(const uint8_t* row, int rowBytes, int i) {
    if (i / 2 >= rowBytes) return 0;
    uint8_t b = row[i / 2];
    return (i & 1) ? (b & 15) : (b >> 4);
}

// Mask rows from pixel rows of `stride` bytes.
void MaskBits(const uint8_t* pixels, int width, int height, int stride, uint8_t* out) {
    int maskRow = MaskRowBytes(width);
    std::memset(out, 0, static_cast<size_t>(maskRow) * height);
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        uint8_t* m = out + static_cast<size_t>(y) * maskRow;
        for (int x = 0; x < width; x++)
            if (PixelAt(row, stride, x)) m[x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
}

// The colour image from pixel rows of `stride` bytes; pixel value 0 becomes black.
HBITMAP MakeImage(const uint8_t* pixels, int width, int height, int stride) {
    int dibStride = (width + 7) / 8 * 4;
    auto* bits = static_cast<uint8_t*>(
        BigAlloc(static_cast<uint32_t>(dibStride) * static_cast<uint32_t>(height), kBigZeroFill));
    if (!bits) return nullptr;
    // The format stores the bottom row first.
    int copy = stride < dibStride ? stride : dibStride;
    for (int y = 0; y < height; y++)
        std::memcpy(bits + static_cast<size_t>(height - 1 - y) * dibStride,
                    pixels + static_cast<size_t>(y) * stride, copy);
    graphics_internal::Dib16 dib;
    graphics_internal::InitDib16(&dib, width, height, true);
    HBITMAP image = graphics_internal::CreateColorBitmap(reinterpret_cast<const BITMAPINFO*>(&dib),
                                                         bits, width, height);
    BigFree(bits);
    return image;
}

HBITMAP MakeMask(const uint8_t* pixels, int width, int height, int stride) {
    auto* bits = static_cast<uint8_t*>(BigAlloc(
        static_cast<uint32_t>(MaskRowBytes(width)) * static_cast<uint32_t>(height), kBigZeroFill));
    if (!bits) return nullptr;
    MaskBits(pixels, width, height, stride, bits);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, bits);
    BigFree(bits);
    return mask;
}

// The direct form: one large block holding the record, the run table, the runs and the colours.
void* MakeDirect(const uint8_t* pixels, int width, int height, int stride) {
    using graphics_internal::FastSprite;
    uint32_t runCount = 0;
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; x++)
            if (PixelAt(row, stride, x) && (x == 0 || !PixelAt(row, stride, x - 1))) runCount++;
    }
    size_t pixelsCount = static_cast<size_t>(width) * height;
    size_t bytes = sizeof(FastSprite) + pixelsCount * 4 + (static_cast<size_t>(height) + 1) * 4 +
                   static_cast<size_t>(runCount) * 4;
    if (bytes > 0x7FFFFFFF) return nullptr;
    auto* block = static_cast<uint8_t*>(BigAlloc(static_cast<uint32_t>(bytes), 0));
    if (!block) return nullptr;
    auto* fast = new (block) FastSprite;
    auto* colors = reinterpret_cast<uint32_t*>(block + sizeof(FastSprite));
    auto* rowRuns = colors + pixelsCount;
    auto* runs = reinterpret_cast<uint16_t*>(rowRuns + height + 1);
    const ColorEntry* table = CurrentColorTable();
    uint32_t r = 0;
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        rowRuns[y] = r;
        for (int x = 0; x < width; x++) {
            uint8_t v = PixelAt(row, stride, x);
            const ColorEntry& e = table[v];
            colors[static_cast<size_t>(y) * width + x] =
                v ? static_cast<uint32_t>(e.red << 16 | e.green << 8 | e.blue) : 0;
            if (!v) continue;
            if (x == 0 || !PixelAt(row, stride, x - 1)) {
                runs[2 * r] = static_cast<uint16_t>(x);
                runs[2 * r + 1] = 0;
                r++;
            }
            runs[2 * r - 1]++;
        }
    }
    rowRuns[height] = r;
    fast->width = width;
    fast->height = height;
    fast->colors = colors;
    fast->rowRuns = rowRuns;
    fast->runs = runs;
    return fast;
}

// Draws a sprite straight into the target's pixels, clipped as the clip region would clip it.
// False when the target gives no pixels or a clip region other than ours is in force.
bool DrawDirect(const Sprite* sprite, int x, int y, bool flipX, bool flipY) {
    const auto* fast = static_cast<const graphics_internal::FastSprite*>(sprite->direct);
    uint32_t* bits = graphics_internal::SurfaceBits(Draw.target);
    if (!fast || !bits || graphics_internal::ClipApplied()) return false;
    int left = 0, top = 0, right = kSceneWidth, bottom = kSceneHeight;
    if (Draw.clip.on) {
        left = std::max<int>(left, Draw.clip.left);
        top = std::max<int>(top, Draw.clip.top);
        right = std::min<int>(right, Draw.clip.right + 1);
        bottom = std::min<int>(bottom, Draw.clip.bottom + 1);
    }
    GdiFlush();
    // Locals, so that the copies in the loop do not make the compiler read the record again.
    const int w = fast->width, h = fast->height;
    const uint32_t* const allColors = fast->colors;
    const uint32_t* const rowRuns = fast->rowRuns;
    const uint16_t* const runs = fast->runs;
    // Rows wholly between the side edges need no cutting.
    const bool inside = x >= left && x + w <= right;
    const int j0 = std::max(0, top - y), j1 = std::min(h, bottom - y);
    for (int j = j0; j < j1; j++) {
        int sj = flipY ? h - 1 - j : j;
        const uint32_t* colors = allColors + static_cast<size_t>(sj) * w;
        uint32_t* dest = bits + static_cast<size_t>(y + j) * kSceneWidth;
        for (uint32_t r = rowRuns[sj], end = rowRuns[sj + 1]; r < end; r++) {
            int start = runs[2 * r], length = runs[2 * r + 1];
            if (!flipX) {
                if (inside) {
                    graphics_internal::CopyPixels(dest + x + start, colors + start,
                                                  static_cast<size_t>(length));
                    continue;
                }
                int d0 = std::max(x + start, left), d1 = std::min(x + start + length, right);
                if (d1 > d0)
                    graphics_internal::CopyPixels(dest + d0, colors + (d0 - x),
                                                  static_cast<size_t>(d1 - d0));
            } else {
                // Source column s lands on x + w - 1 - s.
                int d0 = std::max(x + w - start - length, left);
                int d1 = std::min(x + w - start, right);
                for (int d = d0; d < d1; d++) dest[d] = colors[x + w - 1 - d];
            }
        }
    }
    return true;
}

void DeleteBitmap(HBITMAP& bitmap) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
}

// The two copies of a draw: mask, then image, each as one (possibly mirroring) stretch.
void DrawPair(HBITMAP image, HBITMAP mask, int srcW, int srcH, int x, int y, int w, int h,
              bool flipX, bool flipY) {
    HDC target = SurfaceDC(Draw.target);
    HDC scratch = graphics_internal::ScratchDC();
    if (!target || !scratch || !image || !mask) return;
    // A negative extent copies from the given pixel toward smaller coordinates, so a flip starts
    // at the last column (row) of the box: the picture stays in its own rectangle, exactly where
    // the ready-made mirrored pair would be drawn.
    int dx = flipX ? x + w - 1 : x, dw = flipX ? -w : w;
    int dy = flipY ? y + h - 1 : y, dh = flipY ? -h : h;
    bool plain = dw == srcW && dh == srcH;
    HGDIOBJ previous = SelectObject(scratch, mask);
    for (int step = 0; step < 2; step++) {
        DWORD rop = step == 0 ? kRopDestAndNotSource : SRCPAINT;
        if (step == 1) SelectObject(scratch, image);
        if (plain)
            BitBlt(target, x, y, w, h, scratch, 0, 0, rop);
        else
            StretchBlt(target, dx, dy, dw, dh, scratch, 0, 0, srcW, srcH, rop);
    }
    SelectObject(scratch, previous);
}

}  // namespace

void SetFlipEnabled(bool on) {
    Graphics.flipEnabled = on;
}
bool FlipEnabled() {
    return Graphics.flipEnabled;
}

int MaskRowBytes(int width) {
    return (width + 15) / 16 * 2;
}

void SpriteMaskBits(const uint8_t* pixels, int width, int height, uint8_t* out) {
    MaskBits(pixels, width, height, width / 2, out);
}

void MirrorPixelRow(const uint8_t* row, int width, uint8_t* out) {
    int rowBytes = width / 2;
    std::memset(out, 0, static_cast<size_t>(width + 1) / 2);
    for (int i = 0; i < width; i++) {
        uint8_t v = PixelAt(row, rowBytes, width - 1 - i);
        out[i / 2] |= static_cast<uint8_t>((i & 1) ? v : v << 4);
    }
}

bool SpriteBuild(Sprite* sprite, const uint8_t* pixels, bool mirrored) {
    if (!sprite) return false;
    int width = sprite->width, height = sprite->height;
    if (width <= 0 || height <= 0 || !pixels) return false;
    int stride = width / 2;
    sprite->mask = MakeMask(pixels, width, height, stride);
    sprite->image = MakeImage(pixels, width, height, stride);
    bool ok = sprite->mask && sprite->image;
    // Without it the sprite is still drawn, through the bitmaps.
    if (ok) sprite->direct = MakeDirect(pixels, width, height, stride);
    if (ok && mirrored && Graphics.flipEnabled) {
        int mirroredStride = (width + 1) / 2;
        auto* flipped = static_cast<uint8_t*>(
            BigAlloc(static_cast<uint32_t>(mirroredStride) * static_cast<uint32_t>(height), 0));
        if (flipped) {
            for (int y = 0; y < height; y++)
                MirrorPixelRow(pixels + static_cast<size_t>(y) * stride, width,
                               flipped + static_cast<size_t>(y) * mirroredStride);
            sprite->mirroredImage = MakeImage(flipped, width, height, mirroredStride);
            sprite->mirroredMask = MakeMask(flipped, width, height, mirroredStride);
            BigFree(flipped);
        }
        // Half a pair is no pair: drawing then mirrors the normal one.
        if (!sprite->mirroredImage || !sprite->mirroredMask) {
            DeleteBitmap(sprite->mirroredImage);
            DeleteBitmap(sprite->mirroredMask);
        }
    }
    return ok;
}

void SpriteDraw(const Sprite* sprite, int x, int y, int flags) {
    if (!sprite || !sprite->image || !sprite->mask) return;
    int w = sprite->width, h = sprite->height;
    bool mirrored = (flags & kFlipMirrored) != 0;
    bool usePair = mirrored && sprite->mirroredImage && sprite->mirroredMask;
    // The ready-made mirrored pair is drawn as it is, never turned upside down.
    bool upsideDown = (flags & kFlipUpsideDown) != 0 && !usePair;
    if (DrawDirect(sprite, x, y, mirrored, upsideDown)) {
        PresentRect(x, y, w, h);
        return;
    }
    SetClip(Draw.clip.on);
    if (usePair)
        DrawPair(sprite->mirroredImage, sprite->mirroredMask, w, h, x, y, w, h, false, false);
    else
        DrawPair(sprite->image, sprite->mask, w, h, x, y, w, h, mirrored, upsideDown);
    SetClip(false);
    PresentRect(x, y, w, h);
}

void SpriteDrawStretched(const Sprite* sprite, int x, int y, int flags, int w, int h) {
    if (!sprite || !sprite->image || !sprite->mask) return;
    SetClip(Draw.clip.on);
    if (w != 0 && h != 0)
        DrawPair(sprite->image, sprite->mask, sprite->width, sprite->height, x, y, w, h,
                 (flags & kFlipMirrored) != 0, (flags & kFlipUpsideDown) != 0);
    SetClip(false);
    PresentRect(x, y, w, h);
}

void SpriteDestroy(Sprite* sprite) {
    if (!sprite) return;
    DeleteBitmap(sprite->image);
    DeleteBitmap(sprite->mask);
    DeleteBitmap(sprite->mirroredImage);
    DeleteBitmap(sprite->mirroredMask);
    BigFree(sprite->direct);
    sprite->direct = nullptr;
}

void SheetRelease(SpriteSheet* sheet) {
    if (!sheet) return;
    for (int k = 0; k < sheet->count; k++) SpriteDestroy(&sheet->records[k]);
    SheetFree(sheet);
}
