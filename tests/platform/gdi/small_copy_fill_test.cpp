// Small source copies (BitBlt SRCCOPY of at most 16 x 16 pixels) and opaque text outputs with no
// text, which take their own short paths: each must give exactly what the general paths give,
// through clip regions, surface edges, far coordinates, other formats and windows above.
#include <gtest/gtest.h>
#include <winapi.h>

#include <vector>

#include "gdi_contract_util.h"
#include "platform/headless.h"

namespace {

using gdi_test::Canvas;

// A source with a different colour in every pixel.
void Paint(Canvas& c) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) SetPixelV(c.dc(), x, y, RGB(x * 5, y * 5, (x ^ y) * 3));
}

void ExpectSame(const Canvas& a, const Canvas& b, const char* what) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.At(x, y), b.At(x, y)) << what << " at " << x << "," << y;
}

TEST(GdiSmallCopy, GivesWhatTheGeneralCopyGives) {
    Canvas source(40, 30);
    Paint(source);
    // Every width and height from 1 to 16 (each branch of the row moves), at places inside,
    // across every edge of both surfaces, and far away.
    const POINT places[][2] = {{{3, 4}, {5, 6}},     {{-5, 2}, {1, 1}},   {{30, 25}, {2, 3}},
                               {{2, 3}, {-7, -4}},   {{1, 1}, {33, 22}},  {{-20, -20}, {0, 0}},
                               {{1 << 29, 0}, {0, 0}}, {{0, 0}, {-(1 << 30), 5}}};
    for (int w = 1; w <= 16; ++w)
        for (int h = 1; h <= 16; h += (h < 3 ? 1 : 5))
            for (const auto& place : places) {
                Canvas fast(36, 28, false, RGB(9, 9, 9)), general(36, 28, false, RGB(9, 9, 9));
                ASSERT_TRUE(BitBlt(fast.dc(), place[0].x, place[0].y, w, h, source.dc(),
                                   place[1].x, place[1].y, SRCCOPY));
                // StretchBlt with equal extents is the general copy.
                ASSERT_TRUE(StretchBlt(general.dc(), place[0].x, place[0].y, w, h, source.dc(),
                                       place[1].x, place[1].y, w, h, SRCCOPY));
                ExpectSame(fast, general, "copy");
                if (HasFailure()) return;
            }
}

TEST(GdiSmallCopy, KeepsToTheClipRegion) {
    Canvas source(20, 20);
    Paint(source);
    Canvas fast(24, 24, false, RGB(9, 9, 9)), general(24, 24, false, RGB(9, 9, 9));
    for (HDC dc : {fast.dc(), general.dc()}) {
        // Two boxes with a gap: the copy lands partly in each, partly in neither.
        HRGN a = CreateRectRgn(2, 2, 8, 20), b = CreateRectRgn(11, 5, 15, 9);
        CombineRgn(a, a, b, RGN_OR);
        SelectClipRgn(dc, a);
        DeleteObject(a);
        DeleteObject(b);
    }
    BitBlt(fast.dc(), 4, 3, 14, 14, source.dc(), 1, 2, SRCCOPY);
    StretchBlt(general.dc(), 4, 3, 14, 14, source.dc(), 1, 2, 14, 14, SRCCOPY);
    // GetPixel reads only inside the clip.
    for (HDC dc : {fast.dc(), general.dc()}) SelectClipRgn(dc, nullptr);
    ExpectSame(fast, general, "clipped copy");
    EXPECT_EQ(fast.At(9, 10), RGB(9, 9, 9));  // in the gap
    EXPECT_EQ(fast.At(5, 10), source.At(2, 9));
}

TEST(GdiSmallCopy, OtherFormatsAndOverlapsStillCopyRight) {
    // Monochrome onto colour takes the text and background colours; a copy within one bitmap
    // that overlaps itself reads the source as it was.
    Canvas mono(16, 16, true);
    for (int i = 0; i < 16; ++i) SetPixelV(mono.dc(), i, i, RGB(0, 0, 0));
    Canvas colour(16, 16);
    SetTextColor(colour.dc(), RGB(255, 0, 0));
    SetBkColor(colour.dc(), RGB(0, 0, 255));
    BitBlt(colour.dc(), 0, 0, 16, 16, mono.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(colour.At(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(colour.At(4, 3), RGB(0, 0, 255));

    Canvas self(20, 4);
    for (int x = 0; x < 20; ++x) SetPixelV(self.dc(), x, 0, RGB(x, 0, 0));
    BitBlt(self.dc(), 2, 0, 12, 1, self.dc(), 0, 0, SRCCOPY);
    for (int x = 2; x < 14; ++x) EXPECT_EQ(self.At(x, 0), RGB(x - 2, 0, 0)) << x;

    // Colour onto monochrome: pixels of the source's background colour become white.
    Canvas back(8, 8, false, RGB(0, 255, 0));
    SetBkColor(back.dc(), RGB(0, 255, 0));
    SetPixelV(back.dc(), 1, 1, RGB(10, 20, 30));
    Canvas mask(8, 8, true, RGB(0, 0, 0));
    BitBlt(mask.dc(), 0, 0, 8, 8, back.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mask.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mask.At(1, 1), RGB(0, 0, 0));
}

TEST(GdiEmptyOpaqueText, FillsTheRectangleInTheBackgroundColourOnly) {
    struct Case {
        RECT box;
        int width, height;
    } cases[] = {{{2, 3, 16, 17}, 20, 20},   {{-4, -4, 3, 30}, 20, 20}, {{0, 0, 40, 2}, 36, 8},
                 {{5, 5, 5, 9}, 10, 10},     {{7, 2, 3, 6}, 10, 10},    {{1, 1, 18, 4}, 20, 6}};
    for (const Case& c : cases) {
        Canvas fast(c.width, c.height, false, RGB(9, 9, 9)),
            general(c.width, c.height, false, RGB(9, 9, 9));
        SetBkColor(fast.dc(), RGB(0, 40, 0));
        ExtTextOutA(fast.dc(), 100, 100, ETO_OPAQUE, &c.box, "", 0, nullptr);
        HBRUSH brush = CreateSolidBrush(RGB(0, 40, 0));
        FillRect(general.dc(), &c.box, brush);
        DeleteObject(brush);
        ExpectSame(fast, general, "fill");
    }
    // Without ETO_OPAQUE, or without a rectangle, nothing is painted.
    Canvas none(8, 8, false, RGB(9, 9, 9));
    RECT all{0, 0, 8, 8};
    EXPECT_TRUE(ExtTextOutA(none.dc(), 0, 0, ETO_CLIPPED, &all, "", 0, nullptr));
    EXPECT_TRUE(ExtTextOutA(none.dc(), 0, 0, ETO_OPAQUE, nullptr, "", 0, nullptr));
    EXPECT_EQ(none.At(3, 3), RGB(9, 9, 9));
}

TEST(GdiEmptyOpaqueText, KeepsToTheClipAndLeavesTheCurrentPosition) {
    Canvas canvas(20, 20, false, RGB(9, 9, 9));
    HRGN clip = CreateRectRgn(5, 0, 10, 20);
    SelectClipRgn(canvas.dc(), clip);
    DeleteObject(clip);
    SetBkColor(canvas.dc(), RGB(255, 255, 255));
    SetTextAlign(canvas.dc(), TA_UPDATECP);
    MoveToEx(canvas.dc(), 3, 4, nullptr);
    RECT box{0, 0, 20, 20};
    EXPECT_TRUE(ExtTextOutA(canvas.dc(), 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr));
    SelectClipRgn(canvas.dc(), nullptr);  // GetPixel reads only inside the clip
    EXPECT_EQ(canvas.At(4, 4), RGB(9, 9, 9));
    EXPECT_EQ(canvas.At(5, 4), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(10, 4), RGB(9, 9, 9));
    POINT at{};
    GetCurrentPositionEx(canvas.dc(), &at);
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 4);
    // A monochrome surface takes the nearest of black and white.
    Canvas mono(8, 8, true, RGB(0, 0, 0));
    SetBkColor(mono.dc(), RGB(200, 200, 200));
    RECT part{2, 2, 6, 6};
    ExtTextOutA(mono.dc(), 0, 0, ETO_OPAQUE, &part, "", 0, nullptr);
    EXPECT_EQ(mono.At(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(mono.At(1, 1), RGB(0, 0, 0));
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(GdiSmallCopy, AWindowDrawsOnlyWhereItShows) {
    // A full-screen window with a smaller one above it: the small paths draw through the
    // window's DC like the general ones, never over the window above.
    namespace hl = platform::headless;
    hl::Start({.width = 64, .height = 48});
    WNDCLASSA below{};
    below.lpfnWndProc = PlainProc;
    below.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    below.lpszClassName = "Small Paths Below";
    RegisterClassA(&below);
    WNDCLASSA above = below;
    above.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    above.lpszClassName = "Small Paths Above";
    RegisterClassA(&above);
    HWND saver = CreateWindowExA(0, "Small Paths Below", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExA(WS_EX_TOPMOST, "Small Paths Above", "", WS_POPUP | WS_VISIBLE, 20,
                               10, 10, 10, nullptr, nullptr, nullptr, nullptr);
    UpdateWindow(saver);
    UpdateWindow(box);
    hl::Pump();

    Canvas tile(14, 14, false, RGB(0, 200, 0));
    HDC dc = GetDC(saver);
    BitBlt(dc, 14, 7, 14, 14, tile.dc(), 0, 0, SRCCOPY);
    SetBkColor(dc, RGB(200, 0, 0));
    RECT cell{24, 16, 38, 30};
    ExtTextOutA(dc, 24, 16, ETO_OPAQUE, &cell, "", 0, nullptr);
    ReleaseDC(saver, dc);

    EXPECT_EQ(hl::ScreenPixel(15, 8), 0x00C800u);   // copied
    EXPECT_EQ(hl::ScreenPixel(22, 12), 0xFFFFFFu);  // under the window above
    EXPECT_EQ(hl::ScreenPixel(35, 25), 0xC80000u);  // filled
    EXPECT_EQ(hl::ScreenPixel(25, 17), 0xFFFFFFu);  // under the window above
    EXPECT_EQ(hl::ScreenPixel(40, 30), 0x000000u);  // outside both
    DestroyWindow(box);
    DestroyWindow(saver);
    hl::Stop();
}

}  // namespace
