// Icons, cursors and bitmaps from the program's resources, and the system's own icons and
// cursors.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "internal/bytes.h"
#include "resources/resource_store.h"
#include "win_gdi.h"

namespace platform {
namespace {

// Both arrays hold width * height elements, and pixel (x, y) is at y * width + x in each. DrawIcon
// indexes them without further checks, so whoever fills an image must keep the sizes equal.
struct IconImage {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    bool cursor = false;
    std::vector<uint32_t> colour;  // 0x00RRGGBB, top row first
    std::vector<uint8_t> mask;     // 1: the screen shows through (or is inverted by the colour)
};

// Images are added and not removed, so a handle stays valid until the program ends. They are held
// by pointer because the handle is the image's address, which must not change when the vector
// grows. The two maps hold only handles and own nothing.
struct IconStore {
    std::vector<std::unique_ptr<IconImage>> images;
    std::map<const void*, HICON> byResource;
    std::map<uintptr_t, HICON> system;
};

IconStore& Store() {
    static IconStore store;
    return store;
}

HICON Keep(std::unique_ptr<IconImage> image) {
    // The handle is taken before the move, which leaves the local pointer null. Moving a
    // unique_ptr does not move the image itself.
    HICON h = reinterpret_cast<HICON>(image.get());
    Store().images.push_back(std::move(image));
    return h;
}

// The handle is compared with the known addresses and not dereferenced, so a null or foreign
// handle gives nullptr without touching its memory.
const IconImage* FindImage(HICON icon) {
    for (const auto& img : Store().images)
        if (reinterpret_cast<HICON>(img.get()) == icon) return img.get();
    return nullptr;
}

// Decodes one icon or cursor image: a DIB of twice the height, colour rows then mask rows.
bool DecodeImage(const uint8_t* p, size_t size, IconImage* out) {
    // 40 bytes is the size of a BITMAPINFOHEADER, and the fixed offsets read below all lie within
    // it.
    if (size < 40) return false;
    uint32_t headerSize = bytes::ReadLe32(p);
    int32_t width = static_cast<int32_t>(bytes::ReadLe32(p + 4));
    int32_t height2 = static_cast<int32_t>(bytes::ReadLe32(p + 8));
    uint16_t bpp = bytes::ReadLe16(p + 14);
    uint32_t compression = bytes::ReadLe32(p + 16);
    uint32_t used = bytes::ReadLe32(p + 32);
    if (headerSize < 40 || headerSize > size || compression != BI_RGB) return false;
    // The stored height counts the colour rows and the mask rows together, so 512 allows an image
    // 256 high. Zero and negative heights, the latter meaning top-down rows, are refused.
    if (width <= 0 || width > 256 || height2 <= 0 || height2 > 512) return false;
    int height = height2 / 2;
    if (height <= 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    // A colour count of zero in the header means the full palette for the depth: 4 bits give 16
    // colours, or 64 bytes of palette. For 24 and 32 bits no palette is read.
    size_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
    if (colours > 256) return false;
    size_t pos = headerSize;
    if (pos + colours * 4 > size) return false;
    const uint8_t* palette = p + pos;
    pos += colours * 4;
    // Rows are padded to a multiple of 4 bytes. A width of 20 at 24 bits is 480 bits, (480 + 31) /
    // 32 = 15 words, so 60 bytes. The mask follows the same rule at one bit a pixel: a width of 33
    // takes 8 bytes.
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    // The pixel loops below read without bounds checks and rely on this test, which covers the
    // colour rows and the mask rows together.
    if (pos + stride * height + maskStride * height > size) return false;
    const uint8_t* bits = p + pos;
    const uint8_t* maskBits = bits + stride * height;
    out->width = width;
    out->height = height;
    out->colour.assign(static_cast<size_t>(width) * height, 0);
    out->mask.assign(static_cast<size_t>(width) * height, 1);
    bool anyAlpha = false;
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        // The file stores the bottom row first, so for a height of 32, row 0 of the result comes
        // from stored row 31.
        const uint8_t* row = bits + stride * (height - 1 - y);
        const uint8_t* mrow = maskBits + maskStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t c = 0;
            if (bpp <= 8) {
                // Small pixels are packed with the leftmost in the highest bits. At 4 bits, x = 5
                // is the low half of byte 2; at 1 bit, x = 10 is bit 5 of byte 1.
                unsigned index;
                if (bpp == 8)
                    index = row[x];
                else if (bpp == 4)
                    index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
                else
                    index = (row[x / 8] >> (7 - (x & 7))) & 1;
                // A short palette can leave indexes without a colour; those pixels stay black.
                if (index < colours) {
                    const uint8_t* q = palette + index * 4;
                    c = bytes::ReadLe24(q);
                }
            } else {
                const uint8_t* q = row + x * (bpp / 8);
                // The bytes are stored as blue, green, red, so a little-endian read gives
                // 0x00RRGGBB directly.
                c = bytes::ReadLe24(q);
                if (bpp == 32) {
                    alpha[static_cast<size_t>(y) * width + x] = q[3];
                    if (q[3]) anyAlpha = true;
                }
            }
            size_t i = static_cast<size_t>(y) * width + x;
            out->colour[i] = c;
            out->mask[i] = (mrow[x / 8] >> (7 - (x & 7))) & 1;
        }
    }
    // Once any pixel has a nonzero alpha, the alpha replaces the stored mask: 127 gives 1 and 128
    // gives 0. When all alpha bytes are zero they are taken as unused, and the stored mask stays.
    if (anyAlpha)
        for (size_t i = 0; i < alpha.size(); ++i) out->mask[i] = alpha[i] < 128 ? 1 : 0;
    return true;
}

// Picks the image of an .ico or .cur file that is nearest to 32 x 32 with the most colours.
HICON DecodeIconFile(const uint8_t* p, size_t size, bool cursor) {
    // The file starts with a zero word, the type (1 for icons, 2 for cursors) and the image count,
    // followed by 16 bytes for each image. The whole list must fit before any of it is read.
    if (size < 6 || bytes::ReadLe16(p) != 0) return nullptr;
    uint16_t type = bytes::ReadLe16(p + 2), count = bytes::ReadLe16(p + 4);
    if ((cursor ? 2 : 1) != type || count == 0 || 6 + static_cast<size_t>(count) * 16 > size)
        return nullptr;
    int bestScore = -1;
    std::unique_ptr<IconImage> best;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + i * 16;
        // The local variable does not get in the way of bytes::, since a name before :: is looked
        // up only among namespaces and types.
        uint32_t bytes = bytes::ReadLe32(e + 8), offset = bytes::ReadLe32(e + 12);
        // The subtraction comes after the offset test, so it cannot wrap, and no sum of two large
        // values can overflow. A bad entry is skipped and the others still have a chance.
        if (offset > size || bytes > size - offset) continue;
        auto img = std::make_unique<IconImage>();
        if (!DecodeImage(p + offset, bytes, img.get())) continue;
        // Each pixel of difference in width or height costs 10 points, and the bit depth adds its
        // own value. A 32 x 32 image at 4 bits scores 1004 and beats a 48 x 48 one at 32 bits,
        // with 1000 - 160 - 160 + 32 = 712. On equal scores the earlier image stays.
        int score = 1000 - std::abs(img->width - 32) * 10 - std::abs(img->height - 32) * 10;
        uint16_t bpp = bytes::ReadLe16(p + offset + 14);
        score += bpp;
        if (score > bestScore) {
            if (cursor) {
                // In a cursor file these two words of the list entry hold the hot spot. It is held
                // inside the image, so a stored 40 becomes 31 for a width of 32.
                img->hotX = std::min<int>(bytes::ReadLe16(e + 4), img->width - 1);
                img->hotY = std::min<int>(bytes::ReadLe16(e + 6), img->height - 1);
            }
            img->cursor = cursor;
            bestScore = score;
            best = std::move(img);
        }
    }
    return best ? Keep(std::move(best)) : nullptr;
}

// The system's images, drawn by code: a small window for the icons, an arrow and an hourglass.
HICON SystemImage(uintptr_t id, bool cursor) {
    auto& cache = Store().system;
    // System ids stay below 0x10000, so that bit is free to keep an icon and a cursor of the same
    // id apart in one map.
    uintptr_t key = id | (cursor ? 0x10000u : 0u);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto img = std::make_unique<IconImage>();
    img->width = img->height = 32;
    img->cursor = cursor;
    img->colour.assign(32 * 32, 0);
    img->mask.assign(32 * 32, 1);
    // Pixels start as black with mask 1, which DrawIcon leaves untouched. Drawing a pixel sets its
    // mask to 0 and so makes it opaque; points outside the 32 x 32 area are ignored.
    auto put = [&](int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
        img->colour[y * 32 + x] = c;
        img->mask[y * 32 + x] = 0;
    };
    // Every icon id gets the same picture: a black frame, a dark blue title in rows 4 to 8 and
    // white below it.
    if (!cursor) {
        for (int y = 3; y < 29; ++y)
            for (int x = 2; x < 30; ++x) {
                bool edge = x == 2 || x == 29 || y == 3 || y == 28;
                put(x, y, edge ? 0x000000 : (y < 9 ? 0x000080 : 0xFFFFFF));
            }
    } else if (id == 32514) {  // IDC_WAIT
        for (int y = 0; y < 22; ++y) {
            // The half width falls from 10 in row 0 to 0 in rows 10 and 11 and grows back to 10 in
            // row 21, all around column 10. The hot spot lies at this waist.
            int half = y < 11 ? 10 - y : y - 11;
            for (int x = 10 - half; x <= 10 + half; ++x) {
                bool edge = x == 10 - half || x == 10 + half || y == 0 || y == 21;
                put(x, y, edge ? 0x000000 : 0xFFFFFF);
            }
        }
        img->hotX = 10;
        img->hotY = 11;
    } else {  // the arrow
        // Row y reaches from column 0 to y, but not beyond column 11, and row 16 closes the shape
        // in black. The tip is at (0, 0), where the hot spot stays by default.
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x <= std::min(y, 11); ++x) {
                bool edge = x == 0 || x == std::min(y, 11) || y == 16;
                put(x, y, edge ? 0x000000 : 0xFFFFFF);
            }
    }
    HICON h = Keep(std::move(img));
    cache[key] = h;
    return h;
}

HICON LoadImageResource(HINSTANCE instance, LPCSTR name, bool cursor) {
    if (!name) return nullptr;
    // Without an instance the name must be a number in the system's range; a text is refused. With
    // one, the instance itself plays no further part, since the lookup covers all registered
    // tables.
    if (!instance) {
        if (!IS_INTRESOURCE(name)) return nullptr;
        uintptr_t id = reinterpret_cast<uintptr_t>(name);
        if (id < 32512 || id > 32650) return nullptr;
        return SystemImage(id, cursor);
    }
    const ResourceEntry* e = FindResourceEntry(name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!e) return nullptr;
    // The address of the table entry is the key, so loading a resource again gives the same
    // handle. A failed decoding is not kept and is tried again on the next call.
    auto& cache = Store().byResource;
    if (auto it = cache.find(e); it != cache.end()) return it->second;
    HICON h = DecodeIconFile(e->data, e->size, cursor);
    if (h) cache[e] = h;
    return h;
}

}  // namespace
}  // namespace platform

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    return platform::LoadImageResource(instance, name, false);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return platform::LoadImageResource(instance, name, true);
}

// Icons and cursors from resources are shared, as the system's are: destroying them does nothing.
BOOL WINAPI DestroyIcon(HICON icon) {
    return platform::FindImage(icon) != nullptr;
}
BOOL WINAPI DestroyCursor(HCURSOR cursor) {
    return platform::FindImage(cursor) != nullptr;
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    const platform::IconImage* img = platform::FindImage(icon);
    if (!img || !dc) return FALSE;
    for (int j = 0; j < img->height; ++j)
        for (int i = 0; i < img->width; ++i) {
            size_t k = static_cast<size_t>(j) * img->width + i;
            uint32_t c = img->colour[k];
            // The stored colour has red in the high byte while COLORREF has it in the low byte, so
            // the parts are taken out and put together again.
            COLORREF rgb = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
            // Mask 0 draws the colour. Mask 1 with a colour combines it with the screen by XOR, so
            // white turns red 0x0000FF into 0xFFFF00. Mask 1 with black changes nothing, and both
            // calls are skipped.
            if (!img->mask[k]) {
                SetPixelV(dc, x + i, y + j, rgb);
            } else if (c) {
                COLORREF under = GetPixel(dc, x + i, y + j);
                if (under != CLR_INVALID) SetPixelV(dc, x + i, y + j, under ^ rgb);
            }
        }
    return TRUE;
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    if (!instance) return nullptr;
    const platform::ResourceEntry* e = platform::FindResourceEntry(name, RT_BITMAP);
    if (!e || e->size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    // The header is copied because the data may not be aligned for the structure. The resource
    // begins with this header, without the file header that a .bmp file has before it.
    std::memcpy(&h, e->data, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > e->size) return nullptr;
    // The lower limit on the height also makes it possible to negate it below without overflow. A
    // negative height means the top row comes first.
    if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight > 32767 ||
        h.biHeight < -32767)
        return nullptr;
    size_t colours = 0;
    if (h.biBitCount <= 8) colours = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
    if (colours > 256) return nullptr;
    size_t offset = h.biSize + colours * 4;
    // With a plain 40-byte header, the three colour masks follow it and take 12 bytes. Longer
    // headers hold the masks themselves.
    if (h.biCompression == BI_BITFIELDS) offset += h.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
    if (offset > e->size) return nullptr;
    // Only for these uncompressed forms do the dimensions give the number of bytes the pixels
    // need, so only they can be checked here.
    if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
        size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
        size_t rows = static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
        if (stride * rows > e->size - offset) return nullptr;
    }
    HDC screen = GetDC(nullptr);
    // The original data is passed as the BITMAPINFO because the palette or masks follow the header
    // there; the copy in h has only the header. Each call makes a new bitmap, which the caller
    // owns, unlike the shared icons.
    HBITMAP bitmap = CreateDIBitmap(screen, &h, CBM_INIT, e->data + offset,
                                    reinterpret_cast<const BITMAPINFO*>(e->data), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}
