// The message queue: filters and remove flags of PeekMessage, the order of posted messages, the
// quit request, paint and timer messages, direct sends and key translation.
#include <gtest/gtest.h>
#include <winapi.h>

#include <vector>

#include "contract_support.h"

namespace {

// Checks in which order, and under which filters, a thread's queue hands out messages, using two
// small pop-up windows. What a peek or GetMessageA returns is compared directly, while what a
// window procedure received is read from contract::Log or FindSeen. The queue outlives a single
// test, so the fixture drains it before and after creating the windows and once more at the end.
// Timer tests wait with Sleep well beyond the timer's period, so they check that a message is due,
// not its exact time.
class QueueContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Drain();
        a_ = cls_.Create(0, WS_POPUP, 0, 0, 40, 40);
        b_ = cls_.Create(0, WS_POPUP, 50, 0, 40, 40);
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
        contract::Drain();
        // Cleared last, so nothing left from creating the windows or draining counts as a test's
        // own message.
        contract::Log().clear();
    }
    void TearDown() override { contract::Drain(); }

    // The messages a series of PeekMessage calls with PM_REMOVE returns until it finds nothing.
    std::vector<UINT> TakeAll(HWND filter = nullptr, UINT min = 0, UINT max = 0) {
        std::vector<UINT> got;
        MSG msg;
        // The limit of 50 ends the loop even if some message keeps coming back.
        while (got.size() < 50 && PeekMessageA(&msg, filter, min, max, PM_REMOVE)) {
            got.push_back(msg.message);
            // PM_REMOVE does not take a WM_PAINT away: it returns for as long as the window has an
            // invalid area, so that area is validated here.
            if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
        }
        return got;
    }

    contract::RecordingClass cls_;
    HWND a_ = nullptr;
    HWND b_ = nullptr;
};

TEST_F(QueueContract, PeekHonoursRangesWindowsAndTheRemoveFlag) {
    PostMessageA(a_, WM_USER + 1, 11, 12);
    PostMessageA(b_, WM_USER + 2, 21, 22);
    PostMessageA(a_, WM_APP, 31, 32);
    PostMessageA(nullptr, WM_USER + 3, 41, 42);  // a message for the thread itself

    // One peek and its expected outcome. A min and max of 0 mean no range, and message is compared
    // just when something should be found.
    struct Step {
        HWND filter;
        UINT min, max, remove;
        BOOL found;
        UINT message;
    };
    // This special handle selects messages posted with no window, whereas a null filter accepts
    // those and window messages alike.
    HWND threadOnly = reinterpret_cast<HWND>(-1);
    // Order matters, as each step works on what the earlier ones left. A filter passes over
    // messages without disturbing them, so WM_APP is taken before the older WM_USER + 1. The final
    // empty peek shows that each of the four posted messages came out once.
    const Step steps[] = {
        {nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE, TRUE, WM_USER + 2},
        {nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE, TRUE, WM_USER + 2},  // still there
        {a_, WM_USER + 2, WM_USER + 2, PM_REMOVE, FALSE, 0},                  // it is b's
        {b_, 0, 0, PM_REMOVE, TRUE, WM_USER + 2},
        {b_, 0, 0, PM_REMOVE, FALSE, 0},
        {threadOnly, 0, 0, PM_REMOVE, TRUE, WM_USER + 3},
        {a_, WM_APP, WM_APP, PM_REMOVE, TRUE, WM_APP},  // later but in range
        {nullptr, 0, 0, PM_REMOVE, TRUE, WM_USER + 1},
        {nullptr, 0, 0, PM_REMOVE, FALSE, 0},
    };
    int i = 0;
    for (const Step& s : steps) {
        MSG msg{};
        BOOL found = PeekMessageA(&msg, s.filter, s.min, s.max, s.remove);
        EXPECT_EQ(found, s.found) << "step " << i;
        if (found && s.found) {
            EXPECT_EQ(msg.message, s.message) << "step " << i;
            if (msg.message == WM_USER + 1) {
                EXPECT_EQ(msg.hwnd, a_);
                EXPECT_EQ(msg.wParam, static_cast<WPARAM>(11));
                EXPECT_EQ(msg.lParam, 12);
            }
            if (msg.message == WM_USER + 3) {
                EXPECT_EQ(msg.hwnd, nullptr);
            }
        }
        ++i;
    }
    // Peeking dispatches nothing.
    EXPECT_TRUE(contract::Log().empty());
}

TEST_F(QueueContract, QuitComesAfterThePostedMessagesWhateverTheFilter) {
    PostMessageA(a_, WM_USER, 0, 0);
    // This sets a request on the thread instead of queuing a message, which is why WM_USER + 1,
    // posted later, still comes out first.
    PostQuitMessage(3);
    PostMessageA(a_, WM_USER + 1, 0, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    // A key range and another window's filter still see the quit request.
    ASSERT_TRUE(PeekMessageA(&msg, b_, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The peek before this left the request in place. GetMessageA returns FALSE for WM_QUIT and
    // uses the request up, so the last peek finds nothing; wParam carries the exit code 3.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(3));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueContract, TimerMessagesComeOnlyWhenDueAndNothingElseWaits) {
    // A hidden window gets no WM_PAINT, so the window is shown first, without activating it. The
    // drain then takes the messages that showing it causes.
    ShowWindow(a_, SW_SHOWNA);
    contract::Drain();
    ASSERT_NE(SetTimer(a_, 5, 10, nullptr), 0u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));  // not due yet
    Sleep(40);

    // Due now, but posted messages and a pending paint go first; several missed periods give
    // one timer message.
    PostMessageA(a_, WM_USER + 7, 0, 0);
    InvalidateRect(a_, nullptr, FALSE);
    EXPECT_EQ(TakeAll(), (std::vector<UINT>{WM_USER + 7, WM_PAINT, WM_TIMER}));

    Sleep(30);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, a_);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(5));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // not removed by looking
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    // Stopping the timer also withdraws the due message that was looked at but not removed. A
    // second stop fails because the id no longer exists.
    EXPECT_TRUE(KillTimer(a_, 5));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(KillTimer(a_, 5));

    // Dispatching a timer message calls the window procedure with the id.
    SetTimer(b_, 9, 10, nullptr);
    Sleep(30);
    // The WM_TIMER range passes over anything else that may be waiting.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessageA(&msg);
    const contract::Seen* seen = contract::FindSeen(WM_TIMER, b_);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->wParam, static_cast<WPARAM>(9));
    KillTimer(b_, 9);
}

UINT_PTR g_timerProcId = 0;
// Stores the id of the latest call and keeps no count. A plain callback cannot reach the test
// object, hence the global; its starting 0 means not called.
void CALLBACK CountingTimerProc(HWND, UINT message, UINT_PTR id, DWORD) {
    if (message == WM_TIMER) g_timerProcId = id;
}

TEST_F(QueueContract, ATimerRoutineIsCalledInsteadOfTheWindowProcedure) {
    SetTimer(a_, 3, 10, CountingTimerProc);
    Sleep(30);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // WM_TIMER carries the routine's address in lParam, and DispatchMessageA calls that address
    // instead of the window procedure, so the log holds no WM_TIMER.
    DispatchMessageA(&msg);
    EXPECT_EQ(g_timerProcId, static_cast<UINT_PTR>(3));
    EXPECT_EQ(contract::FindSeen(WM_TIMER), nullptr);
    KillTimer(a_, 3);
}

TEST_F(QueueContract, SendMessageCallsTheProcedureAtOnceAndQueuesNothing) {
    // Scripts the window's reply, so getting 1234 back shows that SendMessageA returns the
    // procedure's own result. The log has the call before any message is retrieved.
    contract::Answer(WM_USER + 5, 1234);
    EXPECT_EQ(SendMessageA(a_, WM_USER + 5, 1, 2), 1234);
    ASSERT_EQ(contract::Log().size(), 1u);
    EXPECT_EQ(contract::Log()[0].hwnd, a_);
    EXPECT_EQ(contract::Log()[0].wParam, static_cast<WPARAM>(1));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Answers WM_USER with 77 and records nothing, so a 77 shows that this procedure is in place.
LRESULT CALLBACK Replacement(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return 77;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(QueueContract, WindowMemoryHoldsTheProcedureAndUserData) {
    // The call returns the value it replaces. That old procedure has to be kept, both to be called
    // directly and to be put back.
    LONG_PTR old = SetWindowLongPtrA(a_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Replacement));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(contract::RecordingProc));
    EXPECT_EQ(SendMessageA(a_, WM_USER, 0, 0), 77);
    // The window no longer uses the old procedure, but it can still be called by hand: it records
    // the message and returns 0.
    EXPECT_EQ(CallWindowProcA(reinterpret_cast<WNDPROC>(old), a_, WM_USER + 9, 0, 0), 0);
    EXPECT_NE(contract::FindSeen(WM_USER + 9), nullptr);
    SetWindowLongPtrA(a_, GWLP_WNDPROC, old);

    // The 0 here is the earlier user data of a fresh window.
    EXPECT_EQ(SetWindowLongPtrA(a_, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtrA(a_, GWLP_USERDATA), 99);
    // The mask leaves out style bits the system may add by itself.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(a_, GWL_STYLE)) & WS_POPUP,
              static_cast<DWORD>(WS_POPUP));
}

TEST_F(QueueContract, TranslateMessagePostsTheCharacterOfAKey) {
    struct Case {
        UINT message;
        WPARAM key;
        // The low word is the repeat count and bits 16 to 23 the scan code: 0x001E0001 is one
        // press of scan code 0x1E. In 0x202D0001 the extra bit 29 says Alt is held.
        LPARAM lParam;
        UINT charMessage;  // 0: none
        WPARAM character;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 'A', 0x001E0001, WM_CHAR, 'a'},
        {WM_KEYDOWN, '1', 0x00020001, WM_CHAR, '1'},
        {WM_KEYDOWN, VK_SPACE, 0x00390001, WM_CHAR, ' '},
        {WM_KEYDOWN, VK_RETURN, 0x001C0001, WM_CHAR, '\r'},
        {WM_KEYDOWN, VK_ESCAPE, 0x00010001, WM_CHAR, 0x1B},
        {WM_SYSKEYDOWN, 'X', 0x202D0001, WM_SYSCHAR, 'x'},
        {WM_KEYDOWN, VK_F1, 0x003B0001, 0, 0},
    };
    for (const Case& c : cases) {
        PostMessageA(a_, c.message, c.key, c.lParam);
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        // TRUE means a key message was given, not that a character was posted: F1 returns TRUE
        // too, and the peek below finds nothing for it.
        EXPECT_TRUE(TranslateMessage(&msg));
        MSG ch{};
        BOOL got = PeekMessageA(&ch, nullptr, 0, 0, PM_REMOVE);
        if (c.charMessage) {
            ASSERT_TRUE(got) << c.key;
            EXPECT_EQ(ch.message, c.charMessage) << c.key;
            EXPECT_EQ(ch.wParam, c.character) << c.key;
            EXPECT_EQ(ch.lParam, c.lParam) << c.key;
            EXPECT_EQ(ch.hwnd, a_);
        } else {
            EXPECT_FALSE(got) << c.key;
        }
    }
    // Built by hand, since TranslateMessage looks at the structure and not at the queue. WM_USER
    // is no key message, so the result is FALSE.
    MSG other{};
    other.hwnd = a_;
    other.message = WM_USER;
    EXPECT_FALSE(TranslateMessage(&other));
}

TEST_F(QueueContract, SettingTheCursorMovesTheMouseOverTheWindow) {
    ShowWindow(a_, SW_SHOWNA);
    contract::Drain();
    // Starts from a known other place inside the window, so the step to (12, 13) is a real
    // movement. The drain keeps this first move out of the results.
    SetCursorPos(5, 5);
    contract::Drain();
    contract::Log().clear();
    ASSERT_TRUE(SetCursorPos(12, 13));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 13);
    // GetCursorPos is up to date at once, but the move message may need a moment to arrive.
    Sleep(20);
    MSG msg;
    bool moved = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == a_) {
            moved = true;
            // Mouse positions are signed 16-bit values relative to the client area. The window
            // sits at (0, 0) without a border, so they equal the screen position.
            EXPECT_EQ(static_cast<short>(LOWORD(msg.lParam)), 12);
            EXPECT_EQ(static_cast<short>(HIWORD(msg.lParam)), 13);
        }
        DispatchMessageA(&msg);
    }
    EXPECT_TRUE(moved);
    // Retrieving the move asked the window for its cursor first.
    const contract::Seen* setCursor = contract::FindSeen(WM_SETCURSOR, a_);
    ASSERT_NE(setCursor, nullptr);
    // The low word of WM_SETCURSOR's lParam is the hit-test result and the high word the mouse
    // message that caused it.
    EXPECT_EQ(LOWORD(setCursor->lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(setCursor->lParam), WM_MOUSEMOVE);

    // The starting count is not known here, so the two results are compared with each other. The
    // pair of calls leaves the count as it was.
    int hidden = ShowCursor(FALSE);
    EXPECT_EQ(ShowCursor(TRUE), hidden + 1);
}

}  // namespace
