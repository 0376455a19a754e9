// Regions (lists of rectangles in bands) and the clip region of a DC.
#include <algorithm>

#include "gdi/gdi_internal.h"

namespace platform::gdi {

// Keeps regions as lists of half-open rectangles and answers the region and clip calls with them.
// CombineRegions does the set arithmetic: it cuts two regions into horizontal bands and rebuilds
// the result band by band, and the equality test, the rectangle clips and GetClipBox all go
// through it. The handle calls resolve their handles first and report failure before they change
// anything. A DC's clip is the pair st.clip and st.hasClip: while hasClip is false
// DefaultClipRegion stands in, so the flag must be checked before the clip is read.
IRect Region::Box() const {
    if (rects.empty()) return IRect{};
    IRect b = rects.front();
    for (const IRect& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// The right and bottom edges lie outside: a rectangle 0, 0, 10, 10 holds (9, 9) but not (10, 9),
// so rectangles that touch share no point.
bool Region::Contains(int x, int y) const {
    for (const IRect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// An empty rectangle is not stored, because having no rectangles is how Box and EqualRgn recognise
// an empty region.
void Region::SetRect(const IRect& r) {
    rects.clear();
    if (!r.Empty()) rects.push_back(r);
}

// All rectangles move by the same amount, which keeps their band order, so nothing has to be
// rebuilt.
void Region::Offset(int dx, int dy) {
    for (IRect& r : rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

namespace {

// The x intervals a region covers over the whole band [y0, y1), sorted and merged.
std::vector<std::pair<int, int>> BandIntervals(const Region& r, int y0, int y1) {
    std::vector<std::pair<int, int>> v;
    // Only rectangles that span the whole band count. CombineRegions cuts at every top and bottom
    // of both regions, so a rectangle either covers a band fully or misses it.
    for (const IRect& q : r.rects)
        if (q.top <= y0 && q.bottom >= y1) v.emplace_back(q.left, q.right);
    std::sort(v.begin(), v.end());
    std::vector<std::pair<int, int>> merged;
    for (auto& iv : v) {
        // Touching intervals merge as well as overlapping ones: [0, 5) and [5, 9) become [0, 9).
        // The sort makes a look at the last merged interval enough.
        if (!merged.empty() && iv.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, iv.second);
        else
            merged.push_back(iv);
    }
    return merged;
}

bool Inside(const std::vector<std::pair<int, int>>& v, int x) {
    for (auto& iv : v)
        if (x >= iv.first && x < iv.second) return true;
    return false;
}

}  // namespace

// For 0, 0, 10, 10 and 5, 5, 15, 15 under RGN_OR the cuts are 0, 5, 10 and 15, and the bands hold
// x 0 to 10, 0 to 15 and 5 to 15: three rectangles.
Region CombineRegions(const Region& a, const Region& b, int mode) {
    std::vector<int> ys;
    for (const IRect& r : a.rects) ys.insert(ys.end(), {r.top, r.bottom});
    for (const IRect& r : b.rects) ys.insert(ys.end(), {r.top, r.bottom});
    std::sort(ys.begin(), ys.end());
    // Without duplicates no band has zero height. Two empty regions leave no cuts, and the loop
    // below then does not run.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    std::vector<std::pair<int, int>> previous;
    size_t previousStart = 0;
    int previousBottom = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        int y0 = ys[i], y1 = ys[i + 1];
        auto ia = BandIntervals(a, y0, y1), ib = BandIntervals(b, y0, y1);
        std::vector<int> xs;
        for (auto& iv : ia) xs.insert(xs.end(), {iv.first, iv.second});
        for (auto& iv : ib) xs.insert(xs.end(), {iv.first, iv.second});
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::vector<std::pair<int, int>> band;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            // Testing the left edge decides the whole cell, since xs holds every interval end and
            // nothing changes between two neighbours.
            bool inA = Inside(ia, xs[k]), inB = Inside(ib, xs[k]);
            bool in = false;
            // An unknown mode leaves every cell out and so gives an empty region. RGN_COPY has no
            // case here; CombineRgn deals with it before calling.
            switch (mode) {
                case RGN_AND:
                    in = inA && inB;
                    break;
                case RGN_OR:
                    in = inA || inB;
                    break;
                case RGN_XOR:
                    in = inA != inB;
                    break;
                case RGN_DIFF:
                    in = inA && !inB;
                    break;
                default:
                    break;
            }
            if (!in) continue;
            // Neighbouring cells join again: [0, 10) or [5, 15) is cut at 0, 5, 10 and 15 but
            // comes out as the single interval [0, 15).
            if (!band.empty() && band.back().second == xs[k])
                band.back().second = xs[k + 1];
            else
                band.emplace_back(xs[k], xs[k + 1]);
        }
        // An empty band leaves previousBottom behind, so the next band fails the test against y0
        // and is not joined across the gap.
        if (band.empty()) continue;
        // A band that continues the one above with the same intervals grows it.
        if (!previous.empty() && previousBottom == y0 && band == previous) {
            // The rectangles from previousStart on are those of the last band, so earlier bands
            // keep their height.
            for (size_t k = previousStart; k < out.rects.size(); ++k) out.rects[k].bottom = y1;
            previousBottom = y1;
            continue;
        }
        previousStart = out.rects.size();
        for (auto& iv : band) out.rects.push_back(IRect{iv.first, y0, iv.second, y1});
        previous = band;
        previousBottom = y1;
    }
    return out;
}

namespace {

Region CurrentClip(Dc* dc) {
    return dc->st.hasClip ? dc->st.clip : DefaultClipRegion(dc);
}

// Corners may come in either order: 10, 10, 0, 0 becomes 0, 0, 10, 10.
IRect Ordered(int l, int t, int r, int b) {
    return IRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

HRGN NewRegion(const IRect& r) {
    auto o = std::make_unique<RegionObject>();
    o->region.SetRect(r);
    return static_cast<HRGN>(NewHandle(std::move(o)));
}

}  // namespace

int ClipWithRect(Dc* dc, const IRect& r, int mode) {
    Region q;
    q.SetRect(r);
    // The clip is the first operand, which matters for RGN_DIFF: the rectangle is taken out of the
    // clip, not the reverse.
    Region c = CombineRegions(CurrentClip(dc), q, mode);
    dc->st.clip = c;
    // Set even when the result is empty, so that a clip that admits nothing stays distinct from
    // having no clip.
    dc->st.hasClip = true;
    return c.Kind();
}

}  // namespace platform::gdi

using namespace platform::gdi;

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(Ordered(left, top, right, bottom));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(int(rect->left), int(rect->top), int(rect->right), int(rect->bottom));
}

BOOL WINAPI SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
    RegionObject* r = GetRegion(handle);
    if (!r) return FALSE;
    r->region.SetRect(Ordered(left, top, right, bottom));
    return TRUE;
}

// dest may also be a source, because CombineRegions builds a separate result before it is
// assigned. On ERROR dest keeps its old region.
int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    RegionObject* d = GetRegion(dest);
    RegionObject* a = GetRegion(src1);
    if (!d || !a) return ERROR;
    if (mode == RGN_COPY) {
        d->region = a->region;
        return d->region.Kind();
    }
    // Looked up only after the copy case, so RGN_COPY works whatever src2 is.
    RegionObject* b = GetRegion(src2);
    if (!b || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    d->region = CombineRegions(a->region, b->region, mode);
    return d->region.Kind();
}

int WINAPI OffsetRgn(HRGN handle, int x, int y) {
    RegionObject* r = GetRegion(handle);
    if (!r) return ERROR;
    r->region.Offset(x, y);
    return r->region.Kind();
}

int WINAPI GetRgnBox(HRGN handle, LPRECT out) {
    RegionObject* r = GetRegion(handle);
    if (!r || !out) return ERROR;
    *out = ToRECT(r->region.Box());
    return r->region.Kind();
}

BOOL WINAPI PtInRegion(HRGN handle, int x, int y) {
    RegionObject* r = GetRegion(handle);
    return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL WINAPI RectInRegion(HRGN handle, const RECT* rect) {
    RegionObject* r = GetRegion(handle);
    if (!r || !rect) return FALSE;
    // The corners are put in order first, so a caller's reversed rectangle is tested as the area
    // it spans.
    IRect q = Ordered(int(rect->left), int(rect->top), int(rect->right), int(rect->bottom));
    for (const IRect& p : r->region.rects)
        if (!Intersect(p, q).Empty()) return TRUE;
    return FALSE;
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
    RegionObject* ra = GetRegion(a);
    RegionObject* rb = GetRegion(b);
    if (!ra || !rb) return ERROR;
    // RGN_XOR leaves the points that lie in just one of the two. This compares the area covered,
    // so lists cut up differently still count as equal.
    Region x = CombineRegions(ra->region, rb->region, RGN_XOR);
    return x.rects.empty() ? TRUE : FALSE;
}

BOOL WINAPI FillRgn(HDC dcHandle, HRGN region, HBRUSH brush) {
    Dc* dc = GetDc(dcHandle);
    RegionObject* r = GetRegion(region);
    if (!dc || !r) return FALSE;
    Target t = MakeTarget(dc);
    // Having nothing to draw on is not a failure, unlike a bad handle.
    if (!t.Valid()) return TRUE;
    Paint p = BrushPaint(dc, brush, t);
    for (const IRect& q : r->region.rects) PaintRect(t, q, p, 0xF0);
    return TRUE;
}

int WINAPI SelectClipRgn(HDC dcHandle, HRGN region) {
    return ExtSelectClipRgn(dcHandle, region, RGN_COPY);
}

int WINAPI ExtSelectClipRgn(HDC dcHandle, HRGN region, int mode) {
    Dc* dc = GetDc(dcHandle);
    if (!dc) return ERROR;
    // A null region goes on to SelectClipRegion with its mode, while a handle that is not a region
    // ends in ERROR below and leaves the clip alone.
    if (!region) return SelectClipRegion(dc, nullptr, mode);
    RegionObject* r = GetRegion(region);
    if (!r) return ERROR;
    if (mode != RGN_COPY && !dc->st.hasClip) {
        // Combining with no clip region combines with all the DC may draw on.
        dc->st.clip = DefaultClipRegion(dc);
        dc->st.hasClip = true;
    }
    return SelectClipRegion(dc, &r->region, mode);
}

int WINAPI IntersectClipRect(HDC dcHandle, int left, int top, int right, int bottom) {
    Dc* dc = GetDc(dcHandle);
    if (!dc) return ERROR;
    return ClipWithRect(dc, Ordered(left, top, right, bottom), RGN_AND);
}

int WINAPI ExcludeClipRect(HDC dcHandle, int left, int top, int right, int bottom) {
    Dc* dc = GetDc(dcHandle);
    if (!dc) return ERROR;
    return ClipWithRect(dc, Ordered(left, top, right, bottom), RGN_DIFF);
}

int WINAPI GetClipBox(HDC dcHandle, LPRECT out) {
    Dc* dc = GetDc(dcHandle);
    if (!dc || !out) return ERROR;
    // What can be drawn: the clip region within the surface (or the window's visible part).
    Region visible = DefaultClipRegion(dc);
    // The stored clip may reach past the visible part, so it is cut for the answer only; the DC
    // keeps it as it was.
    Region r = dc->st.hasClip ? CombineRegions(dc->st.clip, visible, RGN_AND) : visible;
    *out = ToRECT(r.Box());
    return r.Kind();
}

int WINAPI GetClipRgn(HDC dcHandle, HRGN out) {
    Dc* dc = GetDc(dcHandle);
    RegionObject* r = GetRegion(out);
    // The results differ: -1 for a bad handle, 0 for a DC without a clip, which leaves the
    // caller's region untouched, and 1 when the clip was copied.
    if (!dc || !r) return -1;
    if (!dc->st.hasClip) return 0;
    r->region = dc->st.clip;
    return 1;
}
