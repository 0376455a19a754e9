// Raster copies: the raster operations, monochrome and colour conversions both ways, the
// two-copy transparent sprite, stretching, shrinking and mirroring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_contract_util.h"

using gdi_test::Canvas;
using gdi_test::Selected;

namespace {

// In the red bytes, 0xF0, 0x3C and 0x66, the eight bit positions hold all eight combinations of
// pattern, source and destination bit. Bit 7 has only the destination set, bit 5 has all three and
// bit 0 has none. One pixel therefore tests an operation's whole truth table, and changing a red
// value can leave combinations untested.
constexpr COLORREF kDest = RGB(0xF0, 0xCC, 0xAA);
constexpr COLORREF kSource = RGB(0x3C, 0x55, 0x0F);
constexpr COLORREF kPattern = RGB(0x66, 0x99, 0xF0);

struct RopCase {
    const char* name;
    DWORD rop;
    DWORD expected;
};

TEST(GdiRasterOps, EachOperationCombinesPatternSourceAndDestination) {
    // A COLORREF uses only its low 24 bits, so the expected values that end in a complement are
    // cut with `all`; without it ~ would leave the top byte set and the comparison would fail.
    const DWORD d = kDest, s = kSource, p = kPattern, all = 0xFFFFFF;
    // The third byte of a raster code is its result table, indexed by pattern * 4 + source * 2 +
    // destination. For example, 0x22 has bits 1 and 5 set: destination 1 and source 0, whatever
    // the pattern, which is d & ~s.
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCAND", SRCAND, s & d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & ~d & all},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s & all},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d) & all},
        {"MERGECOPY", MERGECOPY, p & s},
        {"MERGEPAINT", MERGEPAINT, (~s | d) & all},
        {"PATCOPY", PATCOPY, p},
        {"PATPAINT", PATPAINT, (p | ~s | d) & all},
        {"PATINVERT", PATINVERT, p ^ d},
        {"DSTINVERT", DSTINVERT, ~d & all},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, all},
        {"destination AND NOT source", 0x00220326, d & ~s & all},
        {"pattern where no source, else destination", 0x00B8074A, (p & ~s) | (s & d)},
        {"source picks pattern over destination", 0x00E20746, (d & ~s) | (p & s)},
    };
    for (const RopCase& c : cases) {
        // Both surfaces are made anew for each case, so one operation's result is never the next
        // one's destination. Only the middle pixel is copied; its two neighbours show a write that
        // strays.
        Canvas src(3, 1, false, kSource), dst(3, 1, false, kDest);
        Selected brush(dst.dc(), CreateSolidBrush(kPattern));
        ASSERT_TRUE(BitBlt(dst.dc(), 1, 0, 1, 1, src.dc(), 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dst.At(1, 0), c.expected) << c.name;
        EXPECT_EQ(dst.At(0, 0), kDest) << c.name;
        EXPECT_EQ(dst.At(2, 0), kDest) << c.name;
    }
}

TEST(GdiRasterOps, PatBltPaintsTheBrushOrInvertsWithoutSource) {
    // One pixel for each operation, and a fourth that none of them may touch.
    Canvas canvas(4, 1, false, kDest);
    Selected brush(canvas.dc(), CreateSolidBrush(kPattern));
    PatBlt(canvas.dc(), 0, 0, 1, 1, PATCOPY);
    PatBlt(canvas.dc(), 1, 0, 1, 1, PATINVERT);
    PatBlt(canvas.dc(), 2, 0, 1, 1, DSTINVERT);
    EXPECT_EQ(canvas.At(0, 0), kPattern);
    EXPECT_EQ(canvas.At(1, 0), kPattern ^ kDest);
    EXPECT_EQ(canvas.At(2, 0), ~kDest & 0xFFFFFF);
    EXPECT_EQ(canvas.At(3, 0), kDest);
}

// An 8 x 2 monochrome bitmap: row 0 bits 10110010, row 1 bits 01001101.
HBITMAP MakeMono() {
    const BYTE bits[] = {0xB2, 0x00, 0x4D, 0x00};  // rows padded to 16 bits
    // CreateBitmap copies the bits, so the local array may end with the function. The caller owns
    // the bitmap and has to delete it.
    return CreateBitmap(8, 2, 1, 1, bits);
}
// The leftmost pixel is the most significant bit: Bit(2, 0) is 0xB2 >> 5 = 5, whose low bit is 1.
// x must be 0 to 7, since 8 would shift by a negative count, and every y other than 0 reads as row
// 1.
bool Bit(int x, int y) {
    return ((y == 0 ? 0xB2 : 0x4D) >> (7 - x)) & 1;
}

TEST(GdiMonochrome, ZeroBitsTakeTheTextColourAndOneBitsTheBackground) {
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bm = MakeMono();
    HGDIOBJ old = SelectObject(mono, bm);
    Canvas dst(8, 2);
    SetTextColor(dst.dc(), RGB(255, 0, 0));
    SetBkColor(dst.dc(), RGB(0, 0, 255));
    // The source DC's own colours play no part.
    SetTextColor(mono, RGB(0, 255, 0));
    // Green is in neither expected colour, so a pixel converted with the source's colours would
    // fail the comparison.
    SetBkColor(mono, RGB(0, 255, 0));
    BitBlt(dst.dc(), 0, 0, 8, 2, mono, 0, 0, SRCCOPY);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.At(x, y), Bit(x, y) ? RGB(0, 0, 255) : RGB(255, 0, 0)) << x << "," << y;
    // The old bitmap goes back first, because a bitmap still selected into a DC can't be deleted.
    SelectObject(mono, old);
    DeleteObject(bm);
    DeleteDC(mono);
}

TEST(GdiMonochrome, ColourPixelsEqualToTheSourceBackgroundBecomeOnes) {
    Canvas src(4, 1);
    SetPixel(src.dc(), 0, 0, RGB(10, 20, 30));
    // One step of blue away from the background colour: the match must be exact, not nearest.
    SetPixel(src.dc(), 1, 0, RGB(10, 20, 31));
    SetPixel(src.dc(), 2, 0, RGB(255, 255, 255));
    SetPixel(src.dc(), 3, 0, RGB(0, 0, 0));
    SetBkColor(src.dc(), RGB(10, 20, 30));
    Canvas mono(4, 1, true, RGB(0, 0, 0));
    // The choice is by equality with the background colour and not by brightness, so the white
    // pixel 2 becomes a zero and reads back black, while the dark pixel 0 becomes a one and reads
    // back white.
    BitBlt(mono.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(mono.At(2, 0), RGB(0, 0, 0));
    EXPECT_EQ(mono.At(3, 0), RGB(0, 0, 0));
}

TEST(GdiMonochrome, MaskWithDestinationAndNotSourceClearsExactlyTheOneBits) {
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bm = MakeMono();
    HGDIOBJ old = SelectObject(mono, bm);
    Canvas dst(8, 2);
    // Every pixel gets its own colour, so a kept pixel that came from the wrong place would show.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(dst.dc(), x, y, RGB(30 * x + 10, 100 + y, 200));
    // With these colours a zero bit becomes 0x000000 and a one bit 0xFFFFFF, so d & ~s keeps the
    // destination under zeros and blackens it under ones. Other colours would clear only some of
    // the bits.
    SetTextColor(dst.dc(), RGB(0, 0, 0));
    SetBkColor(dst.dc(), RGB(255, 255, 255));
    BitBlt(dst.dc(), 0, 0, 8, 2, mono, 0, 0, 0x00220326);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.At(x, y), Bit(x, y) ? RGB(0, 0, 0) : RGB(30 * x + 10, 100 + y, 200))
                << x << "," << y;
    SelectObject(mono, old);
    DeleteObject(bm);
    DeleteDC(mono);
}

TEST(GdiMonochrome, TwoCopySpriteDrawsOpaquePixelsOverTheBackground) {
    // Mask: 1 where the sprite is opaque. Image: the sprite with black where it is transparent.
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = MakeMono();
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    Canvas image(8, 2, false, RGB(0, 0, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            if (Bit(x, y)) SetPixel(image.dc(), x, y, RGB(200, 10 * x, 50));
    Canvas scene(10, 4, false, RGB(20, 120, 220));
    // The mask copy blackens the scene under the opaque pixels, then SRCPAINT ORs the image in;
    // black image pixels leave the scene as it was. In the reverse order the mask would wipe out
    // the sprite just drawn. The mask relies on black text and a white background, a new DC's
    // defaults, as the test sets neither.
    BitBlt(scene.dc(), 1, 1, 8, 2, maskDc, 0, 0, 0x00220326);
    BitBlt(scene.dc(), 1, 1, 8, 2, image.dc(), 0, 0, SRCPAINT);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) {
            // The range checks come before Bit so that it is never called with a column or row
            // outside the mask.
            bool in = x >= 1 && x < 9 && y >= 1 && y < 3 && Bit(x - 1, y - 1);
            EXPECT_EQ(scene.At(x, y), in ? RGB(200, 10 * (x - 1), 50) : RGB(20, 120, 220))
                << x << "," << y;
        }
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST(GdiBitBlt, CopiesOnlyWhatTheSourceHasAndHandlesOverlap) {
    Canvas canvas(6, 1);
    for (int x = 0; x < 6; ++x) SetPixel(canvas.dc(), x, 0, RGB(x, 0, 0));
    // Overlapping copy to the right within one surface reads the source before writing.
    BitBlt(canvas.dc(), 2, 0, 4, 1, canvas.dc(), 0, 0, SRCCOPY);
    // The result is 0 1 0 1 2 3. A plain left-to-right copy would read pixels it had already
    // overwritten and give 0 1 0 1 0 1.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.At(x, 0), RGB(x < 2 ? x : x - 2, 0, 0)) << x;

    Canvas small(2, 1, false, RGB(255, 0, 0));
    Canvas dst(5, 1);
    // Source column -1 falls on destination column 0, so the two real pixels land on columns 1 and
    // 2, and the columns with no source get no red.
    BitBlt(dst.dc(), 0, 0, 5, 1, small.dc(), -1, 0, SRCCOPY);
    EXPECT_EQ(dst.Picture(), (std::vector<std::string>{".rr.."}));
}

// 16 x 1 source whose pixel i has blue value i + 1.
struct Strip {
    Canvas canvas{16, 1};
    Strip() {
        // Values start at 1, so a 0 in an expected list can only come from ANDing a group.
        for (int i = 0; i < 16; ++i) SetPixel(canvas.dc(), i, 0, RGB(0, 0, i + 1));
    }
};

struct StretchCase {
    // With srcX 8 and srcW -6 the source is pixels 8 down to 3, values 9 to 4. If both widths are
    // negative the two reversals cancel out.
    int srcX, srcW, dstX, dstW, mode;
    // Listed by rising x, the order in which the test collects them; a column left out must stay
    // unwritten.
    std::vector<std::pair<int, int>> expected;  // destination x and blue value
};

TEST(GdiStretchBlt, MapsEachDestinationPixelToItsSourcePixels) {
    // Five pixels shrunk to three form the groups 1-2, 3 and 4-5. COLORONCOLOR keeps the last of
    // each: 2, 3, 5. BLACKONWHITE gives 1 & 2 = 0, 3 and 4 & 5 = 4. A mirrored destination keeps
    // the same groups and only reverses their places.
    const StretchCase cases[] = {
        // Shrinking, one pixel kept of each group.
        {0, 5, 10, 3, COLORONCOLOR, {{10, 2}, {11, 3}, {12, 5}}},
        {0, 7, 10, 2, COLORONCOLOR, {{10, 4}, {11, 7}}},
        {0, 16, 10, 5, COLORONCOLOR, {{10, 3}, {11, 6}, {12, 10}, {13, 13}, {14, 16}}},
        {0,
         13,
         10,
         11,
         COLORONCOLOR,
         {{10, 1},
          {11, 2},
          {12, 4},
          {13, 5},
          {14, 6},
          {15, 7},
          {16, 8},
          {17, 9},
          {18, 11},
          {19, 12},
          {20, 13}}},
        // Shrinking in the default mode combines each group with AND.
        {0, 5, 10, 3, BLACKONWHITE, {{10, 0}, {11, 3}, {12, 4}}},
        {0, 10, 10, 4, BLACKONWHITE, {{10, 0}, {11, 4}, {12, 0}, {13, 8}}},
        // Enlarging.
        {0, 3, 10, 5, COLORONCOLOR, {{10, 1}, {11, 1}, {12, 2}, {13, 3}, {14, 3}}},
        {0,
         2,
         10,
         7,
         BLACKONWHITE,
         {{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 2}, {15, 2}, {16, 2}}},
        {0,
         4,
         10,
         10,
         COLORONCOLOR,
         {{10, 1},
          {11, 1},
          {12, 1},
          {13, 2},
          {14, 2},
          {15, 3},
          {16, 3},
          {17, 3},
          {18, 4},
          {19, 4}}},
        // Negative extents start at the given pixel and run left.
        {0, 6, 20, -6, COLORONCOLOR, {{15, 6}, {16, 5}, {17, 4}, {18, 3}, {19, 2}, {20, 1}}},
        {8, -6, 10, 6, COLORONCOLOR, {{10, 9}, {11, 8}, {12, 7}, {13, 6}, {14, 5}, {15, 4}}},
        {8, -6, 20, -6, COLORONCOLOR, {{15, 4}, {16, 5}, {17, 6}, {18, 7}, {19, 8}, {20, 9}}},
        {0, 5, 20, -3, COLORONCOLOR, {{18, 5}, {19, 3}, {20, 2}}},
        {0, 7, 20, -3, BLACKONWHITE, {{18, 6}, {19, 0}, {20, 0}}},
    };
    for (const StretchCase& c : cases) {
        Strip src;
        // The strip has no green, so no copied pixel can equal this fill, and even a group that
        // ANDs to black counts as written.
        Canvas dst(40, 1, false, RGB(0, 0xEE, 0));
        SetStretchBltMode(dst.dc(), c.mode);
        ASSERT_TRUE(StretchBlt(dst.dc(), c.dstX, 0, c.dstW, 1, src.canvas.dc(), c.srcX, 0, c.srcW,
                               1, SRCCOPY));
        std::vector<std::pair<int, int>> got;
        for (int x = 0; x < 40; ++x) {
            COLORREF v = dst.At(x, 0);
            if (v != RGB(0, 0xEE, 0)) got.emplace_back(x, GetBValue(v));
        }
        EXPECT_EQ(got, c.expected)
            << c.srcX << " " << c.srcW << " -> " << c.dstX << " " << c.dstW << " mode " << c.mode;
    }
}

TEST(GdiStretchBlt, NegativeWidthOrHeightGivesTheExactMirrorImage) {
    Canvas src(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(src.dc(), x, y, RGB(40 * x, 80 * y, 7));
    // The copies are 5 x 3 inside 7 x 5, leaving a one-pixel border that must keep its colour.
    Canvas mirrored(7, 5, false, RGB(1, 1, 1)), flipped(7, 5, false, RGB(1, 1, 1));
    // The rectangle runs from its last column (x + width - 1) leftwards.
    StretchBlt(mirrored.dc(), 1 + 5 - 1, 1, -5, 3, src.dc(), 0, 0, 5, 3, SRCCOPY);
    StretchBlt(flipped.dc(), 1, 1 + 3 - 1, 5, -3, src.dc(), 0, 0, 5, 3, SRCCOPY);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            bool in = x >= 1 && x < 6 && y >= 1 && y < 4;
            // Destination column 1 takes source column 4 and column 5 takes column 0; the flipped
            // image does the same with rows, 1 taking 2 and 3 taking 0.
            COLORREF m = in ? RGB(40 * (4 - (x - 1)), 80 * (y - 1), 7) : RGB(1, 1, 1);
            COLORREF f = in ? RGB(40 * (x - 1), 80 * (2 - (y - 1)), 7) : RGB(1, 1, 1);
            EXPECT_EQ(mirrored.At(x, y), m) << x << "," << y;
            EXPECT_EQ(flipped.At(x, y), f) << x << "," << y;
        }
}

TEST(GdiStretchBlt, MonochromeMaskStretchedKeepsTheColourRules) {
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bm = MakeMono();
    HGDIOBJ old = SelectObject(mono, bm);
    Canvas dst(16, 4, false, RGB(0, 0, 255));
    SetTextColor(dst.dc(), RGB(0, 0, 0));
    SetBkColor(dst.dc(), RGB(255, 255, 255));
    // Twice the size, mirrored: each bit becomes a 2 x 2 block.
    StretchBlt(dst.dc(), 15, 0, -16, 4, mono, 0, 0, 8, 2, 0x00220326);
    // Column 0 reads source bit 7 and column 15 reads bit 0, and rows 2 and 3 both read source row
    // 1. Zero bits turn into black text, so the blue stays there.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(dst.At(x, y), Bit(7 - x / 2, y / 2) ? RGB(0, 0, 0) : RGB(0, 0, 255))
                << x << "," << y;
    SelectObject(mono, old);
    DeleteObject(bm);
    DeleteDC(mono);
}

}  // namespace
