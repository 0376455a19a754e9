// The messages a window gets when it is created, shown, moved and destroyed, and the quit
// sequence, as the system sends them.
#include <gtest/gtest.h>
#include <winapi.h>

#include <vector>

#include "contract_support.h"

using contract::FindSeen;
using contract::Log;

namespace {

// Creates, shows, moves and destroys windows, and compares the messages their procedures received
// with expected sequences. Both contract::RecordingClass and QuitOnDestroy record into
// contract::Log(); contract::Filtered then keeps the messages a test names, in order of arrival,
// and FindSeen gives one record whose parameters can be checked. The log has to be cleared before
// a later action is measured. This list is the filter for creation: messages outside it are
// ignored, while one inside it that comes unexpectedly, such as WM_KILLFOCUS, fails the
// comparison.
const std::vector<UINT> kLifecycle = {
    WM_NCCREATE,   WM_NCCALCSIZE,  WM_CREATE,     WM_SIZE,      WM_MOVE,
    WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,  WM_SETFOCUS,
    WM_KILLFOCUS,  WM_ERASEBKGND,  WM_DESTROY,    WM_NCDESTROY, WM_WINDOWPOSCHANGED,
};

TEST(WindowLifecycleContract, VisiblePopupIsCreatedSizedShownActivatedAndErasedInOrder) {
    contract::RecordingClass cls;
    int param = 42;
    HWND hwnd =
        cls.Create(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 10, 20, 200, 100, nullptr, 0, &param);
    ASSERT_NE(hwnd, nullptr);

    std::vector<UINT> expected = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,      WM_SIZE,
                                  WM_MOVE,     WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                  WM_ACTIVATE, WM_SETFOCUS,   WM_ERASEBKGND,  WM_WINDOWPOSCHANGED};
    EXPECT_EQ(contract::Filtered(kLifecycle), expected);

    const CREATESTRUCTA& cs = contract::LastCreate();
    // The creation parameter arrives as the same pointer; what it points to is not looked at.
    EXPECT_EQ(cs.lpCreateParams, &param);
    EXPECT_EQ(cs.x, 10);
    EXPECT_EQ(cs.y, 20);
    EXPECT_EQ(cs.cx, 200);
    EXPECT_EQ(cs.cy, 100);
    EXPECT_EQ(static_cast<DWORD>(cs.style), static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(cs.dwExStyle & WS_EX_TOPMOST, static_cast<DWORD>(WS_EX_TOPMOST));
    const contract::Seen* size = FindSeen(WM_SIZE);
    EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // WM_SIZE packs the client width into the low word and the height into the high word; WM_MOVE
    // packs x and y the same way.
    EXPECT_EQ(LOWORD(size->lParam), 200);
    EXPECT_EQ(HIWORD(size->lParam), 100);
    const contract::Seen* move = FindSeen(WM_MOVE);
    EXPECT_EQ(LOWORD(move->lParam), 10);
    EXPECT_EQ(HIWORD(move->lParam), 20);
    EXPECT_EQ(FindSeen(WM_SHOWWINDOW)->wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(FindSeen(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(LOWORD(FindSeen(WM_ACTIVATE)->wParam), WA_ACTIVE);

    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT r;
    // Right and bottom are position plus size: 10 + 200 and 20 + 100. The client rectangle starts
    // at 0, 0, and as this popup has no border it has the full 200 by 100.
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, 120);
    GetClientRect(hwnd, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);

    // Destroying the only window: it loses the activation (with wParam 0), then the focus, then
    // goes.
    Log().clear();
    EXPECT_TRUE(DestroyWindow(hwnd));
    // WM_ACTIVATEAPP comes after WM_ACTIVATE here, whereas on creation it comes before.
    std::vector<UINT> gone = {WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP,
                              WM_KILLFOCUS,  WM_DESTROY,  WM_NCDESTROY};
    EXPECT_EQ(contract::Filtered({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS,
                                  WM_DESTROY, WM_NCDESTROY}),
              gone);
    EXPECT_EQ(FindSeen(WM_ACTIVATE)->wParam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(FindSeen(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(FALSE));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST(WindowLifecycleContract, HiddenWindowGetsSizeAndMoveButNoShowUntilShowWindow) {
    contract::RecordingClass cls;
    HWND hwnd = cls.Create(0, WS_POPUP, 0, 0, 50, 40);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(contract::Filtered(kLifecycle),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_FALSE(IsWindowVisible(hwnd));

    Log().clear();
    // ShowWindow returns whether the window was visible before, not whether the call succeeded.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));  // it was hidden
    EXPECT_EQ(contract::Filtered({WM_SHOWWINDOW, WM_ACTIVATE, WM_ERASEBKGND, WM_WINDOWPOSCHANGED}),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_ERASEBKGND, WM_WINDOWPOSCHANGED}));
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));  // now it was visible

    // A WM_PAINT waits in the queue; UpdateWindow sends it at once.
    Log().clear();
    // UpdateWindow calls the window procedure directly, without a message loop, and only if there
    // is an area to paint. Showing the window left that area.
    UpdateWindow(hwnd);
    EXPECT_NE(FindSeen(WM_PAINT, hwnd), nullptr);
    DestroyWindow(hwnd);
}

TEST(WindowLifecycleContract, PopupsWithDefaultPositionAndSizeAreEmptyAtTheOrigin) {
    contract::RecordingClass cls;
    // CW_USEDEFAULT selects a default place and size only for overlapped windows; for a popup it
    // comes out as 0.
    HWND hwnd = cls.Create(0, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    ASSERT_NE(hwnd, nullptr);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);

    // Maximised, it covers the screen and hears of its new size.
    Log().clear();
    // The window is still hidden and empty, so this one call must both show it and give it the
    // screen's size.
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
    const contract::Seen* size = FindSeen(WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    EXPECT_EQ(LOWORD(size->lParam), GetSystemMetrics(SM_CXSCREEN));
    DestroyWindow(hwnd);
}

TEST(WindowLifecycleContract, MovingSendsMoveAndResizingSendsSize) {
    contract::RecordingClass cls;
    HWND hwnd = cls.Create(0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    ASSERT_NE(hwnd, nullptr);
    // Handles what creation left waiting, so that each row below sees only the messages of its own
    // move.
    contract::Drain();
    struct Case {
        int x, y, w, h;
        std::vector<UINT> expected;
    };
    // The rows build on each other, starting from 100 x 100 at 0, 0. The second keeps the position
    // 5, 6 and changes only the size; the last repeats the third and so changes nothing.
    // Reordering them changes the expected messages.
    const Case cases[] = {
        {5, 6, 100, 100, {WM_WINDOWPOSCHANGED, WM_MOVE}},
        {5, 6, 80, 70, {WM_WINDOWPOSCHANGED, WM_SIZE}},
        {9, 9, 60, 60, {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
        {9, 9, 60, 60, {}},  // nothing changes, nothing is said
    };
    for (const Case& c : cases) {
        Log().clear();
        MoveWindow(hwnd, c.x, c.y, c.w, c.h, TRUE);
        // DefWindowProc sends WM_MOVE and WM_SIZE while it handles WM_WINDOWPOSCHANGED, which is
        // why that one comes first. A procedure that kept it to itself would get neither.
        EXPECT_EQ(contract::Filtered({WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}), c.expected)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
        RECT r;
        GetWindowRect(hwnd, &r);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.right - r.left, c.w);
    }
    DestroyWindow(hwnd);
}

TEST(WindowLifecycleContract, ParentIsDestroyedBeforeItsChildrenAndFreedAfterThem) {
    contract::RecordingClass cls;
    HWND parent = cls.Create(0, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    // Removes the parent's own creation messages, so the records that follow come from making the
    // child.
    Log().clear();
    HWND child = cls.Create(0, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent, 7);
    ASSERT_NE(child, nullptr);
    const contract::Seen* notify = FindSeen(WM_PARENTNOTIFY, parent);
    ASSERT_NE(notify, nullptr);
    // WM_PARENTNOTIFY carries the event in the low word and the child's identifier in the high
    // word.
    EXPECT_EQ(LOWORD(notify->wParam), WM_CREATE);
    EXPECT_EQ(HIWORD(notify->wParam), 7);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(parent, 7), child);
    POINT p{0, 0};
    // The child's client origin is its position in the parent, 10, 10, plus the parent's own
    // origin, 0, 0.
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);

    Log().clear();
    DestroyWindow(parent);
    // Both windows record into one log, so each message is kept with its window; the messages
    // alone would not show whose they are.
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& s : Log())
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY)
            order.push_back({s.hwnd, s.message});
    // WM_DESTROY goes from the parent down, so a parent can still reach its children while
    // handling it. WM_NCDESTROY comes back up, so the parent's is the last message of all.
    std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(child));
}

TEST(WindowLifecycleContract, RefusedCreationGivesNoWindow) {
    contract::RecordingClass cls;
    // FALSE from WM_NCCREATE stops the creation before WM_CREATE is sent.
    contract::Answer(WM_NCCREATE, FALSE);
    EXPECT_EQ(cls.Create(0, WS_POPUP, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(FindSeen(WM_CREATE), nullptr);

    // The earlier refusal must be withdrawn first, or creation would stop at WM_NCCREATE again and
    // never reach WM_CREATE.
    contract::ClearAnswers();
    contract::Answer(WM_CREATE, -1);
    Log().clear();
    EXPECT_EQ(cls.Create(0, WS_POPUP, 0, 0, 10, 10), nullptr);
    // By WM_CREATE the window already exists, so an answer of -1 makes the system destroy it, and
    // it receives WM_NCDESTROY.
    EXPECT_NE(FindSeen(WM_NCDESTROY), nullptr);
}

// Records each message, then passes it to DefWindowProcA, which does the closing: SC_CLOSE becomes
// WM_CLOSE, and WM_CLOSE destroys the window. The only thing added is the quit request with code 7
// on WM_DESTROY.
LRESULT CALLBACK QuitOnDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    contract::Log().push_back(contract::Seen{hwnd, message, wParam, lParam});
    if (message == WM_DESTROY) PostQuitMessage(7);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(WindowLifecycleContract, CloseDestroysAndTheQuitMessageEndsTheLoop) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = QuitOnDestroy;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TideContractQuit";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(&wc), 0);  // the name is taken
    HWND hwnd = CreateWindowExA(0, "TideContractQuit", "quit", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "TideContractQuit", "quit"), hwnd);
    EXPECT_EQ(FindWindowA("tidecontractquit", nullptr), hwnd);  // class names ignore case
    // When a title is given it must match as well; a null title accepts any.
    EXPECT_EQ(FindWindowA("TideContractQuit", "other"), nullptr);
    EXPECT_FALSE(UnregisterClassA("TideContractQuit", wc.hInstance));  // a window uses it

    contract::Log().clear();
    PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG msg;
    int dispatched = 0;
    BOOL got;
    // GetMessageA returns 0 for WM_QUIT and -1 on failure, so the test for > 0 ends the loop on
    // both. The limit of 100 keeps a quit that never comes from hanging the test while other
    // messages still arrive.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0 && dispatched < 100) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++dispatched;
    }
    // Separates a real quit from an error, which gives -1, and from stopping at the limit, where
    // got is still positive.
    EXPECT_EQ(got, FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(7));
    EXPECT_EQ(contract::Filtered({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(hwnd));
    // The handle no longer names a window: posting fails, and sending returns 0 without reaching
    // the procedure.
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
    // The same call failed earlier while the window was alive; now nothing uses the class.
    EXPECT_TRUE(UnregisterClassA("TideContractQuit", wc.hInstance));
    contract::Log().clear();
}

}  // namespace
