// Device-independent bitmaps: every depth in both row orders into a bitmap and back, the
// colour tables of indexed reads, DIB_PAL_COLORS, and the bottom-left source origin of
// SetDIBitsToDevice and StretchDIBits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_contract_util.h"

using gdi_test::Canvas;

namespace {

// A BITMAPINFO with room for 256 colours and bit-field masks.
struct Info {
    // The header has to stay first with the colours straight after it: get() passes this struct
    // off as a BITMAPINFO, whose colour table starts at that offset. Both members start zeroed.
    BITMAPINFOHEADER h{};
    // BITMAPINFO itself declares one entry. A read at eight bits writes a table of 256, which has
    // to fit here.
    RGBQUAD colours[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// A negative h makes the DIB top-down; the row count is then its absolute value. biClrUsed stays
// 0, which stands for a full table at the indexed depths.
Info MakeInfo(int w, int h, int bits) {
    Info i;
    i.h.biSize = sizeof(BITMAPINFOHEADER);
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = WORD(bits);
    i.h.biCompression = BI_RGB;
    return i;
}

size_t Stride(int w, int bits) {
    // Rows are rounded up to whole 32-bit units. Nine pixels at 24 bits are 216 bits, or 27 bytes,
    // and take 28; at one bit they still take 4.
    return ((size_t(w) * size_t(bits) + 31) / 32) * 4;
}

// The position of a colour is its table index at four and eight bits. All eight are also in the
// sixteen-colour table expected below, so a four-bit read can give them back exactly.
constexpr COLORREF kColours[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),
                                 RGB(0, 255, 0),   RGB(0, 0, 255),     RGB(255, 255, 0),
                                 RGB(0, 255, 255), RGB(255, 0, 255)};

// The colour the test image has at (x, y), top row 0.
COLORREF Expected(int bits, int x, int y) {
    if (bits == 1) return (x + 2 * y) % 3 == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // Moving on by three colours per row makes swapped or shifted rows show: (2, 1) gives index 5,
    // yellow.
    if (bits <= 8) return kColours[(x + 3 * y) % 8];
    // The channels are five-bit values widened to eight by repeating their top bits, so that going
    // through 16 bits loses nothing. At x = 3 red is 15, widened to 120 + 3 = 123, and the fixed
    // green 0x84 is 16 widened in the same way.
    if (bits == 16)
        return RGB(((x * 5) % 32) * 8 | ((x * 5) % 32) >> 2, 0x84,
                   (y * 9 % 32) * 8 | (y * 9 % 32) >> 2);
    return RGB(x * 17, y * 29, (x * y * 7) & 0xFF);
}

// Writes pixel (x, image row y) of the test image into DIB bits of the format.
void Put(std::vector<BYTE>& bits, int bitsPerPixel, int w, int h, bool topDown, int x, int y) {
    int line = topDown ? y : h - 1 - y;
    BYTE* row = bits.data() + size_t(line) * Stride(w, bitsPerPixel);
    COLORREF c = Expected(bitsPerPixel, x, y);
    int index = 0;
    // The index matters at four and eight bits, where Expected picks its colours from this same
    // list. At the other depths it may stay 0 and is not used.
    for (int i = 0; i < 8; ++i)
        if (kColours[i] == c) index = i;
    switch (bitsPerPixel) {
        case 1:
            // Pixels that share a byte are ORed in, so the buffer must start zeroed and no pixel
            // may be written twice. The leftmost pixel is the top bit.
            if (c == RGB(255, 255, 255)) row[x / 8] |= BYTE(0x80 >> (x % 8));
            break;
        case 4:
            // The even pixel of a pair is the high nibble: x = 3 goes to the low half of byte 1.
            row[x / 2] |= BYTE(index << ((x % 2) ? 0 : 4));
            break;
        case 8:
            row[x] = BYTE(index);
            break;
        case 16: {
            // Uncompressed 16-bit pixels are 5-5-5, with red in bits 10 to 14. At (3, 1) the
            // channels are 15, 16 and 9, which gives 15360 + 512 + 9 = 15881.
            WORD v = WORD(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) |
                          (GetBValue(c) >> 3));
            std::memcpy(row + 2 * x, &v, 2);
            break;
        }
        case 24:
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
            break;
        case 32:
            row[4 * x] = GetBValue(c);
            row[4 * x + 1] = GetGValue(c);
            row[4 * x + 2] = GetRValue(c);
            row[4 * x + 3] = 0;
            break;
    }
}

TEST(GdiDib, EveryDepthAndRowOrderGoesInAndComesBackOut) {
    // A width of 9 ends inside a byte at one and four bits and leaves padding at 24, so errors in
    // the row size show up.
    const int w = 9, h = 4;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << bits << " bits, " << (topDown ? "top-down" : "bottom-up"));
            Info info = MakeInfo(w, topDown ? -h : h, bits);
            if (bits == 1) {
                info.colours[0] = RGBQUAD{0, 0, 0, 0};
                info.colours[1] = RGBQUAD{255, 255, 255, 0};
            } else if (bits <= 8) {
                for (int i = 0; i < 8; ++i)
                    info.colours[i] = RGBQUAD{GetBValue(kColours[i]), GetGValue(kColours[i]),
                                              GetRValue(kColours[i]), 0};
                // Eight table entries are filled in, and this count says so; 0 would announce a
                // full table.
                info.h.biClrUsed = 8;
            }
            std::vector<BYTE> data(Stride(w, bits) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) Put(data, bits, w, h, topDown, x, y);

            // Bits go in and out of a bitmap that no DC holds; a DC shows it in between.
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
            // The result is the number of lines set. The line count passed is positive for both
            // row orders; the sign is in the header alone.
            ASSERT_EQ(SetDIBits(dc, bm, 0, h, data.data(), info.get(), DIB_RGB_COLORS), h);
            HGDIOBJ old = SelectObject(dc, bm);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(GetPixel(dc, x, y), Expected(bits, x, y)) << x << "," << y;
            // GetDIBits requires that the bitmap is not selected in a DC, so it is taken out
            // before the read.
            SelectObject(dc, old);

            // A fresh header with a zeroed table, so the colours used for decoding below must come
            // from the call and cannot be left over from the input.
            Info back = MakeInfo(w, topDown ? -h : h, bits);
            // Filled with 0xCC so that bytes the call fails to write do not pass for zeros; the
            // fourth byte of 32-bit pixels is checked for 0 below.
            std::vector<BYTE> out(Stride(w, bits) * h, 0xCC);
            ASSERT_EQ(GetDIBits(dc, bm, 0, h, out.data(), back.get(), DIB_RGB_COLORS), h);
            DeleteObject(bm);
            DeleteDC(dc);
            // Read back through the colour table the call filled in.
            for (int y = 0; y < h; ++y) {
                int line = topDown ? y : h - 1 - y;
                const BYTE* row = out.data() + size_t(line) * Stride(w, bits);
                for (int x = 0; x < w; ++x) {
                    COLORREF got = 0;
                    if (bits <= 8) {
                        // The reverse of Put: at one bit, pixel 8 is the top bit of byte 1; at
                        // four bits, even pixels are in the high nibble.
                        int index = bits == 1   ? (row[x / 8] >> (7 - x % 8)) & 1
                                    : bits == 4 ? (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF
                                                : row[x];
                        const RGBQUAD& q = back.colours[index];
                        got = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
                    } else if (bits == 16) {
                        WORD v;
                        std::memcpy(&v, row + 2 * x, 2);
                        // The raw words are compared, with no widening back to eight bits. Put
                        // writes this one pixel into a scratch image of the same layout, so the
                        // word sits at the same offset in both.
                        std::vector<BYTE> mine(Stride(w, 16) * h, 0);
                        Put(mine, 16, w, h, topDown, x, y);
                        WORD want;
                        std::memcpy(&want, mine.data() + size_t(line) * Stride(w, 16) + 2 * x, 2);
                        EXPECT_EQ(v, want) << x << "," << y;
                        // got is not set on this path, so the colour comparison below has to be
                        // skipped.
                        continue;
                    } else {
                        int step = bits / 8;
                        got = RGB(row[step * x + 2], row[step * x + 1], row[step * x]);
                        if (bits == 32) {
                            EXPECT_EQ(row[4 * x + 3], 0) << x << "," << y;
                        }
                    }
                    EXPECT_EQ(got, Expected(bits, x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(GdiDib, QueryingWithZeroBitCountDescribesTheBitmap) {
    HBITMAP mono = CreateBitmap(5, 3, 1, 1, nullptr);
    HBITMAP colour = CreateBitmap(5, 3, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    Info a{}, b{};
    a.h.biSize = b.h.biSize = sizeof(BITMAPINFOHEADER);
    // A bit count of 0 with no buffer asks for the header alone: the call fills in size, depth and
    // image size and copies no pixels. biSize must be set beforehand.
    EXPECT_NE(GetDIBits(dc, mono, 0, 3, nullptr, a.get(), DIB_RGB_COLORS), 0);
    EXPECT_NE(GetDIBits(dc, colour, 0, 3, nullptr, b.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(a.h.biWidth, 5);
    EXPECT_EQ(a.h.biHeight, 3);
    EXPECT_EQ(a.h.biBitCount, 1);
    // The image size counts padded rows: five one-bit pixels take 4 bytes a row, five 32-bit
    // pixels take 20.
    EXPECT_EQ(a.h.biSizeImage, 4u * 3u);
    EXPECT_EQ(b.h.biBitCount, 32);
    EXPECT_EQ(b.h.biSizeImage, 20u * 3u);
    DeleteDC(dc);
    DeleteObject(mono);
    DeleteObject(colour);
}

TEST(GdiDib, IndexedReadsFillTheStandardColourTables) {
    HBITMAP colour = CreateBitmap(2, 1, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    Info four = MakeInfo(2, 1, 4), eight = MakeInfo(2, 1, 8);
    // Two pixels fit into one 4-byte row at either depth. The pixels do not matter here, since the
    // test looks at the tables.
    BYTE bits[8];
    GetDIBits(dc, colour, 0, 1, bits, four.get(), DIB_RGB_COLORS);
    GetDIBits(dc, colour, 0, 1, bits, eight.get(), DIB_RGB_COLORS);
    auto rgb = [](const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); };
    // This order differs from kTable in the brush tests: entry 1 is dark red here, not dark blue.
    const COLORREF sixteen[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
        RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb(four.colours[i]), sixteen[i]) << i;
    // The eight-bit table starts and ends with the static colours.
    EXPECT_EQ(rgb(eight.colours[0]), RGB(0, 0, 0));
    // The twenty static colours sit ten at each end of the table, so 7 is in the first group (0 to
    // 9) and 249 in the last (246 to 255).
    EXPECT_EQ(rgb(eight.colours[7]), RGB(192, 192, 192));
    EXPECT_EQ(rgb(eight.colours[249]), RGB(255, 0, 0));
    EXPECT_EQ(rgb(eight.colours[255]), RGB(255, 255, 255));
    DeleteDC(dc);
    DeleteObject(colour);
}

TEST(GdiDib, CreateDIBitmapTakesTheFormatOfTheDc) {
    Info info = MakeInfo(4, 2, 4);
    // RGBQUAD lists blue, green, red, so this entry is red. Entry 0 stays black from the
    // initialiser.
    info.colours[1] = RGBQUAD{0, 0, 255, 0};
    // The first four bytes are the bottom row, pixels 0 1 1 0; the next four are the top row, all
    // 1. The top row thus reads red throughout, the bottom row black, red, red, black.
    const BYTE px[8] = {0x01, 0x10, 0, 0, 0x11, 0x11, 0, 0};
    // A memory DC that still holds its default bitmap makes a monochrome bitmap.
    HDC fresh = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateDIBitmap(fresh, &info.h, CBM_INIT, px, info.get(), DIB_RGB_COLORS);
    BITMAP b{};
    GetObjectA(mono, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 1);
    Canvas canvas(4, 2);
    // The header is four-bit both times; the depth follows the bitmap in the DC, and the canvas's
    // bitmap has 32 bits.
    HBITMAP colour = CreateDIBitmap(canvas.dc(), &info.h, CBM_INIT, px, info.get(), DIB_RGB_COLORS);
    GetObjectA(colour, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 32);
    HGDIOBJ old = SelectObject(fresh, colour);
    EXPECT_EQ(GetPixel(fresh, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(fresh, 3, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(fresh, 0, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(fresh, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(fresh, 3, 1), RGB(0, 0, 0));
    SelectObject(fresh, old);
    DeleteObject(colour);
    DeleteObject(mono);
    DeleteDC(fresh);
}

TEST(GdiDib, PaletteColourTablesIndexTheSelectedPalette) {
    // LOGPALETTE declares a single entry, so this struct repeats its layout with room for three
    // and is cast for the call.
    struct {
        WORD version, count;
        PALETTEENTRY e[3];
    } lp = {0x300, 3, {{10, 20, 30, 0}, {200, 0, 0, 0}, {0, 90, 0, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    HDC dc = CreateCompatibleDC(nullptr);
    // DIB_PAL_COLORS looks its indices up in the palette of the DC passed to SetDIBits, so the
    // palette has to be selected first.
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    struct {
        BITMAPINFOHEADER h;
        // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices in place of
        // RGBQUADs.
        WORD indices[16];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 2;
    info.h.biHeight = 1;
    info.h.biPlanes = 1;
    info.h.biBitCount = 4;
    // Two lookups in a row: pixel value 0 leads to table entry 0, which names palette entry 2, the
    // green. Value 1 names entry 1, the red.
    info.indices[0] = 2;
    info.indices[1] = 1;
    const BYTE bits[4] = {0x01, 0, 0, 0};  // pixel 0 uses entry 0, pixel 1 entry 1
    HBITMAP bm = CreateBitmap(2, 1, 1, 32, nullptr);
    SetDIBits(dc, bm, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS);
    HGDIOBJ oldBitmap = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 90, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(200, 0, 0));
    SelectObject(dc, oldBitmap);
    // The palette leaves the DC before it is deleted.
    SelectPalette(dc, old, FALSE);
    DeleteObject(bm);
    DeleteObject(pal);
    DeleteDC(dc);
}

// 4 x 4 bottom-up 32-bit DIB whose stored line s, column x holds the value 4 s + x + 1.
struct Numbers {
    Info info = MakeInfo(4, 4, 32);
    DWORD v[16];
    Numbers() {
        // The value sits in the low byte, which is blue, so BlueAt reads it back. The bottom row
        // holds 1 to 4 and the top row 13 to 16.
        for (int i = 0; i < 16; ++i) v[i] = DWORD(i + 1);
    }
};

int BlueAt(const Canvas& c, int x, int y) {
    return GetBValue(c.At(x, y));
}

TEST(GdiDib, SetDIBitsToDeviceMeasuresTheSourceFromTheBottomLeft) {
    Numbers n;
    Canvas canvas(6, 6, false, RGB(0, 0, 0));
    SetDIBitsToDevice(canvas.dc(), 1, 1, 2, 2, 1, 1, 0, 4, n.v, n.info.get(), DIB_RGB_COLORS);
    EXPECT_EQ(BlueAt(canvas, 1, 1), 10);
    EXPECT_EQ(BlueAt(canvas, 2, 1), 11);
    EXPECT_EQ(BlueAt(canvas, 1, 2), 6);
    EXPECT_EQ(BlueAt(canvas, 2, 2), 7);
    EXPECT_EQ(BlueAt(canvas, 3, 1), 0);
    EXPECT_EQ(BlueAt(canvas, 1, 3), 0);

    // A band of stored lines 1 and 2 only: the other rows stay as they were.
    Canvas band(4, 4, false, RGB(0, 0, 0));
    SetDIBitsToDevice(band.dc(), 0, 0, 4, 4, 0, 0, 1, 2, n.v + 4, n.info.get(), DIB_RGB_COLORS);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(BlueAt(band, x, 0), 0);
        EXPECT_EQ(BlueAt(band, x, 1), 9 + x);
        EXPECT_EQ(BlueAt(band, x, 2), 5 + x);
        EXPECT_EQ(BlueAt(band, x, 3), 0);
    }
}

TEST(GdiDib, StretchDIBitsScalesAndMirrorsFromTheBottomLeftOrigin) {
    Numbers n;
    Canvas canvas(4, 4, false, RGB(0, 0, 0));
    // The source rectangle is the same as for SetDIBitsToDevice above, at its own size, so the
    // same four values must appear.
    StretchDIBits(canvas.dc(), 0, 0, 2, 2, 1, 1, 2, 2, n.v, n.info.get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(BlueAt(canvas, 0, 0), 10);
    EXPECT_EQ(BlueAt(canvas, 1, 0), 11);
    EXPECT_EQ(BlueAt(canvas, 0, 1), 6);
    EXPECT_EQ(BlueAt(canvas, 1, 1), 7);

    Canvas big(8, 8, false, RGB(0, 0, 0));
    // COLORONCOLOR repeats or drops pixels without mixing them, so the values stay exact when
    // enlarged.
    SetStretchBltMode(big.dc(), COLORONCOLOR);
    // A negative width draws leftwards from x = 7 and so mirrors the image across columns 7 to 0.
    StretchDIBits(big.dc(), 7, 0, -8, 8, 0, 0, 4, 4, n.v, n.info.get(), DIB_RGB_COLORS, SRCCOPY);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int line = 3 - y / 2, column = 3 - x / 2;
            EXPECT_EQ(BlueAt(big, x, y), 4 * line + column + 1) << x << "," << y;
        }
}

}  // namespace

namespace {

TEST(GdiDib, SectionBitsAreThePixelsInDibOrder) {
    for (bool topDown : {false, true}) {
        Info info = MakeInfo(3, topDown ? -2 : 2, 32);
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        // The pixel memory belongs to the section and goes away with it, so bits must not be used
        // after DeleteObject.
        HBITMAP section = CreateDIBSection(dc, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(section, nullptr);
        ASSERT_NE(bits, nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        DWORD* px = static_cast<DWORD*>(bits);
        // Memory row 0 is the top row of a top-down section and the bottom row otherwise.
        px[0] = 0x00112233;
        EXPECT_EQ(GetPixel(dc, 0, topDown ? 0 : 1), RGB(0x11, 0x22, 0x33));
        SetPixel(dc, 2, 0, RGB(0xAA, 0xBB, 0xCC));
        // GDI may batch drawing calls, so they are flushed before the memory is read through the
        // pointer.
        GdiFlush();
        // Pixel (2, 0) is in the top row: element 2 when that row comes first, 3 + 2 = 5 when it
        // comes second. The mask leaves the unused high byte out of the comparison.
        EXPECT_EQ(px[topDown ? 2 : 5] & 0xFFFFFF, 0x00AABBCCu);
        DIBSECTION ds{};
        // Asking with the size of a DIBSECTION returns the larger record, and the result is the
        // number of bytes filled in.
        EXPECT_EQ(GetObjectA(section, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
        SelectObject(dc, old);
        DeleteObject(section);
        DeleteDC(dc);
    }
}

}  // namespace
