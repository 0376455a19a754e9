// The state behind the user services: window classes, windows, the per-thread queues with their
// timers, and the input state (cursor, keys, focus, activation).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "user/device.h"
#include "win_user.h"

namespace platform::user {

// Flags of WINDOWPOS that only the layer sets: the client area did not move / change size.
inline constexpr UINT kSwpNoClientSize = 0x0800;
inline constexpr UINT kSwpNoClientMove = 0x1000;

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    int windows = 0;  // windows of the class that exist
};

struct Queue;

struct Window {
    HWND hwnd = nullptr;
    WindowClass* cls = nullptr;
    Queue* queue = nullptr;
    WNDPROC proc = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // child windows only
    HWND owner = nullptr;   // top-level windows only
    UINT_PTR id = 0;        // child id (the menu argument of a child)
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<uint8_t> extra;

    RECT rect{};        // window rectangle: screen coordinates, or the parent's client coordinates
    RECT client{};      // client rectangle in the same coordinates as rect
    RECT normalRect{};  // the rectangle to restore after maximising

    bool hasUpdate = false;
    RECT update{};  // client coordinates
    bool updateErase = false;
    bool updateFrame = false;

    std::vector<HWND> children;  // top of the z-order first
    bool destroying = false;
    bool created = false;  // WM_NCCREATE was answered
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

struct Queue {
    std::thread::id thread;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    DWORD lastTime = 0;
    POINT lastPos{};
    UINT_PTR nextThreadTimerId = 1;
};

struct ClickMemory {
    HWND hwnd = nullptr;
    UINT message = 0;
    uint64_t time = 0;
    POINT pos{};
};

struct State {
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // key: upper-case name
    ATOM nextAtom = 0xC000;
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    uintptr_t nextHandle = 0x20000;
    std::vector<HWND> topLevel;  // top of the z-order first
    std::vector<HWND> creationOrder;
    std::map<std::thread::id, std::unique_ptr<Queue>> queues;

    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    bool appActive = false;

    POINT cursor{320, 240};
    HCURSOR cursorShape = nullptr;
    int cursorCount = 0;
    uint8_t keys[256] = {};      // as the device reports them (GetAsyncKeyState)
    uint8_t syncKeys[256] = {};  // as of the last key message retrieved (GetKeyState)
    uint8_t buttons = 0;         // bit 0 left, 1 right, 2 middle
    ClickMemory lastClick;

    bool screenSaverRunning = false;
    int screenSaverRunningCalls = 0;

    std::function<void(HWND, UINT, WPARAM, LPARAM)> observer;
};

// The window manager's one state record.
State& UserState();

// Drops every window, class, queue and timer without messages; for the start of a test run.
void ResetState();

Window* Find(HWND hwnd);
Queue& CurrentQueue();
HWND TopLevelOf(HWND hwnd);
bool IsDescendant(HWND ancestor, HWND hwnd);
// Screen position of the window's client origin and of its window origin.
POINT ClientOriginOnScreen(const Window& w);
POINT WindowOriginOnScreen(const Window& w);
// Whether the window and all its parents are visible.
bool IsShown(const Window& w);
// The part of the screen where the window's client (or whole window) can be seen: clipped to
// its parents and the screen.
RECT VisibleScreenRect(const Window& w, bool wholeWindow);
// The same less what covers it: top-level windows above it, siblings above it where it (or an
// ancestor) has WS_CLIPSIBLINGS, and its own children as `children` says. Rectangles that do
// not overlap, in screen pixels; empty for a hidden window.
enum class ChildClip {
    Included,  // the children's area counts as the window's (it moves with them)
    ByStyle,   // left out when the window has WS_CLIPCHILDREN (where its DC draws)
    Excluded,  // left out (where the screen shows the window itself)
};
std::vector<RECT> VisibleScreenRegion(const Window& w, bool wholeWindow, ChildClip children);
// Takes a rectangle out of a list of rectangles that do not overlap; they still do not.
void SubtractFromRegion(std::vector<RECT>* region, const RECT& cut);
// The windows moved, opened, closed, changed their order or their clipping styles: window DCs
// look again where their windows show.
void LayoutChanged();

// Calls a window procedure (the observer sees the message first).
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Activation and focus (activation.cpp).
void Activate(HWND hwnd, WORD how);
void DeactivateApp();
void ActivateAfterHide(HWND hidden);
void MoveFocusAway(HWND dying);

// Painting (paint.cpp).
void InvalidateWindow(Window& w, const RECT* clientRect, bool erase, bool frame);
// Sends WM_NCPAINT and WM_ERASEBKGND at once for a window that has just been shown.
void PaintFrameAndEraseNow(Window& w);
// Where every shown window showed before a change, so that afterwards each window is asked to
// paint what it gained: uncovered by a window that moved, closed or went below it.
struct ScreenLayout {
    std::vector<std::pair<HWND, std::vector<RECT>>> windows;
};
ScreenLayout TakeScreenLayout();
// Invalidates for each window what it shows now and did not before; the tree of `skip` (a
// window that repaints itself) is left out.
void ExposeGainedAreas(const ScreenLayout& before, HWND skip);
bool NextPaintWindow(HWND filter, HWND* out);
void ReleaseAllDCs();

// The queue (messages.cpp): the next message in the system's order, and the clock reading at
// which a timer matching the filter becomes due (kNoWake: none).
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove);
uint64_t NextWake(HWND filter, UINT min, UINT max);

// Non-client borders of a style (the default WM_NCCALCSIZE).
RECT NonClientBorders(DWORD style, DWORD exStyle);

// Input (input.cpp): routes pending device input into the queue.
void PullDeviceInput();
void NoteRetrievedInput(const MSG& msg);

// Cursor shape bookkeeping (input.cpp).
void CursorStateChanged();

// Records for the headless interface.
struct WindowSnapshot {
    HWND hwnd = nullptr;
    std::string className, title;
    DWORD style = 0, exStyle = 0;
    RECT rect{};
    bool visible = false;
};
std::vector<WindowSnapshot>& CreatedWindowLog();
WindowSnapshot Snapshot(const Window& w);
void UpdateSnapshot(const Window& w);

// The top-level windows listed for the user's other processes (window_directory.cpp): listed at
// creation, listed again with a new title, withdrawn at destruction; whether another process of
// the user has a top-level window of that class (any case) and title (NULL: any).
void PublishTopLevel(HWND hwnd, const std::string& className, const std::string& title);
void WithdrawTopLevel(HWND hwnd);
void WithdrawAllTopLevel();
bool OtherProcessHasTopLevel(const char* className, const char* title);
// What FindWindowExA answers for a window of another process: a handle no call of this process
// takes for one of its own windows.
inline HWND ForeignWindowHandle() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0000));
}

// Scripted message box answers and instance handle of the program.
HINSTANCE ProgramInstance();
void SetProgramName(const std::string& name);
const std::string& ProgramName();

}  // namespace platform::user
