// Device-dependent bitmaps: monochrome and colour bitmaps, compatible bitmaps, their bits.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_internal.h"
#include "internal/bytes.h"

namespace platform::gdi {

const std::array<uint32_t, 256>& EightBitTable();
const std::array<uint32_t, 16>& FourBitTable();

namespace {

constexpr int64_t kMaxBitmapPixels = int64_t(1) << 26;

// Bytes per row of a device-dependent bitmap: rows are padded to whole 16-bit words.
size_t DdbStride(int width, int bits) {
    // Rounds up to words, then counts bytes: 17 pixels of 1 bit give (17 + 15) / 16 = 2 words, 4
    // bytes; 3 pixels of 24 bits give 87 / 16 = 5 words, 10 bytes.
    return ((size_t(width) * size_t(bits) + 15) / 16) * 2;
}

// Reads the pixel x of a packed row of the given depth as 0x00RRGGBB (1 bit: 0 or white).
uint32_t ReadPacked(const uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kMonoWhite : 0u;
        case 4:
            return FourBitTable()[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        case 8:
            return EightBitTable()[row[x]];
        case 16: {
            // Five bits a channel, widened by repeating the top three bits below, so that 31
            // becomes 248 + 7 = 255 and full intensity stays full.
            uint32_t v = bytes::ReadLe16(row + 2 * x);
            uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
            return (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) |
                   ((b << 3) | (b >> 2));
        }
        case 24: {
            return bytes::ReadLe24(row + 3 * x);
        }
        case 32: {
            return bytes::ReadLe24(row + 4 * x);
        }
        default:
            return 0;
    }
}

// Packs one 0x00RRGGBB pixel. At 1 bit any nonzero colour sets the bit; at 16 bits the low three
// bits of each channel are lost, so 0x81 comes back from ReadPacked as 0x84.
void WritePacked(uint8_t* row, int x, int bits, uint32_t v) {
    switch (bits) {
        case 1:
            if (v & kRgbMask)
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            else
                row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
            break;
        case 32:
            bytes::WriteLe32(row + 4 * x, v & kRgbMask);
            break;
        case 24:
            bytes::WriteLe24(row + 3 * x, v);
            break;
        case 16: {
            uint32_t w = (((v >> 19) & 0x1F) << 10) | (((v >> 11) & 0x1F) << 5) | ((v >> 3) & 0x1F);
            bytes::WriteLe16(row + 2 * x, uint16_t(w));
            break;
        }
        default:
            break;  // indexed depths are read-only here
    }
}

}  // namespace

std::unique_ptr<Bitmap> MakeBitmap(int width, int height, bool mono, int bitsPixel) {
    // The product is taken in 64 bits so that it cannot overflow before the test; 8192 x 8192 is
    // exactly the limit and still passes.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxBitmapPixels) return nullptr;
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    b->mono = mono;
    b->bitsPixel = bitsPixel;
    // Whatever the depth, a pixel takes one 32-bit word here; bitsPixel matters when packed bits
    // are read or written.
    b->store.assign(size_t(width) * size_t(height), 0u);
    return b;
}

Surface BitmapSurface(Bitmap* b) {
    Surface s;
    if (!b || b->store.empty()) return s;
    // External pixels take precedence over the store and bring their own stride. The surface only
    // points at the memory, so it must not be used after the bitmap is gone.
    s.bits = b->external ? b->external : b->store.data();
    s.stride = b->external ? b->externalStride : b->width;
    s.width = b->width;
    s.height = b->height;
    s.mono = b->mono;
    return s;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits) {
    if (width < 0 || height < 0 || planes > 32 || bitsPerPixel > 32) return nullptr;
    // An empty extent yields the default bitmap before the depth is looked at, so even an
    // unsupported depth succeeds here.
    if (width == 0 || height == 0) return DefaultBitmap();
    UINT depth = planes * bitsPerPixel;
    if (depth == 0) return nullptr;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    bool mono = depth == 1;
    auto bm = MakeBitmap(width, height, mono, int(depth));
    if (!bm) return nullptr;
    // Without bits the pixels stay zero, as MakeBitmap left them. With bits, the caller's buffer
    // must hold height times stride bytes, since no size is passed to check against.
    if (bits) {
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        size_t stride = DdbStride(width, int(depth));
        for (int y = 0; y < height; ++y) {
            uint32_t* out = bm->Row(y);
            const uint8_t* row = src + size_t(y) * stride;
            for (int x = 0; x < width; ++x) out[x] = ReadPacked(row, x, int(depth));
        }
    }
    return static_cast<HBITMAP>(NewHandle(std::move(bm)));
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bitmap) {
    if (!bitmap) return nullptr;
    return CreateBitmap(int(bitmap->bmWidth), int(bitmap->bmHeight), bitmap->bmPlanes,
                        bitmap->bmBitsPixel, bitmap->bmBits);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dcHandle, int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    if (width == 0 || height == 0) return DefaultBitmap();
    Dc* dc = GetDc(dcHandle);
    // A memory DC makes bitmaps like the one selected into it (monochrome while it still holds
    // its default bitmap); the screen makes colour bitmaps.
    bool mono = false;
    // A handle that yields no DC is treated like the screen and gives a colour bitmap.
    if (dc && !dc->screen) {
        Bitmap* sel = GetBitmap(dc->st.bitmap);
        mono = !sel || sel->mono;
    }
    auto bm = MakeBitmap(width, height, mono, mono ? 1 : 32);
    if (!bm) return nullptr;
    return static_cast<HBITMAP>(NewHandle(std::move(bm)));
}

LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
    Bitmap* bm = GetBitmap(bitmap);
    if (!bm || size < 0) return 0;
    int depth = bm->mono ? 1 : (bm->bitsPixel == 1 ? 32 : bm->bitsPixel);
    // WritePacked cannot write indexed pixels, so bitmaps of 4 and 8 bits are given out as 32
    // bits.
    if (depth != 1 && depth != 16 && depth != 24 && depth != 32) depth = 32;
    size_t stride = DdbStride(bm->width, depth);
    size_t total = stride * size_t(bm->height);
    // A null buffer asks for the size needed, whatever size was passed.
    if (!bits) return LONG(total);
    size_t want = std::min(size_t(size), total);
    uint8_t* out = static_cast<uint8_t*>(bits);
    // Each row is packed here first, so that the last one can be cut short: with a stride of 4 and
    // a size of 10, the rows copy 4, 4 and 2 bytes.
    std::vector<uint8_t> row(stride);
    size_t done = 0;
    for (int y = 0; y < bm->height && done < want; ++y) {
        // Clears the padding after the last pixel, which WritePacked never touches.
        std::fill(row.begin(), row.end(), uint8_t(0));
        const uint32_t* src = bm->Row(y);
        for (int x = 0; x < bm->width; ++x) WritePacked(row.data(), x, depth, src[x] & kRgbMask);
        size_t n = std::min(stride, want - done);
        std::memcpy(out + done, row.data(), n);
        done += n;
    }
    return LONG(done);
}

LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
    Bitmap* bm = GetBitmap(bitmap);
    if (!bm || !bits || bm->stock) return 0;
    int depth = bm->mono ? 1 : (bm->bitsPixel == 1 ? 32 : bm->bitsPixel);
    size_t stride = DdbStride(bm->width, depth);
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    // Only whole rows are taken: 10 bytes at a stride of 4 set two rows, and the result is 8.
    int rows = int(std::min<size_t>(size / stride, size_t(bm->height)));
    for (int y = 0; y < rows; ++y) {
        uint32_t* out = bm->Row(y);
        for (int x = 0; x < bm->width; ++x) out[x] = ReadPacked(src + size_t(y) * stride, x, depth);
    }
    return LONG(size_t(rows) * stride);
}
