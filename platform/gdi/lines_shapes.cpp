// Lines, rectangles, ellipses, polygons, pixels and the rectangle helpers FillRect, FrameRect,
// InvertRect and DrawFocusRect.
//
// Lines leave out their end point. A line steps along its longer axis and rounds the other
// coordinate to the nearest pixel; a point exactly half way between two pixels goes to the
// smaller coordinate, whichever way the line runs.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_internal.h"

namespace platform::gdi {
namespace {

inline int64_t FloorDiv128(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return int64_t(q);
}

// The area a line can touch, in DC coordinates (right and bottom excluded).
struct Bounds {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Bounds TargetBounds(const Target& t, int margin) {
    Bounds b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const IRect& c : t.clips) {
        b.x0 = std::min<int64_t>(b.x0, int64_t(c.left) - t.dx - margin);
        b.y0 = std::min<int64_t>(b.y0, int64_t(c.top) - t.dy - margin);
        b.x1 = std::max<int64_t>(b.x1, int64_t(c.right) - t.dx + margin);
        b.y1 = std::max<int64_t>(b.y1, int64_t(c.bottom) - t.dy + margin);
    }
    if (t.clips.empty()) b = Bounds{};
    return b;
}

// The pixels of a line, end point excluded, handed to `put` in drawing order; only steps whose
// major coordinate lies inside `bounds` are visited, so a line of any length costs at most the
// size of the surface.
template <class F>
void LinePixels(int x0, int y0, int x1, int y1, const Bounds& bounds, F&& put) {
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) return;
    const bool xMajor = adx >= ady;
    const int64_t n = xMajor ? adx : ady;
    const int64_t minor = xMajor ? dy : dx;
    const int64_t start = xMajor ? x0 : y0, other = xMajor ? y0 : x0;
    const int step = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t lo = xMajor ? bounds.x0 : bounds.y0, hi = xMajor ? bounds.x1 : bounds.y1;
    const int64_t olo = xMajor ? bounds.y0 : bounds.x0, ohi = xMajor ? bounds.y1 : bounds.x1;
    // Steps k whose major coordinate start + step * k lies in [lo, hi).
    int64_t k0, k1;
    if (step > 0) {
        k0 = lo - start;
        k1 = hi - start;
    } else {
        k0 = start - hi + 1;
        k1 = start - lo + 1;
    }
    k0 = std::max<int64_t>(k0, 0);
    k1 = std::min<int64_t>(k1, n);
    for (int64_t k = k0; k < k1; ++k) {
        int64_t off = FloorDiv128(__int128(2) * k * minor + n - 1, __int128(2) * n);
        int64_t m = start + step * k, o = other + off;
        if (o < olo || o >= ohi) continue;
        if (xMajor)
            put(int(m), int(o));
        else
            put(int(o), int(m));
    }
}

struct PenDraw {
    Target t;
    Paint paint;
    uint8_t rop = 0xF0;
    int width = 1;
    bool none = true;
};

PenDraw MakePenDraw(Dc* dc) {
    PenDraw p;
    p.t = MakeTarget(dc);
    Pen* pen = GetPen(dc->st.pen);
    if (!pen || pen->style == PS_NULL || !p.t.Valid()) return p;
    p.none = false;
    p.width = pen->width;
    p.paint = SolidPaint(DcPixelColour(dc, pen->colour, p.t.surface.mono));
    p.rop = Rop2ToRop3(dc->st.rop2);
    return p;
}

// The pixel offsets of a round pen tip of the given width.
std::vector<std::pair<int, int>> PenTip(int width) {
    std::vector<std::pair<int, int>> tip;
    double c = (width % 2) ? 0.0 : -0.5;
    double limit = (width / 2.0) * (width / 2.0) - 0.5;
    for (int oy = -(width / 2); oy <= (width - 1) / 2; ++oy)
        for (int ox = -(width / 2); ox <= (width - 1) / 2; ++ox) {
            double ddx = ox - c, ddy = oy - c;
            if (ddx * ddx + ddy * ddy <= limit) tip.emplace_back(ox, oy);
        }
    return tip;
}

// Draws a run of connected segments. Wide pens put a round tip on every point of the path, end
// points included, and touch each pixel once.
void DrawPath(PenDraw& p, const POINT* pts, int count, bool closed) {
    if (p.none || count < 2) return;
    const Bounds bounds = TargetBounds(p.t, p.width);
    if (p.width <= 1) {
        auto put = [&](int x, int y) { PaintPixel(p.t, x, y, p.paint, p.rop); };
        for (int i = 0; i + 1 < count; ++i)
            LinePixels(int(pts[i].x), int(pts[i].y), int(pts[i + 1].x), int(pts[i + 1].y), bounds,
                       put);
        if (closed)
            LinePixels(int(pts[count - 1].x), int(pts[count - 1].y), int(pts[0].x), int(pts[0].y),
                       bounds, put);
        return;
    }
    std::vector<std::pair<int, int>> centres;
    auto add = [&](int x, int y) { centres.emplace_back(x, y); };
    for (int i = 0; i + 1 < count; ++i)
        LinePixels(int(pts[i].x), int(pts[i].y), int(pts[i + 1].x), int(pts[i + 1].y), bounds, add);
    if (closed)
        LinePixels(int(pts[count - 1].x), int(pts[count - 1].y), int(pts[0].x), int(pts[0].y),
                   bounds, add);
    else
        add(int(pts[count - 1].x), int(pts[count - 1].y));
    std::vector<std::pair<int, int>> pixels;
    auto tip = PenTip(p.width);
    for (auto& c : centres)
        for (auto& o : tip) pixels.emplace_back(c.second + o.second, c.first + o.first);
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    for (auto& px : pixels) PaintPixel(p.t, px.second, px.first, p.paint, p.rop);
}

struct Box {
    int l, t, r, b;
    int64_t Width() const { return int64_t(r) - l; }
    int64_t Height() const { return int64_t(b) - t; }
};
Box Normalise(int l, int t, int r, int b) {
    return Box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Outline pixels xa..xb of row y (box relative) that a wide pen tip can carry into view.
void AddOutline(std::vector<POINT>* out, const Box& b, int y, int xa, int xb, const Bounds& vis) {
    int64_t lo = std::max<int64_t>(xa, vis.x0 - b.l), hi = std::min<int64_t>(xb, vis.x1 - b.l);
    for (int64_t x = lo; x <= hi; ++x) out->push_back(POINT{LONG(b.l + x), LONG(b.t + y)});
}

Paint FillPaint(Dc* dc, const Target& t) {
    return BrushPaint(dc, static_cast<HBRUSH>(dc->st.brush), t);
}

// The span (inclusive ends, relative to the box) of row y of the ellipse inscribed in w x h
// pixels, or an empty span. A pixel belongs to the ellipse when its centre, or its centre moved
// half a pixel towards the ellipse's centre along one axis, lies strictly inside the ellipse
// through the outermost pixel centres.
struct EllipseShape {
    int w, h;
    __int128 A, B, AB;
    EllipseShape(int width, int height) : w(width), h(height) {
        A = w - 1;
        B = h - 1;
        AB = A * A * B * B;
    }
    bool Inside(int64_t U, int64_t V) const {
        __int128 u = U < 0 ? -U : U, v = V < 0 ? -V : V;
        bool c1 = v == 0 || (u * u * B * B + (v - 1) * (v - 1) * A * A < AB);
        bool c2 = u == 0 || ((u - 1) * (u - 1) * B * B + v * v * A * A < AB);
        return c1 || c2;
    }
    std::pair<int, int> Span(int y) const {
        if (y < 0 || y >= h) return {0, -1};
        int64_t V = 2 * int64_t(y) - int64_t(B);
        // The test grows monotonically towards the centre column: find the leftmost pixel in.
        int lo = 0, hi = (w - 1) / 2;
        if (!Inside(2 * int64_t(hi) - int64_t(A), V)) return {0, -1};
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (Inside(2 * int64_t(mid) - int64_t(A), V))
                hi = mid;
            else
                lo = mid + 1;
        }
        return {lo, w - 1 - lo};
    }
};

// System colours for brushes given as a colour index plus one (the classic grey scheme).
constexpr COLORREF kSystemColours[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 255),     RGB(166, 202, 240),
    RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216)};

// A brush argument of FillRect and friends: a handle, or a system colour index plus one.
Paint RectBrushPaint(Dc* dc, HBRUSH brush, const Target& t) {
    uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    if (v >= 1 && v <= 31)
        return SolidPaint(DcPixelColour(dc, kSystemColours[v - 1], t.surface.mono));
    return BrushPaint(dc, brush, t);
}

}  // namespace

// Fills polygon outlines with the even-odd or winding rule: a pixel is inside when its centre
// is; centres on a left edge belong to the polygon, on a right edge they do not.
void FillPolygon(const Target& t, const POINT* pts, int count, int mode, const Paint& paint,
                 uint8_t rop) {
    if (count < 3 || paint.none) return;
    int64_t minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min<int64_t>(minY, pts[i].y);
        maxY = std::max<int64_t>(maxY, pts[i].y);
    }
    // Only rows that can be seen.
    int64_t top = std::max<int64_t>(minY, -int64_t(t.dy));
    int64_t bottom = std::min<int64_t>(maxY, int64_t(t.surface.height) - t.dy);
    struct Cross {
        int64_t x;
        int dir;
    };
    std::vector<Cross> xs;
    for (int64_t y = top; y < bottom; ++y) {
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % count];
            if (a.y == b.y) continue;
            int64_t y0 = a.y, y1 = b.y, x0 = a.x, x1 = b.x;
            int dir = 1;
            if (y0 > y1) {
                std::swap(y0, y1);
                std::swap(x0, x1);
                dir = -1;
            }
            if (y < y0 || y >= y1) continue;
            // The first pixel at or right of the crossing: ceil(x0 + (y - y0) * dx / dy).
            __int128 num = __int128(x1 - x0) * (y - y0), den = y1 - y0;
            int64_t cx = x0 - FloorDiv128(-num, den);
            xs.push_back({cx, dir});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
        if (mode == WINDING) {
            int wind = 0;
            for (size_t k = 0; k + 1 < xs.size(); ++k) {
                wind += xs[k].dir;
                if (wind != 0)
                    PaintSpan(t, int(y), int(std::max<int64_t>(xs[k].x, INT32_MIN / 2)),
                              int(std::min<int64_t>(xs[k + 1].x, INT32_MAX / 2)), paint, rop);
            }
        } else {
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                PaintSpan(t, int(y), int(std::max<int64_t>(xs[k].x, INT32_MIN / 2)),
                          int(std::min<int64_t>(xs[k + 1].x, INT32_MAX / 2)), paint, rop);
        }
    }
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
    Dc* dc = GetDc(handle);
    if (!dc) return FALSE;
    if (previous) *previous = dc->st.position;
    dc->st.position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC handle, LPPOINT out) {
    Dc* dc = GetDc(handle);
    if (!dc || !out) return FALSE;
    *out = dc->st.position;
    return TRUE;
}

BOOL WINAPI LineTo(HDC handle, int x, int y) {
    Dc* dc = GetDc(handle);
    if (!dc) return FALSE;
    POINT pts[2] = {dc->st.position, POINT{x, y}};
    PenDraw p = MakePenDraw(dc);
    DrawPath(p, pts, 2, false);
    dc->st.position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI Polyline(HDC handle, const POINT* points, int count) {
    Dc* dc = GetDc(handle);
    if (!dc || !points || count < 2) return FALSE;
    PenDraw p = MakePenDraw(dc);
    DrawPath(p, points, count, false);
    return TRUE;
}

BOOL WINAPI Polygon(HDC handle, const POINT* points, int count) {
    Dc* dc = GetDc(handle);
    if (!dc || !points || count < 2) return FALSE;
    PenDraw p = MakePenDraw(dc);
    Target t = MakeTarget(dc);
    if (t.Valid())
        FillPolygon(t, points, count, dc->st.polyFillMode, FillPaint(dc, t),
                    Rop2ToRop3(dc->st.rop2));
    DrawPath(p, points, count, true);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
    Dc* dc = GetDc(handle);
    if (!dc) return FALSE;
    Box b = Normalise(left, top, right, bottom);
    if (b.Width() < 1 || b.Height() < 1) return TRUE;
    PenDraw p = MakePenDraw(dc);
    Target t = MakeTarget(dc);
    if (!t.Valid()) return TRUE;
    Paint fill = FillPaint(dc, t);
    uint8_t rop = Rop2ToRop3(dc->st.rop2);
    if (p.none) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        PaintRect(t, IRect{b.l, b.t, b.r - 1, b.b - 1}, fill, rop);
        return TRUE;
    }
    PaintRect(t, IRect{b.l + 1, b.t + 1, b.r - 1, b.b - 1}, fill, rop);
    if (p.width <= 1) {
        PaintRect(t, IRect{b.l, b.t, b.r, b.t + 1}, p.paint, p.rop);
        if (b.Height() > 1) PaintRect(t, IRect{b.l, b.b - 1, b.r, b.b}, p.paint, p.rop);
        PaintRect(t, IRect{b.l, b.t + 1, b.l + 1, b.b - 1}, p.paint, p.rop);
        if (b.Width() > 1) PaintRect(t, IRect{b.r - 1, b.t + 1, b.r, b.b - 1}, p.paint, p.rop);
        return TRUE;
    }
    POINT corners[4] = {{b.l, b.t}, {b.r - 1, b.t}, {b.r - 1, b.b - 1}, {b.l, b.b - 1}};
    DrawPath(p, corners, 4, true);
    return TRUE;
}

BOOL WINAPI Ellipse(HDC handle, int left, int top, int right, int bottom) {
    Dc* dc = GetDc(handle);
    if (!dc) return FALSE;
    Box b = Normalise(left, top, right, bottom);
    if (b.Width() < 1 || b.Height() < 1) return TRUE;
    // Boxes beyond the range of the exact arithmetic are refused.
    if (b.Width() > (int64_t(1) << 30) || b.Height() > (int64_t(1) << 30)) return FALSE;
    const int w = int(b.Width()), h = int(b.Height());
    PenDraw p = MakePenDraw(dc);
    Target t = MakeTarget(dc);
    if (!t.Valid()) return TRUE;
    Paint fill = FillPaint(dc, t);
    uint8_t rop = Rop2ToRop3(dc->st.rop2);
    if (w <= 2 || h <= 2) {
        // Too thin for a curve: the pen covers the box, a fill alone one pixel less each way.
        if (p.none)
            PaintRect(t, IRect{b.l, b.t, b.r - 1, b.b - 1}, fill, rop);
        else if (w * h > 1)
            PaintRect(t, IRect{b.l, b.t, b.r, b.b}, p.paint, p.rop);
        return TRUE;
    }
    EllipseShape shape(w, h);
    // Only the rows that can be seen (and, for wide pens, the rows their tips reach from).
    Bounds vis = TargetBounds(t, p.none ? 0 : p.width);
    int y0 = int(std::clamp<int64_t>(vis.y0 - b.t, 0, h));
    int y1 = int(std::clamp<int64_t>(vis.y1 - b.t, 0, h));
    std::vector<POINT> outline;
    for (int y = y0; y < y1; ++y) {
        auto [xl, xr] = shape.Span(y);
        if (xr < xl) continue;
        if (p.none) {
            PaintSpan(t, b.t + y, b.l + xl, b.l + xr + 1, fill, rop);
            continue;
        }
        // Outline pixels have a neighbour outside the shape (left, right, above or below).
        int il = xl + 1, ir = xr - 1;
        for (int ny : {y - 1, y + 1}) {
            auto [nl, nr] = shape.Span(ny);
            if (nr < nl) {
                il = 1;
                ir = 0;
                break;
            }
            il = std::max(il, nl);
            ir = std::min(ir, nr);
        }
        if (il <= ir) {
            PaintSpan(t, b.t + y, b.l + il, b.l + ir + 1, fill, rop);
            if (p.width <= 1) {
                PaintSpan(t, b.t + y, b.l + xl, b.l + il, p.paint, p.rop);
                PaintSpan(t, b.t + y, b.l + ir + 1, b.l + xr + 1, p.paint, p.rop);
            } else {
                AddOutline(&outline, b, y, xl, il - 1, vis);
                AddOutline(&outline, b, y, ir + 1, xr, vis);
            }
        } else if (p.width <= 1) {
            PaintSpan(t, b.t + y, b.l + xl, b.l + xr + 1, p.paint, p.rop);
        } else {
            AddOutline(&outline, b, y, xl, xr, vis);
        }
    }
    if (!outline.empty()) {
        // Wide pens: a tip on every outline pixel, each pixel touched once.
        auto tip = PenTip(p.width);
        std::vector<std::pair<int, int>> pixels;
        for (const POINT& c : outline)
            for (auto& o : tip) pixels.emplace_back(int(c.y) + o.second, int(c.x) + o.first);
        std::sort(pixels.begin(), pixels.end());
        pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
        for (auto& px : pixels) PaintPixel(p.t, px.second, px.first, p.paint, p.rop);
    }
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF colour) {
    Dc* dc = GetDc(handle);
    if (!dc) return CLR_INVALID;
    Target t = MakeTarget(dc);
    if (!t.Valid()) return CLR_INVALID;
    int sx = x + t.dx, sy = y + t.dy;
    for (const IRect& c : t.clips) {
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom) {
            uint32_t v = DcPixelColour(dc, colour, t.surface.mono);
            t.surface.Row(sy)[sx] = v;
            return PixelToColorRef(v);
        }
    }
    return CLR_INVALID;
}

BOOL WINAPI SetPixelV(HDC handle, int x, int y, COLORREF colour) {
    return SetPixel(handle, x, y, colour) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF WINAPI GetPixel(HDC handle, int x, int y) {
    Dc* dc = GetDc(handle);
    if (!dc) return CLR_INVALID;
    Target t = MakeTarget(dc);
    if (!t.Valid()) return CLR_INVALID;
    int sx = x + t.dx, sy = y + t.dy;
    for (const IRect& c : t.clips)
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom)
            return PixelToColorRef(t.surface.Row(sy)[sx] & kRgbMask);
    return CLR_INVALID;
}

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    Dc* dc = GetDc(handle);
    if (!dc || !rect) return 0;
    Target t = MakeTarget(dc);
    if (!t.Valid()) return 1;
    Paint p = RectBrushPaint(dc, brush, t);
    PaintRect(t, FromRECT(*rect), p, 0xF0);
    return 1;
}

int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    Dc* dc = GetDc(handle);
    if (!dc || !rect) return 0;
    IRect r = FromRECT(*rect);
    if (r.Empty()) return 0;
    Target t = MakeTarget(dc);
    if (!t.Valid()) return 1;
    Paint p = RectBrushPaint(dc, brush, t);
    PaintRect(t, IRect{r.left, r.top, r.right, r.top + 1}, p, 0xF0);
    if (r.Height() > 1) PaintRect(t, IRect{r.left, r.bottom - 1, r.right, r.bottom}, p, 0xF0);
    PaintRect(t, IRect{r.left, r.top + 1, r.left + 1, r.bottom - 1}, p, 0xF0);
    if (r.Width() > 1) PaintRect(t, IRect{r.right - 1, r.top + 1, r.right, r.bottom - 1}, p, 0xF0);
    return 1;
}

BOOL WINAPI InvertRect(HDC handle, const RECT* rect) {
    Dc* dc = GetDc(handle);
    if (!dc || !rect) return FALSE;
    Target t = MakeTarget(dc);
    if (t.Valid()) PaintRect(t, FromRECT(*rect), Paint{}, 0x55);
    return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC handle, const RECT* rect) {
    Dc* dc = GetDc(handle);
    if (!dc || !rect) return FALSE;
    IRect r = FromRECT(*rect);
    if (r.Empty()) return TRUE;
    Target t = MakeTarget(dc);
    if (!t.Valid()) return TRUE;
    // Every other pixel of the frame is inverted: those whose DC coordinates add up to an odd
    // number, so drawing the same rectangle twice takes it away again.
    Paint dots;
    dots.none = false;
    dots.solid = false;
    dots.w = dots.h = 2;
    dots.tile = {0u, kMonoWhite, kMonoWhite, 0u};
    dots.orgX = t.dx;
    dots.orgY = t.dy;
    const uint8_t xorPattern = 0x5A;
    PaintRect(t, IRect{r.left, r.top, r.right, r.top + 1}, dots, xorPattern);
    if (r.Height() > 1)
        PaintRect(t, IRect{r.left, r.bottom - 1, r.right, r.bottom}, dots, xorPattern);
    PaintRect(t, IRect{r.left, r.top + 1, r.left + 1, r.bottom - 1}, dots, xorPattern);
    if (r.Width() > 1)
        PaintRect(t, IRect{r.right - 1, r.top + 1, r.right, r.bottom - 1}, dots, xorPattern);
    return TRUE;
}
