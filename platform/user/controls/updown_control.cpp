// The up-down control ("msctls_updown32"): two arrow buttons that step a position within a
// range. Before a step the parent may refuse it (UDN_DELTAPOS through WM_NOTIFY); then it hears
// of the position with WM_VSCROLL (WM_HSCROLL for UDS_HORZ). A buddy window can show the
// position (UDS_SETBUDDYINT), take the arrow keys (UDS_ARROWKEYS) and have the control fixed to
// its side (UDS_ALIGNRIGHT / UDS_ALIGNLEFT). As the system's, the range starts out as 100 to 0.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "user/controls/classic_painter.h"
#include "user/controls/controls_internal.h"

namespace platform::user::controls {
namespace {

// Steps a number by mouse, timer or arrow key, with all of these meeting in Step, which asks the
// parent, applies the change, updates the buddy's text and reports the result. Two maps hold the
// links: one from the control to its state, one from a subclassed buddy back to its control, and
// SetBuddy, ReleaseBuddy and BuddyProc keep them in agreement. When UDS_SETBUDDYINT is set, the
// buddy's text counts as input too, since Step and UDM_GETPOS read it before using the stored
// position. Parents are called synchronously and may destroy the control, so Step checks the
// window again after such calls.
constexpr UINT_PTR kRepeatTimer = 1;

struct UpDownState {
    int minimum = 100, maximum = 0, position = 0;
    HWND buddy = nullptr;
    WNDPROC buddyProc = nullptr;  // the buddy's own procedure, when the arrow keys are taken
    int pressed = 0;              // +1 the up (or right) half, -1 the down half, 0 none
    int base = 10;
};

std::map<HWND, UpDownState> g_updowns;
std::map<HWND, HWND> g_buddyOwners;  // buddy -> up-down control

DWORD Style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// The minimum may be larger than the maximum, so bounds checks go through Low and High and not
// through the fields; the fields' order matters just for the direction of a step.
int Low(const UpDownState& st) {
    return std::min(st.minimum, st.maximum);
}
int High(const UpDownState& st) {
    return std::max(st.minimum, st.maximum);
}

// Base 16 shows the low 16 bits with at least four digits: 255 becomes 0x00FF and -1 becomes
// 0xFFFF. Base 10 is signed and grouped unless UDS_NOTHOUSANDS is set.
std::string Formatted(HWND hwnd, int value) {
    UpDownState& st = g_updowns[hwnd];
    char digits[40];
    if (st.base == 16) {
        std::snprintf(digits, sizeof digits, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
        return digits;
    }
    std::snprintf(digits, sizeof digits, "%d", value);
    std::string text = digits;
    if (Style(hwnd) & UDS_NOTHOUSANDS) return text;
    // Thousands are grouped with commas, as the system's default locale writes them.
    size_t start = text[0] == '-' ? 1 : 0;
    // Working from the right keeps the indexes still to come valid after an insertion: 1234567
    // gets a comma at 4, then at 1, giving 1,234,567. The comparison with start stops a comma from
    // landing right after the minus sign, so -123 stays as it is.
    for (int i = static_cast<int>(text.size()) - 3; i > static_cast<int>(start); i -= 3)
        text.insert(static_cast<size_t>(i), ",");
    return text;
}

// Does nothing without a live buddy or without UDS_SETBUDDYINT, so callers need not test for
// either.
void ShowInBuddy(HWND hwnd) {
    UpDownState& st = g_updowns[hwnd];
    if (!st.buddy || !(Style(hwnd) & UDS_SETBUDDYINT) || !IsWindow(st.buddy)) return;
    SetWindowTextA(st.buddy, Formatted(hwnd, st.position).c_str());
}

// The position the buddy's text shows; false when it shows no number.
bool ReadBuddy(HWND hwnd, int* value) {
    UpDownState& st = g_updowns[hwnd];
    if (!st.buddy || !(Style(hwnd) & UDS_SETBUDDYINT) || !IsWindow(st.buddy)) return false;
    // Commas are dropped wherever they stand, so the grouped text of Formatted reads back: 1,234
    // gives 1234.
    std::string text = WindowText(st.buddy), digits;
    for (char c : text)
        if (c != ',') digits.push_back(c);
    if (digits.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(digits.c_str(), &end, st.base == 16 ? 16 : 10);
    // The whole text has to be a number; "12 px" fails because the conversion stops early. On
    // failure the caller's value is left untouched, which lets Step fall back on the stored
    // position.
    if (!end || *end) return false;
    *value = static_cast<int>(v);
    return true;
}

// A direction of +1 is up or right and -1 is down or left. The step starts from what the buddy
// shows, so a number the user has just typed counts, and from the stored position otherwise. With
// the initial range of 100 to 0, up means a delta of -1.
void Step(HWND hwnd, int direction) {
    UpDownState& st = g_updowns[hwnd];
    int current = st.position;
    ReadBuddy(hwnd, &current);
    // Up goes towards the maximum, whichever way round the range is.
    int delta = st.maximum >= st.minimum ? direction : -direction;
    NMUPDOWN notice{};
    notice.hdr.hwndFrom = hwnd;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    notice.hdr.code = UDN_DELTAPOS;
    notice.iPos = current;
    notice.iDelta = delta;
    HWND parent = GetParent(hwnd);
    LRESULT refused = parent ? SendMessageA(parent, WM_NOTIFY, notice.hdr.idFrom,
                                            reinterpret_cast<LPARAM>(&notice))
                             : 0;
    // The parent's handler may have destroyed the control, and its map entry with it. The
    // reference taken at the top would then dangle, so the state is looked up again once the
    // window is known to exist.
    if (!IsWindow(hwnd)) return;
    UpDownState& now = g_updowns[hwnd];
    if (!refused) {
        // The delta is read back from the notice because the parent may change it as well as
        // refuse the step. In a range of 0 to 10, a delta of 5 from 8 gives 13, which stops at 10,
        // or becomes 0 with UDS_WRAP: wrapping goes to the far end and does not carry the excess
        // over.
        int target = current + notice.iDelta;
        if (target > High(now) || target < Low(now)) {
            if (Style(hwnd) & UDS_WRAP)
                target = target > High(now) ? Low(now) : High(now);
            else
                target = std::clamp(target, Low(now), High(now));
        }
        now.position = target;
        ShowInBuddy(hwnd);
    }
    // Setting the buddy's text can run the parent's code too, hence the second check. The scroll
    // message is sent after a refusal as well, with the position unchanged.
    if (!IsWindow(hwnd) || !parent) return;
    SendMessageA(parent, (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(g_updowns[hwnd].position)),
                 reinterpret_cast<LPARAM>(hwnd));
}

// Stands in front of the buddy's own procedure while UDS_ARROWKEYS is in force. Up and Down are
// used up here and do not reach the buddy; everything else is passed on.
LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = g_buddyOwners.find(buddy);
    if (it == g_buddyOwners.end()) return DefWindowProcA(buddy, message, wParam, lParam);
    HWND updown = it->second;
    // The count test keeps operator[] from making a fresh entry for a control that is already
    // gone.
    WNDPROC own = g_updowns.count(updown) ? g_updowns[updown].buddyProc : nullptr;
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        Step(updown, wParam == VK_UP ? 1 : -1);
        return 0;
    }
    if (message == WM_GETDLGCODE) {
        // The buddy's own answer is kept and the arrow request added to it, so an edit still gets
        // the other keys it asks for while a dialog leaves the arrows alone.
        LRESULT code = own ? CallWindowProcA(own, buddy, message, wParam, lParam) : 0;
        return code | DLGC_WANTARROWS;
    }
    // The buddy is going first: the link is removed and its procedure restored, and the control
    // forgets the handle so that later steps do not write to it. The local copy of the procedure
    // still serves the final call below.
    if (message == WM_NCDESTROY) {
        g_buddyOwners.erase(buddy);
        if (own) SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        if (g_updowns.count(updown)) g_updowns[updown].buddy = nullptr;
    }
    return own ? CallWindowProcA(own, buddy, message, wParam, lParam)
               : DefWindowProcA(buddy, message, wParam, lParam);
}

// Undoes SetBuddy and does nothing harmful when there is no buddy. It has to run while the
// control's map entry exists, since the saved procedure is kept there; WM_NCDESTROY therefore
// calls it before erasing.
void ReleaseBuddy(HWND hwnd) {
    UpDownState& st = g_updowns[hwnd];
    if (st.buddy && st.buddyProc && IsWindow(st.buddy))
        SetWindowLongPtrA(st.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(st.buddyProc));
    if (st.buddy) g_buddyOwners.erase(st.buddy);
    st.buddy = nullptr;
    st.buddyProc = nullptr;
}

HWND SetBuddy(HWND hwnd, HWND buddy) {
    HWND old = g_updowns[hwnd].buddy;
    // Releasing first matters even when the same buddy is set again: otherwise the procedure read
    // below would be BuddyProc, which would then call itself without end. A null or dead buddy
    // stops here and leaves the control detached.
    ReleaseBuddy(hwnd);
    if (!buddy || !IsWindow(buddy)) return old;
    UpDownState& st = g_updowns[hwnd];
    st.buddy = buddy;
    DWORD style = Style(hwnd);
    if (style & UDS_ARROWKEYS) {
        // The saved procedure and the owner link are in place before BuddyProc is installed, so
        // the first message it gets finds both.
        st.buddyProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy, GWLP_WNDPROC));
        g_buddyOwners[buddy] = hwnd;
        SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc));
    }
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // The control sits on the buddy's side, as tall as it; the buddy gives up the width.
        RECT b, me;
        GetWindowRect(buddy, &b);
        GetWindowRect(hwnd, &me);
        HWND parent = GetParent(hwnd);
        POINT topLeft{b.left, b.top};
        // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its
        // parent's client coordinates.
        ScreenToClient(parent, &topLeft);
        int width = me.right - me.left, height = b.bottom - b.top, buddyWidth = b.right - b.left;
        // A buddy 100 wide at x = 10 with a control 16 wide becomes 84 wide. With UDS_ALIGNRIGHT
        // it stays at 10 and the control goes to 94; with UDS_ALIGNLEFT the control takes 10 and
        // the buddy moves to 26. A buddy narrower than the control shrinks to nothing, not to a
        // negative width.
        int newBuddyWidth = std::max(0, buddyWidth - width);
        if (style & UDS_ALIGNRIGHT) {
            SetWindowPos(buddy, nullptr, topLeft.x, topLeft.y, newBuddyWidth, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(hwnd, nullptr, topLeft.x + newBuddyWidth, topLeft.y, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            SetWindowPos(buddy, nullptr, topLeft.x + width, topLeft.y, newBuddyWidth, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(hwnd, nullptr, topLeft.x, topLeft.y, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    ShowInBuddy(hwnd);
    return old;
}

// Which half a point is in: +1 up (or right), -1 down (or left).
int HalfAt(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The halves are split at the same integer division as in Paint, so with a height of 21 rows 0
    // to 9 are up and row 10 begins down, both drawn and clicked.
    if (Style(hwnd) & UDS_HORZ) return GET_X_LPARAM(lParam) >= r.right / 2 ? 1 : -1;
    return GET_Y_LPARAM(lParam) < r.bottom / 2 ? 1 : -1;
}

void Paint(HWND hwnd, HDC dc) {
    UpDownState& st = g_updowns[hwnd];
    RECT r;
    GetClientRect(hwnd, &r);
    bool enabled = Enabled(hwnd);
    if (Style(hwnd) & UDS_HORZ) {
        RECT left{0, 0, r.right / 2, r.bottom}, right{r.right / 2, 0, r.right, r.bottom};
        painter::ArrowButton(dc, left, painter::Direction::Left, st.pressed < 0, enabled);
        painter::ArrowButton(dc, right, painter::Direction::Right, st.pressed > 0, enabled);
    } else {
        RECT up{0, 0, r.right, r.bottom / 2}, down{0, r.bottom / 2, r.right, r.bottom};
        painter::ArrowButton(dc, up, painter::Direction::Up, st.pressed > 0, enabled);
        painter::ArrowButton(dc, down, painter::Direction::Down, st.pressed < 0, enabled);
    }
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            // The state has to exist before SetBuddy, which stores the buddy in it.
            g_updowns[hwnd] = UpDownState{};
            if (Style(hwnd) & UDS_AUTOBUDDY) {
                // The window before it in the z-order (the template's previous control).
                HWND previous = GetWindow(hwnd, GW_HWNDPREV);
                if (previous) SetBuddy(hwnd, previous);
            }
            return 0;
        }
        case WM_NCDESTROY:
            ReleaseBuddy(hwnd);
            g_updowns.erase(hwnd);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_ERASEBKGND:
            return 1;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if ((Style(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN))
                Step(hwnd, wParam == VK_UP ? 1 : -1);
            return 0;
        case WM_LBUTTONDOWN:
        // A double-click message counts as another press, so fast clicking loses no steps.
        case WM_LBUTTONDBLCLK: {
            UpDownState& st = g_updowns[hwnd];
            st.pressed = HalfAt(hwnd, lParam);
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            Step(hwnd, st.pressed);
            // Held down, it repeats: first after a pause, then quickly.
            if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, 400, nullptr);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRepeatTimer && g_updowns[hwnd].pressed) {
                // Setting a timer with the same id replaces it, which shortens the 400
                // milliseconds to 100 from the first tick on. It is set before the step because
                // the step may destroy the window.
                SetTimer(hwnd, kRepeatTimer, 100, nullptr);
                Step(hwnd, g_updowns[hwnd].pressed);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            UpDownState& st = g_updowns[hwnd];
            if (!st.pressed) return 0;
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this procedure;
            // that nested call then leaves at the test above and SB_ENDSCROLL is sent once. Losing
            // the capture to another window ends the press in the same way.
            st.pressed = 0;
            KillTimer(hwnd, kRepeatTimer);
            if (message == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            HWND parent = GetParent(hwnd);
            if (parent)
                SendMessageA(parent, (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                             MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(g_updowns[hwnd].position)),
                             reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        case UDM_SETRANGE: {
            UpDownState& st = g_updowns[hwnd];
            // The maximum is in the low word and the minimum in the high one, both signed 16-bit.
            // The position is not moved here; the next accepted step or UDM_SETPOS brings it into
            // the new range.
            st.maximum = static_cast<SHORT>(LOWORD(lParam));
            st.minimum = static_cast<SHORT>(HIWORD(lParam));
            return 0;
        }
        case UDM_GETRANGE: {
            UpDownState& st = g_updowns[hwnd];
            return MAKELONG(static_cast<WORD>(st.maximum), static_cast<WORD>(st.minimum));
        }
        case UDM_SETRANGE32: {
            UpDownState& st = g_updowns[hwnd];
            st.minimum = static_cast<int>(wParam);
            st.maximum = static_cast<int>(lParam);
            return 0;
        }
        case UDM_GETRANGE32: {
            UpDownState& st = g_updowns[hwnd];
            if (wParam) *reinterpret_cast<int*>(wParam) = st.minimum;
            if (lParam) *reinterpret_cast<int*>(lParam) = st.maximum;
            return 0;
        }
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            UpDownState& st = g_updowns[hwnd];
            int old = st.position;
            // The 16-bit form is sign-extended, so a low word of 0xFFFF means -1. Out-of-range
            // values are clamped, the buddy is updated, and the parent gets no scroll message. The
            // old position is returned.
            int value = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam))
                                              : static_cast<int>(lParam);
            st.position = std::clamp(value, Low(st), High(st));
            ShowInBuddy(hwnd);
            return message == UDM_SETPOS ? static_cast<WORD>(old) : old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            UpDownState& st = g_updowns[hwnd];
            int value = st.position;
            bool failed = false;
            // The buddy's number is adopted when it lies in the range. Otherwise the stored
            // position is returned together with a failure mark: a buddy showing 250 in a range of
            // 0 to 100 leaves the position alone and sets the high word to 1, or the BOOL behind
            // lParam for the 32-bit form. A control that does not show its position in a buddy
            // cannot fail.
            if (st.buddy && (Style(hwnd) & UDS_SETBUDDYINT)) {
                if (ReadBuddy(hwnd, &value) && value >= Low(st) && value <= High(st))
                    st.position = value;
                else
                    failed = true;
            }
            if (message == UDM_GETPOS32) {
                if (lParam) *reinterpret_cast<BOOL*>(lParam) = failed;
                return st.position;
            }
            return MAKELONG(static_cast<WORD>(st.position), failed ? 1 : 0);
        }
        case UDM_SETBUDDY:
            return reinterpret_cast<LRESULT>(SetBuddy(hwnd, reinterpret_cast<HWND>(wParam)));
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(g_updowns[hwnd].buddy);
        case UDM_SETBASE: {
            int old = g_updowns[hwnd].base;
            // Other bases are refused with 0 and change nothing. An accepted one rewrites the
            // buddy's text at once, since ReadBuddy will parse it in the new base.
            if (wParam != 10 && wParam != 16) return 0;
            g_updowns[hwnd].base = static_cast<int>(wParam);
            ShowInBuddy(hwnd);
            return old;
        }
        case UDM_GETBASE:
            return g_updowns[hwnd].base;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace platform::user::controls
