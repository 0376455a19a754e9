// What every font mapper gives: metrics that add up, extents that grow with the text, the two
// meanings of a font's height, DrawTextA's measuring and word breaks, tab stops and the '&'
// prefix, and crisp text against smoothed text. Pixel-identical glyphs are not asked for.
#include <gtest/gtest.h>
#include <winapi.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gdi_contract_util.h"

using gdi_test::Canvas;
using gdi_test::Selected;

namespace {

HFONT MakeFont(int height, const char* face, DWORD quality = DEFAULT_QUALITY,
               int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality, pitchAndFamily, face);
}

SIZE Extent(HDC dc, const std::string& text) {
    SIZE s{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &s);
    return s;
}

TEST(FontMetricsContract, MetricsAddUpAndExtentsGrowWithTheText) {
    Canvas canvas(8, 8);
    struct Case {
        int height;
        const char* face;
    } cases[] = {{-11, "MS Sans Serif"}, {-13, "Arial"},          {16, "Tahoma"},
                 {-20, "Courier New"},   {24, "Times New Roman"}, {-12, "No Such Face"}};
    const std::vector<std::string> texts = {"i", "ii", "Wide", "Wide text", "Wide text, wider"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.height);
        Selected font(canvas.dc(), MakeFont(c.height, c.face));
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmAscent, tm.tmDescent);
        EXPECT_GE(tm.tmInternalLeading, 0);
        // An average character is narrower than the line is high, and not absurdly thin.
        EXPECT_GT(tm.tmAveCharWidth, tm.tmHeight / 5);
        EXPECT_LT(tm.tmAveCharWidth, tm.tmHeight);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        LONG previous = 0;
        for (const std::string& t : texts) {
            SIZE s = Extent(canvas.dc(), t);
            EXPECT_GT(s.cx, previous) << t;
            EXPECT_EQ(s.cy, tm.tmHeight) << t;
            previous = s.cx;
        }
        // The extent of a text is the sum of its parts'.
        EXPECT_EQ(Extent(canvas.dc(), "Wide text").cx,
                  Extent(canvas.dc(), "Wide").cx + Extent(canvas.dc(), " text").cx);
        char face[LF_FACESIZE] = {};
        EXPECT_GT(GetTextFaceA(canvas.dc(), LF_FACESIZE, face), 0);
        EXPECT_GT(std::strlen(face), 0u) << "some face answers every request";
    }
}

TEST(FontMetricsContract, NegativeHeightsAskForTheCharacterPositiveForTheCell) {
    Canvas canvas(8, 8);
    for (int h : {11, 13, 16, 24, 40}) {
        SCOPED_TRACE(h);
        TEXTMETRICA character{}, cell{};
        {
            Selected font(canvas.dc(), MakeFont(-h, "Arial"));
            GetTextMetricsA(canvas.dc(), &character);
        }
        {
            Selected font(canvas.dc(), MakeFont(h, "Arial"));
            GetTextMetricsA(canvas.dc(), &cell);
        }
        // Within a pixel: mappers round their scale differently.
        EXPECT_NEAR(character.tmHeight - character.tmInternalLeading, h, 1);
        EXPECT_NEAR(cell.tmHeight, h, 1);
        EXPECT_GT(character.tmHeight, cell.tmHeight);
    }
}

TEST(FontMetricsContract, TheDefaultGuiFontIsAnEightPointProportionalFace) {
    Canvas canvas(8, 8);
    SelectObject(canvas.dc(), GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 16);
    // The bit reads "variable pitch" when it is set.
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    EXPECT_NE(Extent(canvas.dc(), "iiii").cx, Extent(canvas.dc(), "WWWW").cx);
}

TEST(FontMetricsContract, BoldIsWiderAndAFixedPitchFaceAdvancesEvenly) {
    Canvas canvas(8, 8);
    LONG plain, bold;
    {
        Selected font(canvas.dc(), MakeFont(-16, "Arial"));
        plain = Extent(canvas.dc(), "Bold words").cx;
    }
    {
        Selected font(canvas.dc(), MakeFont(-16, "Arial", DEFAULT_QUALITY, FW_BOLD));
        bold = Extent(canvas.dc(), "Bold words").cx;
        TEXTMETRICA tm{};
        GetTextMetricsA(canvas.dc(), &tm);
        EXPECT_GE(tm.tmWeight, FW_BOLD);
    }
    EXPECT_GT(bold, plain);
    Selected mono(canvas.dc(), MakeFont(-16, "Courier New", DEFAULT_QUALITY, FW_NORMAL,
                                        FIXED_PITCH | FF_MODERN));
    EXPECT_EQ(Extent(canvas.dc(), "iiii").cx, Extent(canvas.dc(), "WWWW").cx);
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.dc(), &tm);
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
}

TEST(FontMetricsContract, CalcRectMeasuresLinesAndBreaksBetweenWords) {
    Canvas canvas(8, 8);
    Selected font(canvas.dc(), MakeFont(-13, "Arial"));
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.dc(), &tm);
    auto ext = [&](const char* t) { return Extent(canvas.dc(), t).cx; };
    struct Case {
        const char* text;
        LONG width;   // of the rectangle given
        int lines;    // DT_WORDBREAK makes
        LONG widest;  // the widest line's width
    } cases[] = {
        // A word goes on a line with the space after it, and the space must fit too; the line's
        // width counts it.
        {"one two three", ext("one two ") + 2, 2, ext("one two ")},
        {"one two three", ext("one two") - 2, 3,
         std::max({ext("one "), ext("two "), ext("three")})},
        {"one two three", 10000, 1, ext("one two three")},
        {"one\ntwo three", 10000, 2, ext("two three")},
        // A word wider than the rectangle keeps a line of its own and widens the result.
        {"a extraordinarily b", 20, 3, ext("extraordinarily")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RECT r{5, 7, 5 + c.width, 7};
        int h = DrawTextA(canvas.dc(), c.text, -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        EXPECT_EQ(h, c.lines * tm.tmHeight);
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.bottom - r.top, c.lines * tm.tmHeight);
        EXPECT_EQ(r.right - r.left, c.widest);
    }
}

TEST(FontMetricsContract, PrefixesAndTabsAsDrawTextMeasuresThem) {
    Canvas canvas(8, 8);
    Selected font(canvas.dc(), MakeFont(-13, "Arial"));
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.dc(), &tm);
    auto width = [&](const char* text, UINT format) {
        RECT r{0, 0, 0, 0};
        DrawTextA(canvas.dc(), text, -1, &r, format | DT_SINGLELINE | DT_CALCRECT);
        return r.right;
    };
    EXPECT_EQ(width("&Password", 0), Extent(canvas.dc(), "Password").cx);
    EXPECT_EQ(width("Fish && chips", 0), Extent(canvas.dc(), "Fish & chips").cx);
    EXPECT_EQ(width("&Password", DT_NOPREFIX), Extent(canvas.dc(), "&Password").cx);
    // Tab stops are eight average characters apart.
    EXPECT_EQ(width("a\tb", DT_EXPANDTABS), 8 * tm.tmAveCharWidth + Extent(canvas.dc(), "b").cx);
}

// The box around the black pixels of a canvas (right and bottom excluded); empty without ink.
RECT InkBox(const Canvas& canvas, const RECT& within) {
    RECT box{within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (canvas.At(x, y) == RGB(0, 0, 0)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

TEST(FontMetricsContract, BaselineAlignmentPutsLettersOnTheLine) {
    Canvas canvas(120, 60);
    Selected font(canvas.dc(), MakeFont(-20, "Arial", NONANTIALIASED_QUALITY));
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextAlign(canvas.dc(), TA_BASELINE | TA_LEFT);
    TextOutA(canvas.dc(), 10, 40, "HEX", 3);
    RECT ink = InkBox(canvas, RECT{0, 0, 120, 60});
    EXPECT_EQ(ink.bottom, 40) << "capitals stand on the baseline";
    EXPECT_GE(ink.top, 40 - 20);
    SetTextAlign(canvas.dc(), TA_TOP | TA_LEFT);
}

TEST(FontMetricsContract, UnderlinesRunUnderTheTextAndPrefixesUnderTheirLetter) {
    Canvas canvas(200, 40);
    {
        HFONT under = CreateFontA(-16, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                  DEFAULT_PITCH, "Arial");
        Selected font(canvas.dc(), under);
        SetBkMode(canvas.dc(), TRANSPARENT);
        TEXTMETRICA tm{};
        GetTextMetricsA(canvas.dc(), &tm);
        EXPECT_TRUE(tm.tmUnderlined);
        SIZE size = Extent(canvas.dc(), "a b c");
        TextOutA(canvas.dc(), 4, 2, "a b c", 5);
        // Some row below the baseline is ink from one end of the text to the other.
        bool full = false;
        for (int y = 2 + tm.tmAscent; y < 2 + tm.tmHeight; ++y) {
            int ink = 0;
            for (int x = 4; x < 4 + size.cx; ++x) ink += canvas.At(x, y) == RGB(0, 0, 0);
            full |= ink >= size.cx - 2;
        }
        EXPECT_TRUE(full);
    }
    Canvas prefixed(200, 40);
    Selected font(prefixed.dc(), MakeFont(-16, "Arial", NONANTIALIASED_QUALITY));
    SetBkMode(prefixed.dc(), TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(prefixed.dc(), &tm);
    RECT r{4, 2, 200, 40};
    DrawTextA(prefixed.dc(), "&Ho ho", -1, &r, DT_SINGLELINE);
    const LONG h = Extent(prefixed.dc(), "H").cx;
    // Below the baseline (no letter here descends) ink lies under the H and nowhere else.
    RECT under = InkBox(prefixed, RECT{0, 2 + tm.tmAscent, 200, 2 + tm.tmHeight});
    ASSERT_LT(under.left, under.right) << "an underline under the H";
    EXPECT_GE(under.left, 4 - 1);
    EXPECT_LE(under.right, 4 + h + 1);
    EXPECT_GE(under.right - under.left, h - 2);
}

TEST(FontMetricsContract, WrappedLinesAreEachCentred) {
    Canvas canvas(200, 80);
    Selected font(canvas.dc(), MakeFont(-16, "Arial", NONANTIALIASED_QUALITY));
    SetBkMode(canvas.dc(), TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.dc(), &tm);
    const LONG width = Extent(canvas.dc(), "Wide words").cx + 4;
    RECT r{20, 0, 20 + width, 80};
    int h = DrawTextA(canvas.dc(), "Wide words ii", -1, &r, DT_CENTER | DT_WORDBREAK);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    // The short second line sits in the middle of the rectangle.
    RECT second = InkBox(canvas, RECT{0, tm.tmHeight, 200, 2 * tm.tmHeight});
    ASSERT_LT(second.left, second.right);
    const LONG middle = (second.left + second.right) / 2;
    EXPECT_NEAR(middle, 20 + width / 2, 2);
}

// The colours a text leaves on white, black ink.
std::set<COLORREF> InkShades(HFONT font, const char* text) {
    Canvas canvas(200, 60);
    Selected selected(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    TextOutA(canvas.dc(), 4, 4, text, int(std::strlen(text)));
    std::set<COLORREF> shades;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) shades.insert(canvas.At(x, y));
    return shades;
}

TEST(FontMetricsContract, CrispTextHasTwoColoursAndSmoothedTextHasGreys) {
    std::set<COLORREF> crisp = InkShades(MakeFont(-32, "Arial", NONANTIALIASED_QUALITY), "Soft");
    EXPECT_EQ(crisp, (std::set<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}));
    std::set<COLORREF> smooth = InkShades(MakeFont(-32, "Arial", ANTIALIASED_QUALITY), "Soft");
    EXPECT_GT(smooth.size(), 4u);
    EXPECT_TRUE(smooth.count(RGB(255, 255, 255)));
}

}  // namespace
