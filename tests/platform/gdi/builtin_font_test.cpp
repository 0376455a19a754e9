// The built-in 8 x 8 font and the text calls as they measure and draw with it. It is asked for
// by its face name, or comes as the answer to an unknown face at its own cell size (the engine's
// dialog font).
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bdf_font_fixture.h"
#include "gdi_contract_util.h"
#include "support/temp_folder.h"

using gdi_test::Canvas;
using gdi_test::Selected;
namespace fs = std::filesystem;

namespace {

// Checks the ink, metrics and layout of a built-in raster font, then how font files are added and
// removed and how faces are enumerated. Builtin makes the font by face name; Glyph draws one
// character on a fresh canvas and returns its ink as text rows, so glyphs can be compared as
// strings. The alignment and DrawText tests select the font through BuiltinSelected and look at
// pixels and returned sizes. The enumeration test hands a vector to its callbacks through the
// LPARAM, and their return value decides whether the listing goes on.
constexpr COLORREF kInk = RGB(255, 0, 0);
constexpr char kBuiltinFace[] = "Tide Fixed";

// The caller owns the new font and has to take it out of any DC before deleting it. A height of 0
// asks for the default size and a width of 0 lets the width follow the height.
HFONT Builtin(int height = 8, int width = 0, int weight = FW_NORMAL, BOOL underline = FALSE) {
    return CreateFontA(height, width, 0, 0, weight, FALSE, underline, FALSE, ANSI_CHARSET, 0, 0, 0,
                       0, kBuiltinFace);
}

// A built-in font selected into a DC for a scope.
class BuiltinSelected : public Selected {
  public:
    explicit BuiltinSelected(HDC dc) : Selected(dc, Builtin()) {}
};

// The ink of one character drawn at (0, 0), as rows of '#' and '.'; the plain built-in font
// when no font is given.
std::vector<std::string> Glyph(HFONT font, char c, int w, int h) {
    Canvas canvas(w, h);
    // Created just when the caller passes no font, so that the function later deletes its own font
    // and leaves the caller's alone.
    HFONT plain = font ? nullptr : Builtin();
    SelectObject(canvas.dc(), font ? font : plain);
    SetTextColor(canvas.dc(), kInk);
    // With a transparent background the cell stays white, so the rows hold ink and untouched
    // canvas, nothing else.
    SetBkMode(canvas.dc(), TRANSPARENT);
    TextOutA(canvas.dc(), 0, 0, &c, 1);
    std::vector<std::string> rows = canvas.Picture({{kInk, '#'}, {RGB(255, 255, 255), '.'}});
    // A font must not be deleted while a DC holds it. Selecting a stock font first frees both the
    // local font and one the caller will delete later.
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    if (plain) DeleteObject(plain);
    return rows;
}

TEST(GdiBuiltinFont, EveryPrintableCharacterHasInkInsideItsCellWithRoomAround) {
    // 33 to 126 are the printable ASCII characters apart from the space, which is checked below
    // because it must have no ink.
    for (int c = 33; c <= 126; ++c) {
        // The canvas is two pixels larger than the 8 x 8 cell each way, so ink that spills to the
        // right or below is seen.
        std::vector<std::string> g = Glyph(nullptr, char(c), 10, 10);
        int ink = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (g[size_t(y)][size_t(x)] == '#') {
                    ++ink;
                    // Column 0 and columns 6 and 7 stay clear, so neighbours never touch.
                    EXPECT_TRUE(x >= 1 && x <= 5 && y < 8) << char(c) << " at " << x << "," << y;
                }
        EXPECT_GT(ink, 0) << char(c);
    }
    std::vector<std::string> space = Glyph(nullptr, ' ', 8, 8);
    for (const std::string& row : space) EXPECT_EQ(row, "........");
    // Letters differ from each other.
    EXPECT_NE(Glyph(nullptr, 'O', 8, 8), Glyph(nullptr, '0', 8, 8));
    // These pairs are easily drawn alike, and a table that gave one glyph to both characters would
    // pass the ink checks above.
    EXPECT_NE(Glyph(nullptr, 'l', 8, 8), Glyph(nullptr, '1', 8, 8));
}

TEST(GdiBuiltinFont, OtherHeightsScaleTheSameGlyphs) {
    // The engine's dialog font: a face no machine has, at the built-in cell.
    HFONT f8 = CreateFontA(8, 8, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                           VARIABLE_PITCH | FF_MODERN, "Quillon Dialog");
    // This font asks for antialiasing, yet its pixels are compared one by one with the small
    // glyph, so blended edges would fail.
    HFONT f16 = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0,
                            ANTIALIASED_QUALITY, 0, kBuiltinFace);
    for (char c : std::string("Ag&~")) {
        // Doubling turns one small pixel into a 2 x 2 block: big pixel (5, 9) must equal small
        // pixel (2, 4).
        std::vector<std::string> small = Glyph(f8, c, 8, 8), big = Glyph(f16, c, 16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(big[size_t(y)][size_t(x)], small[size_t(y / 2)][size_t(x / 2)])
                    << c << " at " << x << "," << y;
    }
    Canvas canvas(4, 4);
    // Height 0 gives the 8 x 8 cell, and width 0 keeps the cell square, as -16 shows with 16 x 16.
    // The ascent is seven eighths of the height, rounded up where it is not whole: 12 gives 10.5
    // and so 11.
    struct {
        int height, width;
        LONG cellH, cellW, ascent;
    } cases[] = {{0, 0, 8, 8, 7}, {8, 8, 8, 8, 7}, {-16, 0, 16, 16, 14}, {12, 6, 12, 6, 11}};
    for (auto& k : cases) {
        HFONT f = Builtin(k.height, k.width);
        HGDIOBJ old = SelectObject(canvas.dc(), f);
        TEXTMETRICA tm{};
        GetTextMetricsA(canvas.dc(), &tm);
        SIZE s;
        GetTextExtentPoint32A(canvas.dc(), "abc", 3, &s);
        EXPECT_EQ(tm.tmHeight, k.cellH) << k.height;
        EXPECT_EQ(tm.tmAscent, k.ascent) << k.height;
        EXPECT_EQ(tm.tmAveCharWidth, k.cellW) << k.height;
        // The extent is the sum of the cells with nothing added between them: at 12 by 6, "abc"
        // measures 18 by 12.
        EXPECT_EQ(s.cx, 3 * k.cellW) << k.height;
        EXPECT_EQ(s.cy, k.cellH) << k.height;
        // The old font goes back first, since k's font is deleted next and must not be selected
        // then.
        SelectObject(canvas.dc(), old);
        DeleteObject(f);
    }
    DeleteObject(f8);
    DeleteObject(f16);
}

TEST(GdiBuiltinFont, BoldWidensAndUnderlineDrawsTheLastRow) {
    HFONT bold = Builtin(8, 0, FW_BOLD);
    HFONT under = Builtin(8, 0, FW_NORMAL, TRUE);
    std::vector<std::string> plain = Glyph(nullptr, 'I', 8, 8), b = Glyph(bold, 'I', 8, 8),
                             u = Glyph(under, 'I', 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Bold is the plain glyph drawn again one column to the right, so a pixel has ink if
            // it or its left neighbour had. Column 0 has no left neighbour. Plain ink ends at
            // column 5, so bold ink ends at column 6, still inside the cell.
            bool left = x > 0 && plain[size_t(y)][size_t(x - 1)] == '#';
            bool here = plain[size_t(y)][size_t(x)] == '#';
            EXPECT_EQ(b[size_t(y)][size_t(x)] == '#', here || left) << x << "," << y;
        }
    // The underline runs the full cell width, including the columns that glyphs leave clear, so
    // underlined neighbours join up.
    EXPECT_EQ(u[7], "########");
    DeleteObject(bold);
    DeleteObject(under);
}

TEST(GdiBuiltinFont, AlignmentAndTheCurrentPosition) {
    Canvas canvas(40, 20);
    BuiltinSelected font(canvas.dc());
    SetTextColor(canvas.dc(), kInk);
    SetBkColor(canvas.dc(), RGB(0, 0, 255));
    SetTextAlign(canvas.dc(), TA_RIGHT | TA_BOTTOM);
    TextOutA(canvas.dc(), 30, 18, "ab", 2);  // opaque cells fill 14..29 x 10..17
    // The right and bottom of the text meet (30, 18) without covering it: 30 - 16 = 14 and 18 - 8
    // = 10. The outer columns of a cell hold no ink, so these corners show the background colour,
    // and the next three points lie just outside.
    EXPECT_EQ(canvas.At(14, 10), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(29, 17), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(13, 10), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(30, 17), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(14, 18), RGB(255, 255, 255));
    // This replaces the whole alignment, so the text is placed by its left and top again.
    SetTextAlign(canvas.dc(), TA_UPDATECP);
    MoveToEx(canvas.dc(), 2, 1, nullptr);
    // With TA_UPDATECP the coordinates in the call are ignored. Drawing starts at the current
    // position (2, 1) and moves it right by three cells, to x = 26, with y unchanged.
    TextOutA(canvas.dc(), 99, 99, "abc", 3);
    POINT p;
    GetCurrentPositionEx(canvas.dc(), &p);
    EXPECT_EQ(p.x, 2 + 24);
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(canvas.At(2, 1), RGB(0, 0, 255));
}

TEST(GdiBuiltinFont, DrawTextBreaksWordsAlignsAndUnderlinesPrefixes) {
    Canvas canvas(64, 40);
    BuiltinSelected font(canvas.dc());
    // 48 pixels hold six cells. "a bb ccc" needs eight, so the lines are "a bb", "ccc" and the
    // long word, which makes 3 x 8 = 24 pixels of height.
    RECT r{0, 0, 48, 0};
    // Six characters fit a line; "a bb ccc dddddddd" breaks at spaces, the long word stays whole.
    int h = DrawTextA(canvas.dc(), "a bb ccc dddddddd", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * 8);
    EXPECT_EQ(r.right, 64);  // the widest line, the eight-letter word
    EXPECT_EQ(r.bottom, 24);

    RECT right{0, 0, 64, 40};
    SetTextColor(canvas.dc(), kInk);
    SetBkMode(canvas.dc(), TRANSPARENT);
    // For DT_BOTTOM the return value is the distance from the top of the rectangle to the bottom
    // of the text, here the full 40 and not the line height of 8.
    EXPECT_EQ(DrawTextA(canvas.dc(), "&&x", -1, &right, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM), 40);
    // "&x" after prefix processing: two cells ending at the right edge, on the bottom row.
    bool inkLeft = false;
    // The two cells take x = 48 to 63, so ink left of 48 would mean that the doubled & was counted
    // as two characters.
    for (int y = 32; y < 40; ++y)
        for (int x = 0; x < 48; ++x) inkLeft |= canvas.At(x, y) == kInk;
    EXPECT_FALSE(inkLeft);

    Canvas prefixed(24, 8);
    BuiltinSelected prefixedFont(prefixed.dc());
    SetTextColor(prefixed.dc(), kInk);
    SetBkMode(prefixed.dc(), TRANSPARENT);
    RECT pr{0, 0, 24, 8};
    DrawTextA(prefixed.dc(), "a&bc", -1, &pr, DT_SINGLELINE);
    std::vector<std::string> pic = prefixed.Picture({{kInk, '#'}, {RGB(255, 255, 255), '.'}});
    // The & takes no cell, so b is the second cell, columns 8 to 15, and its last row carries the
    // line. The next check makes sure that the line stops before c.
    EXPECT_EQ(pic[7].substr(8, 8), "########") << "the character after & is underlined";
    EXPECT_EQ(pic[7].substr(16, 8), "........");
    SIZE three;
    GetTextExtentPoint32A(prefixed.dc(), "abc", 3, &three);
    RECT calc{0, 0, 0, 0};
    DrawTextA(prefixed.dc(), "a&bc", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right, three.cx);
    RECT noprefix{0, 0, 0, 0};
    DrawTextA(prefixed.dc(), "a&bc", -1, &noprefix, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    // With DT_NOPREFIX the & is an ordinary character: four cells, 32 pixels, against 24 with
    // prefix processing.
    EXPECT_EQ(noprefix.right, three.cx + 8);
}

TEST(GdiFontResources, AddingAFontNeedsAFontFileAndRemovingOneThatWasAdded) {
    test_support::TempFolder folder("gdi-font");
    const fs::path& dir = folder.path();
    fs::path junk = dir / "QUILO.FON";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the font call opens it.
    std::ofstream(junk) << "not really a font";
    fs::path font = dir / "CHECKER.BDF";
    gdi_test::WriteCheckerFont(font, "Tide Checker");
    std::string path = font.string();
    // A refused font is reported as 0 fonts added. The cases differ in kind: wrong contents, no
    // such file, a folder, no path.
    EXPECT_EQ(AddFontResourceA(junk.string().c_str()), 0);
    EXPECT_EQ(AddFontResourceA((dir / "MISSING.FON").string().c_str()), 0);
    EXPECT_EQ(AddFontResourceA(dir.string().c_str()), 0) << "a folder";
    EXPECT_EQ(AddFontResourceA(nullptr), 0);
    EXPECT_EQ(AddFontResourceA(""), 0);
    // The result counts the fonts added. One add allows one successful remove, so the second
    // remove below has to fail.
    EXPECT_EQ(AddFontResourceA(path.c_str()), 1);
    EXPECT_TRUE(RemoveFontResourceA(path.c_str()));
    EXPECT_FALSE(RemoveFontResourceA(path.c_str()));
    EXPECT_FALSE(RemoveFontResourceA(junk.string().c_str()));
}

struct Face {
    std::string name;
    DWORD type;
};

int CALLBACK CollectFaces(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param) {
    // The vector travels through the LPARAM and has to outlive the enumeration call, which runs
    // its callbacks before it returns.
    auto* faces = reinterpret_cast<std::vector<Face>*>(param);
    faces->push_back(Face{lf->lfFaceName, type});
    return faces->size() < 2 ? 1 : 0;  // stop after the second
}

int CALLBACK CollectAllFaces(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param) {
    reinterpret_cast<std::vector<Face>*>(param)->push_back(Face{lf->lfFaceName, type});
    // A non-zero answer asks for the next face, so this callback lets the listing run to its end.
    return 1;
}

TEST(GdiFontResources, EnumerationReportsFacesUntilTheCallbackStops) {
    Canvas canvas(1, 1);
    LOGFONTA query{};
    query.lfCharSet = ANSI_CHARSET;
    std::vector<Face> two;
    // The enumeration returns the callback's last answer: 1 after the first face, then 0 after the
    // second, which ends it with two entries.
    EXPECT_EQ(EnumFontFamiliesExA(canvas.dc(), &query, CollectFaces, LPARAM(&two), 0), 0);
    EXPECT_EQ(two.size(), 2u);
    std::vector<Face> all;
    EXPECT_EQ(EnumFontFamiliesExA(canvas.dc(), &query, CollectAllFaces, LPARAM(&all), 0), 1);
    ASSERT_GE(all.size(), 2u);
    // The built-in face is a raster face; the machine's (DejaVu is always there) are outlines.
    bool builtin = false, outline = false;
    for (const Face& f : all) {
        // Name and type have to match in the same entry; a face listed with the wrong type does
        // not count.
        builtin |= f.name == kBuiltinFace && f.type == DWORD(RASTER_FONTTYPE);
        outline |= f.name == "DejaVu Sans" && f.type == DWORD(TRUETYPE_FONTTYPE);
    }
    EXPECT_TRUE(builtin);
    EXPECT_TRUE(outline);
    // A face name asks for that family only, whatever its case.
    std::vector<Face> one;
    std::strcpy(query.lfFaceName, "dejavu sans");
    EnumFontFamiliesExA(canvas.dc(), &query, CollectAllFaces, LPARAM(&one), 0);
    ASSERT_EQ(one.size(), 1u);
    // The query was in lower case, but the face is reported under its own spelling.
    EXPECT_EQ(one[0].name, "DejaVu Sans");
    std::vector<Face> none;
    std::strcpy(query.lfFaceName, "No Such Face Anywhere");
    // With no match the callback never runs, and the call still answers 1, so the empty vector is
    // what shows that nothing was found.
    EXPECT_EQ(EnumFontFamiliesExA(canvas.dc(), &query, CollectAllFaces, LPARAM(&none), 0), 1);
    EXPECT_TRUE(none.empty());
}

}  // namespace
