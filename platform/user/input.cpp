// Keyboard and mouse input: routing the device's events to windows as messages, the key state,
// the cursor and the mouse capture.
#include <algorithm>
#include <cstdlib>

#include "kernel/host_clock.h"
#include "user/user_internal.h"

namespace platform::user {
namespace {

// Scan codes of the common keys (set 1), for the key messages' second parameter.
int ScanCode(int vk) {
    // One byte per letter in alphabetical order, indexed by distance from 'A': 'C' picks the third
    // entry.
    static const char letters[] =
        "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18"
        "\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
    // The cast to unsigned keeps a byte above 0x7F from turning negative where char is signed.
    if (vk >= 'A' && vk <= 'Z') return static_cast<unsigned char>(letters[vk - 'A']);
    // The digits 1 to 9 have consecutive codes, so '3' gives 0x04; '0' follows 9 and is handled
    // separately.
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
        case VK_ESCAPE:
            return 0x01;
        case VK_BACK:
            return 0x0E;
        case VK_TAB:
            return 0x0F;
        case VK_RETURN:
            return 0x1C;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            return 0x1D;
        case VK_SHIFT:
        case VK_LSHIFT:
            return 0x2A;
        case VK_RSHIFT:
            return 0x36;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            return 0x38;
        case VK_SPACE:
            return 0x39;
        case VK_CAPITAL:
            return 0x3A;
        case VK_F11:
            return 0x57;
        case VK_F12:
            return 0x58;
        case VK_HOME:
            return 0x47;
        case VK_UP:
            return 0x48;
        case VK_PRIOR:
            return 0x49;
        case VK_LEFT:
            return 0x4B;
        case VK_RIGHT:
            return 0x4D;
        case VK_END:
            return 0x4F;
        case VK_DOWN:
            return 0x50;
        case VK_NEXT:
            return 0x51;
        case VK_INSERT:
            return 0x52;
        case VK_DELETE:
            return 0x53;
    }
    // Zero means the key has no code here; RouteKey still sends its message, with an empty scan
    // code field.
    return 0;
}

// Keys that set bit 24 of a key message's lParam. It tells the navigation keys and the right-hand
// Ctrl and Alt from keys that share their scan codes.
bool IsExtended(int vk) {
    switch (vk) {
        case VK_RCONTROL:
        case VK_RMENU:
        case VK_HOME:
        case VK_UP:
        case VK_PRIOR:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_END:
        case VK_DOWN:
        case VK_NEXT:
        case VK_INSERT:
        case VK_DELETE:
        case VK_DIVIDE:
            return true;
    }
    return false;
}

// Folds the left and right variants of a modifier into the common key. RouteKey sends the folded
// key as wParam and uses the original one for the scan code and the extended bit.
int GenericKey(int vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
    }
    return vk;
}

// Bit 0x80 is "held" and bit 0x01 is the toggle, which flips only on a press from the up state, so
// auto-repeat leaves it alone. From 0x00, a press gives 0x81, a release 0x01, the next press 0x80
// and its release 0x00.
void SetKeyIn(uint8_t* keys, int vk, bool down) {
    uint8_t& k = keys[vk & 0xFF];
    if (down) {
        if (!(k & 0x80)) k ^= 0x01;
        k |= 0x80;
    } else {
        k &= static_cast<uint8_t>(~0x80);
    }
}

// Updates the live table, which changes as events are routed. The other table, syncKeys, changes
// when a message is retrieved.
void SetKey(int vk, bool down) {
    SetKeyIn(UserState().keys, vk, down);
}

// Built from the live state at routing time, so callers must record the button or key change
// before asking for the flags.
WPARAM MouseKeyFlags() {
    State& s = UserState();
    WPARAM f = 0;
    if (s.buttons & 1) f |= MK_LBUTTON;
    if (s.buttons & 2) f |= MK_RBUTTON;
    if (s.buttons & 4) f |= MK_MBUTTON;
    if (s.keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

// Stamps the message with the current clock and cursor position, so a mouse move must be stored in
// the state before its message is built.
MSG InputMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(ClockNowMs());
    m.pt = UserState().cursor;
    return m;
}

void RouteKey(int vk, bool down) {
    State& s = UserState();
    int generic = GenericKey(vk);
    // Must be read before SetKey below overwrites it; it becomes the "was already down" bit of the
    // message.
    bool wasDown = (s.keys[generic & 0xFF] & 0x80) != 0;
    // The key tables are updated even when no window can take the message, so the asynchronous
    // state stays current.
    SetKey(generic, down);
    if (generic != vk) SetKey(vk, down);
    // Without a focus window the keys go to the active window, and then as system key messages.
    HWND target = s.focus ? s.focus : s.active;
    if (!target || !s.appActive) return;
    Window* w = Find(target);
    if (!w) return;
    // When Alt itself is released its held bit is already cleared, so the second test keeps that
    // release a system message.
    bool alt = (s.keys[VK_MENU] & 0x80) != 0 || (generic == VK_MENU && !down);
    bool sys = !s.focus || alt || generic == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The low word is a repeat count of 1 and the scan code sits in bits 16 to 23. A first press
    // of the right arrow (code 0x4D, extended) without Alt gives 0x014D0001; its release also sets
    // bits 30 and 31, giving 0xC14D0001.
    DWORD lp = 1u | (static_cast<DWORD>(ScanCode(vk)) << 16);
    if (IsExtended(vk)) lp |= 1u << 24;
    if (alt && s.focus) lp |= 1u << 29;
    if (down ? wasDown : true) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    w->queue->input.push_back(InputMsg(target, message, static_cast<WPARAM>(generic),
                                       static_cast<LPARAM>(static_cast<LONG>(lp))));
}

// Finds the window for a mouse event and the cursor position in its client coordinates. With
// capture set, the disabled and bounds checks are skipped, so the position may be negative or
// beyond the client area. On nullptr, *client may be unset.
HWND MouseTarget(POINT* client) {
    State& s = UserState();
    HWND target = s.capture ? s.capture : WindowFromPoint(s.cursor);
    if (!target) return nullptr;
    Window* w = Find(target);
    if (!w) return nullptr;
    if (!s.capture) {
        // A disabled window swallows the input, and so does one inside a disabled window: the
        // controls of an owner that a modal dialog has disabled must not answer clicks.
        for (HWND h = target; h; h = GetParent(h)) {
            const Window* level = Find(h);
            if (!level) break;
            if (level->style & WS_DISABLED) return nullptr;
            // Stops at the first window that is not a child: for a popup, GetParent would go on to
            // its owner, and a disabled owner must not block its own dialog.
            if ((level->style & WS_CHILD) == 0) break;
        }
    }
    POINT o = ClientOriginOnScreen(*w);
    client->x = s.cursor.x - o.x;
    client->y = s.cursor.y - o.y;
    if (!s.capture) {
        int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
        // The right and bottom edges are exclusive: a client area 100 wide accepts x from 0 to 99.
        // Points outside it, such as on a border, produce no message.
        if (client->x < 0 || client->y < 0 || client->x >= cw || client->y >= ch) return nullptr;
    }
    return target;
}

void RouteMouseMove(int x, int y) {
    State& s = UserState();
    PixelBuffer& screen = CurrentDevice().Screen();
    // The inner max keeps the upper bound from falling below 0 on an empty screen, which
    // std::clamp does not allow. On a screen 640 wide, x = 700 becomes 639.
    s.cursor.x = std::clamp(x, 0, std::max(0, screen.width - 1));
    s.cursor.y = std::clamp(y, 0, std::max(0, screen.height - 1));
    POINT client;
    HWND target = MouseTarget(&client);
    if (!target) return;
    Window* w = Find(target);
    LPARAM lp = MAKELPARAM(client.x, client.y);
    auto& input = w->queue->input;
    // Moves that nobody has looked at yet are merged into one, as the system does.
    if (!input.empty() && input.back().message == WM_MOUSEMOVE && input.back().hwnd == target) {
        input.back() = InputMsg(target, WM_MOUSEMOVE, MouseKeyFlags(), lp);
        return;
    }
    input.push_back(InputMsg(target, WM_MOUSEMOVE, MouseKeyFlags(), lp));
}

// Records the button, activates the window if needed, tells double clicks from single ones, and
// queues the message. The button state is recorded first so that it holds even when no window is
// hit and so that the flags of a press include the button itself.
void RouteButton(int button, bool down) {
    State& s = UserState();
    button = std::clamp(button, 0, 2);
    static const UINT downMsgs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    uint8_t bit = static_cast<uint8_t>(1u << button);
    if (down)
        s.buttons |= bit;
    else
        s.buttons &= static_cast<uint8_t>(~bit);
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    SetKey(vks[button], down);
    POINT client;
    HWND target = MouseTarget(&client);
    if (!target) return;
    // The up message directly follows the down message in number, and the double click comes after
    // that: for the left button 0x201, 0x202 and 0x203.
    UINT message = downMsgs[button] + (down ? 0 : 1);
    if (down) {
        HWND top = TopLevelOf(target);
        // A press in a window that is not active first asks the target whether to activate. The
        // answer also decides whether the click is delivered or dropped.
        if (top != s.active || !s.appActive) {
            LRESULT r = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                             MAKELPARAM(HTCLIENT, message));
            if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) Activate(top, WA_CLICKACTIVE);
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
            // The window's own code ran during the send and the activation and may have destroyed
            // the target.
            if (!Find(target)) return;
        }
        Window* w = Find(target);
        uint64_t now = ClockNowMs();
        ClickMemory& last = s.lastClick;
        // A double click needs a class that asks for it, the same window and button as the last
        // press, and a small enough gap in time and place. The metrics give the full width and
        // height of the area, so half is allowed to each side: a metric of 4 permits 2 pixels.
        if (w->cls && (w->cls->style & CS_DBLCLKS) && last.hwnd == target &&
            last.message == downMsgs[button] && now - last.time <= GetDoubleClickTime() &&
            std::abs(s.cursor.x - last.pos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(s.cursor.y - last.pos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
            message = downMsgs[button] + 2;
            // Forgetting the click makes a third quick press count as a single one instead of a
            // second double click.
            last = ClickMemory{};
        } else {
            last = ClickMemory{target, downMsgs[button], now, s.cursor};
        }
    }
    Window* w = Find(target);
    w->queue->input.push_back(
        InputMsg(target, message, MouseKeyFlags(), MAKELPARAM(client.x, client.y)));
}

void Route(const DeviceInput& ev) {
    State& s = UserState();
    switch (ev.kind) {
        case DeviceInput::Kind::Key:
            RouteKey(ev.key, ev.down);
            break;
        case DeviceInput::Kind::MouseMove:
            RouteMouseMove(ev.x, ev.y);
            break;
        case DeviceInput::Kind::MouseButton:
            RouteButton(ev.button, ev.down);
            break;
        case DeviceInput::Kind::Deactivate:
            DeactivateApp();
            break;
        case DeviceInput::Kind::Activate: {
            HWND to = ev.hwnd;
            // If the device names no window that still exists, the first visible one in the
            // top-level list is activated; if there is none, nothing happens.
            if (!Find(to)) {
                to = nullptr;
                for (HWND top : s.topLevel)
                    if (Window* w = Find(top); w && (w->style & WS_VISIBLE)) {
                        to = top;
                        break;
                    }
            }
            if (to) Activate(to, WA_ACTIVE);
            break;
        }
    }
}

}  // namespace

// Drains the device completely. Key and mouse messages are only queued here, but activation and
// its query call window code directly, so handlers can run before this returns.
void PullDeviceInput() {
    DeviceInput ev;
    Device& device = CurrentDevice();
    while (device.PollInput(&ev)) Route(ev);
}

// Brings the state seen by GetKeyState up to a message just taken from the queue. A program that
// is behind on its input thus sees the keys as they were at that message, not as they are now.
void NoteRetrievedInput(const MSG& msg) {
    State& s = UserState();
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN || msg.message == WM_KEYUP ||
        msg.message == WM_SYSKEYUP) {
        // The key state a program reads follows the messages it has taken.
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        SetKeyIn(s.syncKeys, static_cast<int>(msg.wParam), down);
        return;
    }
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return;
    // The buttons are taken from the flags stored in the message, so a move message also corrects
    // them.
    SetKeyIn(s.syncKeys, VK_LBUTTON, (msg.wParam & MK_LBUTTON) != 0);
    SetKeyIn(s.syncKeys, VK_RBUTTON, (msg.wParam & MK_RBUTTON) != 0);
    SetKeyIn(s.syncKeys, VK_MBUTTON, (msg.wParam & MK_MBUTTON) != 0);
    if (!Find(msg.hwnd)) return;
    LRESULT hit = Send(msg.hwnd, WM_NCHITTEST, 0, MAKELPARAM(msg.pt.x, msg.pt.y));
    // The hit test ran the window's code, which may have destroyed the window.
    if (!Find(msg.hwnd)) return;
    // The low word carries the hit test result and the high word the mouse message, as
    // WM_SETCURSOR expects.
    Send(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd),
         MAKELPARAM(static_cast<WORD>(hit), msg.message));
}

void CursorStateChanged() {
    State& s = UserState();
    // The cursor shows only while the show count is not negative and a shape is set.
    CurrentDevice().CursorChanged(s.cursorShape, s.cursorCount >= 0 && s.cursorShape);
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

SHORT WINAPI GetKeyState(int virtualKey) {
    uint8_t k = UserState().syncKeys[virtualKey & 0xFF];
    // A held key sets the high bit, making the result negative, and bit 0 is the toggle: held and
    // toggled gives 0xFF81.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

// Reads the live table, so it can report a key whose message is still waiting in the queue. The
// toggle bit is not returned.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    uint8_t k = UserState().keys[virtualKey & 0xFF];
    return static_cast<SHORT>((k & 0x80) ? 0x8000 : 0);
}

HWND WINAPI SetCapture(HWND hwnd) {
    State& s = UserState();
    HWND old = s.capture;
    // An unknown window leaves the current capture in place; giving it up goes through
    // ReleaseCapture.
    if (!Find(hwnd)) return old;
    // Stored before the old owner is told, so its handler already sees the new owner through
    // GetCapture.
    s.capture = hwnd;
    if (old && old != hwnd && Find(old))
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL WINAPI ReleaseCapture(void) {
    State& s = UserState();
    HWND old = s.capture;
    // Cleared before the notice for the same reason: a handler that calls ReleaseCapture again
    // finds no owner and sends nothing more.
    s.capture = nullptr;
    if (old && Find(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) {
    return UserState().capture;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = UserState().cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    State& s = UserState();
    PixelBuffer& screen = platform::CurrentDevice().Screen();
    x = std::clamp(x, 0, std::max(0, screen.width - 1));
    y = std::clamp(y, 0, std::max(0, screen.height - 1));
    // Setting the position the cursor already has produces no device call and no move message.
    if (x == s.cursor.x && y == s.cursor.y) return TRUE;
    platform::CurrentDevice().CursorMoved(x, y);
    // The program's own move is routed like a device move, so the window under the new position
    // gets WM_MOUSEMOVE.
    RouteMouseMove(x, y);
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    State& s = UserState();
    HCURSOR old = s.cursorShape;
    s.cursorShape = cursor;
    // The device is told only of a real change, so setting the same shape repeatedly costs
    // nothing.
    if (old != cursor) CursorStateChanged();
    return old;
}

HCURSOR WINAPI GetCursor(void) {
    return UserState().cursorShape;
}

// Calls are counted, not switched: after two hides it takes two shows to return to the earlier
// count.
int WINAPI ShowCursor(BOOL show) {
    State& s = UserState();
    s.cursorCount += show ? 1 : -1;
    CursorStateChanged();
    return s.cursorCount;
}

BOOL WINAPI ClipCursor(const RECT* rect) {
    return TRUE;
}

UINT WINAPI GetDoubleClickTime(void) {
    return 500;
}
