// Showing, moving, sizing and the z-order of windows.
#include <algorithm>
#include <cstring>

#include "user/user_internal.h"

namespace platform::user {
namespace {

// Funnels nearly every change of place, size, order or visibility through SetWindowPos;
// ShowWindow, MoveWindow and BringWindowToTop only choose its arguments and flags. Window
// rectangles are kept relative to the parent, so the functions that answer in screen coordinates
// first ask for the window's origin on the screen. The topLevel and children lists run from front
// to back, which Reorder maintains and hit testing relies on. A message handler may destroy the
// window it is sent to, so a Window pointer is looked up again from its handle after a Send before
// it is used.
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Topmost windows stay above the others; order inside each group is kept.
void KeepTopmostFirst() {
    auto& list = UserState().topLevel;
    std::stable_partition(list.begin(), list.end(), [](HWND h) {
        // A handle that no longer has a window sorts with the ordinary ones.
        Window* w = Find(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    });
}

// Takes the window out of its list and puts it back at the place that `after` names. A window with
// a living parent is ordered among that parent's children, any other among the top-level windows;
// only the latter can gain or lose the topmost style.
void Reorder(Window& w, HWND after) {
    State& s = UserState();
    std::vector<HWND>* list = &s.topLevel;
    if (Window* p = Find(w.parent)) list = &p->children;
    if (after == HWND_TOPMOST && !w.parent) w.exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST && !w.parent) w.exStyle &= ~WS_EX_TOPMOST;
    // Removed before the search below, so the handle is never listed twice, and a window asked to
    // go behind itself is not found and lands in front.
    list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
    if (after == HWND_BOTTOM) {
        list->push_back(w.hwnd);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list->insert(list->begin(), w.hwnd);
    } else {
        auto it = std::find(list->begin(), list->end(), after);
        // `after` may belong to another parent or be gone; the window then goes to the front.
        if (it == list->end())
            list->insert(list->begin(), w.hwnd);
        else
            list->insert(it + 1, w.hwnd);
    }
    // The insertion ignores the groups, so this puts them right: an ordinary window put in front
    // ends up just behind the last topmost one, and a topmost window sent to the bottom stays
    // ahead of the ordinary ones.
    if (!w.parent) KeepTopmostFirst();
}

// Moves the pixels of a window that moved on the screen, as the system copies the bits.
void MoveScreenPixels(const RECT& from, int dx, int dy) {
    PixelBuffer& screen = CurrentDevice().Screen();
    if (screen.width <= 0 || screen.height <= 0 || (dx == 0 && dy == 0)) return;
    RECT src = from;
    RECT sr{0, 0, screen.width, screen.height};
    // Both ends of the move are clipped to the screen. With a screen 800 wide, a window at 700 to
    // 900 moved by 50 has its source cut to 700..800, its target 750..850 cut to 750..800, and the
    // source then set back to 700..750, so both have the same size.
    IntersectRect(&src, &src, &sr);
    RECT dst = src;
    OffsetRect(&dst, dx, dy);
    IntersectRect(&dst, &dst, &sr);
    if (IsRectEmpty(&dst)) return;
    src = dst;
    OffsetRect(&src, -dx, -dy);
    int w = Width(dst);
    // Source and target may overlap, so all rows are copied out before any is written back.
    std::vector<uint32_t> rows(static_cast<size_t>(w) * Height(dst));
    for (int y = 0; y < Height(dst); ++y)
        std::memcpy(&rows[static_cast<size_t>(y) * w],
                    &screen.pixels[static_cast<size_t>(src.top + y) * screen.width + src.left],
                    sizeof(uint32_t) * w);
    for (int y = 0; y < Height(dst); ++y)
        std::memcpy(&screen.pixels[static_cast<size_t>(dst.top + y) * screen.width + dst.left],
                    &rows[static_cast<size_t>(y) * w], sizeof(uint32_t) * w);
    CurrentDevice().ScreenChanged(dst);
}

// Goes down from parent to child and stops at a hidden child, whose own children cannot show
// either.
void InvalidateShownTree(Window& w) {
    InvalidateWindow(w, nullptr, true, true);
    for (HWND child : w.children)
        if (Window* c = Find(child); c && (c->style & WS_VISIBLE)) InvalidateShownTree(*c);
}

// Erases a parent before its children, since the children lie on top of it.
void EraseShownTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    PaintFrameAndEraseNow(*w);
    // Erasing can run the window's handlers, which may destroy it.
    w = Find(hwnd);
    if (!w) return;
    // A copy, because handlers called in the recursion may change the child list. It is reversed
    // to go from back to front, so the front child is drawn last.
    std::vector<HWND> kids = w->children;
    std::reverse(kids.begin(), kids.end());
    for (HWND child : kids)
        if (Window* c = Find(child); c && (c->style & WS_VISIBLE)) EraseShownTree(child);
}

// Works out where a maximized window goes, then lets the window change that through
// WM_GETMINMAXINFO. The handler may destroy the window, so callers must look it up again
// afterwards.
void MaxRect(Window& w, POINT* pos, POINT* size) {
    PixelBuffer& screen = CurrentDevice().Screen();
    RECT b = NonClientBorders(w.style, w.exStyle);
    int areaW = screen.width, areaH = screen.height;
    if (Window* p = Find(w.parent)) {
        areaW = Width(p->client);
        areaH = Height(p->client);
    }
    MINMAXINFO mmi{};
    // The borders are pushed outside the area so that the inside fills it: with borders of 4 on a
    // 1024 by 768 screen, the window is 1032 by 776 at (-4, -4). A child is fitted to its parent's
    // client area instead of the screen.
    mmi.ptMaxSize = POINT{areaW + b.left + b.right, areaH + b.top + b.bottom};
    mmi.ptMaxPosition = POINT{-b.left, -b.top};
    mmi.ptMinTrackSize = POINT{112, 27};
    mmi.ptMaxTrackSize = POINT{screen.width + 12, screen.height + 12};
    Send(w.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    *pos = mmi.ptMaxPosition;
    *size = mmi.ptMaxSize;
}

}  // namespace
}  // namespace platform::user

using namespace platform;
using namespace platform::user;

// The order of steps matters: ask the window, record what shows now, compute the new rectangles,
// store them with order and visibility, activate, repaint, and report last. What showed before
// must be recorded before anything is stored, as it cannot be worked out later.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags) {
    State& s = UserState();
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, width, height, flags};
    // Unused arguments are replaced by the current values, so the handler below sees a complete
    // position and the later comparisons find no change.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = Width(w->rect);
        wp.cy = Height(w->rect);
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        w = Find(hwnd);
        if (!w) return FALSE;
    }
    // The handler may have edited the position, the size and the flags; negative sizes are raised
    // to zero after it has answered.
    flags = wp.flags;
    if (wp.cx < 0) wp.cx = 0;
    if (wp.cy < 0) wp.cy = 0;

    const RECT oldRect = w->rect;
    const RECT oldClient = w->client;
    const bool wasShown = IsShown(*w);
    const RECT oldScreen = wasShown ? VisibleScreenRect(*w, true) : RECT{0, 0, 0, 0};
    // Where every window shows before the change, so that each can repaint what it gains.
    const ScreenLayout before = TakeScreenLayout();
    const std::vector<RECT> oldShown =
        wasShown ? VisibleScreenRegion(*w, true, ChildClip::Included) : std::vector<RECT>{};

    RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool sizeChanged = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    RECT newClient;
    // The window is asked for its client area only when its size or frame changes. The first
    // rectangle goes in as the new window rectangle and comes back as the client area.
    if (sizeChanged || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newRect;
        params.rgrc[1] = oldRect;
        params.rgrc[2] = oldClient;
        params.lppos = &wp;
        Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        w = Find(hwnd);
        if (!w) return FALSE;
        newClient = params.rgrc[0];
        // A window smaller than its borders can get an inverted client area; it becomes empty
        // instead, so its width and height never go negative.
        if (newClient.right < newClient.left) newClient.right = newClient.left;
        if (newClient.bottom < newClient.top) newClient.bottom = newClient.top;
    } else {
        // With size and frame unchanged the client area just slides along: a window going from
        // left 10 to left 30 shifts it by 20.
        newClient = oldClient;
        OffsetRect(&newClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    }
    bool showChange = ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) ||
                      ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE));
    bool activates = !(flags & SWP_NOACTIVATE) && !w->parent && s.active != hwnd;
    // Every kind of change has to be ruled out here. Without SWP_NOZORDER the call counts as a
    // change even if the order would come out the same.
    if (!sizeChanged && !moved && !showChange && !activates && (flags & SWP_NOZORDER) &&
        !(flags & SWP_FRAMECHANGED)) {
        // Nothing changes: the window hears nothing more.
        return TRUE;
    }
    w->rect = newRect;
    w->client = newClient;
    bool clientSized =
        Width(newClient) != Width(oldClient) || Height(newClient) != Height(oldClient);
    bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;

    if (!(flags & SWP_NOZORDER)) Reorder(*w, insertAfter);

    bool becameShown = false;
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
        w->style |= WS_VISIBLE;
        // The visible bit alone is not enough; IsShown decides whether there is anything to paint.
        becameShown = IsShown(*w);
    } else if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        // A hidden window drops its pending paint requests; showing it again invalidates it
        // afresh.
        w->hasUpdate = false;
        w->updateErase = w->updateFrame = false;
    }
    // Comes after rectangle, order and visibility are all stored, and before the questions below
    // about what shows now.
    LayoutChanged();

    // Only a top-level window that really shows is activated, so this has to follow the change of
    // visibility. Activation may run handlers, hence the new lookup.
    if (!(flags & SWP_NOACTIVATE) && !w->parent && IsShown(*w) && s.active != hwnd) {
        Activate(hwnd, WA_ACTIVE);
        w = Find(hwnd);
        if (!w) return FALSE;
    }

    bool shown = IsShown(*w);
    // The window repaints itself when it appears, moves or changes size; otherwise (a change of
    // order) it is one of the windows that may gain.
    const bool repaintsItself =
        becameShown || (shown && (sizeChanged || moved || (flags & SWP_FRAMECHANGED)));
    // The whole tree is marked first and then erased at once, without waiting for the paint
    // messages.
    if (becameShown) {
        InvalidateShownTree(*w);
        EraseShownTree(hwnd);
        w = Find(hwnd);
        if (!w) return FALSE;
    } else if (shown && (sizeChanged || moved || (flags & SWP_FRAMECHANGED)) &&
               !(flags & SWP_NOREDRAW)) {
        UINT classStyle = w->cls ? w->cls->style : 0;
        bool copied = false;
        if (moved && !sizeChanged && !(flags & SWP_NOCOPYBITS) && !(flags & SWP_FRAMECHANGED)) {
            // The pixels move along only when the whole window showed before and shows now:
            // covered pixels were another window's, and a window above must not be drawn over.
            RECT nowScreen = VisibleScreenRect(*w, true);
            std::vector<RECT> nowShown = VisibleScreenRegion(*w, true, ChildClip::Included);
            bool wholeBefore = oldShown.size() == 1 && EqualRect(&oldShown[0], &oldScreen);
            bool wholeNow = nowShown.size() == 1 && EqualRect(&nowShown[0], &nowScreen);
            // Comparing with the full window size rules out a window partly off the screen: if 150
            // of its 200 columns showed, the other 50 have no pixels to copy.
            if (wholeBefore && wholeNow && Width(nowScreen) == Width(oldScreen) &&
                Height(nowScreen) == Height(oldScreen) && Width(oldScreen) == Width(newRect) &&
                Height(oldScreen) == Height(newRect)) {
                MoveScreenPixels(oldScreen, nowScreen.left - oldScreen.left,
                                 nowScreen.top - oldScreen.top);
                copied = true;
            }
        }
        // A move whose pixels could not be copied leaves nothing usable at the new place, so the
        // children are repainted too.
        if (!copied && moved && !sizeChanged) {
            InvalidateShownTree(*w);
        } else if (!copied) {
            // An unchanged size can only get here through SWP_FRAMECHANGED. A class with
            // CS_HREDRAW or CS_VREDRAW wants everything painted again when that dimension of its
            // client area changes.
            bool whole = !sizeChanged || (flags & SWP_FRAMECHANGED) ||
                         ((classStyle & CS_HREDRAW) && Width(newClient) != Width(oldClient)) ||
                         ((classStyle & CS_VREDRAW) && Height(newClient) != Height(oldClient));
            if (whole) {
                InvalidateWindow(*w, nullptr, true, true);
            } else {
                // Only the parts that grew need painting.
                RECT right{Width(oldClient), 0, Width(newClient), Height(newClient)};
                RECT bottom{0, Height(oldClient), Width(newClient), Height(newClient)};
                if (!IsRectEmpty(&right)) InvalidateWindow(*w, &right, true, false);
                if (!IsRectEmpty(&bottom)) InvalidateWindow(*w, &bottom, true, false);
                // The border has moved with the edge, so the frame is due even when no strip is.
                w->updateFrame = true;
            }
        }
    }
    // Other windows may gain area from this change. The window itself is left out when it was
    // dealt with above, and takes part when only its order changed.
    if (!(flags & SWP_NOREDRAW)) ExposeGainedAreas(before, repaintsItself ? hwnd : nullptr);

    w = Find(hwnd);
    // The change was carried out even if a handler destroyed the window since, so this still
    // counts as success.
    if (!w) return TRUE;
    // Reports the rectangle as it stands now, since handlers run above may have moved the window
    // again.
    WINDOWPOS done{hwnd,           insertAfter,     w->rect.left, w->rect.top,
                   Width(w->rect), Height(w->rect), flags};
    if (!clientSized) done.flags |= kSwpNoClientSize;
    if (!clientMoved) done.flags |= kSwpNoClientMove;
    UpdateSnapshot(*w);
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    // The handler may have changed or destroyed the window, so it is looked up once more.
    if (Window* cur = Find(hwnd)) UpdateSnapshot(*cur);
    return TRUE;
}

// With SWP_NOZORDER set, the null insertAfter is ignored and the order stays.
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before the call, not whether the call worked.
BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    State& s = UserState();
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    // A child window is never activated, whatever the command.
    const UINT activate = w->parent ? SWP_NOACTIVATE : 0;
    switch (command) {
        case SW_HIDE: {
            if (!wasVisible) return FALSE;
            Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if (!Find(hwnd)) return wasVisible;
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Done after hiding, so the window no longer shows when activation and focus move
            // elsewhere.
            if (s.active && IsDescendant(hwnd, s.active)) ActivateAfterHide(hwnd);
            if (Find(hwnd)) MoveFocusAway(hwnd);
            return wasVisible;
        }
        case SW_SHOWMAXIMIZED: {
            POINT pos, size;
            MaxRect(*w, &pos, &size);
            w = Find(hwnd);
            if (!w) return wasVisible;
            // The normal rectangle is saved only from the normal state. Going from minimized to
            // maximized would otherwise store the minimized place, and a restore would return
            // there.
            if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normalRect = w->rect;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            // There is no SWP_NOZORDER here, so the null insertAfter counts as HWND_TOP and brings
            // the window to the front.
            SetWindowPos(hwnd, nullptr, pos.x, pos.y, size.x, size.y,
                         SWP_FRAMECHANGED | SWP_SHOWWINDOW | activate);
            return wasVisible;
        }
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: {
            if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normalRect = w->rect;
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            // Of the three minimizing commands only SW_SHOWMINIMIZED may activate the window;
            // SW_MINIMIZE instead hands activation on below.
            UINT act = (command == SW_SHOWMINIMIZED) ? activate : SWP_NOACTIVATE;
            if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!Find(hwnd)) return wasVisible;
            SetWindowPos(hwnd, nullptr, -32000, -32000, 160, 28,
                         SWP_FRAMECHANGED | SWP_SHOWWINDOW | act);
            if (command == SW_MINIMIZE && s.active && IsDescendant(hwnd, s.active))
                ActivateAfterHide(hwnd);
            return wasVisible;
        }
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
        case SW_SHOWNOACTIVATE:
            if (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
                // Copied before the message is sent, because the handler may destroy the window
                // that holds it.
                RECT r = w->normalRect;
                w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
                if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
                if (!Find(hwnd)) return wasVisible;
                UINT act = command == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : activate;
                SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_FRAMECHANGED | SWP_SHOWWINDOW | act);
                return wasVisible;
            }
            [[fallthrough]];
        case SW_SHOW:
        case SW_SHOWNA:
        default: {
            // An already visible window gets no message and no further change.
            if (wasVisible) return TRUE;
            Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!Find(hwnd)) return wasVisible;
            UINT act =
                (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE) ? SWP_NOACTIVATE : activate;
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | act);
            return wasVisible;
        }
    }
}

// Leaves out SWP_NOACTIVATE, so a shown top-level window is activated too. An ordinary window
// still stays behind the topmost ones.
BOOL WINAPI BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Find(hwnd);
    // Client coordinates start at the client area's own corner, so left and top are zero.
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, Width(w->client), Height(w->client)};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    // The desktop is answered from the screen size, without a lookup among the windows.
    if (hwnd == GetDesktopWindow()) {
        PixelBuffer& screen = CurrentDevice().Screen();
        *rect = RECT{0, 0, screen.width, screen.height};
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Only the size comes from the stored rectangle, whose position is relative to the parent.
    POINT o = WindowOriginOnScreen(*w);
    *rect = RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

// The reverse of ClientToScreen: with the client origin at (104, 130), screen point (110, 150)
// becomes (6, 20).
BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

namespace {

// Descends to the deepest visible window under the point, trying front children first. When no
// child takes the point, the window itself is the answer.
HWND ChildAt(HWND hwnd, POINT screenPoint) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        Window* c = Find(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        POINT o = WindowOriginOnScreen(*c);
        RECT r{o.x, o.y, o.x + Width(c->rect), o.y + Height(c->rect)};
        if (!PtInRect(&r, screenPoint)) continue;
        // A child that answers HTTRANSPARENT (a group box, a label) lets the point through to
        // the siblings under it.
        if (Send(child, WM_NCHITTEST, 0, MAKELPARAM(screenPoint.x, screenPoint.y)) ==
                HTTRANSPARENT &&
            Find(child))
            continue;
        return ChildAt(child, screenPoint);
    }
    return hwnd;
}

}  // namespace

// The first visible top-level window that contains the point decides; windows behind it are not
// tried. Returns null when the point is over none of them.
HWND WINAPI WindowFromPoint(POINT point) {
    for (HWND top : UserState().topLevel) {
        Window* w = Find(top);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        POINT o = WindowOriginOnScreen(*w);
        RECT r{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
        if (PtInRect(&r, point)) return ChildAt(top, point);
    }
    return nullptr;
}
