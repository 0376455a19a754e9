// Update areas, BeginPaint and the background erase, and the half-open rectangle helpers and
// formatter of the user services.
#include <gtest/gtest.h>
#include <winapi.h>

#include <string>
#include <vector>

#include "contract_support.h"

namespace {

// Drives windows, the rectangle helpers and wsprintfA, and compares what comes back with fixed
// values. The paint tests create windows through contract::RecordingClass, mark areas with
// InvalidateRect, then read the update area and the messages kept in contract::Log(). That log
// keeps earlier messages until it is cleared, so a test clears it before the step whose messages
// it looks for. The rectangle and format tests need no window.
RECT Rect(int l, int t, int r, int b) {
    return RECT{l, t, r, b};
}

// Compares the raw edges, so two empty rectangles at different places count as different. An empty
// intersection must therefore be exactly 0, 0, 0, 0.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PaintContract, UpdateAreaIsTheUnionAndBeginPaintValidatesIt) {
    contract::RecordingClass cls;
    HWND hidden = cls.Create(0, WS_POPUP, 0, 0, 100, 100);
    RECT r;
    InvalidateRect(hidden, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(hidden, &r, FALSE));  // a hidden window has nothing to paint

    HWND hwnd = cls.Create(0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    contract::Drain();
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    RECT a = Rect(10, 10, 20, 20), b = Rect(30, 5, 40, 15);
    InvalidateRect(hwnd, &a, FALSE);
    // Only the second call asks for an erase, and that is enough for the whole area. The result is
    // the bounding box: left min(10, 30), top min(10, 5), right max(20, 40), bottom max(20, 15).
    InvalidateRect(hwnd, &b, TRUE);
    ASSERT_TRUE(GetUpdateRect(hwnd, &r, FALSE));
    EXPECT_TRUE(Same(r, Rect(10, 5, 40, 20)));

    // Without this an erase recorded while the window was first shown could be taken for the one
    // BeginPaint sends.
    contract::Log().clear();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(Same(ps.rcPaint, Rect(10, 5, 40, 20)));
    // The erase was asked for, and the class brush did it.
    const contract::Seen* erase = contract::FindSeen(WM_ERASEBKGND, hwnd);
    ASSERT_NE(erase, nullptr);
    EXPECT_EQ(reinterpret_cast<HDC>(erase->wParam), dc);
    EXPECT_FALSE(ps.fErase);
    EndPaint(hwnd, &ps);
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    MSG msg;
    // WM_PAINT is made on demand from the update area, so an empty area means there is none to
    // find.
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    // A window that does not erase leaves the job to the painter.
    contract::Answer(WM_ERASEBKGND, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    BeginPaint(hwnd, &ps);
    EXPECT_TRUE(ps.fErase);
    EXPECT_TRUE(Same(ps.rcPaint, Rect(0, 0, 100, 100)));
    EndPaint(hwnd, &ps);
    contract::ClearAnswers();

    // Without erase no WM_ERASEBKGND is sent.
    InvalidateRect(hwnd, nullptr, FALSE);
    contract::Log().clear();
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    EXPECT_EQ(contract::FindSeen(WM_ERASEBKGND), nullptr);

    InvalidateRect(hwnd, nullptr, FALSE);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
}

TEST(PaintContract, DefaultPaintValidatesSoWmPaintStops) {
    contract::RecordingClass cls;
    HWND hwnd = cls.Create(0, WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
    contract::Drain();
    InvalidateRect(hwnd, nullptr, TRUE);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
    DispatchMessageA(&msg);  // DefWindowProc paints, which validates
    // Taking WM_PAINT with PM_REMOVE does not end it; it returns for as long as the update area is
    // not empty. This peek fails only because the dispatch validated the window.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST(RectContract, RectanglesAreHalfOpen) {
    struct Case {
        RECT a, b;
        BOOL intersects;
        RECT intersection, onion;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), TRUE, Rect(5, 5, 10, 10), Rect(0, 0, 15, 15)},
        // touching
        {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), FALSE, Rect(0, 0, 0, 0), Rect(0, 0, 20, 10)},
        // empty
        {Rect(0, 0, 10, 10), Rect(0, 0, 0, 0), FALSE, Rect(0, 0, 0, 0), Rect(0, 0, 10, 10)},
        {Rect(2, 2, 4, 4), Rect(0, 0, 10, 10), TRUE, Rect(2, 2, 4, 4), Rect(0, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        RECT i, u;
        // In the touching case the left edge is max(0, 10) = 10 and the right edge min(10, 20) =
        // 10, which leaves no width. UnionRect ignores an empty operand.
        EXPECT_EQ(IntersectRect(&i, &c.a, &c.b), c.intersects);
        EXPECT_TRUE(Same(i, c.intersection));
        UnionRect(&u, &c.a, &c.b);
        EXPECT_TRUE(Same(u, c.onion));
    }
    RECT box = Rect(0, 0, 10, 10);
    EXPECT_TRUE(PtInRect(&box, POINT{0, 0}));
    EXPECT_TRUE(PtInRect(&box, POINT{9, 9}));
    EXPECT_FALSE(PtInRect(&box, POINT{10, 5}));
    EXPECT_FALSE(PtInRect(&box, POINT{5, 10}));
    // Width 0 with height 5: one missing extent makes it empty.
    RECT flat = Rect(3, 3, 3, 8);
    EXPECT_TRUE(IsRectEmpty(&flat));
    OffsetRect(&box, 5, -2);
    EXPECT_TRUE(Same(box, Rect(5, -2, 15, 8)));
    // Each side moves outwards from 5, -2, 15, 8: 5 - 1, -2 - 2, 15 + 1, 8 + 2.
    InflateRect(&box, 1, 2);
    EXPECT_TRUE(Same(box, Rect(4, -4, 16, 10)));
}

TEST(FormatContract, WsprintfFormatsAsTheSystemDoes) {
    struct Case {
        std::string expected;
        std::string got;
    };
    char buf[1100];
    std::vector<Case> cases;
    // Copies buf into a string at once, because the next wsprintfA overwrites it.
    auto add = [&](const char* expected) { cases.push_back({expected, buf}); };
    wsprintfA(buf, "%2d:%02d %cm", 9, 0, 'a');
    add(" 9:00 am");
    wsprintfA(buf, "%2d:%02d %cm", 12, 30, 'p');
    add("12:30 pm");
    wsprintfA(buf, "%d|%i|%u", -5, 42, 7u);
    add("-5|42|7");
    wsprintfA(buf, "%x %X %04x", 255u, 255u, 10u);
    add("ff FF 000a");
    wsprintfA(buf, "[%-4d][%4d][%-5s][%s]", 3, -3, "ab", "text");
    add("[3   ][  -3][ab   ][text]");
    // 4000000000 is above the signed 32-bit maximum, so reading it as signed would print
    // -294967296.
    wsprintfA(buf, "%lu %ld %lx", static_cast<DWORD>(4000000000u), static_cast<LONG>(-7),
              static_cast<DWORD>(0xABCD));
    add("4000000000 -7 abcd");
    wsprintfA(buf, "100%% %c", 'z');
    add("100% z");
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(wsprintfA(buf, "%s", "four"), 4);
}

}  // namespace
