// Pattern brushes: aligned to the surface origin (moved by the brush origin), monochrome
// patterns drawn in the text and background colours, DIB patterns with their colour tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi_contract_util.h"

using gdi_test::Canvas;
using gdi_test::Selected;

namespace {

// Checks the colours brushes leave behind when they fill through FillRect, Rectangle and PatBlt.
// CheckerDib packs a header, the colours of kTable and a checkerboard into one buffer, which two
// tests turn into a brush; the others build theirs from bitmaps, hatch styles, stock objects or a
// LOGBRUSH. Where the result depends on DC state (brush origin, text and background colours,
// background mode), that state is set before the fill, because GDI reads it when it draws. The
// canvas is then compared with a formula, a letter picture or single pixels.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// An 8 x 8 four-bit DIB, bottom-up: even rows are the pixel pair (hi, lo), odd rows (lo, hi), so
// 0xCF gives a checkerboard of colours 12 and 15.
std::vector<BYTE> CheckerDib(BYTE pair, const COLORREF (&table)[16]) {
    // One packed block: a 40-byte header, 16 table entries of 4 bytes and 8 rows of 4 bytes, 136
    // bytes in all. Eight four-bit pixels are exactly 32 bits, so the rows need no padding.
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD) + 8 * 4, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = 8;
    h.biHeight = 8;
    h.biPlanes = 1;
    h.biBitCount = 4;
    h.biCompression = BI_RGB;
    std::memcpy(dib.data(), &h, sizeof h);
    RGBQUAD* colours = reinterpret_cast<RGBQUAD*>(dib.data() + sizeof h);
    // RGBQUAD stores blue first while COLORREF holds red in its low byte, so the channels are
    // taken apart and reordered.
    for (int i = 0; i < 16; ++i)
        colours[i] = RGBQUAD{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
    // biClrUsed stays 0, which means a full table of 16 entries at four bits. The pixels therefore
    // have to start at byte 40 + 64 = 104; a shorter table would shift them.
    BYTE* bits = dib.data() + sizeof h + 16 * sizeof(RGBQUAD);
    // Swaps the two pixels of the byte: 0xCF becomes 0xFC.
    BYTE swapped = BYTE((pair << 4) | (pair >> 4));
    for (int row = 0; row < 8; ++row) {
        // Stored bottom-up: stored line s is image row 7 - s.
        int imageRow = 7 - row;
        // The high nibble is the left pixel, so with 0xCF colour 12 lands where x + y is even and
        // colour 15 where it is odd.
        BYTE v = (imageRow % 2 == 0) ? pair : swapped;
        for (int i = 0; i < 4; ++i) bits[row * 4 + i] = v;
    }
    return dib;
}

// The checkerboards use entries 12 (red) and 15 (white); the tests' kRed and kWhite rely on those
// two places.
const COLORREF kTable[16] = {
    RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
    RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 64, 0),  RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};

TEST(GdiPatternBrush, CheckerboardIsAlignedToTheSurfaceOrigin) {
    std::vector<BYTE> dib = CheckerDib(0xCF, kTable);
    HBRUSH brush = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
    ASSERT_NE(brush, nullptr);
    Canvas canvas(16, 12, false, RGB(0, 0, 255));
    // Two fills starting at odd and even places join into one seamless board.
    RECT a{3, 5, 11, 9}, b{11, 2, 16, 12};
    // The corners have different parity: (3, 5) sums to 8 and must be red, (11, 2) sums to 13 and
    // must be white. A pattern that restarted at the corner of a rectangle would make both red.
    FillRect(canvas.dc(), &a, brush);
    FillRect(canvas.dc(), &b, brush);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // Rectangles leave out their right and bottom edges. The second one ends at the canvas
            // edges, so its lower bounds are enough.
            bool in = (x >= 3 && x < 11 && y >= 5 && y < 9) || (x >= 11 && y >= 2);
            COLORREF want = !in ? RGB(0, 0, 255) : ((x + y) % 2 == 0 ? kRed : kWhite);
            EXPECT_EQ(canvas.At(x, y), want) << x << "," << y;
        }
    DeleteObject(brush);
}

TEST(GdiPatternBrush, RectangleFillUsesThePatternAndTheBrushOriginMovesIt) {
    std::vector<BYTE> dib = CheckerDib(0xCF, kTable);
    Canvas canvas(10, 10);
    // With the origin at (1, 0), pixel (x, y) takes pattern pixel (x - 1, y), so red moves to the
    // places where x + y is odd.
    SetBrushOrgEx(canvas.dc(), 1, 0, nullptr);
    Selected brush(canvas.dc(), CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS));
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    // With a null pen Rectangle fills one pixel less in width and height, so bounds of 0 to 9
    // cover pixels 0 to 7, the range the loops check.
    Rectangle(canvas.dc(), 0, 0, 9, 9);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(canvas.At(x, y), (x + y) % 2 == 1 ? kRed : kWhite) << x << "," << y;
}

TEST(GdiPatternBrush, MonochromePatternTakesTheTextAndBackgroundColours) {
    // Rows alternate 0xF0 and 0x0F: left half set on even rows, right half on odd rows.
    const WORD rows[8] = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F};
    // CreateBitmap rows are padded to 16 bits. The low byte of each WORD comes first in memory and
    // holds the eight pixels; the high byte is padding.
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    ASSERT_NE(brush, nullptr);
    Canvas canvas(8, 8);
    // Set bits of a monochrome pattern take the background colour and clear bits the text colour.
    // Row 0 is 0xF0, so x = 0 to 3 come out red and 4 to 7 blue.
    SetTextColor(canvas.dc(), RGB(0, 0, 255));
    SetBkColor(canvas.dc(), kRed);
    RECT all{0, 0, 8, 8};
    FillRect(canvas.dc(), &all, brush);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool one = (y % 2 == 0) ? x < 4 : x >= 4;
            EXPECT_EQ(canvas.At(x, y), one ? kRed : RGB(0, 0, 255)) << x << "," << y;
        }
    DeleteObject(brush);
    DeleteObject(bits);
}

TEST(GdiPatternBrush, ColourBitmapPatternKeepsItsColours) {
    Canvas tile(2, 2);
    // The two pixels left alone keep the canvas's starting white, which Picture shows as dots.
    SetPixel(tile.dc(), 0, 0, kRed);
    SetPixel(tile.dc(), 1, 1, RGB(0, 0, 255));
    // The brush copies the bitmap: later changes to it do not show.
    HBRUSH brush = CreatePatternBrush(tile.bitmap());
    tile.Fill(RGB(0, 255, 0));
    Canvas canvas(5, 3);
    RECT all{0, 0, 5, 3};
    FillRect(canvas.dc(), &all, brush);
    // The 2 x 2 tile repeats past its size: column 4 is tile column 0 again and row 2 is tile row
    // 0.
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{"r.r.r", ".b.b.", "r.r.r"}));
    DeleteObject(brush);
}

TEST(GdiHatchBrush, LinesOverTheBackgroundColourOrOverWhatIsThere) {
    struct {
        int style, mode;
        std::vector<std::string> picture;
    } cases[] = {
        {HS_HORIZONTAL,
         OPAQUE,
         {"bbbbbbbb", "bbbbbbbb", "bbbbbbbb", "rrrrrrrr", "bbbbbbbb", "bbbbbbbb", "bbbbbbbb",
          "bbbbbbbb"}},
        {HS_CROSS,
         TRANSPARENT,
         {"....r...", "....r...", "....r...", "rrrrrrrr", "....r...", "....r...", "....r...",
          "....r..."}},
        {HS_FDIAGONAL,
         TRANSPARENT,
         {"r.......", ".r......", "..r.....", "...r....", "....r...", ".....r..", "......r.",
          ".......r"}},
        {HS_DIAGCROSS,
         OPAQUE,
         {"rbbbbbbr", "brbbbbrb", "bbrbbrbb", "bbbrrbbb", "bbbrrbbb", "bbrbbrbb", "brbbbbrb",
          "rbbbbbbr"}},
    };
    for (auto& c : cases) {
        Canvas canvas(8, 8);
        SetBkColor(canvas.dc(), RGB(0, 0, 255));
        // OPAQUE fills the gaps between the lines with the blue background colour; TRANSPARENT
        // leaves the white canvas there, hence dots in those pictures.
        SetBkMode(canvas.dc(), c.mode);
        HBRUSH brush = CreateHatchBrush(c.style, kRed);
        RECT all{0, 0, 8, 8};
        FillRect(canvas.dc(), &all, brush);
        // FillRect takes the brush as an argument and the test never selects it, so it can be
        // deleted before the picture is read.
        DeleteObject(brush);
        EXPECT_EQ(canvas.Picture(), c.picture) << "style " << c.style;
    }
}

TEST(GdiSolidBrush, StockBrushesAndPensHaveTheirColours) {
    // The odd starting colour shows that NULL_BRUSH paints nothing: pixel 2 must still be (1, 2,
    // 3) after its fill.
    Canvas canvas(3, 1, false, RGB(1, 2, 3));
    RECT a{0, 0, 1, 1}, b{1, 0, 2, 1}, c{2, 0, 3, 1};
    FillRect(canvas.dc(), &a, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(canvas.dc(), &b, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(canvas.dc(), &c, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(1, 0), kWhite);
    EXPECT_EQ(canvas.At(2, 0), RGB(1, 2, 3));
    LOGBRUSH lb{BS_SOLID, RGB(9, 8, 7), 0};
    Selected brush(canvas.dc(), CreateBrushIndirect(&lb));
    // PatBlt paints with the brush selected in the DC, so this checks the LOGBRUSH colour by
    // another path than FillRect.
    PatBlt(canvas.dc(), 2, 0, 1, 1, PATCOPY);
    EXPECT_EQ(canvas.At(2, 0), RGB(9, 8, 7));
    SelectObject(canvas.dc(), GetStockObject(WHITE_PEN));
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    // LineTo leaves out its end point, so the line from 0 to 1 draws pixel 0 alone and turns it
    // from black to white.
    LineTo(canvas.dc(), 1, 0);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
}

}  // namespace
