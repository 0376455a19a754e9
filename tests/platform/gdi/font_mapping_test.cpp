// Which face answers a font request on this machine: the faces Windows programs name map to the
// machine's sans, serif or monospace faces, unknown faces fall back, the built-in font answers
// at its own cell, a font file the program adds is used as it is drawn, and text still works
// when fontconfig has no configuration at all.
#include <gtest/gtest.h>
#include <unistd.h>
#include <winapi.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bdf_font_fixture.h"
#include "gdi_contract_util.h"
#include "support/temp_folder.h"

using gdi_test::Canvas;
using gdi_test::Selected;
namespace fs = std::filesystem;

namespace {

constexpr char kBuiltinFace[] = "Tide Fixed";

HFONT MakeFont(int height, const char* face, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE,
               DWORD quality = DEFAULT_QUALITY, int width = 0) {
    return CreateFontA(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality, pitchAndFamily, face);
}

struct Answer {
    std::string face;
    bool fixedPitch = false;
};

Answer Ask(HFONT font) {
    Canvas canvas(4, 4);
    Selected selected(canvas.dc(), font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(canvas.dc(), LF_FACESIZE, face);
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.dc(), &tm);
    return Answer{face, !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH)};
}

int CALLBACK CollectNames(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM param) {
    reinterpret_cast<std::set<std::string>*>(param)->insert(lf->lfFaceName);
    return 1;
}

std::set<std::string> Families() {
    Canvas canvas(1, 1);
    LOGFONTA query{};
    query.lfCharSet = ANSI_CHARSET;
    std::set<std::string> names;
    EnumFontFamiliesExA(canvas.dc(), &query, CollectNames, LPARAM(&names), 0);
    return names;
}

TEST(GdiFontMapping, WindowsFaceNamesAndUnknownFacesGoToTheMachinesFaces) {
    const std::set<std::string> families = Families();
    enum Kind { Sans, Serif, Mono };
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        Kind kind;
    } cases[] = {
        {"MS Sans Serif", DEFAULT_PITCH, Sans},
        {"System", DEFAULT_PITCH, Sans},
        {"Arial", DEFAULT_PITCH, Sans},
        {"MS Shell Dlg", DEFAULT_PITCH, Sans},
        {"Courier New", DEFAULT_PITCH, Mono},
        {"Fixedsys", DEFAULT_PITCH, Mono},
        {"Times New Roman", DEFAULT_PITCH, Serif},
        {"No Such Face", DEFAULT_PITCH, Sans},
        {"No Such Face", FF_MODERN, Mono},
        {"No Such Face", FIXED_PITCH, Mono},
        {"No Such Face", FF_ROMAN, Serif},
        {"", DEFAULT_PITCH, Sans},
    };
    std::string faceOf[3];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.face << "\" family " << int(c.pitchAndFamily));
        Answer a = Ask(MakeFont(-13, c.face, c.pitchAndFamily));
        EXPECT_NE(a.face, kBuiltinFace);
        EXPECT_TRUE(families.count(a.face)) << a.face << " is one of the machine's families";
        EXPECT_EQ(a.fixedPitch, c.kind == Mono) << a.face;
        // Each kind of face always gets the same face.
        if (faceOf[c.kind].empty()) faceOf[c.kind] = a.face;
        EXPECT_EQ(a.face, faceOf[c.kind]);
    }
    EXPECT_NE(faceOf[Sans], faceOf[Serif]);
    // A face the machine has is used as it is, at any size.
    EXPECT_EQ(Ask(MakeFont(-13, "DejaVu Sans Mono")).face, "DejaVu Sans Mono");
    EXPECT_EQ(Ask(MakeFont(8, "dejavu serif")).face, "DejaVu Serif");
}

TEST(GdiFontMapping, TheCommonWindowsFacesAreListedAsTheFacesThatStandInForThem) {
    const std::set<std::string> families = Families();
    for (const char* face : {"MS Sans Serif", "Arial", "Courier New", "Times New Roman"}) {
        SCOPED_TRACE(face);
        EXPECT_TRUE(families.count(face));
        // A program that picks the listed name gets a real face of the machine.
        Answer a = Ask(MakeFont(-13, face, DEFAULT_PITCH));
        EXPECT_NE(a.face, kBuiltinFace);
        EXPECT_EQ(a.fixedPitch, std::string(face) == "Courier New");
    }
}

TEST(GdiFontMapping, TheBuiltinFontAnswersItsNameAndUnknownFacesAtItsCell) {
    struct Case {
        int height, width;
        const char* face;
        bool builtin;
    } cases[] = {
        {8, 8, "Quillon Dialog", true},  // the engine's dialog font without its file
        {8, 0, "No Such Face", true},      {-8, 0, "No Such Face", true},
        {8, 6, "No Such Face", false},                                    // another cell
        {-16, 0, "Quillon Dialog", false}, {8, 8, "DejaVu Sans", false},  // a face the machine has
        {-16, 0, kBuiltinFace, true},      {0, 0, "tide fixed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.height << "x" << c.width);
        Answer a =
            Ask(MakeFont(c.height, c.face, VARIABLE_PITCH | FF_MODERN, DEFAULT_QUALITY, c.width));
        EXPECT_EQ(a.face == kBuiltinFace, c.builtin) << a.face;
    }
}

TEST(GdiFontMapping, ExtremeRequestsStillGiveASaneFont) {
    struct Case {
        int height, width, weight;
        const char* face;
    } cases[] = {
        {INT_MIN, 0, FW_NORMAL, "Arial"},
        {INT_MAX, 0, FW_NORMAL, "Arial"},
        {-100000, INT_MAX, INT_MAX, "Arial"},
        {100000, INT_MIN, INT_MIN, "Arial"},
        {INT_MIN, INT_MIN, 0, kBuiltinFace},
        {INT_MAX, INT_MAX, INT_MAX, kBuiltinFace},
        {-1, 0, FW_BOLD, "Arial"},
        {1, 1, FW_THIN, "Courier New"},
        {-13, 0, FW_NORMAL, "\xff\xfe\x80 odd bytes in a face name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " weight " << c.weight);
        Canvas canvas(64, 64);
        HFONT f = CreateFontA(c.height, c.width, 0, 0, c.weight, TRUE, TRUE, TRUE, ANSI_CHARSET, 0,
                              0, ANTIALIASED_QUALITY, 0, c.face);
        ASSERT_NE(f, nullptr);
        Selected font(canvas.dc(), f);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_LE(tm.tmHeight, 1024);
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Wg\xe9", 3, &s));
        EXPECT_GE(s.cx, 0);
        EXPECT_TRUE(TextOutA(canvas.dc(), -5, -5, "Wg\xe9", 3));
        RECT r{0, 0, 64, 64};
        DrawTextA(canvas.dc(), "W g\te", -1, &r, DT_WORDBREAK | DT_EXPANDTABS | DT_CENTER);
    }
}

// The pixels of an 'A' drawn at (2, 1) in the font, '#' for ink.
std::vector<std::string> DrawnA(HFONT font) {
    Canvas canvas(14, 14);
    Selected selected(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    TextOutA(canvas.dc(), 2, 1, "A", 1);
    return canvas.Picture({{RGB(0, 0, 0), '#'}, {RGB(255, 255, 255), '.'}});
}

TEST(GdiFontMapping, AnAddedFontFileIsUsedAsItsGlyphsAreDrawnUntilItIsRemoved) {
    test_support::TempFolder folder("gdi-added-font");
    const fs::path file = folder / "CHECKER.BDF";
    gdi_test::WriteCheckerFont(file, "Tide Checker");
    // The program names the file in another case, as Windows programs do.
    const std::string named = (folder.path() / "checker.bdf").string();
    ASSERT_EQ(AddFontResourceA(named.c_str()), 1);
    // The file may go once it was added: the font was read whole.
    fs::remove(file);

    HFONT font = MakeFont(10, "tide checker");
    EXPECT_EQ(Ask(MakeFont(10, "Tide Checker")).face, "Tide Checker");
    {
        Canvas canvas(4, 4);
        Selected selected(canvas.dc(), MakeFont(10, "Tide Checker"));
        TEXTMETRICA tm{};
        GetTextMetricsA(canvas.dc(), &tm);
        EXPECT_EQ(tm.tmAscent, gdi_test::kCheckerAscent);
        EXPECT_EQ(tm.tmDescent, gdi_test::kCheckerDescent);
        SIZE s;
        GetTextExtentPoint32A(canvas.dc(), "AA A", 4, &s);
        EXPECT_EQ(s.cx, 4 * 8);
    }
    std::vector<std::string> a = DrawnA(font);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            bool ink = false;
            if (x >= 2 && x < 10 && y >= 1 && y < 11)
                ink = (gdi_test::kCheckerRows[y - 1] >> (7 - (x - 2))) & 1;
            EXPECT_EQ(a[size_t(y)][size_t(x)], ink ? '#' : '.') << x << "," << y;
        }
    DeleteObject(font);

    EXPECT_TRUE(RemoveFontResourceA(named.c_str()));
    EXPECT_NE(Ask(MakeFont(10, "Tide Checker")).face, "Tide Checker");
}

TEST(GdiFontMapping, TheDefaultQualityIsCrispForSmallTextAndSmoothForLarge) {
    struct Case {
        int height;
        DWORD quality;
        bool smooth;
    } cases[] = {
        {-11, DEFAULT_QUALITY, false},        {-13, DEFAULT_QUALITY, false},
        {-16, DEFAULT_QUALITY, false},        {-24, DEFAULT_QUALITY, true},
        {-11, ANTIALIASED_QUALITY, true},     {-11, CLEARTYPE_QUALITY, true},
        {-24, NONANTIALIASED_QUALITY, false}, {-24, DRAFT_QUALITY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " quality " << c.quality);
        Canvas canvas(160, 40);
        Selected font(canvas.dc(), MakeFont(c.height, "Arial", DEFAULT_PITCH, c.quality));
        SetBkMode(canvas.dc(), TRANSPARENT);
        TextOutA(canvas.dc(), 2, 2, "Sea & sky", 9);
        std::set<COLORREF> shades;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 160; ++x) shades.insert(canvas.At(x, y));
        EXPECT_EQ(shades.size() > 2, c.smooth) << shades.size() << " colours";
    }
}

// Draws and measures text with fontconfig pointed at a configuration file that does not exist,
// or at one that names no fonts at all, and ends the process: 0 when the text had a size and
// left ink (in the built-in face when fontconfig had no fonts).
[[noreturn]] void DrawWithoutFontconfigFonts(bool emptyConfiguration) {
    std::string config = "/nonexistent/fonts.conf";
    if (emptyConfiguration) {
        const char* base = std::getenv("TIDE_TEST_TMP");
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        config = (root / ("gdi-empty-fonts-" + std::to_string(getpid()) + ".conf")).string();
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    }
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    setenv("FONTCONFIG_PATH", "/nonexistent", 1);
    Canvas canvas(100, 30);
    Selected font(canvas.dc(), MakeFont(-13, "MS Sans Serif"));
    SIZE s{};
    GetTextExtentPoint32A(canvas.dc(), "Hello", 5, &s);
    TextOutA(canvas.dc(), 0, 0, "Hello", 5);
    RECT r{0, 0, 100, 30};
    DrawTextA(canvas.dc(), "Hello there", -1, &r, DT_WORDBREAK | DT_CENTER);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) ink += canvas.At(x, y) == RGB(0, 0, 0);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(canvas.dc(), LF_FACESIZE, face);
    const bool faceRight = !emptyConfiguration || std::string(face) == kBuiltinFace;
    if (emptyConfiguration) fs::remove(config);
    std::exit(s.cx > 0 && s.cy > 0 && ink > 0 && faceRight ? 0 : 1);
}

// Without a usable fontconfig configuration text still measures and draws: with whatever faces
// fontconfig finds on its own, or, when it finds none, with the built-in font. Each case runs
// in a fresh process of its own, so that fontconfig starts there for the first time.
TEST(GdiFontMappingDeathTest, TextWorksWithoutAFontconfigConfiguration) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DrawWithoutFontconfigFonts(false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(DrawWithoutFontconfigFonts(true), testing::ExitedWithCode(0), "");
}

}  // namespace
