// GDI objects and DCs: stock objects, selection, object descriptions, compatible bitmaps,
// device capabilities, saved DC states and palettes.
#include <gtest/gtest.h>

#include "gdi_contract_util.h"

using gdi_test::Canvas;

namespace {

// Checks the handle side of GDI: the tests make objects, select them into a memory DC or a Canvas,
// and compare what the query calls report with fixed expectations. No test keeps anything for the
// next one. Within a test the order counts: an object that was selected is taken out of its DC
// again, by hand or through RestoreDC, before it is deleted. ASSERT guards results that later
// lines build on, while EXPECT lets the remaining checks go on.
TEST(GdiObjects, StockObjectsExistAndHaveTheirKinds) {
    struct {
        int id;
        DWORD type;
    } cases[] = {{WHITE_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH},  {NULL_BRUSH, OBJ_BRUSH},
                 {WHITE_PEN, OBJ_PEN},     {BLACK_PEN, OBJ_PEN},      {NULL_PEN, OBJ_PEN},
                 {SYSTEM_FONT, OBJ_FONT},  {DEFAULT_PALETTE, OBJ_PAL}};
    for (auto& c : cases) {
        HGDIOBJ o = GetStockObject(c.id);
        ASSERT_NE(o, nullptr) << c.id;
        EXPECT_EQ(GetObjectType(o), c.type) << c.id;
        EXPECT_EQ(GetStockObject(c.id), o) << "the same handle every time";
    }
    LOGBRUSH lb{};
    // GetObjectA answers the number of bytes it stored, so equality with the structure's size
    // shows that the whole LOGBRUSH was filled.
    ASSERT_EQ(GetObjectA(GetStockObject(NULL_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
    LOGPEN lp{};
    ASSERT_EQ(GetObjectA(GetStockObject(WHITE_PEN), sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(255, 255, 255));
}

TEST(GdiObjects, SelectObjectAnswersThePreviousObject) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, pen);
    // A new memory DC starts out with the black stock pen, so the first selection hands that one
    // back.
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    // Putting the old pen back also frees the new one from the DC, so the delete below acts on an
    // unselected object.
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_TRUE(DeleteObject(pen));
    HBITMAP bm = CreateBitmap(3, 3, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bm);
    EXPECT_NE(oldBitmap, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bm);
    SelectObject(dc, oldBitmap);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST(GdiObjects, BitmapDescriptionsGiveSizeDepthAndRowBytes) {
    // Rows are padded to whole 16-bit words: 5 pixels of 1 bit need 2 bytes, 17 pixels need 17
    // bits and so 4 bytes, and 5 pixels of 32 bits need exactly 20 bytes.
    struct {
        int width, bits;
        LONG rowBytes;
    } cases[] = {{5, 1, 2}, {17, 1, 4}, {5, 32, 20}};
    for (auto& c : cases) {
        HBITMAP bm = CreateBitmap(c.width, 3, 1, UINT(c.bits), nullptr);
        BITMAP b{};
        ASSERT_EQ(GetObjectA(bm, sizeof b, &b), int(sizeof b));
        EXPECT_EQ(b.bmWidth, c.width);
        EXPECT_EQ(b.bmHeight, 3);
        EXPECT_EQ(b.bmBitsPixel, c.bits);
        EXPECT_EQ(b.bmPlanes, 1);
        EXPECT_EQ(b.bmWidthBytes, c.rowBytes) << c.width << " x " << c.bits;
        DeleteObject(bm);
    }
}

TEST(GdiObjects, CompatibleBitmapsFollowTheBitmapOfTheDc) {
    HDC fresh = CreateCompatibleDC(nullptr);
    BITMAP b{};
    HBITMAP m = CreateCompatibleBitmap(fresh, 4, 4);
    GetObjectA(m, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 1) << "a fresh memory DC holds a monochrome bitmap";
    Canvas colour(2, 2);
    HBITMAP c = CreateCompatibleBitmap(colour.dc(), 4, 4);
    GetObjectA(c, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 32);
    // A zero size gives the one-pixel monochrome bitmap.
    HBITMAP z = CreateCompatibleBitmap(colour.dc(), 0, 4);
    ASSERT_NE(z, nullptr);
    GetObjectA(z, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 1);
    EXPECT_EQ(b.bmHeight, 1);
    EXPECT_EQ(b.bmBitsPixel, 1);
    DeleteObject(m);
    DeleteObject(c);
    DeleteDC(fresh);
}

TEST(GdiObjects, MonochromeBitmapBitsAreOneForWhite) {
    // Each row takes two bytes, highest bit leftmost. 0xA0 is 1010 0000, so row 0 is white, black,
    // white; 0x40 is 0100 0000, so only the middle pixel of row 1 is white.
    const BYTE bits[] = {0xA0, 0x00, 0x40, 0x00};
    HBITMAP bm = CreateBitmap(3, 2, 1, 1, bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    // Colours drawn on a monochrome surface become the nearer of black and white.
    EXPECT_EQ(SetPixel(dc, 0, 1, RGB(128, 128, 128)), RGB(255, 255, 255));
    // The answer is the colour really stored, not the one asked for: 128 went up to white above,
    // 127 goes down to black here.
    EXPECT_EQ(SetPixel(dc, 2, 1, RGB(127, 127, 127)), RGB(0, 0, 0));
    BYTE out[4] = {};
    EXPECT_EQ(GetBitmapBits(bm, sizeof out, out), LONG(sizeof out));
    SelectObject(dc, old);
    // Only the top three bits belong to the 3-pixel row; the mask 0xE0 keeps padding bits out of
    // the comparison.
    EXPECT_EQ(out[0] & 0xE0, 0xA0);
    // Row 1 began as 010. White at x = 0 makes it 110, and black at x = 2 leaves it so: 0xC0.
    EXPECT_EQ(out[2] & 0xE0, 0xC0);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST(GdiObjects, DeviceCapabilitiesOfAMemoryDc) {
    HDC dc = CreateCompatibleDC(nullptr);
    // This is the depth of the device, not of the selected bitmap, which is monochrome in a fresh
    // memory DC.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    int caps = GetDeviceCaps(dc, RASTERCAPS);
    EXPECT_TRUE(caps & RC_BITBLT);
    EXPECT_TRUE(caps & RC_STRETCHBLT);
    EXPECT_TRUE(caps & RC_DI_BITMAP);
    EXPECT_FALSE(caps & RC_PALETTE);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(dc, VERTRES), 0);
    DeleteDC(dc);
}

TEST(GdiObjects, RestoreDcBringsBackColoursModesAndSelections) {
    Canvas canvas(2, 2);
    HDC dc = canvas.dc();
    SetTextColor(dc, RGB(1, 1, 1));
    SetBkMode(dc, TRANSPARENT);
    int saved = SaveDC(dc);
    ASSERT_GT(saved, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(2, 2, 2));
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_XORPEN);
    // A negative number counts back from the current state, so -1 means the latest save. Restoring
    // it also unselects the pen, which can then be deleted.
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // The mode was not set before the save, so the default returns.
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing left to restore";
}

TEST(GdiPalettes, PaletteIndexColoursAndNearestIndex) {
    // LOGPALETTE declares room for one entry only; this structure has the same layout with four.
    struct {
        WORD version, count;
        PALETTEENTRY e[4];
    } lp = {0x300, 4, {{10, 20, 30, 0}, {200, 0, 0, 0}, {0, 0, 0, 0}, {10, 20, 30, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    ASSERT_NE(pal, nullptr);
    WORD count = 0;
    GetObjectA(pal, sizeof count, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 20, 30)), 0u) << "the first of equal entries";
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 0, 0)), 1u);
    // Black is 5 away in each channel, while entry 0 is 5, 15 and 25 away.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(5, 5, 5)), 2u);
    Canvas canvas(3, 1);
    HPALETTE old = SelectPalette(canvas.dc(), pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    RealizePalette(canvas.dc());
    SetPixel(canvas.dc(), 0, 0, PALETTEINDEX(1));
    SetPixel(canvas.dc(), 1, 0, PALETTEINDEX(9));  // past the end: entry 0
    // No DC is given here, so the index can become a colour only when FillRect uses the brush on a
    // DC that has the palette selected.
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(1));
    RECT r{2, 0, 3, 1};
    FillRect(canvas.dc(), &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(canvas.At(0, 0), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(2, 0), RGB(200, 0, 0));
    SelectPalette(canvas.dc(), old, FALSE);
    DeleteObject(pal);
}

}  // namespace
