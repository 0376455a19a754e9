// Regions and clipping: rectangle regions, combining, the clip region of a DC and what it keeps
// drawing calls from touching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_contract_util.h"

using gdi_test::Canvas;

namespace {

// Checks region arithmetic by itself, then how the clip region of a DC limits what drawing calls
// change. The clip tests set or combine a clip and compare its kind, its box or the resulting
// pixels with what rectangle arithmetic gives. Those that draw under a clip remove it with a null
// region before they read the canvas. Regions are handles apart from the DC: selecting one copies
// it, and the tests delete their own.
TEST(GdiRegions, CombineAnswersTheKindOfTheResult) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN c = CreateRectRgn(20, 20, 30, 30);
    // CombineRgn needs an existing region as its destination. What it held is replaced by each
    // call, so one handle serves all the cases.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    // The kind tells whether the result is one rectangle. The overlap of a and b is one, from 5 to
    // 10, but a without b is an L shape: complex, although its box is still that of a. RGN_COPY
    // uses the first region alone, so the second may be null.
    struct {
        HRGN x, y;
        int mode, kind;
        RECT box;
    } cases[] = {
        {a, b, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
        {a, b, RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
        {a, b, RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
        {a, b, RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
        {a, c, RGN_AND, NULLREGION, {0, 0, 0, 0}},
        {a, a, RGN_DIFF, NULLREGION, {0, 0, 0, 0}},
        {a, nullptr, RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
    };
    for (auto& k : cases) {
        EXPECT_EQ(CombineRgn(out, k.x, k.y, k.mode), k.kind) << k.mode;
        RECT box;
        GetRgnBox(out, &box);
        if (k.kind != NULLREGION) {
            EXPECT_EQ(box.left, k.box.left) << k.mode;
            EXPECT_EQ(box.top, k.box.top) << k.mode;
            EXPECT_EQ(box.right, k.box.right) << k.mode;
            EXPECT_EQ(box.bottom, k.box.bottom) << k.mode;
        }
    }
    // XOR keeps what lies in exactly one region: (0, 0) is in a, (14, 14) is in b, and (7, 7) is
    // in both and so drops out.
    CombineRgn(out, a, b, RGN_XOR);
    EXPECT_TRUE(PtInRegion(out, 0, 0));
    EXPECT_FALSE(PtInRegion(out, 7, 7));
    EXPECT_TRUE(PtInRegion(out, 14, 14));
    EXPECT_FALSE(PtInRegion(out, 15, 14)) << "right edge excluded";
    for (HRGN r : {a, b, c, out}) DeleteObject(r);
}

TEST(GdiClip, IntersectClipRectKeepsDrawingInside) {
    Canvas canvas(8, 6);
    EXPECT_EQ(IntersectClipRect(canvas.dc(), 2, 1, 6, 4), SIMPLEREGION);
    PatBlt(canvas.dc(), 0, 0, 8, 6, BLACKNESS);
    // A white line through the black block makes row 2 white again, which shows that the line
    // reaches the pixels inside the clip.
    SelectObject(canvas.dc(), GetStockObject(WHITE_PEN));
    MoveToEx(canvas.dc(), 0, 2, nullptr);
    LineTo(canvas.dc(), 8, 2);
    RECT box;
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 4);
    // GetPixel answers CLR_INVALID outside the clip region, so the clip has to go before the whole
    // canvas can be read through the DC.
    SelectClipRgn(canvas.dc(), nullptr);
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{
                                    "........",
                                    "..####..",
                                    "........",
                                    "..####..",
                                    "........",
                                    "........",
                                }));
}

TEST(GdiClip, SelectClipRgnCopiesTheRegionAndNullRemovesIt) {
    Canvas canvas(6, 3);
    RECT whole;
    // With no clip region set, the clip box is the whole surface.
    EXPECT_EQ(GetClipBox(canvas.dc(), &whole), SIMPLEREGION);
    EXPECT_EQ(whole.right, 6);
    EXPECT_EQ(whole.bottom, 3);
    HRGN r = CreateRectRgn(1, 0, 3, 3);
    SelectClipRgn(canvas.dc(), r);
    SetRectRgn(r, 0, 0, 6, 3);  // the DC keeps its own copy
    // Had the DC kept the handle, the widened region would let the full row turn black. With its
    // own copy, columns 1 and 2 alone do.
    PatBlt(canvas.dc(), 0, 0, 6, 1, BLACKNESS);
    SelectClipRgn(canvas.dc(), nullptr);
    PatBlt(canvas.dc(), 0, 2, 6, 1, BLACKNESS);
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{".##...", "......", "######"}));
    DeleteObject(r);
}

TEST(GdiClip, TheClipRegionStaysWhenAnotherBitmapIsSelected) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateBitmap(8, 8, 1, 32, nullptr), b = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, a);
    IntersectClipRect(dc, 2, 2, 6, 6);
    SelectObject(dc, b);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    // The box is the clip region cut by the surface: 2 to 6 within a bitmap 4 wide leaves 2 to 4.
    EXPECT_EQ(box.right, 4) << "and the smaller bitmap bounds it";
    EXPECT_EQ(box.bottom, 4);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 when a clip region is set and 0 when there is none, and it fills a
    // region that must already exist.
    EXPECT_EQ(GetClipRgn(dc, r), 1);
    DeleteObject(r);
    SelectObject(dc, old);
    DeleteObject(a);
    DeleteObject(b);
    DeleteDC(dc);
}

TEST(GdiClip, ExtSelectClipRgnCombinesWithTheCurrentClip) {
    Canvas canvas(8, 1);
    HRGN left = CreateRectRgn(0, 0, 5, 1);
    HRGN right = CreateRectRgn(3, 0, 8, 1);
    SelectClipRgn(canvas.dc(), left);
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), right, RGN_AND), SIMPLEREGION);
    // 0 to 5 and 3 to 8 meet in 3 to 5, so pixels 3 and 4 turn black.
    PatBlt(canvas.dc(), 0, 0, 8, 1, BLACKNESS);
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), left, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(canvas.dc(), 1, 0, 2, 1), COMPLEXREGION);
    // The clip is now 0 to 5 without column 1. Inverting turns 0 and 2 black and 3 and 4 back to
    // white, while 1 and 5 to 7 stay untouched.
    PatBlt(canvas.dc(), 0, 0, 8, 1, DSTINVERT);
    SelectClipRgn(canvas.dc(), nullptr);
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{"#.#....."}));
    DeleteObject(left);
    DeleteObject(right);
}

TEST(GdiClip, ClipAppliesToCopiesStretchesShapesAndPixels) {
    Canvas src(8, 8, false, RGB(255, 0, 0));
    Canvas canvas(8, 8);
    HRGN a = CreateRectRgn(0, 0, 2, 8), b = CreateRectRgn(6, 0, 8, 8),
         both = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(both, a, b, RGN_OR);
    // The clip is two separate bands, columns 0 to 1 and 6 to 7, so a call that clipped to the
    // bounding box alone would draw in the gap.
    SelectClipRgn(canvas.dc(), both);
    BitBlt(canvas.dc(), 0, 0, 8, 2, src.dc(), 0, 0, SRCCOPY);
    StretchBlt(canvas.dc(), 0, 2, 8, 2, src.dc(), 0, 0, 4, 1, SRCCOPY);
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    Ellipse(canvas.dc(), 0, 4, 8, 6);
    // The first pixel lies in the gap and must be dropped; the second lies in the right band and
    // must appear.
    SetPixel(canvas.dc(), 4, 7, RGB(0, 0, 0));
    SetPixel(canvas.dc(), 7, 7, RGB(0, 0, 255));
    SelectClipRgn(canvas.dc(), nullptr);
    std::vector<std::string> p = canvas.Picture();
    for (int y = 0; y < 8; ++y)
        for (int x = 2; x < 6; ++x) EXPECT_EQ(p[size_t(y)][size_t(x)], '.') << x << "," << y;
    EXPECT_EQ(p[0], "rr....rr");
    EXPECT_EQ(p[3], "rr....rr");
    EXPECT_EQ(p[7][7], 'b');
    for (HRGN r : {a, b, both}) DeleteObject(r);
}

}  // namespace
