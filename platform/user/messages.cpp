// The per-thread message queue: posting, sending, retrieval in the system's order, dispatch,
// translation of keys into characters, the quit request and window timers.
#include <algorithm>

#include "internal/bytes.h"
#include "kernel/host_clock.h"
#include "user/user_internal.h"

namespace platform::user {
namespace {

DWORD NowTicks() {
    return static_cast<DWORD>(ClockNowMs());
}

// Both limits zero means no filter. When min is above max the range wraps round: with 10 and 5,
// messages 3 and 12 pass and 7 does not.
bool InRange(UINT message, UINT min, UINT max) {
    if (min == 0 && max == 0) return true;
    if (min <= max) return message >= min && message <= max;
    return message >= min || message <= max;
}

// A null filter takes everything, the handle value -1 takes only messages that belong to no
// window, and a real window also takes messages of the windows below it.
bool MatchesWindow(HWND msgHwnd, HWND filter) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return msgHwnd == nullptr;
    return msgHwnd == filter || IsChild(filter, msgHwnd);
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = NowTicks();
    m.pt = UserState().cursor;
    return m;
}

// Returns the timer that has been due longest, or null. The strict comparison lets the earlier
// entry win a tie. The pointer leads into the queue's own list, so use it before timers are added
// or removed.
Timer* DueTimer(Queue& q, HWND filter, uint64_t now) {
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
        if (t.due > now) continue;
        if (!MatchesWindow(t.hwnd, filter)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    return best;
}

void Reschedule(Timer& t, uint64_t now) {
    // The timer keeps its rhythm; periods missed while the program was busy are dropped.
    uint64_t next = t.due + t.elapse;
    // With due 100, elapse 50 and now 230, the next beat of 150 has passed; 230 - 30 + 50 gives
    // 250, which is still on the original rhythm. The modulo needs a nonzero elapse, which
    // SetTimer ensures by raising it to the minimum.
    if (next <= now) next = now - (now - t.due) % t.elapse + t.elapse;
    t.due = next;
}

}  // namespace

// Looks for the next message in the system's order. Returns false when nothing matches.
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    Queue& q = CurrentQueue();
    PullDeviceInput();

    // PostTo adds at the back, so scanning from the front yields the oldest match; entries the
    // filter rejects keep their place.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!MatchesWindow(it->hwnd, filter) || !InRange(it->message, min, max)) continue;
        *out = *it;
        // Erasing invalidates the iterator, so the message is copied out first and the function
        // returns straight after.
        if (remove) q.posted.erase(it);
        return true;
    }
    // The quit request is seen once the posted messages are gone, whatever the filter.
    if (q.quitPending) {
        *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        // A peek that does not remove leaves the request pending, so a later call still finds it.
        if (remove) q.quitPending = false;
        return true;
    }
    for (auto it = q.input.begin(); it != q.input.end(); ++it) {
        if (!MatchesWindow(it->hwnd, filter) || !InRange(it->message, min, max)) continue;
        *out = *it;
        if (remove) {
            q.input.erase(it);
            // Runs only for input that really leaves the queue, and works from the copy because
            // the entry is already erased.
            NoteRetrievedInput(*out);
        }
        return true;
    }
    // Paint messages are not stored; one is made up whenever a window still has something to
    // update. The remove flag has no effect here: the same window is reported again until
    // BeginPaint or ValidateRect clears its update state.
    if (InRange(WM_PAINT, min, max)) {
        HWND paint = nullptr;
        if (NextPaintWindow(filter, &paint)) {
            *out = MakeMsg(paint, WM_PAINT, 0, 0);
            return true;
        }
    }
    // Timers come last, so they wait while a matching posted message, input or paint is available.
    if (InRange(WM_TIMER, min, max)) {
        uint64_t now = ClockNowMs();
        if (Timer* t = DueTimer(q, filter, now)) {
            *out = MakeMsg(t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
            // Without removal the timer stays due and is found again. With removal it moves past
            // now, so several missed periods yield a single message.
            if (remove) Reschedule(*t, now);
            return true;
        }
    }
    return false;
}

// Gives the due time of the earliest timer the caller's filters would accept, or kNoWake if none
// qualifies. The result may already lie in the past, and it is what the waiting functions hand to
// the device.
uint64_t NextWake(HWND filter, UINT min, UINT max) {
    if (!InRange(WM_TIMER, min, max)) return kNoWake;
    uint64_t wake = kNoWake;
    for (const Timer& t : CurrentQueue().timers)
        if (MatchesWindow(t.hwnd, filter)) wake = std::min(wake, t.due);
    return wake;
}

bool PostTo(Queue& q, const MSG& m) {
    q.posted.push_back(m);
    return true;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;
using platform::ClockNowMs;
using platform::CurrentDevice;

// A message goes to the queue that owns the target window, not to the caller's; only a null window
// means the current thread's own queue. Time and cursor position are stamped here, at posting, and
// not at retrieval.
BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : UserState().topLevel)
            if (Window* w = Find(top)) PostTo(*w->queue, MakeMsg(top, message, wParam, lParam));
        return TRUE;
    }
    if (!hwnd) return PostTo(CurrentQueue(), MakeMsg(nullptr, message, wParam, lParam));
    Window* w = Find(hwnd);
    // A window being torn down takes no new messages, so the caller learns of it through FALSE.
    if (!w || w->destroying) return FALSE;
    return PostTo(*w->queue, MakeMsg(hwnd, message, wParam, lParam));
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // Works on a copy, because handling a sent message may create or destroy top-level windows
        // and so change the list during the loop.
        std::vector<HWND> tops = UserState().topLevel;
        for (HWND top : tops) Send(top, message, wParam, lParam);
        return 0;
    }
    return Send(hwnd, message, wParam, lParam);
}

BOOL WINAPI InSendMessage(void) {
    return FALSE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) return FALSE;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Find(hwnd)) return FALSE;
    // Only the PM_REMOVE bit is looked at.
    bool removing = (remove & PM_REMOVE) != 0;
    if (Retrieve(msg, hwnd, filterMin, filterMax, removing)) {
        // A message that was merely looked at does not change what GetMessageTime and
        // GetMessagePos report.
        if (removing) {
            Queue& q = CurrentQueue();
            q.lastTime = msg->time;
            q.lastPos = msg->pt;
        }
        return TRUE;
    }
    // Only a peek without a message range gives the device an idle moment; it is told when the
    // next matching timer is due. A filtered peek that finds nothing returns at once.
    if (filterMin == 0 && filterMax == 0) {
        CurrentDevice().IdlePeek(NextWake(hwnd, 0, 0));
        // Whatever became due during that moment is seen by the next call.
    }
    return FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    // Bad arguments give -1, which is nonzero: a loop that only tests for zero carries on as if a
    // message had arrived.
    if (!msg) return -1;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Find(hwnd)) return -1;
    for (;;) {
        if (Retrieve(msg, hwnd, filterMin, filterMax, true)) {
            Queue& q = CurrentQueue();
            q.lastTime = msg->time;
            q.lastPos = msg->pt;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Waking does not promise a match, so the loop searches again each time. The wake time is
        // worked out afresh because timers may have changed since the last round.
        CurrentDevice().Wait(NextWake(hwnd, filterMin, filterMax));
    }
}

BOOL WINAPI WaitMessage(void) {
    MSG m;
    for (;;) {
        // Looks without removing, so the message that ended the wait is still there for the
        // caller's next retrieval.
        if (Retrieve(&m, nullptr, 0, 0, false)) return TRUE;
        CurrentDevice().Wait(NextWake(nullptr, 0, 0));
    }
}

void WINAPI PostQuitMessage(int exitCode) {
    Queue& q = CurrentQueue();
    // Sets a flag instead of posting, which lets Retrieve hold WM_QUIT back behind matching posted
    // messages. A second call before retrieval just replaces the exit code.
    q.quitPending = true;
    q.quitCode = exitCode;
}

DWORD WINAPI GetMessageTime(void) {
    return CurrentQueue().lastTime;
}

DWORD WINAPI GetMessagePos(void) {
    POINT p = CurrentQueue().lastPos;
    // Puts x in the low word and y in the high word, 16 bits each: x 3 and y 2 give 0x00020003.
    // Negative coordinates need sign extension when unpacked.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    // A timer message without a routine falls through to the window procedure below.
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a routine that a live timer was set with is called.
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // Window, id and routine must all agree, so a message whose timer was killed or given
        // another routine after retrieval is dropped.
        for (const Timer& t : CurrentQueue().timers)
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) {
                if (UserState().observer)
                    UserState().observer(msg->hwnd, WM_TIMER, msg->wParam, msg->lParam);
                // The routine may set or kill timers and thereby change the list being walked, so
                // the loop must not continue after this call. It receives the current time, not
                // the message's own.
                proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(ClockNowMs()));
                return 0;
            }
        return 0;
    }
    Window* w = Find(msg->hwnd);
    // The window may have been destroyed between retrieval and dispatch.
    if (!w) return 0;
    return CallProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

namespace {

// The character a key gives on a US keyboard, or 0.
int KeyCharacter(int vk, bool shift, bool caps, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        // Letter key codes equal the capital ASCII letters, so Ctrl+C gives 67 - 65 + 1 = 3.
        if (ctrl) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other out, and only for letters; the digits and
        // punctuation below ignore Caps Lock.
        bool upper = shift != caps;
        return upper ? vk : bytes::AsciiLower(static_cast<char>(vk));
    }
    if (ctrl) {
        if (vk == VK_RETURN) return '\n';
        if (vk == VK_BACK) return 0x7F;
        if (vk == VK_ESCAPE) return 0x1B;
        return 0;
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit: Shift+2 picks entry 2, '@'. The order must stay 0 to 9.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return '\b';
        case VK_TAB:
            return '\t';
        case VK_ESCAPE:
            return 0x1B;
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        case VK_OEM_1:
            return shift ? ':' : ';';
        case VK_OEM_PLUS:
            return shift ? '+' : '=';
        case VK_OEM_COMMA:
            return shift ? '<' : ',';
        case VK_OEM_MINUS:
            return shift ? '_' : '-';
        case VK_OEM_PERIOD:
            return shift ? '>' : '.';
        case VK_OEM_2:
            return shift ? '?' : '/';
        case VK_OEM_3:
            return shift ? '~' : '`';
        case VK_OEM_4:
            return shift ? '{' : '[';
        case VK_OEM_5:
            return shift ? '|' : '\\';
        case VK_OEM_6:
            return shift ? '}' : ']';
        case VK_OEM_7:
            return shift ? '"' : '\'';
    }
    return 0;
}

}  // namespace

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            State& s = UserState();
            // Bit 0x80 says the key is held, bit 0x01 that a lock key is switched on.
            bool shift = (s.syncKeys[VK_SHIFT] & 0x80) != 0;
            bool caps = (s.syncKeys[VK_CAPITAL] & 0x01) != 0;
            // Ctrl held together with Alt does not count as Ctrl, so such a key gives its ordinary
            // character instead of a control code.
            bool ctrl = (s.syncKeys[VK_CONTROL] & 0x80) != 0 && !(s.syncKeys[VK_MENU] & 0x80);
            int c = KeyCharacter(static_cast<int>(msg->wParam & 0xFF), shift, caps, ctrl);
            if (c) {
                UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
                // Starting from a copy keeps the key message's window, time, position and lParam
                // on the character message.
                MSG m = *msg;
                m.message = charMessage;
                m.wParam = static_cast<WPARAM>(c);
                if (msg->hwnd) {
                    // Retrieve looks at posted messages before input, so the character comes out
                    // ahead of key input still waiting. If the window is gone the character is
                    // dropped.
                    if (Window* w = Find(msg->hwnd)) w->queue->posted.push_back(m);
                } else {
                    CurrentQueue().posted.push_back(m);
                }
            }
            // TRUE means a key message was recognised, even when it gave no character.
            return TRUE;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Timers

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // A window's timer lives in the queue of the thread that owns the window; a timer without a
    // window lives in the caller's queue.
    Queue* q = &CurrentQueue();
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w || w->destroying) return 0;
        q = w->queue;
    }
    if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
    if (elapse > USER_TIMER_MAXIMUM) elapse = USER_TIMER_MAXIMUM;
    uint64_t due = ClockNowMs() + elapse;
    if (!hwnd) {
        // For a timer without a window, the id matters only if it names an existing one, which is
        // then restarted. Otherwise a new id is assigned and returned, and the caller must use
        // that one.
        if (id) {
            for (Timer& t : q->timers)
                if (!t.hwnd && t.id == id) {
                    t.elapse = elapse;
                    t.proc = proc;
                    t.due = due;
                    return id;
                }
        }
        UINT_PTR newId = q->nextThreadTimerId++;
        // Wrapping to 1 avoids handing out 0, which would read as failure.
        if (q->nextThreadTimerId > 0x7FFF) q->nextThreadTimerId = 1;
        q->timers.push_back(Timer{nullptr, newId, elapse, proc, due});
        return newId;
    }
    // Setting the same window and id again replaces the interval and routine and restarts the
    // period, so no duplicate entry arises.
    for (Timer& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            // Id 0 is allowed for a window's timer, but returning 0 would signal failure, so 1 is
            // returned while the timer keeps id 0.
            return id ? id : 1;
        }
    q->timers.push_back(Timer{hwnd, id, elapse, proc, due});
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    // Searches the queues of all threads, since the window may belong to another one. Erasing ends
    // the search at once, as the iterator is no longer valid.
    for (auto& [thread, q] : UserState().queues) {
        auto& timers = q->timers;
        auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != timers.end()) {
            timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
