// Activation of top-level windows and the keyboard focus.
//
// The order of the messages follows the system: the window losing the activation gets
// WM_NCACTIVATE FALSE and WM_ACTIVATE WA_INACTIVE; when the program as a whole gains or loses the
// activation, each of its top-level windows gets WM_ACTIVATEAPP; then the new window gets
// WM_NCACTIVATE TRUE and WM_ACTIVATE, whose default handling gives it the focus.
#include <algorithm>

#include "user/user_internal.h"

namespace platform::user {
namespace {

void SendActivateApp(BOOL active) {
    std::vector<HWND> tops = UserState().topLevel;
    for (HWND top : tops)
        if (Find(top)) Send(top, WM_ACTIVATEAPP, active, 0);
}

void KillFocusTo(HWND newFocus) {
    State& s = UserState();
    HWND old = s.focus;
    if (!old) return;
    s.focus = newFocus;
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(newFocus), 0);
}

}  // namespace

void Activate(HWND hwnd, WORD how) {
    State& s = UserState();
    hwnd = TopLevelOf(hwnd);
    if (hwnd == s.active && (s.appActive || !hwnd)) return;
    HWND old = s.active;
    if (old && Find(old)) {
        Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
        Window* ow = Find(old);
        WORD minimized = (ow && (ow->style & WS_MINIMIZE)) ? 1 : 0;
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized), reinterpret_cast<LPARAM>(hwnd));
    }
    if (!hwnd || !Find(hwnd)) {
        s.active = nullptr;
        if (s.appActive) {
            s.appActive = false;
            SendActivateApp(FALSE);
        }
        KillFocusTo(nullptr);
        return;
    }
    s.active = hwnd;
    if (!s.appActive) {
        s.appActive = true;
        SendActivateApp(TRUE);
        if (!Find(hwnd)) return;
    }
    // The activated window comes to the top of the z-order, and paints what that uncovers.
    auto& list = s.topLevel;
    const std::vector<HWND> order = list;
    const ScreenLayout before = TakeScreenLayout();
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    list.insert(list.begin(), hwnd);
    std::stable_partition(list.begin(), list.end(), [](HWND h) {
        Window* w = Find(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    });
    if (list != order) {
        LayoutChanged();
        ExposeGainedAreas(before, nullptr);
    }
    Send(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    if (!Find(hwnd)) return;
    Window* w = Find(hwnd);
    WORD minimized = (w->style & WS_MINIMIZE) ? 1 : 0;
    Send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, minimized), reinterpret_cast<LPARAM>(old));
}

void DeactivateApp() {
    State& s = UserState();
    if (!s.appActive && !s.active) return;
    HWND old = s.active;
    if (old && Find(old)) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Window* ow = Find(old);
        WORD minimized = (ow && (ow->style & WS_MINIMIZE)) ? 1 : 0;
        if (ow) Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized), 0);
    }
    s.active = nullptr;
    if (s.appActive) {
        s.appActive = false;
        SendActivateApp(FALSE);
    }
    KillFocusTo(nullptr);
}

// The active window (or its tree) is being hidden or destroyed: the next visible top-level
// window of the program takes over, or the program loses the activation.
void ActivateAfterHide(HWND hidden) {
    State& s = UserState();
    HWND next = nullptr;
    for (HWND top : s.topLevel) {
        if (top == hidden) continue;
        Window* w = Find(top);
        if (!w || w->destroying || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
        next = top;
        break;
    }
    if (next) {
        Activate(next, WA_ACTIVE);
    } else {
        DeactivateApp();
    }
}

// The focus is inside a window that goes away: it moves to the window's parent, or nowhere.
void MoveFocusAway(HWND dying) {
    State& s = UserState();
    if (!s.focus || !IsDescendant(dying, s.focus)) return;
    Window* w = Find(dying);
    HWND to = (w && w->parent && Find(w->parent)) ? w->parent : nullptr;
    if (to) {
        SetFocus(to);
    } else {
        KillFocusTo(nullptr);
    }
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

HWND WINAPI GetFocus(void) {
    return UserState().focus;
}

HWND WINAPI SetFocus(HWND hwnd) {
    State& s = UserState();
    HWND old = s.focus;
    if (!hwnd) {
        KillFocusTo(nullptr);
        return old;
    }
    Window* w = Find(hwnd);
    if (!w || (w->style & WS_DISABLED)) return nullptr;
    if (hwnd == old) return old;
    HWND top = TopLevelOf(hwnd);
    if (top != s.active || !s.appActive) {
        Activate(top, WA_ACTIVE);
        if (!Find(hwnd)) return old;
        if (s.focus == hwnd) return old;
        old = s.focus;
    }
    if (old) {
        s.focus = hwnd;
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
        if (s.focus != hwnd || !Find(hwnd)) return old;
    }
    s.focus = hwnd;
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND WINAPI GetActiveWindow(void) {
    return UserState().active;
}

HWND WINAPI SetActiveWindow(HWND hwnd) {
    State& s = UserState();
    HWND old = s.active;
    Window* w = Find(hwnd);
    if (hwnd && (!w || w->parent)) return nullptr;
    Activate(hwnd, WA_ACTIVE);
    return old;
}

HWND WINAPI GetForegroundWindow(void) {
    State& s = UserState();
    return s.appActive ? s.active : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    Activate(TopLevelOf(hwnd), WA_ACTIVE);
    return TRUE;
}
