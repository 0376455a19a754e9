// Raster operations and raster copies: the ternary-operation row kernel, the clipped span
// painter every primitive ends in, BitBlt, StretchBlt and PatBlt.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_internal.h"

namespace platform::gdi {

uint8_t Rop2ToRop3(int rop2) {
    // A binary mode's truth table is indexed by pen * 2 + destination; the ternary table by
    // pattern * 4 + source * 2 + destination. The pen becomes the pattern; the source is ignored.
    unsigned t = unsigned(rop2 - 1) & 0xF;
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if ((t >> (p * 2 + d)) & 1) r |= uint8_t(1u << i);
    }
    return r;
}

namespace {

// The truth table evaluated on whole words: the OR of the minterms the table selects.
inline uint32_t EvalRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop >> i) & 1)) continue;
        uint32_t t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= t;
    }
    return r & kRgbMask;
}

// Copies n words between rows that do not overlap. Long rows go in pieces of 1 KiB through the
// C library's copy: for longer copies it (and the compiler's inline expansion of a fixed-size
// copy) uses the string-move instruction, which slows to a crawl when the destination sits just
// after the source modulo 4 KiB, as rows of two bitmaps often do. The call goes through a
// pointer so that the compiler cannot expand it inline.
void* (*volatile g_copy)(void*, const void*, size_t) = std::memcpy;

inline void CopyWords(uint32_t* d, const uint32_t* s, int n) {
    constexpr int kPiece = 256;
    auto copy = g_copy;
    while (n > kPiece) {
        copy(d, s, kPiece * sizeof(uint32_t));
        d += kPiece;
        s += kPiece;
        n -= kPiece;
    }
    copy(d, s, size_t(n) * sizeof(uint32_t));
}

}  // namespace

namespace {

// Eight words at a time in the compiler's portable vector type; the loops below work on these
// blocks and finish the row word by word, and the same operation (a generic lambda) serves
// both. The blocks never cross a function boundary that is not inlined, so the ABI note about
// wide vectors does not apply.
// (The compiler reports this note at the end of the file, so it stays off to the end.)
#pragma GCC diagnostic ignored "-Wpsabi"
typedef uint32_t Block __attribute__((vector_size(32)));
constexpr int kBlock = 8;

inline Block Load(const uint32_t* p) {
    Block b;
    std::memcpy(&b, p, sizeof b);
    return b;
}
inline void Store(uint32_t* p, Block b) {
    std::memcpy(p, &b, sizeof b);
}

// d[i] = op(d[i])
template <class Op>
inline void Apply(uint32_t* d, int n, Op op) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) Store(d + i, op(Load(d + i)));
    for (; i < n; ++i) d[i] = op(d[i]);
}
// d[i] = op(d[i], a[i]), two blocks per step so that loads and stores overlap.
template <class Op>
inline void Apply(uint32_t* d, const uint32_t* a, int n, Op op) {
    int i = 0;
    for (; i + 2 * kBlock <= n; i += 2 * kBlock) {
        Block x0 = Load(d + i), x1 = Load(d + i + kBlock);
        Block y0 = Load(a + i), y1 = Load(a + i + kBlock);
        Store(d + i, op(x0, y0));
        Store(d + i + kBlock, op(x1, y1));
    }
    for (; i + kBlock <= n; i += kBlock) Store(d + i, op(Load(d + i), Load(a + i)));
    for (; i < n; ++i) d[i] = op(d[i], a[i]);
}
// d[i] = op(d[i], a[i], b[i])
template <class Op>
inline void Apply(uint32_t* d, const uint32_t* a, const uint32_t* b, int n, Op op) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) Store(d + i, op(Load(d + i), Load(a + i), Load(b + i)));
    for (; i < n; ++i) d[i] = op(d[i], a[i], b[i]);
}

}  // namespace

// Built twice, for processors with 256-bit vectors and for all others; the loader picks one.
__attribute__((target_clones("avx2", "default"))) void RopRow(uint8_t rop, uint32_t* d,
                                                              const uint32_t* s, const uint32_t* p,
                                                              int n) {
    if (n <= 0) return;
    switch (rop) {
        case 0x00:  // BLACKNESS
            std::fill(d, d + n, 0u);
            return;
        case 0xFF:  // WHITENESS
            std::fill(d, d + n, kRgbMask);
            return;
        case 0xAA:  // destination unchanged
            return;
        case 0xCC:  // SRCCOPY
            CopyWords(d, s, n);
            return;
        case 0xEE:  // SRCPAINT
            Apply(d, s, n, [](auto x, auto y) { return x | y; });
            return;
        case 0x88:  // SRCAND
            Apply(d, s, n, [](auto x, auto y) { return x & y; });
            return;
        case 0x66:  // SRCINVERT
            Apply(d, s, n, [](auto x, auto y) { return x ^ y; });
            return;
        case 0x22:  // destination AND NOT source
            Apply(d, s, n, [](auto x, auto y) { return x & ~y & kRgbMask; });
            return;
        case 0x44:  // SRCERASE
            Apply(d, s, n, [](auto x, auto y) { return y & ~x & kRgbMask; });
            return;
        case 0x33:  // NOTSRCCOPY
            Apply(d, s, n, [](auto, auto y) { return ~y & kRgbMask; });
            return;
        case 0x11:  // NOTSRCERASE
            Apply(d, s, n, [](auto x, auto y) { return ~(x | y) & kRgbMask; });
            return;
        case 0xBB:  // MERGEPAINT
            Apply(d, s, n, [](auto x, auto y) { return (~y | x) & kRgbMask; });
            return;
        case 0x55:  // DSTINVERT
            Apply(d, n, [](auto x) { return ~x & kRgbMask; });
            return;
        case 0xF0:  // PATCOPY
            std::memcpy(d, p, size_t(n) * sizeof(uint32_t));
            return;
        case 0x0F:  // NOT pattern
            Apply(d, p, n, [](auto, auto y) { return ~y & kRgbMask; });
            return;
        case 0x5A:  // PATINVERT
            Apply(d, p, n, [](auto x, auto y) { return x ^ y; });
            return;
        case 0xA0:  // pattern AND destination
            Apply(d, p, n, [](auto x, auto y) { return x & y; });
            return;
        case 0xFA:  // pattern OR destination
            Apply(d, p, n, [](auto x, auto y) { return x | y; });
            return;
        case 0xC0:  // MERGECOPY
            Apply(d, s, p, n, [](auto, auto y, auto z) { return y & z; });
            return;
        case 0xFB:  // PATPAINT
            Apply(d, s, p, n, [](auto x, auto y, auto z) { return (z | ~y | x) & kRgbMask; });
            return;
        default:
            break;
    }
    const bool useS = RopUsesSource(rop), useP = RopUsesPattern(rop);
    for (int i = 0; i < n; ++i) d[i] = EvalRop(rop, useP ? p[i] : 0, useS ? s[i] : 0, d[i]);
}

namespace {

template <class Op>
inline void EachRow(uint32_t* d, ptrdiff_t ds, const uint32_t* s, ptrdiff_t ss, int n, int rows,
                    Op op) {
    for (int r = 0; r < rows; ++r, d += ds, s += ss) Apply(d, s, n, op);
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) void RopRows(uint8_t rop, uint32_t* d,
                                                               ptrdiff_t dstride, const uint32_t* s,
                                                               ptrdiff_t sstride, int n, int rows) {
    if (n <= 0) return;
    switch (rop) {
        case 0xCC:
            for (int r = 0; r < rows; ++r, d += dstride, s += sstride) CopyWords(d, s, n);
            return;
        case 0xEE:
            EachRow(d, dstride, s, sstride, n, rows, [](auto x, auto y) { return x | y; });
            return;
        case 0x88:
            EachRow(d, dstride, s, sstride, n, rows, [](auto x, auto y) { return x & y; });
            return;
        case 0x66:
            EachRow(d, dstride, s, sstride, n, rows, [](auto x, auto y) { return x ^ y; });
            return;
        case 0x22:
            EachRow(d, dstride, s, sstride, n, rows,
                    [](auto x, auto y) { return x & ~y & kRgbMask; });
            return;
        default:
            for (int r = 0; r < rows; ++r, d += dstride, s += sstride)
                RopRow(rop, d, s, nullptr, n);
            return;
    }
}

void MonoToColourRow(const uint32_t* s, uint32_t* out, int n, uint32_t text, uint32_t bk) {
    // Monochrome words are all zeros or all ones in their colour bits, so the choice between
    // the two colours is a mask.
    Apply(out, s, n, [=](auto, auto y) { return ((y & bk) | (~y & text)) & kRgbMask; });
}

void ColourToMonoRow(const uint32_t* s, uint32_t* out, int n, uint32_t bk) {
    for (int i = 0; i < n; ++i) out[i] = (s[i] & kRgbMask) == bk ? kMonoWhite : 0u;
}

namespace {

// Reusable row buffers, so the blits allocate nothing once warmed up.
struct Scratch {
    std::vector<uint32_t> a, b, c;
};
Scratch& TheScratch() {
    static Scratch s;
    return s;
}
uint32_t* Grow(std::vector<uint32_t>& v, int n) {
    if (v.size() < size_t(n)) v.resize(size_t(n));
    return v.data();
}

}  // namespace

void PaintSpan(const Target& t, int y, int x0, int x1, const Paint& paint, uint8_t rop) {
    if (x1 <= x0) return;
    const bool useP = RopUsesPattern(rop);
    if (useP && paint.none) return;
    const int64_t sy = int64_t(y) + t.dy;
    const int64_t sx0 = int64_t(x0) + t.dx, sx1 = int64_t(x1) + t.dx;
    for (const IRect& c : t.clips) {
        if (sy < c.top || sy >= c.bottom) continue;
        int a = int(std::max<int64_t>(sx0, c.left)), b = int(std::min<int64_t>(sx1, c.right));
        if (a >= b) continue;
        uint32_t* d = t.surface.Row(int(sy)) + a;
        int n = b - a;
        if (!useP) {
            RopRow(rop, d, nullptr, nullptr, n);
        } else if (paint.solid && rop == 0xF0) {
            std::fill(d, d + n, paint.colour);
        } else {
            uint32_t* p = Grow(TheScratch().c, n);
            paint.Row(a, int(sy), n, p);
            PaintRop(paint, rop, d, nullptr, p, a, int(sy), n);
        }
    }
}

void PaintRect(const Target& t, const IRect& r, const Paint& paint, uint8_t rop) {
    if (r.Empty()) return;
    // Only the rows some clip rectangle reaches, so a huge rectangle costs its visible part.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (const IRect& c : t.clips) {
        lo = std::min<int64_t>(lo, int64_t(c.top) - t.dy);
        hi = std::max<int64_t>(hi, int64_t(c.bottom) - t.dy);
    }
    int64_t top = std::max<int64_t>(r.top, lo), bottom = std::min<int64_t>(r.bottom, hi);
    for (int64_t y = top; y < bottom; ++y) PaintSpan(t, int(y), r.left, r.right, paint, rop);
}

void PaintPixel(const Target& t, int x, int y, const Paint& paint, uint8_t rop) {
    PaintSpan(t, y, x, x + 1, paint, rop);
}

namespace {

inline int Saturate(int64_t v) {
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A source for a raster copy: its surface, offset, and the colours of its DC.
struct Source {
    Surface surface;
    int dx = 0, dy = 0;
    Dc* dc = nullptr;
};

bool MakeSource(HDC handle, Source* out) {
    Dc* dc = GetDc(handle);
    if (!dc) return false;
    out->dc = dc;
    out->surface = DcSurface(dc);
    if (dc->screen) {
        out->dx = dc->originX;
        out->dy = dc->originY;
    }
    return out->surface.Valid();
}

// Converts n source words into the destination's format.
struct Converter {
    enum Mode { Same, MonoToColour, ColourToMono } mode = Same;
    uint32_t text = 0, bk = 0;
    const uint32_t* Apply(const uint32_t* s, int n, uint32_t* buf) const {
        switch (mode) {
            case Same:
                return s;
            case MonoToColour:
                MonoToColourRow(s, buf, n, text, bk);
                return buf;
            case ColourToMono:
                ColourToMonoRow(s, buf, n, bk);
                return buf;
        }
        return s;
    }
};

Converter MakeConverter(Dc* dest, const Surface& ds, const Source& src) {
    Converter c;
    if (src.surface.mono && !ds.mono) {
        c.mode = Converter::MonoToColour;
        c.text = ResolveColour(dest, dest->st.textColour);
        c.bk = ResolveColour(dest, dest->st.bkColour);
        // Black text on white, the usual state for masks, maps the words onto themselves.
        if (c.text == 0 && c.bk == kMonoWhite) c.mode = Converter::Same;
    } else if (!src.surface.mono && ds.mono) {
        c.mode = Converter::ColourToMono;
        c.bk = ResolveColour(src.dc, src.dc->st.bkColour);
    }
    return c;
}

bool SameSurface(const Surface& a, const Surface& b) {
    return a.bits == b.bits;
}

// One-to-one copy with a ternary operation. Coordinates are DC coordinates.
BOOL Blit(HDC destHandle, int x, int y, int w, int h, HDC srcHandle, int sx, int sy, uint8_t rop) {
    Dc* dest = GetDc(destHandle);
    if (!dest) return FALSE;
    const bool useS = RopUsesSource(rop), useP = RopUsesPattern(rop);
    Target t = MakeTarget(dest, false);
    Source src;
    if (useS && !MakeSource(srcHandle, &src)) return FALSE;
    if (!t.Valid() || w == 0 || h == 0) return TRUE;
    if (w < 0 || h < 0) {
        // A negative extent runs from the given pixel towards smaller coordinates (the stretch
        // marks what it draws).
        return StretchSurface(dest, x, y, w, h, useS ? src.surface : Surface{}, src.dc,
                              Saturate(int64_t(sx) + src.dx), Saturate(int64_t(sy) + src.dy), w, h,
                              rop);
    }
    Paint paint;
    if (useP) {
        paint = BrushPaint(dest, static_cast<HBRUSH>(dest->st.brush), t);
        if (paint.none) return TRUE;
    }
    // The copy in surface coordinates, and the source-to-destination shift; far-off
    // coordinates are clamped first, which changes nothing that can be seen.
    auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); };
    const int64_t left = int64_t(x) + t.dx, top = int64_t(y) + t.dy;
    IRect whole{clamp(left), clamp(top), clamp(left + w), clamp(top + h)};
    int shiftX = 0, shiftY = 0;
    if (useS) {
        const int64_t sx64 = (int64_t(sx) + src.dx) - left, sy64 = (int64_t(sy) + src.dy) - top;
        IRect srcBounds{clamp(-sx64), clamp(-sy64), clamp(src.surface.width - sx64),
                        clamp(src.surface.height - sy64)};
        whole = Intersect(whole, srcBounds);
        if (whole.Empty()) return TRUE;
        shiftX = int(sx64);
        shiftY = int(sy64);
    }
    t.MarkDrawn(whole);
    Converter conv;
    if (useS) conv = MakeConverter(dest, t.surface, src);
    // Overlapping copies within one surface read from a copy of the source rows.
    bool overlap = useS && SameSurface(src.surface, t.surface);
    Scratch& sc = TheScratch();
    for (const IRect& c : t.clips) {
        IRect r = Intersect(whole, c);
        if (r.Empty()) continue;
        int n = r.Width();
        std::vector<uint32_t> copy;
        if (overlap) {
            copy.resize(size_t(n) * size_t(r.Height()));
            for (int yy = r.top; yy < r.bottom; ++yy)
                std::memcpy(copy.data() + size_t(yy - r.top) * size_t(n),
                            src.surface.Row(yy + shiftY) + r.left + shiftX,
                            size_t(n) * sizeof(uint32_t));
        }
        uint32_t* pbuf = useP ? Grow(sc.b, n) : nullptr;
        uint32_t* cbuf = useS ? Grow(sc.a, n) : nullptr;
        if (useS && !useP && !overlap && conv.mode == Converter::Same) {
            // The common case, source rows straight into destination rows.
            RopRows(rop, t.surface.Row(r.top) + r.left, t.surface.stride,
                    src.surface.Row(r.top + shiftY) + r.left + shiftX, src.surface.stride, n,
                    r.Height());
            continue;
        }
        for (int yy = r.top; yy < r.bottom; ++yy) {
            const uint32_t* s = nullptr;
            if (useS) {
                const uint32_t* raw = overlap ? copy.data() + size_t(yy - r.top) * size_t(n)
                                              : src.surface.Row(yy + shiftY) + r.left + shiftX;
                s = conv.Apply(raw, n, cbuf);
            }
            if (useP) {
                if (paint.solid)
                    std::fill(pbuf, pbuf + n, paint.colour);
                else
                    paint.Row(r.left, yy, n, pbuf);
            }
            if (useP)
                PaintRop(paint, rop, t.surface.Row(yy) + r.left, s, pbuf, r.left, yy, n);
            else
                RopRow(rop, t.surface.Row(yy) + r.left, s, pbuf, n);
        }
    }
    return TRUE;
}

// Which source pixels feed destination index k when stretching S pixels onto D (both > 0).
// Enlarging samples the source at the destination pixel's centre; shrinking gathers the source
// pixels whose centres fall in the destination pixel: [first, last], the last standing for all
// of them when they are not combined.
struct AxisMap {
    int64_t S, D;
    int64_t First(int64_t k) const {
        // Products of two 32-bit extents need more than 64 bits.
        const __int128 s = S, d = D;
        if (D >= S) return int64_t(((2 * __int128(k) + 1) * s - 1) / (2 * d));
        // Smallest j with floor(((2j + 1) D - 1) / 2S) >= k.
        __int128 num = 2 * s * k + 1 - d;
        return num <= 0 ? 0 : int64_t((num + 2 * d - 1) / (2 * d));
    }
    int64_t Last(int64_t k) const {
        if (D >= S) return First(k);
        return std::min(S, First(k + 1)) - 1;
    }
};

// The indices k in [0, n) whose position start + dir * k falls in [lo, hi).
void VisibleRange(int64_t start, int dir, int64_t n, int64_t lo, int64_t hi, int64_t* k0,
                  int64_t* k1) {
    if (dir > 0) {
        *k0 = lo - start;
        *k1 = hi - start;
    } else {
        *k0 = start - hi + 1;
        *k1 = start - lo + 1;
    }
    *k0 = std::max<int64_t>(*k0, 0);
    *k1 = std::min<int64_t>(*k1, n);
}

// Narrows the source indices [*j0, *j1] to those whose pixel start + dir * j lies inside a
// surface axis of `size` pixels.
void InSource(int64_t start, int dir, int64_t size, int64_t* j0, int64_t* j1) {
    int64_t lo = dir > 0 ? -start : start - (size - 1);
    int64_t hi = dir > 0 ? size - 1 - start : start;
    *j0 = std::max(*j0, lo);
    *j1 = std::min(*j1, hi);
}

}  // namespace

// Shared by StretchBlt and StretchDIBits: stretches `src` (a surface with its own DC colours)
// onto the destination DC. Extents may be negative: the copy then runs from the given pixel
// towards smaller coordinates, which mirrors the picture.
BOOL StretchSurface(Dc* dest, int x, int y, int w, int h, const Surface& srcSurface, Dc* srcDc,
                    int sx, int sy, int sw, int sh, uint8_t rop) {
    if (!dest) return FALSE;
    Target t = MakeTarget(dest, false);
    if (!t.Valid() || w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
    const bool useS = RopUsesSource(rop), useP = RopUsesPattern(rop);
    Paint paint;
    if (useP) {
        paint = BrushPaint(dest, static_cast<HBRUSH>(dest->st.brush), t);
        if (paint.none) return TRUE;
    }
    const int64_t D = std::abs(int64_t(w)), H = std::abs(int64_t(h));
    const int64_t S = std::abs(int64_t(sw)), SH = std::abs(int64_t(sh));
    const int dirX = w < 0 ? -1 : 1, dirY = h < 0 ? -1 : 1;
    const int sdirX = sw < 0 ? -1 : 1, sdirY = sh < 0 ? -1 : 1;
    const AxisMap mx{S, D}, my{SH, H};
    const int mode = dest->st.stretchMode;
    const bool andMode = mode == BLACKONWHITE;
    // Shrinking in the black-on-white and white-on-black modes combines the source pixels that
    // fall together (AND and OR); the other modes keep one of them.
    const bool gatherX = D < S && (mode == BLACKONWHITE || mode == WHITEONBLACK);
    const bool gatherY = H < SH && (mode == BLACKONWHITE || mode == WHITEONBLACK);
    Source src;
    src.surface = srcSurface;
    src.dc = srcDc;
    Converter conv;
    if (useS) conv = MakeConverter(dest, t.surface, src);

    // Only destination pixels inside the clip box are worked out.
    int64_t bx0 = INT64_MAX, by0 = INT64_MAX, bx1 = INT64_MIN, by1 = INT64_MIN;
    for (const IRect& c : t.clips) {
        bx0 = std::min<int64_t>(bx0, c.left);
        by0 = std::min<int64_t>(by0, c.top);
        bx1 = std::max<int64_t>(bx1, c.right);
        by1 = std::max<int64_t>(by1, c.bottom);
    }
    int64_t kx0, kx1, ky0, ky1;
    VisibleRange(int64_t(x) + t.dx, dirX, D, bx0, bx1, &kx0, &kx1);
    VisibleRange(int64_t(y) + t.dy, dirY, H, by0, by1, &ky0, &ky1);
    if (kx0 >= kx1 || ky0 >= ky1) return TRUE;
    const int n = int(kx1 - kx0);
    {
        // The surface pixels the visible steps reach, inside the clip box.
        const int64_t ax = int64_t(x) + t.dx + dirX * kx0, bx = int64_t(x) + t.dx + dirX * (kx1 - 1);
        const int64_t ay = int64_t(y) + t.dy + dirY * ky0, by = int64_t(y) + t.dy + dirY * (ky1 - 1);
        t.MarkDrawn(IRect{int(std::min(ax, bx)), int(std::min(ay, by)), int(std::max(ax, bx) + 1),
                          int(std::max(ay, by) + 1)});
    }

    // The source is read from a copy when it is the destination surface.
    std::vector<uint32_t> srcCopy;
    Surface ss = srcSurface;
    if (useS && SameSurface(ss, t.surface)) {
        srcCopy.resize(size_t(ss.width) * size_t(ss.height));
        for (int yy = 0; yy < ss.height; ++yy)
            std::memcpy(srcCopy.data() + size_t(yy) * size_t(ss.width), ss.Row(yy),
                        size_t(ss.width) * sizeof(uint32_t));
        ss.bits = srcCopy.data();
        ss.stride = ss.width;
    }
    // Row buffers indexed by destination pixel, left to right on the surface.
    const size_t count = static_cast<size_t>(n);
    std::vector<uint32_t> line(count), converted(count), pat(count);
    std::vector<char> valid(count);
    const int64_t leftK = dirX > 0 ? kx0 : kx1 - 1;  // k of the leftmost surface pixel
    const int64_t left = int64_t(x) + t.dx + dirX * leftK;
    for (int64_t k = ky0; k < ky1; ++k) {
        const int64_t row = int64_t(y) + t.dy + dirY * k;
        std::fill(valid.begin(), valid.end(), 0);
        if (useS) {
            int64_t j0 = my.First(k), j1 = my.Last(k);
            if (!gatherY) j0 = j1;
            // Only source rows inside the surface take part.
            InSource(sy, sdirY, ss.height, &j0, &j1);
            bool anyRow = false;
            for (int64_t jr = j0; jr <= j1; ++jr) {
                int64_t sr = int64_t(sy) + sdirY * jr;
                if (sr < 0 || sr >= ss.height) continue;
                anyRow = true;
                const uint32_t* srow = ss.Row(int(sr));
                for (int i = 0; i < n; ++i) {
                    int64_t kk = leftK + (dirX > 0 ? i : -i);
                    int64_t c0 = mx.First(kk), c1 = mx.Last(kk);
                    if (!gatherX) c0 = c1;
                    InSource(sx, sdirX, ss.width, &c0, &c1);
                    for (int64_t jc = c0; jc <= c1; ++jc) {
                        int64_t sc = int64_t(sx) + sdirX * jc;
                        if (sc < 0 || sc >= ss.width) continue;
                        uint32_t v = srow[sc];
                        if (!valid[size_t(i)]) {
                            line[size_t(i)] = v;
                            valid[size_t(i)] = 1;
                        } else if (andMode) {
                            line[size_t(i)] &= v;
                        } else {
                            line[size_t(i)] |= v;
                        }
                    }
                }
            }
            if (!anyRow) continue;
            conv.Apply(line.data(), n, converted.data());
        } else {
            std::fill(valid.begin(), valid.end(), 1);
        }
        const uint32_t* s =
            useS ? (conv.mode == Converter::Same ? line.data() : converted.data()) : nullptr;
        for (const IRect& c : t.clips) {
            if (row < c.top || row >= c.bottom) continue;
            int i = int(std::max<int64_t>(0, c.left - left));
            int end = int(std::min<int64_t>(n, c.right - left));
            while (i < end) {
                if (!valid[size_t(i)]) {
                    ++i;
                    continue;
                }
                int start = i;
                while (i < end && valid[size_t(i)]) ++i;
                int m = i - start;
                uint32_t* d = t.surface.Row(int(row)) + (left + start);
                uint32_t* p = nullptr;
                if (useP) {
                    p = pat.data();
                    paint.Row(int(left + start), int(row), m, p);
                }
                if (useP)
                    PaintRop(paint, rop, d, s ? s + start : nullptr, p, int(left + start), int(row),
                             m);
                else
                    RopRow(rop, d, s ? s + start : nullptr, p, m);
            }
        }
    }
    return TRUE;
}

// Rows of at most kSmallRow words in two overlapping fixed-size moves each, which the compiler
// keeps inline as a few vector loads and stores: a tile of a glyph sheet or a cell of a text
// grid is this narrow, and at that width a call into the C library's copy, or a store per word,
// costs more than the pixels. The caller makes sure that source and destination do not overlap.
inline void CopySmallRow(uint32_t* d, const uint32_t* s, int n) {
    if (n >= 8) {
        std::memcpy(d, s, 8 * sizeof(uint32_t));
        std::memcpy(d + n - 8, s + n - 8, 8 * sizeof(uint32_t));
    } else if (n >= 4) {
        std::memcpy(d, s, 4 * sizeof(uint32_t));
        std::memcpy(d + n - 4, s + n - 4, 4 * sizeof(uint32_t));
    } else {
        for (int i = 0; i < n; ++i) d[i] = s[i];
    }
}

namespace {

// Coordinates this far out never reach a surface; the fast paths leave them to the general one.
constexpr int kNear = 1 << 28;
inline bool Near(int v) {
    return v > -kNear && v < kNear;
}

// Asks for the cache lines of a short row of pixels ahead of their use.
inline void PrefetchRow(const uint32_t* row, int n) {
    __builtin_prefetch(row, 1);
    __builtin_prefetch(row + n - 1, 1);
}

// The rows of a copy from src (shifted by shiftX, shiftY) into the part of `whole` inside the
// clip rectangle c (all in destination surface coordinates). Into a screen with exactChanges, each row is compared first and written only when it differs,
// and what changed is marked on the screen as changed for certain; into any other screen the
// copy is marked as possibly changed.
inline void CopySmallRect(const Surface& dest, const Surface& src, IRect whole, const IRect& c,
                          int shiftX, int shiftY, PixelBuffer* screen) {
    const IRect r = Intersect(whole, c);
    if (r.Empty()) return;
    const int n = r.Width();
    uint32_t* d = dest.Row(r.top) + r.left;
    const uint32_t* s = src.Row(r.top + shiftY) + r.left + shiftX;
    if (!screen || !screen->exactChanges) {
        for (int yy = r.top; yy < r.bottom; ++yy, d += dest.stride, s += src.stride)
            CopySmallRow(d, s, n);
        if (screen) screen->MarkDrawn(r.left, r.top, r.right, r.bottom);
        return;
    }
    // The rows are asked for all at once, so that their fetches overlap.
    for (int yy = r.top; yy < r.bottom; ++yy) PrefetchRow(d + (yy - r.top) * dest.stride, n);
    bool changed = false;
    for (int yy = r.top; yy < r.bottom; ++yy, d += dest.stride, s += src.stride) {
        if (std::memcmp(d, s, size_t(n) * sizeof(uint32_t)) == 0) continue;
        CopySmallRow(d, s, n);
        changed = true;
    }
    if (changed) screen->MarkDrawn(r.left, r.top, r.right, r.bottom, ScreenDamage::kChanged);
}

// A plain source copy of at most kSmallRow x kSmallRow pixels between two different surfaces of
// the same format, into a DC without a clip region: the general copy's result without its
// general machinery. -1 when the copy is not of that kind (the general path then does it).
int SmallSourceCopy(HDC destHandle, int x, int y, int w, int h, HDC srcHandle, int sx, int sy) {
    Dc* dest = GetDc(destHandle);
    Source src;
    QuickClips q;
    if (!dest || !MakeSource(srcHandle, &src) || !MakeQuickClips(dest, &q)) return -1;
    if (!Near(x) || !Near(y) || !Near(sx) || !Near(sy)) return -1;
    if (q.surface.mono != src.surface.mono || SameSurface(q.surface, src.surface)) return -1;
    const int left = x + q.dx, top = y + q.dy;
    const int shiftX = sx + src.dx - left, shiftY = sy + src.dy - top;
    // The copy, cut to the source and to the destination surface (the screen's parts are not
    // cut to it yet).
    IRect whole = Intersect(IRect{left, top, left + w, top + h},
                            IRect{-shiftX, -shiftY, src.surface.width - shiftX,
                                  src.surface.height - shiftY});
    whole = Intersect(whole, q.whole);
    if (whole.Empty()) return TRUE;
    for (size_t i = 0; i < q.count; ++i)
        CopySmallRect(q.surface, src.surface, whole, q.rects[i], shiftX, shiftY, q.screen);
    return TRUE;
}

}  // namespace

namespace {

// Fills the part of r (surface coordinates) inside c with the colour. With a screen, marked as
// the small copy is (with exactChanges: rows compared first, written and marked only when they
// differ).
inline void FillSmallRect(const Surface& dest, const int64_t r[4], const IRect& c,
                          const uint32_t* row, uint32_t colour, PixelBuffer* screen = nullptr) {
    const int x0 = int(std::max<int64_t>(r[0], c.left)), x1 = int(std::min<int64_t>(r[2], c.right));
    const int y0 = int(std::max<int64_t>(r[1], c.top)), y1 = int(std::min<int64_t>(r[3], c.bottom));
    if (x0 >= x1 || y0 >= y1) return;
    const int n = x1 - x0;
    uint32_t* d = dest.Row(y0) + x0;
    if (screen && !screen->exactChanges) {
        screen->MarkDrawn(x0, y0, x1, y1);
        screen = nullptr;
    }
    if (screen && n <= kSmallRow)
        for (int y = y0; y < y1; ++y) PrefetchRow(d + (y - y0) * dest.stride, n);
    bool changed = false;
    for (int y = y0; y < y1; ++y, d += dest.stride) {
        if (n <= kSmallRow) {
            if (screen) {
                if (std::memcmp(d, row, size_t(n) * sizeof(uint32_t)) == 0) continue;
                changed = true;
            }
            CopySmallRow(d, row, n);
        } else {
            if (screen) {
                if (std::all_of(d, d + n, [colour](uint32_t p) { return p == colour; })) continue;
                changed = true;
            }
            std::fill(d, d + n, colour);
        }
    }
    if (changed) screen->MarkDrawn(x0, y0, x1, y1, ScreenDamage::kChanged);
}

}  // namespace

void FillSolidRect(const Target& t, const IRect& r, uint32_t colour) {
    if (r.Empty()) return;
    const int64_t box[4] = {int64_t(r.left) + t.dx, int64_t(r.top) + t.dy,
                            int64_t(r.right) + t.dx, int64_t(r.bottom) + t.dy};
    uint32_t row[kSmallRow];
    std::fill(row, row + kSmallRow, colour);
    for (const IRect& c : t.clips) FillSmallRect(t.surface, box, c, row, colour);
}

bool QuickFillSolidRect(Dc* dc, const IRect& r, COLORREF colour) {
    QuickClips q;
    if (!MakeQuickClips(dc, &q)) return false;
    if (r.Empty()) return true;
    const uint32_t value = DcPixelColour(dc, colour, q.surface.mono);
    const int64_t box[4] = {int64_t(r.left) + q.dx, int64_t(r.top) + q.dy,
                            int64_t(r.right) + q.dx, int64_t(r.bottom) + q.dy};
    uint32_t row[kSmallRow];
    std::fill(row, row + kSmallRow, value);
    for (size_t i = 0; i < q.count; ++i) {
        const IRect c = Intersect(q.rects[i], q.whole);
        if (!c.Empty()) FillSmallRect(q.surface, box, c, row, value, q.screen);
    }
    return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop) {
    const uint8_t r = Rop3Index(rop);
    if (r == 0xCC && width > 0 && height > 0 && width <= kSmallRow && height <= kSmallRow) {
        const int done = SmallSourceCopy(dest, x, y, width, height, src, srcX, srcY);
        if (done >= 0) return done;
    }
    return Blit(dest, x, y, width, height, src, srcX, srcY, r);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                       int srcWidth, int srcHeight, DWORD rop) {
    uint8_t r = Rop3Index(rop);
    if (!RopUsesSource(r)) return Blit(dest, x, y, width, height, nullptr, 0, 0, r);
    Dc* d = GetDc(dest);
    Dc* s = GetDc(src);
    if (!d || !s) return FALSE;
    Surface ss = DcSurface(s);
    if (!ss.Valid()) return FALSE;
    if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
        return Blit(dest, x, y, width, height, src, srcX, srcY, r);
    int ox = s->screen ? s->originX : 0, oy = s->screen ? s->originY : 0;
    return StretchSurface(d, x, y, width, height, ss, s, Saturate(int64_t(srcX) + ox),
                          Saturate(int64_t(srcY) + oy), srcWidth, srcHeight, r);
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    uint8_t r = Rop3Index(rop);
    if (RopUsesSource(r)) return FALSE;
    return Blit(dc, x, y, width, height, nullptr, 0, 0, r);
}
