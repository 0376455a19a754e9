// Text output in terms every font shares: opaque fills, transparent drawing, the colours used,
// and measurements that agree with what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gdi_contract_util.h"

using gdi_test::Canvas;
using gdi_test::Selected;

namespace {

// A font without antialiasing, so every text pixel is either ink or background.
HFONT PlainFont() {
    // A positive height asks for a 16 pixel character cell, where a negative one would ask for
    // that em height without the internal leading.
    return CreateFontA(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

// The three colours differ from each other, so one pixel tells untouched canvas, glyph ink and
// background fill apart.
constexpr COLORREF kPaper = RGB(0, 128, 0);
constexpr COLORREF kInk = RGB(255, 0, 0);
constexpr COLORREF kBack = RGB(0, 0, 255);

TEST(GdiText, OpaqueExtTextOutOfNothingFillsExactlyTheRectangle) {
    Canvas canvas(20, 20, false, kPaper);
    SetBkColor(canvas.dc(), RGB(0, 0, 0));
    RECT cell{3, 4, 17, 18};
    ASSERT_TRUE(ExtTextOutA(canvas.dc(), 3, 4, ETO_OPAQUE, &cell, "", 0, nullptr));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Right and bottom edges are exclusive: the cell 3,4,17,18 covers columns 3 to 16 and
            // rows 4 to 17, 14 by 14 pixels.
            bool in = x >= 3 && x < 17 && y >= 4 && y < 18;
            ASSERT_EQ(canvas.At(x, y), in ? RGB(0, 0, 0) : kPaper) << x << "," << y;
        }
}

TEST(GdiText, TransparentTextUsesOnlyTheTextColourInsideItsExtent) {
    Canvas canvas(80, 30, false, kPaper);
    Selected font(canvas.dc(), PlainFont());
    SetTextColor(canvas.dc(), kInk);
    SetBkColor(canvas.dc(), kBack);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SIZE size;
    // Measured with the same DC and font that draw the text, because this extent is the limit the
    // ink is held to below.
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Hi!", 3, &size));
    ASSERT_TRUE(TextOutA(canvas.dc(), 5, 6, "Hi!", 3));
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            COLORREF c = canvas.At(x, y);
            // The background colour was set to blue on purpose: a cell filled despite TRANSPARENT
            // fails here, and so would a blended edge pixel.
            ASSERT_TRUE(c == kPaper || c == kInk) << x << "," << y;
            if (c == kInk) {
                ++ink;
                EXPECT_TRUE(x >= 5 && x < 5 + size.cx && y >= 6 && y < 6 + size.cy)
                    << x << "," << y;
            }
        }
    // Without this, a TextOutA that drew nothing would pass every check in the loop.
    EXPECT_GT(ink, 0);
}

// No background mode is set here: the test relies on OPAQUE, the default of a new DC.
TEST(GdiText, OpaqueTextFillsItsCellsWithTheBackgroundColour) {
    Canvas canvas(80, 30, false, kPaper);
    Selected font(canvas.dc(), PlainFont());
    SetTextColor(canvas.dc(), kInk);
    SetBkColor(canvas.dc(), kBack);
    SIZE size;
    GetTextExtentPoint32A(canvas.dc(), "ab", 2, &size);
    TextOutA(canvas.dc(), 2, 3, "ab", 2);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            bool in = x >= 2 && x < 2 + size.cx && y >= 3 && y < 3 + size.cy;
            COLORREF c = canvas.At(x, y);
            if (in)
                EXPECT_TRUE(c == kInk || c == kBack) << x << "," << y;
            else
                EXPECT_EQ(c, kPaper) << x << "," << y;
        }
}

TEST(GdiText, ClippedTextStaysInsideItsRectangle) {
    Canvas canvas(80, 30, false, kPaper);
    Selected font(canvas.dc(), PlainFont());
    SetTextColor(canvas.dc(), kInk);
    SetBkColor(canvas.dc(), kBack);
    RECT r{10, 8, 22, 14};
    // The text starts at 4,2, left of and above the rectangle at 10,8, so unclipped glyphs or cell
    // background would land on paper the loop checks.
    ExtTextOutA(canvas.dc(), 4, 2, ETO_CLIPPED | ETO_OPAQUE, &r, "WWWWWW", 6, nullptr);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            bool in = x >= 10 && x < 22 && y >= 8 && y < 14;
            COLORREF c = canvas.At(x, y);
            if (in)
                EXPECT_TRUE(c == kInk || c == kBack) << x << "," << y;
            else
                EXPECT_EQ(c, kPaper) << x << "," << y;
        }
}

TEST(GdiText, MeasurementsAgree) {
    Canvas canvas(4, 4);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    SIZE empty, text;
    GetTextExtentPoint32A(canvas.dc(), "", 0, &empty);
    GetTextExtentPoint32A(canvas.dc(), "Wide text", 9, &text);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(text.cy, tm.tmHeight);
    EXPECT_GT(text.cx, 0);
    // DT_CALCRECT draws nothing and only moves the right and bottom edges, so an empty rectangle
    // is enough and may lie outside the 4 x 4 canvas.
    RECT r{10, 20, 10, 20};
    int h = DrawTextA(canvas.dc(), "Wide text", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, text.cx);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
    // Two lines measure twice the height, at the width of the longer one.
    RECT two{0, 0, 1000, 0};
    // Without DT_SINGLELINE the newline breaks the line. The 1000 wide rectangle shrinks to the
    // longer line, and as its left is 0, its right edge is that width.
    EXPECT_EQ(DrawTextA(canvas.dc(), "Wide text\nab", -1, &two, DT_CALCRECT), 2 * tm.tmHeight);
    EXPECT_EQ(two.right, text.cx);
}

TEST(GdiText, DrawTextCentresAndClipsToItsRectangle) {
    Canvas canvas(60, 30, false, kPaper);
    Selected font(canvas.dc(), PlainFont());
    SetTextColor(canvas.dc(), kInk);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SIZE size;
    GetTextExtentPoint32A(canvas.dc(), "X", 1, &size);
    RECT r{0, 0, 60, 30};
    DrawTextA(canvas.dc(), "X", 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Starting values lie beyond the canvas on the opposite side, so the first ink pixel replaces
    // all four.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if (canvas.At(x, y) == kInk) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // With no ink the starting values 99 and -1 would satisfy all four bounds below, so this has
    // to stop the test first.
    ASSERT_GE(maxX, 0);
    // For example, a cell 10 wide and 16 high gives left 25 and top 7, so ink may lie in columns
    // 25 to 34 and rows 7 to 22.
    const int left = (60 - size.cx) / 2, top = (30 - size.cy) / 2;
    EXPECT_GE(minX, left);
    EXPECT_LT(maxX, left + size.cx);
    EXPECT_GE(minY, top);
    EXPECT_LT(maxY, top + size.cy);

    Canvas clipped(60, 30, false, kPaper);
    SetTextColor(clipped.dc(), kInk);
    RECT narrow{0, 0, 3, 30};
    // DrawTextA clips to its rectangle unless DT_NOCLIP is given. This DC keeps its own font and
    // background mode, so the loop compares with paper and catches any change from column 3 on,
    // not just ink.
    DrawTextA(clipped.dc(), "XXXXXXXX", -1, &narrow, DT_SINGLELINE);
    for (int y = 0; y < 30; ++y)
        for (int x = 3; x < 60; ++x) ASSERT_EQ(clipped.At(x, y), kPaper) << x << "," << y;
}

}  // namespace
