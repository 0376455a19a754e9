// Update areas, painting and the device contexts of windows.
//
// A window's update area is kept as one rectangle, the union of everything invalidated since the
// last validation. A hidden window has no update area.
#include <algorithm>
#include <map>

#include "gdi/gdi_surface.h"
#include "user/user_internal.h"
#include "win_gdi.h"

namespace platform::user {
namespace {

// Records each DC handed out by MakeDC and its window, null for the screen's DC. ReleaseDC accepts
// only DCs found here.
std::map<HDC, HWND>& Dcs() {
    static std::map<HDC, HWND> dcs;
    return dcs;
}

// Moves the client rectangle to origin 0,0: a client area from 10,20 to 110,70 becomes 0,0,100,50.
RECT ClientBounds(const Window& w) {
    return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// A window's DC draws where the window shows now: it asks again after the windows changed, so
// a window above (a dialog over a full-screen window) is never painted over.
HDC MakeDC(HWND hwnd, bool wholeWindow) {
    PixelBuffer& screen = CurrentDevice().Screen();
    HDC dc = nullptr;
    if (hwnd) {
        if (!Find(hwnd)) return nullptr;
        // The callback captures the handle and not the Window pointer, so it can outlive the
        // window; once the lookup fails it returns a default placement.
        dc = GdiCreateWindowDC(&screen, [hwnd, wholeWindow] {
            ScreenPlacement p;
            const Window* w = Find(hwnd);
            if (!w) return p;
            POINT origin = wholeWindow ? WindowOriginOnScreen(*w) : ClientOriginOnScreen(*w);
            p.originX = origin.x;
            p.originY = origin.y;
            p.visible = VisibleScreenRegion(*w, wholeWindow, ChildClip::ByStyle);
            return p;
        });
    } else {
        // The screen's own DC draws over everything.
        dc = GdiCreateScreenDC(&screen, 0, 0, RECT{0, 0, screen.width, screen.height});
    }
    if (dc) Dcs()[dc] = hwnd;
    return dc;
}

void CollectLayout(HWND hwnd, ScreenLayout* out) {
    const Window* w = Find(hwnd);
    // A hidden window ends the walk here, so its children are left out too.
    if (!w || !(w->style & WS_VISIBLE)) return;
    // Children are cut out because each visible child gets its own entry; a change is then charged
    // to the window that really shows there.
    out->windows.emplace_back(hwnd, VisibleScreenRegion(*w, true, ChildClip::Excluded));
    for (HWND child : w->children) CollectLayout(child, out);
}

void ExposeGainedIn(HWND hwnd, const ScreenLayout& before, HWND skip) {
    // Skipping a window skips everything below it as well.
    if (hwnd == skip) return;
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    std::vector<RECT> gained = VisibleScreenRegion(*w, true, ChildClip::Excluded);
    // What remains after subtracting the old region is newly visible. A window absent from the
    // earlier layout, such as one just shown, keeps its whole region as gained.
    for (const auto& [was, region] : before.windows) {
        if (was != hwnd) continue;
        for (const RECT& old : region) SubtractFromRegion(&gained, old);
        break;
    }
    POINT o = ClientOriginOnScreen(*w);
    RECT client = ClientBounds(*w);
    OffsetRect(&client, o.x, o.y);
    for (const RECT& g : gained) {
        RECT in;
        const bool touchesClient = IntersectRect(&in, &g, &client);
        // A gained piece may straddle the client edge. With the client starting at x 0, a piece
        // from -4 to 10 invalidates 0 to 10 and, since the overlap differs from the piece, also
        // marks the frame.
        const bool insideClient = touchesClient && EqualRect(&in, &g);
        if (touchesClient) {
            // Update rectangles are kept in client coordinates, so the screen offset is taken off
            // again.
            OffsetRect(&in, -o.x, -o.y);
            InvalidateWindow(*w, &in, true, false);
        }
        if (!insideClient) w->updateFrame = true;
    }
    std::vector<HWND> kids = w->children;
    for (HWND child : kids) ExposeGainedIn(child, before, skip);
}

void InvalidateTree(Window& w, const RECT* rect, bool erase, bool frame, bool children) {
    InvalidateWindow(w, rect, erase, frame);
    // A parent that clips its children does not draw over them, so their content stays valid and
    // the walk stops.
    if (!children || (w.style & WS_CLIPCHILDREN)) return;
    for (HWND child : w.children) {
        Window* c = Find(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        if (rect) {
            RECT r = *rect;
            // Shifts the area into the child's coordinates. For a child at x 30, 20 to 50 becomes
            // -10 to 20, which InvalidateWindow then trims to the child's bounds.
            OffsetRect(&r, -c->client.left, -c->client.top);
            InvalidateTree(*c, &r, erase, frame, children);
        } else {
            InvalidateTree(*c, nullptr, erase, frame, children);
        }
    }
}

}  // namespace

void InvalidateWindow(Window& w, const RECT* clientRect, bool erase, bool frame) {
    if (!IsShown(w)) return;
    RECT bounds = ClientBounds(w);
    RECT r = bounds;
    // An area wholly outside the client leaves an empty rectangle, which adds nothing to the
    // update area below.
    if (clientRect) IntersectRect(&r, clientRect, &bounds);
    // Comes before the empty test, so a frame request counts even when no client area is touched.
    if (frame) w.updateFrame = true;
    if (IsRectEmpty(&r)) return;
    // Growing to the union may take in untouched space: 0,0,10,10 joined with 90,90,100,100
    // becomes 0,0,100,100.
    if (w.hasUpdate)
        UnionRect(&w.update, &w.update, &r);
    else
        w.update = r;
    w.hasUpdate = true;
    // Erase is only ever switched on here; a later call without it does not cancel an earlier
    // request.
    if (erase) w.updateErase = true;
}

void PaintFrameAndEraseNow(Window& target) {
    HWND hwnd = target.hwnd;
    Window* w = &target;
    if (w->updateFrame) {
        // Cleared before sending, so a new frame request made by the handler survives.
        w->updateFrame = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        // The handler may destroy the window, so the pointer is looked up again after each send.
        w = Find(hwnd);
        if (!w) return;
    }
    if (w->hasUpdate && w->updateErase) {
        w->updateErase = false;
        HDC dc = MakeDC(hwnd, false);
        if (dc)
            IntersectClipRect(dc, w->update.left, w->update.top, w->update.right, w->update.bottom);
        LRESULT erased = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if (dc) ReleaseDC(hwnd, dc);
        w = Find(hwnd);
        // A zero result means the background was not erased; the flag is put back so that
        // BeginPaint asks again. The update area itself stays, as painting is still to come.
        if (w && !erased) w->updateErase = true;
    }
}

// Take this before moving, showing or hiding windows and pass it to ExposeGainedAreas afterwards,
// which invalidates only what became visible in between.
ScreenLayout TakeScreenLayout() {
    ScreenLayout layout;
    for (HWND top : UserState().topLevel) CollectLayout(top, &layout);
    return layout;
}

void ExposeGainedAreas(const ScreenLayout& before, HWND skip) {
    std::vector<HWND> tops = UserState().topLevel;
    for (HWND top : tops) ExposeGainedIn(top, before, skip);
}

bool NextPaintWindow(HWND filter, HWND* out) {
    State& s = UserState();
    Queue* q = &CurrentQueue();
    // Among several windows in need of painting, the one created first is served first. Only
    // windows of the calling thread's queue count, and a window with just its frame outstanding
    // qualifies too.
    for (HWND hwnd : s.creationOrder) {
        Window* w = Find(hwnd);
        if (!w || w->queue != q || w->destroying) continue;
        if (!w->hasUpdate && !w->updateFrame) continue;
        if (!IsShown(*w)) continue;
        if (filter && filter != hwnd && !IsChild(filter, hwnd)) continue;
        *out = hwnd;
        return true;
    }
    return false;
}

void ReleaseAllDCs() {
    for (auto& [dc, hwnd] : Dcs()) GdiDeleteScreenDC(dc);
    Dcs().clear();
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // Without a window, every top-level window and the children reached are invalidated in
        // full, frames included; the rectangle is not used.
        std::vector<HWND> tops = UserState().topLevel;
        for (HWND top : tops)
            if (Window* w = Find(top)) InvalidateTree(*w, nullptr, erase, true, true);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    InvalidateTree(*w, rect, erase, false, true);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // No rectangle validates everything, the frame included. The paths with a rectangle leave the
    // frame flag alone.
    if (!rect) {
        w->hasUpdate = false;
        w->updateErase = false;
        w->updateFrame = false;
        return TRUE;
    }
    if (!w->hasUpdate) return TRUE;
    RECT u = w->update;
    const RECT& v = *rect;
    if (v.left <= u.left && v.right >= u.right && v.top <= u.top && v.bottom >= u.bottom) {
        w->hasUpdate = false;
        w->updateErase = false;
        return TRUE;
    }
    // Only a band that spans the whole update rectangle can make it smaller.
    if (v.left <= u.left && v.right >= u.right) {
        // With an update area from y 0 to 100, validating 0 to 30 across the full width leaves 30
        // to 100. A band strictly inside touches neither edge and changes nothing, because one
        // rectangle cannot hold a gap.
        if (v.top <= u.top && v.bottom > u.top)
            u.top = v.bottom;
        else if (v.bottom >= u.bottom && v.top < u.bottom)
            u.bottom = v.top;
    } else if (v.top <= u.top && v.bottom >= u.bottom) {
        if (v.left <= u.left && v.right > u.left)
            u.left = v.right;
        else if (v.right >= u.right && v.left < u.right)
            u.right = v.left;
    }
    w->update = u;
    if (IsRectEmpty(&u)) {
        w->hasUpdate = false;
        w->updateErase = false;
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (erase && w->hasUpdate && w->updateErase) PaintFrameAndEraseNow(*w);
    // Erasing sends messages, so the window may be gone or its update area changed by now.
    w = Find(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    return w->hasUpdate;
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    if (!hwnd) {
        std::vector<HWND> tops = UserState().topLevel;
        for (HWND top : tops) RedrawWindow(top, rect, region, flags);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RECT r{};
    const RECT* area = rect;
    // An explicit rectangle takes precedence over the region, and a region counts only by its
    // bounding box. With neither, the null area means the whole client.
    if (!area && region) {
        GetRgnBox(region, &r);
        area = &r;
    }
    // Children are included by default; RDW_NOCHILDREN leaves them out unless RDW_ALLCHILDREN is
    // given too.
    bool children = (flags & RDW_ALLCHILDREN) || !(flags & RDW_NOCHILDREN);
    if (flags & RDW_INVALIDATE)
        InvalidateTree(*w, area, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, children);
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, area);
    // Runs after the flags above have changed the update area. Painting at once includes erasing
    // through BeginPaint, so RDW_ERASENOW matters only without RDW_UPDATENOW.
    if (flags & RDW_UPDATENOW) {
        UpdateWindow(hwnd);
    } else if (flags & RDW_ERASENOW) {
        if (Window* cur = Find(hwnd)) PaintFrameAndEraseNow(*cur);
    }
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Sends WM_PAINT directly instead of waiting for Retrieve to find the queue otherwise empty.
    // Nothing is sent when there is nothing to update.
    if ((w->hasUpdate || w->updateFrame) && IsShown(*w)) Send(hwnd, WM_PAINT, 0, 0);
    w = Find(hwnd);
    if (!w) return TRUE;
    // Children are updated after their parent, from a copy of the list, since painting may create
    // or destroy windows.
    std::vector<HWND> kids = w->children;
    for (HWND child : kids) UpdateWindow(child);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    Window* w = Find(hwnd);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    if (w->updateFrame) {
        w->updateFrame = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        w = Find(hwnd);
        if (!w) return nullptr;
    }
    // The update state is saved and cleared before any drawing, so whatever is invalidated during
    // painting leads to another paint message.
    RECT update = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->hasUpdate && w->updateErase;
    w->hasUpdate = false;
    w->updateErase = false;
    HDC dc = MakeDC(hwnd, false);
    if (!dc) return nullptr;
    // With nothing to update the clip is empty, so painting through this DC shows nothing.
    IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
    paint->hdc = dc;
    paint->rcPaint = update;
    paint->fErase = FALSE;
    // The background is erased through the clipped DC. fErase becomes TRUE when the handler
    // returns zero, telling the caller to erase for itself.
    if (erase)
        paint->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
    return MakeDC(hwnd, false);
}

HDC WINAPI GetWindowDC(HWND hwnd) {
    return MakeDC(hwnd, true);
}

int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
    auto& dcs = Dcs();
    auto it = dcs.find(dc);
    // An unknown or already released DC gives 0, so a second release does not delete it twice. The
    // lookup goes by the DC alone.
    if (it == dcs.end()) return 0;
    // What the DC drew is marked on the screen by the GDI as it draws.
    dcs.erase(it);
    GdiDeleteScreenDC(dc);
    return 1;
}
