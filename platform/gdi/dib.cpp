// Device-independent bitmaps: reading and writing DIB pixels of 1, 4, 8, 16, 24 and 32 bits,
// CreateDIBitmap, SetDIBits, GetDIBits, SetDIBitsToDevice, StretchDIBits and 32-bit DIB sections.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gdi/gdi_internal.h"
#include "internal/bytes.h"

namespace platform::gdi {

namespace {

// Largest DIB we accept: keeps a hostile header from asking for gigabytes.
constexpr int64_t kMaxDibPixels = int64_t(1) << 26;

// Gives how far a channel mask sits above bit 0, for example 5 for 0x03E0. The zero test must come
// first, because a zero mask has no set bit to end the loop.
int MaskShift(DWORD m) {
    int s = 0;
    if (!m) return 0;
    while (!(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// Counts the unbroken run of ones that starts at the mask's lowest set bit, so 0x03E0 gives 5. A
// zero mask gives 0, which Widen turns into a channel value of 0.
int MaskBits(DWORD m) {
    int n = 0;
    for (m >>= MaskShift(m); m & 1; m >>= 1) ++n;
    return n;
}

// A channel value of `bits` bits widened to 8 bits by repeating its high bits.
inline uint32_t Widen(uint32_t v, int bits) {
    if (bits <= 0) return 0;
    // Channels wider than 8 bits keep only their high 8 bits.
    if (bits >= 8) return v >> (bits - 8);
    uint32_t r = v << (8 - bits);
    // Each pass copies the bits already in place further down until all 8 are filled, so full
    // intensity stays full. With 5 bits, 0x1F becomes 0xF8 | 0x07 = 0xFF, and 0x10 becomes 0x80 |
    // 0x04 = 0x84.
    for (int have = bits; have < 8; have += bits) r |= r >> bits;
    return r & 0xFF;
}

// Isolates each channel with its mask, shifts it down to bit 0 and widens it to 8 bits, then packs
// 0x00RRGGBB. With masks 0x7C00, 0x03E0 and 0x001F, the pixel 0x7C00 gives 0xFF0000.
inline uint32_t FromMasks(uint32_t px, const DWORD masks[3]) {
    uint32_t r = Widen((px & masks[0]) >> MaskShift(masks[0]), MaskBits(masks[0]));
    uint32_t g = Widen((px & masks[1]) >> MaskShift(masks[1]), MaskBits(masks[1]));
    uint32_t b = Widen((px & masks[2]) >> MaskShift(masks[2]), MaskBits(masks[2]));
    return (r << 16) | (g << 8) | b;
}

}  // namespace

// The colour table GetDIBits gives for 8-bit requests: the twenty static colours at both ends
// and an 8 x 8 x 4 colour grid in between.
const std::array<uint32_t, 256>& EightBitTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            // The index itself holds the grid position: the low three bits step red, the next
            // three green and the top two blue. Index 83 (01 010 011 in binary) gives red 0x60,
            // green 0x40 and blue 0x40.
            uint32_t r = uint32_t(i & 7) * 0x20, g = uint32_t((i >> 3) & 7) * 0x20,
                     b = uint32_t((i >> 6) & 3) * 0x40;
            t[size_t(i)] = (r << 16) | (g << 8) | b;
        }
        // The static colours must be written after the grid, since they replace its entries 0 to 9
        // and 246 to 255. The palette has to supply at least twenty entries: the first ten go to
        // the low end, the next ten to the high end.
        const auto& sys = DefaultPaletteEntries();
        for (int i = 0; i < 10; ++i) {
            const PALETTEENTRY& lo = sys[size_t(i)];
            const PALETTEENTRY& hi = sys[size_t(10 + i)];
            t[size_t(i)] = (uint32_t(lo.peRed) << 16) | (uint32_t(lo.peGreen) << 8) | lo.peBlue;
            t[size_t(246 + i)] =
                (uint32_t(hi.peRed) << 16) | (uint32_t(hi.peGreen) << 8) | hi.peBlue;
        }
        return t;
    }();
    return table;
}

// The sixteen colours of 4-bit requests.
const std::array<uint32_t, 16>& FourBitTable() {
    // The order matters, because a position here is the pixel value written to the DIB. Apart from
    // the greys at 7 and 8, the low three bits of the index switch on red, green and blue, dark in
    // the first half and bright in the second: 3 is 0x808000 and 11 is 0xFFFF00.
    static const std::array<uint32_t, 16> table = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
        0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return table;
}

// Checks a caller's header and turns it into a DibFormat with a positive height, a row stride,
// channel masks and the place of the colour table. The result is written to out only on success.
// The colour table is not copied: colourTable points into info, which must outlive the use of the
// format.
bool ParseDib(const BITMAPINFO* info, UINT usage, DibFormat* out) {
    if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024) return false;
    // INT32_MIN is refused because its negation does not fit the int height computed below.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    DibFormat f;
    f.width = int(h.biWidth);
    f.topDown = h.biHeight < 0;
    f.height = int(f.topDown ? -int64_t(h.biHeight) : h.biHeight);
    // The product is taken in 64 bits, so two large dimensions cannot wrap round and slip under
    // the limit.
    if (int64_t(f.width) * f.height > kMaxDibPixels) return false;
    f.bitCount = h.biBitCount;
    f.compression = h.biCompression;
    switch (f.bitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
            if (f.compression != BI_RGB) return false;
            break;
        case 16:
        case 32:
            if (f.compression != BI_RGB && f.compression != BI_BITFIELDS) return false;
            break;
        default:
            return false;
    }
    // Rows are padded to whole 32-bit units. A 24-bit row of 5 pixels has 120 bits, which round up
    // to 4 units, or 16 bytes.
    f.stride = ((size_t(f.width) * size_t(f.bitCount) + 31) / 32) * 4;
    const uint8_t* after = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (f.compression == BI_BITFIELDS) {
        // Headers of 52 bytes or more hold the masks themselves at offset 40. With a shorter
        // header the three masks follow it, and the colour table then starts 12 bytes later.
        const uint8_t* m = h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(info) + 40 : after;
        std::memcpy(f.masks, m, sizeof(f.masks));
        if (h.biSize < 52) after += 12;
    } else if (f.bitCount == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    } else if (f.bitCount == 32) {
        f.masks[0] = 0xFF0000;
        f.masks[1] = 0x00FF00;
        f.masks[2] = 0x0000FF;
    }
    int maxColours = f.bitCount <= 8 ? (1 << f.bitCount) : 0;
    // The clamp is done on the unsigned value, so a huge biClrUsed cannot turn negative in the
    // conversion to int.
    int used = int(std::min<DWORD>(h.biClrUsed, 256));
    // Zero in biClrUsed means a full table for indexed formats, and a larger count is cut to what
    // the pixels can address. For 4-bit pixels, 0 and 300 both give 16 colours, while 10 gives 10.
    if (f.bitCount <= 8)
        f.colours = used ? std::min(used, maxColours) : maxColours;
    else
        f.colours = used;  // an optional table that the pixels do not use
    f.colourTable = after;
    *out = f;
    return true;
}

// Entry size depends on usage: DIB_PAL_COLORS tables hold 16-bit palette indices that are resolved
// through the DC, others hold four-byte RGBQUADs whose fourth byte is ignored. An index outside
// the table gives black and reads no memory.
uint32_t DibTableColour(const DibFormat& f, UINT usage, Dc* dc, int i) {
    if (i < 0 || i >= f.colours) return 0;
    if (usage == DIB_PAL_COLORS) {
        return ResolveColour(dc, PALETTEINDEX(bytes::ReadLe16(f.colourTable + size_t(i) * 2)));
    }
    return bytes::ReadLe24(f.colourTable + size_t(i) * 4);
}

// Resolves the colour table once, so that decoding a row needs no palette work per pixel. An empty
// result means the pixels carry their own colours, and callers pass it on to DecodeDibRow as a
// null table.
std::vector<uint32_t> DibColourLookup(const DibFormat& f, UINT usage, Dc* dc) {
    std::vector<uint32_t> t;
    if (f.bitCount > 8) return t;
    // The size is 256 whatever the bit depth, so any pixel value can index it. Values past the
    // DIB's own colours come out black.
    t.assign(256, 0);
    for (int i = 0; i < f.colours; ++i) t[size_t(i)] = DibTableColour(f, usage, dc, i);
    return t;
}

// Expands one stored row into f.width values of 0x00RRGGBB. Here line counts rows from the start
// of bits, not scan lines of the image, so callers that were given a partial DIB pass their own
// loop counter. With a null table, indexed pixels come out as raw indices.
void DecodeDibRow(const DibFormat& f, UINT, Dc*, const uint8_t* bits, int line, uint32_t* out,
                  const uint32_t* table) {
    const uint8_t* row = bits + size_t(line) * f.stride;
    const int w = f.width;
    auto look = [&](uint32_t i) { return table ? table[i & 0xFF] : i; };
    switch (f.bitCount) {
        case 1:
            // The leftmost pixel is the highest bit of its byte: pixel 0 is shifted down by 7,
            // pixel 7 by 0.
            for (int x = 0; x < w; ++x) out[x] = look((row[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            // The even pixel of each pair is in the high nibble.
            for (int x = 0; x < w; ++x) out[x] = look((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
            break;
        case 8:
            for (int x = 0; x < w; ++x) out[x] = look(row[x]);
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                uint32_t v = bytes::ReadLe16(row + 2 * x);
                out[x] = FromMasks(v, f.masks);
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x) out[x] = bytes::ReadLe24(row + 3 * x);
            break;
        case 32:
            if (f.compression == BI_RGB) {
                // Reading three of the four bytes drops the unused high byte, so it cannot leak
                // into the colour.
                for (int x = 0; x < w; ++x) out[x] = bytes::ReadLe24(row + 4 * x);
            } else {
                for (int x = 0; x < w; ++x)
                    out[x] = FromMasks(bytes::ReadLe32(row + 4 * x), f.masks);
            }
            break;
        default:
            break;
    }
}

namespace {

// Finds the nearest table entry to a colour, remembering earlier answers.
struct Matcher {
    // The table is borrowed and must stay alive and unchanged while the matcher is used, because
    // memo keeps answers computed from it.
    const uint32_t* table;
    int count;
    std::unordered_map<uint32_t, uint8_t> memo;
    // Picks the entry with the smallest squared distance over red, green and blue. On a tie the
    // lowest index wins, since only a strictly smaller distance replaces the best. Tables have at
    // most 256 entries, so the index fits the returned byte.
    uint8_t operator()(uint32_t c) {
        auto it = memo.find(c);
        if (it != memo.end()) return it->second;
        int best = 0;
        // Negative means that no entry has been compared yet.
        long bestD = -1;
        for (int i = 0; i < count; ++i) {
            long dr = long((c >> 16) & 0xFF) - long((table[i] >> 16) & 0xFF);
            long dg = long((c >> 8) & 0xFF) - long((table[i] >> 8) & 0xFF);
            long db = long(c & 0xFF) - long(table[i] & 0xFF);
            long d = dr * dr + dg * dg + db * db;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = i;
                if (d == 0) break;
            }
        }
        memo.emplace(c, uint8_t(best));
        return uint8_t(best);
    }
};

// Writes n pixels (0x00RRGGBB) as one DIB row of the format.
void EncodeDibRow(const DibFormat& f, const uint32_t* px, uint8_t* row, Matcher* match) {
    const int w = f.width;
    // The 1-bit and 4-bit cases only OR bits into the row, so it must start at zero. This also
    // gives the padding bytes a defined value.
    std::memset(row, 0, f.stride);
    switch (f.bitCount) {
        case 1:
            for (int x = 0; x < w; ++x)
                if ((*match)(px[x] & kRgbMask)) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                row[x >> 1] |= uint8_t((*match)(px[x] & kRgbMask) << ((x & 1) ? 0 : 4));
            break;
        case 8:
            for (int x = 0; x < w; ++x) row[x] = (*match)(px[x] & kRgbMask);
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                uint32_t c = px[x];
                // Keeps the high five bits of each channel and packs them as 5-5-5. 0xFF8040 gives
                // 31, 16 and 8, which make 0x7E08.
                uint32_t v =
                    (((c >> 19) & 0x1F) << 10) | (((c >> 11) & 0x1F) << 5) | ((c >> 3) & 0x1F);
                bytes::WriteLe16(row + 2 * x, uint16_t(v));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x) bytes::WriteLe24(row + 3 * x, px[x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                bytes::WriteLe32(row + 4 * x, px[x] & kRgbMask);
            }
            break;
        default:
            break;
    }
}

// Decodes the whole DIB (only the rows present) into an upright surface in the format of `mono`.
struct DecodedDib {
    // Owns the memory that surface.bits points to. Moving the struct keeps that pointer good, as a
    // moved vector hands over its buffer; a copy's surface would still point at the original's
    // pixels.
    std::vector<uint32_t> pixels;
    Surface surface;
};

// Writes DIB scan lines [start, start + lines) into a bitmap. Returns lines written or 0.
int WriteDibLines(Bitmap* bm, const DibFormat& f, UINT usage, Dc* dc, const uint8_t* bits,
                  UINT start, UINT lines) {
    if (!bm || !bits || f.width <= 0) return 0;
    // This test keeps the subtraction on the next line from wrapping round when start lies past
    // the end.
    if (start >= UINT(f.height)) return 0;
    UINT n = std::min<UINT>(lines, UINT(f.height) - start);
    std::vector<uint32_t> table = DibColourLookup(f, usage, dc);
    std::vector<uint32_t> row(size_t(f.width));
    int w = std::min(f.width, bm->width);
    for (UINT i = 0; i < n; ++i) {
        UINT scan = start + i;
        // Scan 0 is the bottom row of a bottom-up DIB and the top row of a top-down one. In a
        // bottom-up DIB of height 10, scan 0 goes to image row 9.
        int imageRow = f.topDown ? int(scan) : f.height - 1 - int(scan);
        // Rows that fall outside the bitmap are skipped but still count in the returned total.
        if (imageRow < 0 || imageRow >= bm->height) continue;
        DecodeDibRow(f, usage, dc, bits, int(i), row.data(),
                     table.empty() ? nullptr : table.data());
        uint32_t* out = bm->Row(imageRow);
        for (int x = 0; x < w; ++x) out[x] = ToSurfaceFormat(row[size_t(x)], bm->mono);
    }
    return int(n);
}

// Builds a surface of the DIB's full size even when only some scan lines are supplied. Rows that
// are absent stay zero, so a caller that must not draw them has to leave them out itself. Pixels
// are converted to the destination's mono or colour format here.
DecodedDib DecodeDib(const DibFormat& f, UINT usage, Dc* dc, const uint8_t* bits, UINT startScan,
                     UINT scanLines, bool mono) {
    DecodedDib d;
    d.pixels.assign(size_t(f.width) * size_t(f.height), 0);
    std::vector<uint32_t> table = DibColourLookup(f, usage, dc);
    std::vector<uint32_t> row(size_t(f.width));
    if (startScan < UINT(f.height)) {
        UINT n = std::min<UINT>(scanLines, UINT(f.height) - startScan);
        for (UINT i = 0; i < n; ++i) {
            UINT scan = startScan + i;
            int imageRow = f.topDown ? int(scan) : f.height - 1 - int(scan);
            DecodeDibRow(f, usage, dc, bits, int(i), row.data(),
                         table.empty() ? nullptr : table.data());
            uint32_t* out = d.pixels.data() + size_t(imageRow) * size_t(f.width);
            for (int x = 0; x < f.width; ++x) out[x] = ToSurfaceFormat(row[size_t(x)], mono);
        }
    }
    d.surface.bits = d.pixels.data();
    d.surface.width = f.width;
    d.surface.height = f.height;
    d.surface.stride = f.width;
    d.surface.mono = mono;
    return d;
}

bool DcIsMono(Dc* dc) {
    if (!dc) return true;
    if (dc->screen) return false;
    Bitmap* b = GetBitmap(dc->st.bitmap);
    return b ? b->mono : true;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HBITMAP WINAPI CreateDIBitmap(HDC dcHandle, const BITMAPINFOHEADER* header, DWORD init,
                              const void* bits, const BITMAPINFO* info, UINT usage) {
    if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN)
        return nullptr;
    Dc* dc = GetDc(dcHandle);
    // The size comes from header alone, while info describes the layout of bits. If info does not
    // parse, the bitmap is still returned, with no pixels written from bits.
    int width = int(header->biWidth);
    int height = header->biHeight < 0 ? -int(header->biHeight) : int(header->biHeight);
    // The new bitmap takes the format of the DC's surface, as compatible bitmaps do: a memory DC
    // still holding its default bitmap (or no DC at all) gives a monochrome bitmap.
    bool mono = DcIsMono(dc);
    auto bm = MakeBitmap(width, height, mono, mono ? 1 : 32);
    if (!bm) return nullptr;
    if ((init & CBM_INIT) && bits && info) {
        DibFormat f;
        if (ParseDib(info, usage, &f))
            WriteDibLines(bm.get(), f, usage, dc, static_cast<const uint8_t*>(bits), 0,
                          UINT(f.height));
    }
    return static_cast<HBITMAP>(NewHandle(std::move(bm)));
}

HBITMAP WINAPI CreateDIBSection(HDC dcHandle, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD offset) {
    // Cleared first so that every failure return leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    DibFormat f;
    if (section || offset || !ParseDib(info, usage, &f)) return nullptr;
    // Sections keep the caller's memory layout, which only 32-bit pixels share with ours.
    if (f.bitCount != 32 || f.compression != BI_RGB) return nullptr;
    auto bm = MakeBitmap(f.width, f.height, false, 32);
    if (!bm) return nullptr;
    bm->dibSection = true;
    bm->dibHeader = info->bmiHeader;
    bm->dibHeader.biHeight = f.topDown ? -f.height : f.height;
    bm->dibHeader.biSizeImage = DWORD(f.stride * size_t(f.height));
    // The caller gets a pointer into the bitmap's own store, so it is good only as long as the
    // bitmap exists. 32-bit rows need no padding, which lets the stride be counted in pixels.
    uint32_t* base = bm->store.data();
    if (f.topDown) {
        bm->external = base;
        bm->externalStride = f.width;
    } else {
        // The first row in memory is the bottom of the image, so the top row is the last one
        // stored and the stride runs backwards. For a 4 x 3 section, external is base + 8 and the
        // stride is -4, which puts image row 2 at base.
        bm->external = base + size_t(f.height - 1) * size_t(f.width);
        bm->externalStride = -ptrdiff_t(f.width);
    }
    if (bits) *bits = base;
    return static_cast<HBITMAP>(NewHandle(std::move(bm)));
}

int WINAPI SetDIBits(HDC dcHandle, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage) {
    Bitmap* bm = GetBitmap(bitmap);
    DibFormat f;
    if (!bm || !bits || !ParseDib(info, usage, &f)) return 0;
    return WriteDibLines(bm, f, usage, GetDc(dcHandle), static_cast<const uint8_t*>(bits), start,
                         lines);
}

// Uses info both ways: it reads the wanted format, then fills in the header, masks and colour
// table. A zero biBitCount asks only for a description of the bitmap, and null bits asks for
// everything except the pixels; both return the bitmap's height.
int WINAPI GetDIBits(HDC dcHandle, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                     LPBITMAPINFO info, UINT usage) {
    Bitmap* bm = GetBitmap(bitmap);
    if (!bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // A query: describe the bitmap.
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        h.biBitCount = WORD(bm->mono ? 1 : 32);
        h.biCompression = bm->mono ? BI_RGB : BI_BITFIELDS;
        h.biSizeImage =
            DWORD(((size_t(bm->width) * h.biBitCount + 31) / 32) * 4 * size_t(bm->height));
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        if (!bm->mono && h.biSize == sizeof(BITMAPINFOHEADER)) {
            DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
            // The caller's buffer needs room for 12 more bytes after a 40-byte header.
            std::memcpy(reinterpret_cast<uint8_t*>(info) + h.biSize, masks, sizeof(masks));
        }
        return bm->height;
    }
    if (h.biWidth <= 0) h.biWidth = bm->width;
    if (h.biHeight == 0) h.biHeight = bm->height;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
    if (h.biCompression == BI_BITFIELDS && h.biBitCount != 16 && h.biBitCount != 32) return 0;
    // The masks have to be stored before ParseDib runs, because it reads them back from this same
    // place.
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) {
        // Only the standard masks are written.
        DWORD masks[3];
        if (h.biBitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        }
        std::memcpy(reinterpret_cast<uint8_t*>(info) + h.biSize, masks, sizeof(masks));
    }
    // Cleared before parsing, so that ParseDib does not act on a count left in the caller's
    // header.
    h.biClrUsed = 0;
    h.biPlanes = 1;
    DibFormat f;
    if (!ParseDib(info, usage, &f)) return 0;
    h.biSizeImage = DWORD(f.stride * size_t(f.height));
    // The colour table of indexed requests.
    std::vector<uint32_t> table;
    if (f.bitCount == 1) {
        table = {0x000000, 0xFFFFFF};
    } else if (f.bitCount == 4) {
        table.assign(FourBitTable().begin(), FourBitTable().end());
    } else if (f.bitCount == 8) {
        table.assign(EightBitTable().begin(), EightBitTable().end());
    }
    Dc* dc = GetDc(dcHandle);
    if (!table.empty()) {
        // Indexed formats got past ParseDib only as BI_RGB, so no masks lie between the header and
        // this table.
        uint8_t* out = reinterpret_cast<uint8_t*>(info) + h.biSize;
        if (usage == DIB_PAL_COLORS) {
            // Indices into the DC's palette: match against its colours.
            Palette* p = dc ? GetPalette(dc->st.palette) : nullptr;
            const auto& e = p ? p->entries : DefaultPaletteEntries();
            // A palette shorter than the table fills just the first n slots; the others get index
            // 0. The local table is replaced with the palette's colours so that the matcher
            // compares pixels with what those indices refer to.
            size_t n = std::min(table.size(), e.size());
            for (size_t i = 0; i < table.size(); ++i) {
                WORD idx = WORD(i < n ? i : 0);
                std::memcpy(out + i * 2, &idx, 2);
                table[i] = i < n ? (uint32_t(e[i].peRed) << 16) | (uint32_t(e[i].peGreen) << 8) |
                                       e[i].peBlue
                                 : 0;
            }
        } else {
            for (size_t i = 0; i < table.size(); ++i) {
                // RGBQUAD stores blue first, so 0x800000 is written as 0, 0, 0x80, 0.
                RGBQUAD q{uint8_t(table[i]), uint8_t(table[i] >> 8), uint8_t(table[i] >> 16), 0};
                std::memcpy(out + i * 4, &q, 4);
            }
        }
    }
    if (!bits) return bm->height;
    if (start >= UINT(f.height)) return 0;
    UINT n = std::min<UINT>(lines, UINT(f.height) - start);
    // One matcher serves all rows, so a colour found in one row is not searched for again in the
    // next. It must be made after the palette branch has settled the table's contents. Formats
    // above 8 bits have an empty table and never call it.
    Matcher match{table.data(), int(table.size()), {}};
    std::vector<uint32_t> row(size_t(f.width), 0);
    uint8_t* dst = static_cast<uint8_t*>(bits);
    UINT done = 0;
    for (UINT i = 0; i < n; ++i) {
        UINT scan = start + i;
        int imageRow = f.topDown ? int(scan) : f.height - 1 - int(scan);
        // Clears what the previous row left, so that parts of the DIB beyond the bitmap's edges
        // come out black.
        std::fill(row.begin(), row.end(), 0u);
        if (imageRow >= 0 && imageRow < bm->height) {
            const uint32_t* src = bm->Row(imageRow);
            int w = std::min(f.width, bm->width);
            for (int x = 0; x < w; ++x) row[size_t(x)] = src[x] & kRgbMask;
        }
        // The first requested scan goes to the start of the buffer whatever start is, so the
        // buffer needs n times the stride in bytes.
        EncodeDibRow(f, row.data(), dst + size_t(i) * f.stride, &match);
        ++done;
    }
    return int(done);
}

int WINAPI SetDIBitsToDevice(HDC dcHandle, int x, int y, DWORD width, DWORD height, int srcX,
                             int srcY, UINT startScan, UINT scanLines, const void* bits,
                             const BITMAPINFO* info, UINT usage) {
    Dc* dc = GetDc(dcHandle);
    DibFormat f;
    if (!dc || !bits || !ParseDib(info, usage, &f)) return 0;
    // Larger values would turn negative in the conversion to int.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
    int w = int(width), h = int(height);
    Surface ds = DcSurface(dc);
    if (!ds.Valid()) return 0;
    DecodedDib d =
        DecodeDib(f, usage, dc, static_cast<const uint8_t*>(bits), startScan, scanLines, ds.mono);
    // Only the scan lines present are drawn; the source rectangle's origin is the DIB's own:
    // bottom left for bottom-up DIBs.
    int firstScan = int(startScan),
        endScan = int(std::min<UINT>(startScan + scanLines, UINT(f.height)));
    // Turns the source origin into the top image row. In a bottom-up DIB 100 high, srcY 10 and
    // height 20 give 70, so image rows 70 to 89 are used, which are scans 29 down to 10.
    int top = f.topDown ? srcY : f.height - srcY - h;
    for (int row = 0; row < h; ++row) {
        int imageRow = top + row;
        if (imageRow < 0 || imageRow >= f.height) continue;
        int scan = f.topDown ? imageRow : f.height - 1 - imageRow;
        if (scan < firstScan || scan >= endScan) continue;
        // Drawing row by row lets absent scan lines be skipped, which leaves the destination under
        // them untouched.
        StretchSurface(dc, x, y + row, w, 1, d.surface, dc, srcX, imageRow, w, 1, 0xCC);
    }
    // The result counts scans from firstScan up to the top of the source rectangle, not just the
    // rows drawn. With all 100 lines of a bottom-up DIB, srcY 10 and height 20, it is 30. The
    // outer max gives 0 when startScan lies beyond that top.
    int topScan = f.topDown ? f.height : srcY + h;
    return std::max(0, std::min(endScan, topScan) - firstScan);
}

int WINAPI StretchDIBits(HDC dcHandle, int x, int y, int width, int height, int srcX, int srcY,
                         int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                         UINT usage, DWORD rop) {
    Dc* dc = GetDc(dcHandle);
    DibFormat f;
    if (!dc || !bits || !ParseDib(info, usage, &f)) return 0;
    Surface ds = DcSurface(dc);
    if (!ds.Valid()) return 0;
    // Decodes every row, so bits must hold the complete DIB.
    DecodedDib d =
        DecodeDib(f, usage, dc, static_cast<const uint8_t*>(bits), 0, UINT(f.height), ds.mono);
    // Bottom-up DIBs measure the source rectangle from their bottom left corner.
    int sy = f.topDown ? srcY : f.height - srcY - srcHeight;
    // With a negative height, the start is the image row of scan srcY itself: for a DIB 100 high
    // and srcY 10, that is row 89.
    if (!f.topDown && srcHeight < 0) sy = f.height - srcY - 1;
    StretchSurface(dc, x, y, width, height, d.surface, dc, srcX, sy, srcWidth, srcHeight,
                   Rop3Index(rop));
    // Reports the DIB's height, whatever part of it was drawn.
    return f.height;
}
