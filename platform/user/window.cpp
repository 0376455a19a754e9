// Window classes, window creation and destruction, and the window's own data.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_surface.h"
#include "internal/bytes.h"
#include "user/controls/controls_internal.h"
#include "user/user_internal.h"

namespace platform::user {

// Keeps the process's windows and window classes in one shared State and implements the Win32
// calls that create, find, query, change and destroy them. Handles are looked up through Find, and
// messages go straight to window procedures through Send and CallProc. A procedure may destroy its
// own window while it handles a message, so a Window pointer must be looked up again after a send.
// Sibling lists run from front to back; the visibility code uses that order to work out which
// parts of a window are covered. Creation enters a window in the tables before its first message,
// and destruction removes it after its last.
State& UserState() {
    static State state;
    return state;
}

namespace {

// Accepts either a class name or an atom passed in the pointer's low word. The table is keyed by
// upper-cased name, so an atom needs a scan, while a name is one lookup in which ASCII case makes
// no difference. The pointer stays good until the class is erased.
WindowClass* FindClass(LPCSTR name) {
    State& s = UserState();
    if (!name) return nullptr;
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& [key, cls] : s.classes)
            if (cls->atom == atom) return cls.get();
        return nullptr;
    }
    auto it = s.classes.find(bytes::AsciiUpper(name));
    return it == s.classes.end() ? nullptr : it->second.get();
}

// Returns 0 without touching the table when the procedure or name is missing, the name is empty or
// an atom, an extra size is out of range, or the name is taken. Names collide regardless of ASCII
// case: after "Panel", registering "PANEL" fails.
ATOM Register(const WNDCLASSEXA& wc) {
    State& s = UserState();
    if (!wc.lpfnWndProc || !wc.lpszClassName) return 0;
    if (!IS_INTRESOURCE(wc.lpszClassName) && wc.lpszClassName[0] == '\0') return 0;
    if (IS_INTRESOURCE(wc.lpszClassName)) return 0;
    // Windows allocate windowExtra bytes at creation through an unsigned cast, so a negative count
    // must be stopped here.
    if (wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbWndExtra > 40000) return 0;
    std::string key = bytes::AsciiUpper(wc.lpszClassName);
    if (s.classes.count(key)) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->atom = s.nextAtom++;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->classExtra = wc.cbClsExtra;
    cls->windowExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->smallIcon = wc.hIconSm;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // An integer resource is not a pointer to text and must not be read as a string, so menuName
    // stays empty for it.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) cls->menuName = wc.lpszMenuName;
    ATOM atom = cls->atom;
    s.classes[key] = std::move(cls);
    return atom;
}

// Does nothing when the handle is absent, which lets FreeWindowTree call it on the top-level list
// for child windows too.
void RemoveFrom(std::vector<HWND>& list, HWND hwnd) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

}  // namespace

// Returns null for a null or unknown handle, which callers use as their liveness test. The table
// owns the Window through a unique pointer, so the result survives insertion of other windows but
// dangles once this one is erased.
Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    State& s = UserState();
    auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == s.windows.end() ? nullptr : it->second.get();
}

// A thread gets its queue on first use. The queue sits behind a unique pointer, so the reference
// stays valid while other threads' queues are added.
Queue& CurrentQueue() {
    State& s = UserState();
    auto id = std::this_thread::get_id();
    auto it = s.queues.find(id);
    if (it != s.queues.end()) return *it->second;
    auto q = std::make_unique<Queue>();
    q->thread = id;
    // Taken before the move, because q is null afterwards.
    Queue& ref = *q;
    s.queues[id] = std::move(q);
    return ref;
}

// Climbs the parent links, not the owner links, so an owned popup is its own top level. An unknown
// handle gives null.
HWND TopLevelOf(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && w->parent) {
        Window* p = Find(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

// Counts a window as its own descendant, unlike IsChild. Callers rely on that to test "this window
// or anything inside it" for focus, activation and capture.
bool IsDescendant(HWND ancestor, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w) {
        if (w->hwnd == ancestor) return true;
        w = Find(w->parent);
    }
    return false;
}

// Client rectangles are stored relative to the parent's client area, so the origins add up along
// the chain. With a parent client origin of (100, 50) on screen and a child client at (10, 20),
// the result is (110, 70).
POINT ClientOriginOnScreen(const Window& w) {
    POINT p{w.client.left, w.client.top};
    const Window* parent = Find(w.parent);
    if (parent) {
        POINT o = ClientOriginOnScreen(*parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

// The outer rectangle is also relative to the parent's client area, so the parent contributes its
// client origin and not its window origin. Using the latter would lose the parent's borders and
// caption.
POINT WindowOriginOnScreen(const Window& w) {
    POINT p{w.rect.left, w.rect.top};
    const Window* parent = Find(w.parent);
    if (parent) {
        POINT o = ClientOriginOnScreen(*parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

// One hidden ancestor hides the whole branch, even where the child itself has WS_VISIBLE.
bool IsShown(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!(cur->style & WS_VISIBLE)) return false;
        cur = Find(cur->parent);
    }
    return true;
}

// Gives the window or client rectangle in screen coordinates, clipped to the client area of each
// ancestor and then to the screen. Covering siblings are left to VisibleScreenRegion.
RECT VisibleScreenRect(const Window& w, bool wholeWindow) {
    POINT o = wholeWindow ? WindowOriginOnScreen(w) : ClientOriginOnScreen(w);
    const RECT& r = wholeWindow ? w.rect : w.client;
    RECT result{o.x, o.y, o.x + (r.right - r.left), o.y + (r.bottom - r.top)};
    const Window* parent = Find(w.parent);
    while (parent) {
        POINT po = ClientOriginOnScreen(*parent);
        RECT pr{po.x, po.y, po.x + (parent->client.right - parent->client.left),
                po.y + (parent->client.bottom - parent->client.top)};
        // Without overlap IntersectRect sets the result to an empty rectangle, and further
        // intersections keep it empty.
        IntersectRect(&result, &result, &pr);
        parent = Find(parent->parent);
    }
    PixelBuffer& screen = CurrentDevice().Screen();
    RECT sr{0, 0, screen.width, screen.height};
    IntersectRect(&result, &result, &sr);
    return result;
}

// Replaces each rectangle by the parts outside the cut, at most four, which do not overlap.
// Cutting (40,40,60,60) from (0,0,100,100) leaves full-width bands (0,0,100,40) and
// (0,60,100,100), then side pieces (0,40,40,60) and (60,40,100,60). A fully covered rectangle adds
// nothing, so the region can become empty.
void SubtractFromRegion(std::vector<RECT>* region, const RECT& cut) {
    std::vector<RECT> out;
    out.reserve(region->size() + 4);
    for (const RECT& r : *region) {
        RECT in;
        if (!IntersectRect(&in, &r, &cut)) {
            out.push_back(r);
            continue;
        }
        if (r.top < in.top) out.push_back(RECT{r.left, r.top, r.right, in.top});
        if (in.bottom < r.bottom) out.push_back(RECT{r.left, in.bottom, r.right, r.bottom});
        if (r.left < in.left) out.push_back(RECT{r.left, in.top, in.left, in.bottom});
        if (in.right < r.right) out.push_back(RECT{in.right, in.top, r.right, in.bottom});
    }
    *region = std::move(out);
}

namespace {

// Left unclipped on purpose: SubtractFromRegion intersects it with the region, so parts that stick
// out have no effect.
RECT WholeOnScreen(const Window& w) {
    POINT o = WindowOriginOnScreen(w);
    return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

}  // namespace

// Starts from the clipped rectangle and cuts away what lies in front, returning disjoint screen
// rectangles. The result is empty for a window that is hidden, off screen or fully covered.
std::vector<RECT> VisibleScreenRegion(const Window& w, bool wholeWindow, ChildClip children) {
    std::vector<RECT> region;
    if (!IsShown(w)) return region;
    RECT start = VisibleScreenRect(w, wholeWindow);
    if (IsRectEmpty(&start)) return region;
    region.push_back(start);
    State& s = UserState();
    // Up the parent chain: what lies above each window at its own level covers it. Top-level
    // windows always keep out of each other; child windows only with WS_CLIPSIBLINGS.
    for (const Window* level = &w; level && !region.empty(); level = Find(level->parent)) {
        const Window* parent = Find(level->parent);
        // Skips just this level. The loop still climbs, since windows above the parent cover the
        // child whatever the child's own style says.
        if (parent && !(level->style & WS_CLIPSIBLINGS)) continue;
        const std::vector<HWND>& siblings = parent ? parent->children : s.topLevel;
        for (HWND above : siblings) {
            // Handles before this one are in front of it and those after are behind, so the walk
            // ends at the window itself.
            if (above == level->hwnd) break;
            const Window* a = Find(above);
            if (a && (a->style & WS_VISIBLE)) SubtractFromRegion(&region, WholeOnScreen(*a));
        }
    }
    // Children lie in front of their parent's client area. They are cut out on request, or under
    // ByStyle when the window has WS_CLIPCHILDREN; direct children are enough because deeper ones
    // are clipped to them.
    if (children == ChildClip::Excluded ||
        (children == ChildClip::ByStyle && (w.style & WS_CLIPCHILDREN)))
        for (HWND child : w.children)
            if (const Window* c = Find(child); c && (c->style & WS_VISIBLE))
                SubtractFromRegion(&region, WholeOnScreen(*c));
    return region;
}

// Tells GDI that window placement changed. Code that alters styles, or removes windows from the
// tables, must call this.
void LayoutChanged() {
    GdiScreenLayoutChanged();
}

// Send and CallWindowProcA both pass through here, so the observer sees a message before the
// procedure does, and once more for each procedure it is chained to. A null procedure yields 0 and
// is not observed.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    if (UserState().observer) UserState().observer(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

// Runs the procedure at once on the calling thread. The window may be gone on return, so callers
// must repeat Find before using a Window pointer they held.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return CallProc(w->proc, hwnd, message, wParam, lParam);
}

// Gives the border widths on the four sides. WS_THICKFRAME with WS_CAPTION makes 4 on each side
// and 4 + 19 = 23 at the top; adding WS_EX_CLIENTEDGE raises these to 6 and 25.
RECT NonClientBorders(DWORD style, DWORD exStyle) {
    int edge = 0;
    if (style & WS_THICKFRAME)
        edge = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        edge = 3;  // WS_CAPTION includes the dialog frame
    else if (style & WS_BORDER)
        edge = 1;
    if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
    RECT b{edge, edge, edge, edge};
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the full mask
    // keeps a window with just a border from gaining caption height.
    if ((style & WS_CAPTION) == WS_CAPTION) b.top += 19;
    return b;
}

// Entries outlive their windows and stay until ResetState clears the log.
std::vector<WindowSnapshot>& CreatedWindowLog() {
    static std::vector<WindowSnapshot> log;
    return log;
}

// Stores the rectangle in screen coordinates, and counts the window as visible only if its
// ancestors are too.
WindowSnapshot Snapshot(const Window& w) {
    WindowSnapshot s;
    s.hwnd = w.hwnd;
    s.className = w.cls ? w.cls->name : "";
    s.title = w.title;
    s.style = w.style;
    s.exStyle = w.exStyle;
    POINT o = WindowOriginOnScreen(w);
    s.rect = RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
    s.visible = IsShown(w);
    return s;
}

void UpdateSnapshot(const Window& w) {
    // The log keeps the last state of a window's life, not that of its destruction.
    if (w.destroying) return;
    for (auto& snap : CreatedWindowLog())
        if (snap.hwnd == w.hwnd) snap = Snapshot(w);
}

namespace {

// Frees the window and its children after WM_DESTROY went out: WM_NCDESTROY children first.
void FreeWindowTree(HWND hwnd) {
    State& s = UserState();
    Window* w = Find(hwnd);
    if (!w) return;
    // A copy, because each freed child removes itself from w->children during the loop.
    std::vector<HWND> kids = w->children;
    for (HWND child : kids) FreeWindowTree(child);
    w = Find(hwnd);
    if (!w) return;
    // The window is still in the tables here, so its procedure can use the handle for the last
    // time. The handler may itself free the window, hence the lookup that follows.
    Send(hwnd, WM_NCDESTROY, 0, 0);
    w = Find(hwnd);
    if (!w) return;
    // Timers, posted messages and pending input for the window go with it.
    for (auto& [id, q] : s.queues) {
        auto& t = q->timers;
        t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }),
                t.end());
        auto dropFor = [&](std::deque<MSG>& d) {
            d.erase(
                std::remove_if(d.begin(), d.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                d.end());
        };
        dropFor(q->posted);
        dropFor(q->input);
    }
    // Shared state must not keep a handle whose Window is about to be erased.
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.active == hwnd) s.active = nullptr;
    if (s.lastClick.hwnd == hwnd) s.lastClick = ClickMemory{};
    if (Window* p = Find(w->parent)) RemoveFrom(p->children, hwnd);
    RemoveFrom(s.topLevel, hwnd);
    WithdrawTopLevel(hwnd);
    // UnregisterClassA refuses a class while this count is above zero.
    if (w->cls) w->cls->windows--;
    // Destroys the Window, so w must not be used below this point.
    s.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    LayoutChanged();
}

// Sends WM_DESTROY to parents before children, the reverse of the order in which FreeWindowTree
// sends WM_NCDESTROY. The flag is set before the message, so a DestroyWindow call from the handler
// returns at once.
void SendDestroyTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    w->destroying = true;
    Send(hwnd, WM_DESTROY, 0, 0);
    w = Find(hwnd);
    if (!w) return;
    // A copy, since handlers may destroy children and change the list.
    std::vector<HWND> kids = w->children;
    for (HWND child : kids) SendDestroyTree(child);
}

}  // namespace

// Drops windows, classes and queues without sending messages. nextHandle is left as it is, so
// numbering continues and old handles are not handed out again by the reset.
void ResetState() {
    State& s = UserState();
    s.windows.clear();
    s.topLevel.clear();
    WithdrawAllTopLevel();
    s.creationOrder.clear();
    s.classes.clear();
    s.queues.clear();
    // Atoms can start over because the class table has just been emptied.
    s.nextAtom = 0xC000;
    s.active = s.focus = s.capture = nullptr;
    s.appActive = false;
    s.cursorShape = nullptr;
    s.cursorCount = 0;
    std::memset(s.keys, 0, sizeof s.keys);
    std::memset(s.syncKeys, 0, sizeof s.syncKeys);
    s.buttons = 0;
    s.lastClick = ClickMemory{};
    s.screenSaverRunning = false;
    s.screenSaverRunningCalls = 0;
    s.observer = nullptr;
    PixelBuffer& screen = CurrentDevice().Screen();
    // Puts the cursor at the screen's centre: (400, 300) on an 800 by 600 screen.
    s.cursor = POINT{screen.width / 2, screen.height / 2};
    CreatedWindowLog().clear();
    LayoutChanged();
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

// ---------------------------------------------------------------------------------------------
// Classes

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    // Widens the structure so that both registration calls share the checks in Register. Zero
    // initialisation leaves the small icon null, as WNDCLASSA has no such field.
    if (!wc) return 0;
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return Register(ex);
}

// An exact size match is required, because Register reads the full structure.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) return 0;
    return Register(*wc);
}

// Windows hold a plain pointer to their class, so a class with live windows is refused.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    WindowClass* cls = FindClass(className);
    if (!cls || cls->windows > 0) return FALSE;
    State& s = UserState();
    // FindClass gives a pointer and not a map position, so the entry is found by identity, which
    // works for names and atoms alike. Returning right after the erase avoids using the
    // invalidated iterator.
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it)
        if (it->second.get() == cls) {
            s.classes.erase(it);
            return TRUE;
        }
    return FALSE;
}

// The returned strings point into the class record and are valid only while the class stays
// registered.
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA out) {
    WindowClass* cls = FindClass(className);
    if (!cls || !out) return FALSE;
    out->style = cls->style;
    out->lpfnWndProc = cls->proc;
    out->cbClsExtra = cls->classExtra;
    out->cbWndExtra = cls->windowExtra;
    out->hInstance = cls->instance;
    out->hIcon = cls->icon;
    out->hCursor = cls->cursor;
    out->hbrBackground = cls->background;
    out->lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
    out->lpszClassName = cls->name.c_str();
    return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Window* w = Find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator. "Button" with size 4 copies "But" and returns 3.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    // Resolves class and defaults, enters the window in the tables, then sends WM_GETMINMAXINFO
    // (for some styles), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE and the parent's
    // notification before showing it. If a handler destroys the window along the way, the next
    // lookup fails and the call returns null.
    State& s = UserState();
    WindowClass* cls = FindClass(className);
    if (!cls) {
        // The standard controls are the system's classes: they exist without registration.
        controls::EnsureControlClasses();
        cls = FindClass(className);
    }
    if (!cls) return nullptr;
    // A message-only request is handled as having no parent; combined with WS_CHILD it therefore
    // fails just below.
    if (parent == HWND_MESSAGE) parent = nullptr;
    Window* parentWindow = Find(parent);
    bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow) return nullptr;
    // A stale handle is refused for popups and overlapped windows too, where it would name the
    // owner.
    if (parent && !parentWindow) return nullptr;

    PixelBuffer& screen = CurrentDevice().Screen();
    bool popupOrChild = (style & (WS_POPUP | WS_CHILD)) != 0;
    // Neither bit set means an overlapped window, which gets a caption and sibling clipping
    // whether asked for or not.
    if (!popupOrChild) style |= WS_CLIPSIBLINGS | WS_CAPTION;
    // A default x makes the y argument irrelevant, because both are set together.
    if (x == CW_USEDEFAULT) {
        if (popupOrChild) {
            x = 0;
            y = 0;
        } else {
            // Cascades by the number of top-level windows: with three present, n is 3 and the
            // position is 26 + 78 = 104 on both axes. The ninth window starts again at 26.
            int n = static_cast<int>(s.topLevel.size() % 8);
            x = 26 + n * 26;
            y = 26 + n * 26;
        }
    } else if (y == CW_USEDEFAULT && !popupOrChild) {
        y = 0;
    }
    // The width alone selects default sizing, and the height argument is then replaced as well. On
    // a 1024 by 768 screen an overlapped window gets 768 by 576.
    if (width == CW_USEDEFAULT) {
        if (popupOrChild) {
            width = 0;
            height = 0;
        } else {
            width = screen.width * 3 / 4;
            height = screen.height * 3 / 4;
        }
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.hwnd = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 0x10;
    w.cls = cls;
    w.queue = &CurrentQueue();
    w.proc = cls->proc;
    w.title = windowName ? windowName : "";
    // Visibility is held back until ShowWindow at the end, so the window does not count as shown
    // while its creation handlers run.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    w.parent = child ? parent : nullptr;
    // For anything but a child, the parent argument names an owner, and a child window given there
    // is replaced by its top-level ancestor.
    w.owner = child ? nullptr : TopLevelOf(parent);
    // The menu argument has two meanings: a control id for a child, a menu handle otherwise.
    if (child)
        w.id = reinterpret_cast<UINT_PTR>(menu);
    else
        w.menu = menu;
    w.instance = instance;
    w.extra.assign(static_cast<size_t>(cls->windowExtra), 0);
    w.rect = RECT{x, y, x + width, y + height};
    // A provisional value until WM_NCCALCSIZE supplies the real client area.
    w.client = w.rect;
    w.normalRect = w.rect;
    // Kept separately because the reference w may dangle after the first message.
    HWND hwnd = w.hwnd;
    cls->windows++;
    // Must precede the first send: Send and the handlers reach the window through this table.
    s.windows[reinterpret_cast<uintptr_t>(hwnd)] = std::move(owned);
    // Insertion at the front places the new window above its existing siblings.
    if (child)
        parentWindow->children.insert(parentWindow->children.begin(), hwnd);
    else
        s.topLevel.insert(s.topLevel.begin(), hwnd);
    if (!child) PublishTopLevel(hwnd, cls->name, w.title);
    s.creationOrder.push_back(hwnd);
    CreatedWindowLog().push_back(Snapshot(w));

    // Carries the resolved position and size with the style as adjusted above, including
    // WS_VISIBLE if the caller asked for it. WM_NCCREATE and WM_CREATE receive the same structure.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // Frees the window directly, without the hiding and WM_DESTROY that DestroyWindow performs.
    // The lookup covers a handler that destroyed the window before refusing it.
    auto fail = [&](bool) -> HWND {
        if (Find(hwnd)) FreeWindowTree(hwnd);
        return nullptr;
    };

    if ((style & WS_THICKFRAME) || !popupOrChild) {
        MINMAXINFO mmi{};
        RECT b = NonClientBorders(style, exStyle);
        // The maximized size includes the borders, and the position is shifted by the same amount,
        // so they fall outside the screen. With borders of 4 and a top of 23 on 800 by 600, this
        // is 808 by 627 at (-4, -23).
        mmi.ptMaxSize = POINT{screen.width + b.left + b.right, screen.height + b.top + b.bottom};
        mmi.ptMaxPosition = POINT{-b.left, -b.top};
        mmi.ptMinTrackSize = POINT{112, 27};
        mmi.ptMaxTrackSize = POINT{screen.width + 12, screen.height + 12};
        Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        Window* cur = Find(hwnd);
        if (!cur) return nullptr;
        int cw = cur->rect.right - cur->rect.left, ch = cur->rect.bottom - cur->rect.top;
        if (style & WS_THICKFRAME) {
            // The handler may have returned a maximum below the minimum, and std::clamp needs
            // ordered bounds, so the upper one is raised. With a minimum of 112 and a maximum of
            // 100, the width becomes 112.
            cw = std::clamp(cw, static_cast<int>(mmi.ptMinTrackSize.x),
                            static_cast<int>(std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x)));
            ch = std::clamp(ch, static_cast<int>(mmi.ptMinTrackSize.y),
                            static_cast<int>(std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y)));
        }
        cur->rect.right = cur->rect.left + cw;
        cur->rect.bottom = cur->rect.top + ch;
        cur->normalRect = cur->rect;
    }

    // A zero result refuses creation.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail(false);
    if (Window* cur = Find(hwnd)) {
        cur->created = true;
    } else {
        return nullptr;
    }

    {
        Window* cur = Find(hwnd);
        // Goes in as the window rectangle and comes back as the client rectangle, in the same
        // parent-relative coordinates.
        RECT calc = cur->rect;
        Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
        cur = Find(hwnd);
        if (!cur) return nullptr;
        // A frame larger than the window can turn the rectangle inside out; this reduces it to
        // zero size instead.
        if (calc.right < calc.left) calc.right = calc.left;
        if (calc.bottom < calc.top) calc.bottom = calc.top;
        cur->client = calc;
    }

    // A refused WM_CREATE frees the window with WM_NCDESTROY only.
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail(false);
    Window* cur = Find(hwnd);
    if (!cur) return nullptr;

    // Tests the requested style, because ShowWindow has not yet run.
    WPARAM sizeType = (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Send(hwnd, WM_SIZE, sizeType,
         MAKELPARAM(cur->client.right - cur->client.left, cur->client.bottom - cur->client.top));
    cur = Find(hwnd);
    if (!cur) return nullptr;
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(cur->client.left, cur->client.top));
    cur = Find(hwnd);
    if (!cur) return nullptr;

    // The parent hears of the child after WM_CREATE has succeeded. Its handler can destroy the
    // child as well, so the lookup is repeated.
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
        Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, cur->id),
             reinterpret_cast<LPARAM>(hwnd));
        cur = Find(hwnd);
        if (!cur) return nullptr;
    }

    // Uses the local style, since the stored one had WS_VISIBLE removed. The minimize test comes
    // last and so wins if both bits are set.
    if (style & WS_VISIBLE) {
        int cmd = SW_SHOW;
        if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
        if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
        ShowWindow(hwnd, cmd);
    }
    // The entry logged earlier predates the final size and visibility.
    if (Window* done = Find(hwnd)) UpdateSnapshot(*done);
    return Find(hwnd) ? hwnd : nullptr;
}

// Works in stages: owned windows, parent notification, hiding, activation and focus, capture, then
// WM_DESTROY through the tree and finally the freeing. Handlers run in between, so the window is
// looked up again; if it has vanished, the call still reports success.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    State& s = UserState();
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Ends recursion when a handler destroys a window whose destruction is already under way.
    if (w->destroying) return TRUE;

    // Owned windows go first, each with its whole destroy sequence.
    if (!w->parent) {
        // Collected beforehand, because destroying an owned window alters s.topLevel.
        std::vector<HWND> ownedWindows;
        for (HWND top : s.topLevel)
            if (Window* t = Find(top); t && t->owner == hwnd) ownedWindows.push_back(top);
        for (HWND o : ownedWindows) DestroyWindow(o);
        w = Find(hwnd);
        if (!w) return TRUE;
    }

    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id),
             reinterpret_cast<LPARAM>(hwnd));
        w = Find(hwnd);
        if (!w) return TRUE;
    }
    // Set before the hide below, so that UpdateSnapshot keeps the visible state in the log.
    w->destroying = true;

    if (w->style & WS_VISIBLE) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        w = Find(hwnd);
        if (!w) return TRUE;
    }
    // Activation and focus move on while the window is still in the tables and its ancestry can be
    // followed.
    if (s.active && IsDescendant(hwnd, s.active)) ActivateAfterHide(hwnd);
    MoveFocusAway(hwnd);
    if (!Find(hwnd)) return TRUE;
    if (s.capture && IsDescendant(hwnd, s.capture)) s.capture = nullptr;

    // Two passes: WM_DESTROY goes down the tree first and the freeing follows, so a parent's
    // WM_DESTROY handler can still reach its children.
    SendDestroyTree(hwnd);
    FreeWindowTree(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && IsShown(*w);
}

// Matches at any depth, but a window is not its own child.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    if (parent == hwnd) return FALSE;
    Window* w = Find(hwnd);
    while (w && w->parent) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// Returns whether the window was disabled before the call, not whether the call worked. Asking for
// the state it already has sends no message.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so it can end a drag or similar mode first. The
        // handler may destroy it, hence the lookup before the style changes.
        Send(hwnd, WM_CANCELMODE, 0, 0);
        if (Window* cur = Find(hwnd)) {
            cur->style |= WS_DISABLED;
            // Focus on the window or inside it is cleared, as a disabled window should not get
            // keyboard input.
            if (UserState().focus && IsDescendant(hwnd, UserState().focus)) SetFocus(nullptr);
            Send(hwnd, WM_ENABLE, FALSE, 0);
        }
    }
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// The style bits choose the link: a child gives its parent, a popup its owner. An overlapped
// window gives null even if it has an owner, which GetWindow with GW_OWNER does return.
HWND WINAPI GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND WINAPI GetDesktopWindow(void) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    State& s = UserState();
    const std::vector<HWND>* siblings = &s.topLevel;
    // A window without a live parent is ranked among the top-level windows.
    if (Window* p = Find(w->parent)) siblings = &p->children;
    auto pos = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (cmd) {
        case GW_HWNDFIRST:
            return siblings->empty() ? nullptr : siblings->front();
        case GW_HWNDLAST:
            return siblings->empty() ? nullptr : siblings->back();
        // Next means further back and previous further forward. Both ends of the list, and a
        // handle missing from it, give null.
        case GW_HWNDNEXT:
            return (pos == siblings->end() || pos + 1 == siblings->end()) ? nullptr : *(pos + 1);
        case GW_HWNDPREV:
            return (pos == siblings->begin() || pos == siblings->end()) ? nullptr : *(pos - 1);
        case GW_OWNER:
            return w->owner;
        case GW_CHILD:
            return w->children.empty() ? nullptr : w->children.front();
    }
    return nullptr;
}

// Asks the window by message, so its procedure decides what the text is. The buffer is terminated
// first, leaving an empty string if the handle is unknown.
int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!Find(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
    if (!Find(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!Find(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return (w && w->parent) ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only and returns the frontmost one if ids repeat.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children)
        if (Window* c = Find(child); c && static_cast<int>(c->id) == id) return child;
    return nullptr;
}

// Searches one sibling level from front to back, starting after childAfter if given. A null class
// or title matches everything, and a childAfter outside the list ends the search.
HWND WINAPI FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    State& s = UserState();
    std::vector<HWND> list;
    if (parent) {
        Window* p = Find(parent);
        if (!p) return nullptr;
        list = p->children;
    } else {
        list = s.topLevel;
    }
    auto it = list.begin();
    if (childAfter) {
        it = std::find(list.begin(), list.end(), childAfter);
        if (it == list.end()) return nullptr;
        ++it;
    }
    // A class name unknown here skips the local search but still reaches the other processes'
    // windows below.
    WindowClass* cls = className ? FindClass(className) : nullptr;
    if (!className || cls) {
        for (; it != list.end(); ++it) {
            Window* w = Find(*it);
            if (!w) continue;
            if (cls && w->cls != cls) continue;
            if (windowName && w->title != windowName) continue;
            return *it;
        }
    }
    // The other processes' top-level windows come after this process's own.
    if (!parent && !childAfter && OtherProcessHasTopLevel(className, windowName))
        return ForeignWindowHandle();
    return nullptr;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

// ---------------------------------------------------------------------------------------------
// Window memory

namespace {

// A non-negative index is a byte offset into the window's extra bytes; negative ones select fields
// and ignore width. With 8 extra bytes, a 4-byte read at offset 4 fits, but an 8-byte read there
// needs 12 and gives 0.
LONG_PTR GetLong(HWND hwnd, int index, size_t width) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + width > w->extra.size()) return 0;
        if (width == 4) {
            int32_t v;
            // Copied bytewise because the offset need not be aligned for the type.
            std::memcpy(&v, w->extra.data() + index, 4);
            return v;
        }
        int64_t v;
        std::memcpy(&v, w->extra.data() + index, 8);
        return static_cast<LONG_PTR>(v);
    }
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        case GWL_ID:
            return static_cast<LONG_PTR>(w->parent ? w->id : reinterpret_cast<UINT_PTR>(w->menu));
        case GWL_STYLE:
            // Passing through LONG sign-extends the value, so a style with the top bit set, such
            // as WS_POPUP, comes back negative in the wide result too.
            return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
        case GWL_USERDATA:
            return w->userData;
    }
    return 0;
}

// Reads the old value through GetLong before overwriting it and returns that. A result of 0 is
// ambiguous: it can be a failure or the previous value.
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t width) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetLong(hwnd, index, width);
    if (index >= 0) {
        if (static_cast<size_t>(index) + width > w->extra.size()) return 0;
        if (width == 4) {
            int32_t v = static_cast<int32_t>(value);
            std::memcpy(w->extra.data() + index, &v, 4);
        } else {
            int64_t v = value;
            std::memcpy(w->extra.data() + index, &v, 8);
        }
        return old;
    }
    switch (index) {
        case GWL_WNDPROC:
            // A zero is ignored, so the window keeps a callable procedure.
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWL_HWNDPARENT:
            // Changes the owner of a top-level window; a child's parent link is left alone here.
            if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
            break;
        case GWL_ID:
            if (w->parent)
                w->id = static_cast<UINT_PTR>(value);
            else
                w->menu = reinterpret_cast<HMENU>(value);
            break;
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            LayoutChanged();  // visibility and clipping styles decide where windows show
            break;
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            LayoutChanged();
            break;
        case GWL_USERDATA:
            w->userData = value;
            break;
        default:
            return 0;
    }
    return old;
}

}  // namespace

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    return static_cast<LONG>(GetLong(hwnd, index, 4));
}
LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetLong(hwnd, index, value, 4));
}
LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    return GetLong(hwnd, index, 8);
}
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    return SetLong(hwnd, index, value, 8);
}

// Calls the given procedure directly and not the window's current one. A subclass can thus pass a
// message to the procedure that SetLong returned without re-entering itself.
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    return CallProc(proc, hwnd, message, wParam, lParam);
}
