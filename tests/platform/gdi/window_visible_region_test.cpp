// Windows over windows on the headless device: a window's DC draws only where the window shows,
// and what a window above leaves when it moves, closes or goes below is painted again.
#include <gtest/gtest.h>
#include <winapi.h>

#include <vector>

#include "platform/headless.h"

namespace hl = platform::headless;

namespace {

constexpr COLORREF kDialog = RGB(192, 192, 192);
constexpr COLORREF kRepaint = RGB(0, 0, 255);
constexpr COLORREF kTimerColours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0)};

uint32_t Pixel(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The full-screen window: every timer tick paints the whole client in the next colour through
// GetDC, as a screen saver's frame does; WM_PAINT paints its update area blue and notes it.
int g_ticks = 0;
std::vector<RECT> g_paints;

LRESULT CALLBACK SaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER: {
            HDC dc = GetDC(hwnd);
            RECT all;
            GetClientRect(hwnd, &all);
            Fill(dc, all, kTimerColours[g_ticks++ % 3]);
            ReleaseDC(hwnd, dc);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            g_paints.push_back(ps.rcPaint);
            Fill(dc, ps.rcPaint, kRepaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A plain window painted in one colour by its class brush (windows of the clipping cases).
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class WindowsOverWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        hl::Start({.width = 320, .height = 240});
        g_ticks = 0;
        g_paints.clear();
        WNDCLASSA saver{};
        saver.lpfnWndProc = SaverProc;
        saver.hInstance = GetModuleHandleA(nullptr);
        saver.lpszClassName = "VisibleRegionSaver";
        ASSERT_NE(RegisterClassA(&saver), 0);
        WNDCLASSA plain{};
        plain.lpfnWndProc = PlainProc;
        plain.hInstance = GetModuleHandleA(nullptr);
        plain.hbrBackground = CreateSolidBrush(kDialog);
        plain.lpszClassName = "VisibleRegionPlain";
        ASSERT_NE(RegisterClassA(&plain), 0);
        brushes_.push_back(plain.hbrBackground);
    }
    void TearDown() override {
        hl::Stop();
        for (HBRUSH b : brushes_) DeleteObject(b);
    }

    HWND Saver() {
        HWND h = CreateWindowExA(0, "VisibleRegionSaver", "saver", WS_POPUP | WS_VISIBLE, 0, 0, 320,
                                 240, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        hl::Pump();
        g_paints.clear();
        return h;
    }
    HWND Plain(DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
        return CreateWindowExA(0, "VisibleRegionPlain", "", style, x, y, w, h, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    // Every screen pixel is the colour `expected` gives for it.
    template <class Expected>
    void ExpectScreen(Expected expected, const char* what) {
        int wrong = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (hl::ScreenPixel(x, y) != Pixel(expected(x, y)) && wrong++ < 5)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                                  << hl::ScreenPixel(x, y);
        EXPECT_EQ(wrong, 0) << what;
    }
    std::vector<HBRUSH> brushes_;
};

bool Inside(int x, int y, const RECT& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

TEST_F(WindowsOverWindows, AFullScreenWindowOnATimerNeverPaintsOverAPopupAbove) {
    HWND saver = Saver();
    SetTimer(saver, 1, 50, nullptr);
    const RECT first{100, 60, 220, 140};
    HWND dialog = Plain(WS_POPUP | WS_VISIBLE, first.left, first.top, 120, 80);
    hl::RunFor(230);  // four frames of the saver under the popup
    ASSERT_GE(g_ticks, 4);
    COLORREF frame = kTimerColours[(g_ticks - 1) % 3];
    ExpectScreen([&](int x, int y) { return Inside(x, y, first) ? kDialog : frame; },
                 "popup over the saver");

    // The popup moves: the saver is asked to paint exactly what it left, and the pixels of the
    // popup go with it.
    KillTimer(saver, 1);
    const RECT second{40, 30, 160, 110};
    SetWindowPos(dialog, nullptr, second.left, second.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    hl::Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(SameRect(g_paints[0], first)) << "the box around what the popup uncovered";
    ExpectScreen(
        [&](int x, int y) {
            if (Inside(x, y, second)) return kDialog;
            return Inside(x, y, first) ? kRepaint : frame;
        },
        "after the move");

    // The popup closes: its whole area is the saver's again.
    g_paints.clear();
    DestroyWindow(dialog);
    hl::Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(SameRect(g_paints[0], second));
    ExpectScreen(
        [&](int x, int y) {
            return Inside(x, y, second) || Inside(x, y, first) ? kRepaint : frame;
        },
        "after the close");
}

TEST_F(WindowsOverWindows, ADcHeldWhileAWindowOpensAboveKeepsOutOfIt) {
    HWND saver = Saver();
    HDC held = GetDC(saver);
    HWND dialog = Plain(WS_POPUP | WS_VISIBLE, 10, 20, 50, 40);
    hl::Pump();
    Fill(held, RECT{0, 0, 320, 240}, kTimerColours[0]);
    const RECT box{10, 20, 60, 60};
    ExpectScreen([&](int x, int y) { return Inside(x, y, box) ? kDialog : kTimerColours[0]; },
                 "held DC after the popup opened");
    RECT clip;
    EXPECT_EQ(GetClipBox(held, &clip), COMPLEXREGION);
    // The popup goes away and the same DC reaches the whole screen again.
    DestroyWindow(dialog);
    hl::Pump();
    Fill(held, RECT{0, 0, 320, 240}, kTimerColours[1]);
    ExpectScreen([&](int, int) { return kTimerColours[1]; }, "held DC after the popup closed");
    ReleaseDC(saver, held);
}

TEST_F(WindowsOverWindows, BringingACoveredWindowToTheTopPaintsWhatItGains) {
    HWND back = Saver();
    HWND front = Plain(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    hl::Pump();
    g_paints.clear();
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    hl::Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(SameRect(g_paints[0], RECT{50, 50, 150, 150}));
    EXPECT_EQ(hl::ScreenPixel(60, 60), Pixel(kRepaint));
    // The window now below gains nothing and paints nothing.
    g_paints.clear();
    (void)front;
    hl::Pump();
    EXPECT_TRUE(g_paints.empty());
}

TEST_F(WindowsOverWindows, ChildWindowsClipAsTheirStylesSay) {
    // A parent with two overlapping children; the second one created lies on top.
    struct Case {
        DWORD parentStyle, lowerStyle;
        bool parentPaintsChildren, lowerPaintsUpper;
    } cases[] = {
        {0, 0, true, true},
        {WS_CLIPCHILDREN, 0, false, true},
        {0, WS_CLIPSIBLINGS, true, false},
        {WS_CLIPCHILDREN, WS_CLIPSIBLINGS, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parent style " << std::hex << c.parentStyle
                                        << ", lower child style " << c.lowerStyle);
        HWND parent = Plain(WS_POPUP | WS_VISIBLE | c.parentStyle, 0, 0, 200, 100);
        HWND lower = Plain(WS_CHILD | WS_VISIBLE | c.lowerStyle, 10, 10, 50, 50, parent);
        HWND upper = Plain(WS_CHILD | WS_VISIBLE, 40, 40, 50, 50, parent);
        hl::Pump();

        HDC dc = GetDC(parent);
        Fill(dc, RECT{0, 0, 200, 100}, kTimerColours[0]);
        ReleaseDC(parent, dc);
        EXPECT_EQ(hl::ScreenPixel(20, 20),
                  Pixel(c.parentPaintsChildren ? kTimerColours[0] : kDialog));
        EXPECT_EQ(hl::ScreenPixel(150, 50), Pixel(kTimerColours[0])) << "outside the children";

        // The lower child's DC covers its whole rectangle, or leaves out the upper sibling.
        dc = GetDC(lower);
        Fill(dc, RECT{0, 0, 50, 50}, kTimerColours[1]);
        ReleaseDC(lower, dc);
        EXPECT_EQ(hl::ScreenPixel(15, 15), Pixel(kTimerColours[1]));
        EXPECT_EQ(hl::ScreenPixel(45, 45),
                  c.lowerPaintsUpper ? Pixel(kTimerColours[1]) : hl::ScreenPixel(80, 80));
        // A child never draws outside its own rectangle.
        EXPECT_NE(hl::ScreenPixel(65, 20), Pixel(kTimerColours[1]));
        DestroyWindow(parent);
        (void)upper;
    }
}

}  // namespace
