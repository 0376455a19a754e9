// A sample block of text in the faces and styles the programs ask for, written as a PNG to be
// looked at (build/test-tmp/gdi-text-sample.png under ctest): dialog text, the launcher's and
// the message font's faces, the built-in dialog font, a word-wrapped paragraph.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gdi_contract_util.h"
#include "platform/gdi/gdi_surface.h"

using gdi_test::Canvas;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192);

struct Sample {
    int height, weight;
    BOOL italic, underline;
    DWORD quality;
    const char* face;
    const char* text;
};

TEST(GdiTextSample, WritesASampleBlockToLookAt) {
    Canvas canvas(480, 360, false, kFace);
    HDC dc = canvas.dc();
    SetBkMode(dc, TRANSPARENT);
    int y = 6;
    // The dialog font first: what every dialog of the programs shows.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const char* dialogLines[] = {"&Load Background   &Password   &Sounds",
                                 "Please enter password:", "Start of day   9:00 am   12:30 pm"};
    for (const char* line : dialogLines) {
        RECT r{8, y, 472, y + 16};
        DrawTextA(dc, line, -1, &r, DT_SINGLELINE);
        y += 16;
    }
    const Sample samples[] = {
        {-11, FW_BOLD, FALSE, FALSE, DEFAULT_QUALITY, "MS Sans Serif", "MS Sans Serif bold 8 pt"},
        {-11, FW_NORMAL, TRUE, TRUE, DEFAULT_QUALITY, "MS Sans Serif", "Italic, underlined"},
        {13, FW_BOLD, FALSE, FALSE, DEFAULT_QUALITY, "Arial",
         "Start of day  9:00 (Arial bold 13 px)"},
        {-13, FW_NORMAL, FALSE, FALSE, DEFAULT_QUALITY, "Courier New",
         "Courier New: 0123456789 {}[]"},
        {-16, FW_BOLD, FALSE, FALSE, ANTIALIASED_QUALITY, "MS Sans Serif",
         "Coded message, smoothed"},
        {-16, FW_BOLD, FALSE, FALSE, NONANTIALIASED_QUALITY, "MS Sans Serif",
         "Coded message, crisp"},
        {-28, FW_NORMAL, FALSE, FALSE, DEFAULT_QUALITY, "Times New Roman", "Tide suite - Glimra"},
        {8, FW_NORMAL, FALSE, FALSE, DEFAULT_QUALITY, "Quillon Dialog",
         "THE ENGINE'S 8 X 8 DIALOG FONT: Hello, island!"},
    };
    for (const Sample& s : samples) {
        HFONT font = CreateFontA(s.height, 0, 0, 0, s.weight, s.italic, s.underline, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, s.quality,
                                 DEFAULT_PITCH | FF_DONTCARE, s.face);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        TextOutA(dc, 8, y, s.text, int(std::string(s.text).size()));
        y += tm.tmHeight + 4;
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // A word-wrapped, centred paragraph in a white box, as a static control draws one.
    RECT box{8, y, 300, 352};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT inner{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
    DrawTextA(dc,
              "A lone islander goes about an eight-hour day on a small island in the sea, "
              "while breakers animate along the shore.",
              -1, &inner, DT_CENTER | DT_WORDBREAK);

    const char* base = std::getenv("TIDE_TEST_TMP");
    fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(root);
    fs::path file = root / "gdi-text-sample.png";
    ASSERT_TRUE(platform::GdiCaptureBitmapToPng(canvas.bitmap(), file.string().c_str()));
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
