// Sprite bitmaps (image, 1-bit mask, optional mirrored pair) and transparent drawing.
#include "engine/graphics/sprite_draw.h"

#include <cstring>

#include "engine/archive/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surfaces.h"

namespace {

// Destination AND NOT source: where the mask (turned to all ones) is opaque the target becomes 0.
constexpr DWORD kRopDestAndNotSource = 0x00220326;

bool gFlipEnabled = true;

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
    graphics_detail::Dib16 dib;
    graphics_detail::InitDib16(&dib, width, height, true);
    HBITMAP image = graphics_detail::CreateColorBitmap(reinterpret_cast<const BITMAPINFO*>(&dib),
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

void DeleteBitmap(HBITMAP& bitmap) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
}

// The two copies of a draw: mask, then image, each as one (possibly mirroring) stretch.
void DrawPair(HBITMAP image, HBITMAP mask, int srcW, int srcH, int x, int y, int w, int h,
              bool flipX, bool flipY) {
    HDC target = SurfaceDC(DrawTarget);
    HDC scratch = graphics_detail::ScratchDC();
    if (!target || !scratch || !image || !mask) return;
    int dx = flipX ? x + w : x, dw = flipX ? -w : w;
    int dy = flipY ? y + h : y, dh = flipY ? -h : h;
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
    gFlipEnabled = on;
}
bool FlipEnabled() {
    return gFlipEnabled;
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
    if (ok && mirrored && gFlipEnabled) {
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
    SetClip(ClipRect.on);
    if (usePair) {
        // The ready-made mirrored pair is drawn as it is, never turned upside down.
        DrawPair(sprite->mirroredImage, sprite->mirroredMask, w, h, x, y, w, h, false, false);
    } else {
        DrawPair(sprite->image, sprite->mask, w, h, x, y, w, h, mirrored,
                 (flags & kFlipUpsideDown) != 0);
    }
    SetClip(false);
    PresentRect(x, y, w, h);
}

void SpriteDrawStretched(const Sprite* sprite, int x, int y, int flags, int w, int h) {
    if (!sprite || !sprite->image || !sprite->mask) return;
    SetClip(ClipRect.on);
    if (w != 0 && h != 0)
        DrawPair(sprite->image, sprite->mask, sprite->width, sprite->height, x, y, w, h,
                 (flags & kFlipMirrored) != 0, (flags & kFlipUpsideDown) != 0);
    SetClip(false);
    PresentRect(x, y, w, h);
}

void SheetRelease(SpriteSheet* sheet) {
    if (!sheet) return;
    for (int k = 0; k < sheet->count; k++) {
        Sprite& s = sheet->records[k];
        DeleteBitmap(s.image);
        DeleteBitmap(s.mask);
        DeleteBitmap(s.mirroredImage);
        DeleteBitmap(s.mirroredMask);
    }
    SheetFree(sheet);
}
