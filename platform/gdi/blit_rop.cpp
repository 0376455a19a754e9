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

}  // namespace

void RopRow(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, int n) {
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
            std::memmove(d, s, size_t(n) * sizeof(uint32_t));
            return;
        case 0xEE:  // SRCPAINT
            for (int i = 0; i < n; ++i) d[i] |= s[i];
            return;
        case 0x88:  // SRCAND
            for (int i = 0; i < n; ++i) d[i] &= s[i];
            return;
        case 0x66:  // SRCINVERT
            for (int i = 0; i < n; ++i) d[i] ^= s[i];
            return;
        case 0x22:  // destination AND NOT source
            for (int i = 0; i < n; ++i) d[i] &= ~s[i];
            return;
        case 0x44:  // SRCERASE
            for (int i = 0; i < n; ++i) d[i] = s[i] & ~d[i] & kRgbMask;
            return;
        case 0x33:  // NOTSRCCOPY
            for (int i = 0; i < n; ++i) d[i] = ~s[i] & kRgbMask;
            return;
        case 0x11:  // NOTSRCERASE
            for (int i = 0; i < n; ++i) d[i] = ~(s[i] | d[i]) & kRgbMask;
            return;
        case 0xBB:  // MERGEPAINT
            for (int i = 0; i < n; ++i) d[i] = (~s[i] | d[i]) & kRgbMask;
            return;
        case 0x55:  // DSTINVERT
            for (int i = 0; i < n; ++i) d[i] = ~d[i] & kRgbMask;
            return;
        case 0xF0:  // PATCOPY
            std::memcpy(d, p, size_t(n) * sizeof(uint32_t));
            return;
        case 0x0F:  // NOT pattern
            for (int i = 0; i < n; ++i) d[i] = ~p[i] & kRgbMask;
            return;
        case 0x5A:  // PATINVERT
            for (int i = 0; i < n; ++i) d[i] ^= p[i];
            return;
        case 0xA0:  // pattern AND destination
            for (int i = 0; i < n; ++i) d[i] &= p[i];
            return;
        case 0xFA:  // pattern OR destination
            for (int i = 0; i < n; ++i) d[i] |= p[i];
            return;
        case 0xC0:  // MERGECOPY
            for (int i = 0; i < n; ++i) d[i] = p[i] & s[i];
            return;
        case 0xFB:  // PATPAINT
            for (int i = 0; i < n; ++i) d[i] = (p[i] | ~s[i] | d[i]) & kRgbMask;
            return;
        default:
            break;
    }
    const bool useS = RopUsesSource(rop), useP = RopUsesPattern(rop);
    for (int i = 0; i < n; ++i) d[i] = EvalRop(rop, useP ? p[i] : 0, useS ? s[i] : 0, d[i]);
}

void MonoToColourRow(const uint32_t* s, uint32_t* out, int n, uint32_t text, uint32_t bk) {
    // Monochrome words are all zeros or all ones in their colour bits, so the choice between
    // the two colours is a mask.
    for (int i = 0; i < n; ++i) out[i] = ((s[i] & bk) | (~s[i] & text)) & kRgbMask;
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
    int sy = y + t.dy;
    int sx0 = x0 + t.dx, sx1 = x1 + t.dx;
    for (const IRect& c : t.clips) {
        if (sy < c.top || sy >= c.bottom) continue;
        int a = std::max(sx0, c.left), b = std::min(sx1, c.right);
        if (a >= b) continue;
        uint32_t* d = t.surface.Row(sy) + a;
        int n = b - a;
        if (!useP) {
            RopRow(rop, d, nullptr, nullptr, n);
        } else if (paint.solid && rop == 0xF0) {
            std::fill(d, d + n, paint.colour);
        } else {
            uint32_t* p = Grow(TheScratch().c, n);
            paint.Row(a, sy, n, p);
            RopRow(rop, d, nullptr, p, n);
        }
    }
}

void PaintRect(const Target& t, const IRect& r, const Paint& paint, uint8_t rop) {
    if (r.Empty()) return;
    // Clip the rows first so a huge rectangle costs only its visible part.
    int top = r.top, bottom = r.bottom;
    int lo = t.surface.height, hi = 0;
    for (const IRect& c : t.clips) {
        lo = std::min(lo, c.top - t.dy);
        hi = std::max(hi, c.bottom - t.dy);
    }
    top = std::max(top, lo);
    bottom = std::min(bottom, hi);
    for (int y = top; y < bottom; ++y) PaintSpan(t, y, r.left, r.right, paint, rop);
}

void PaintPixel(const Target& t, int x, int y, const Paint& paint, uint8_t rop) {
    PaintSpan(t, y, x, x + 1, paint, rop);
}

namespace {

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
    if (w < 0) {
        x += w;
        sx += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        sy += h;
        h = -h;
    }
    Target t = MakeTarget(dest);
    Source src;
    if (useS && !MakeSource(srcHandle, &src)) return FALSE;
    if (!t.Valid() || w == 0 || h == 0) return TRUE;
    Paint paint;
    if (useP) {
        paint = BrushPaint(dest, dest->st.brush, t);
        if (paint.none) return TRUE;
    }
    // The copy in surface coordinates, and the source-to-destination shift.
    IRect whole{x + t.dx, y + t.dy, x + t.dx + w, y + t.dy + h};
    int shiftX = 0, shiftY = 0;
    if (useS) {
        shiftX = (sx + src.dx) - whole.left;
        shiftY = (sy + src.dy) - whole.top;
        IRect srcBounds{-shiftX, -shiftY, src.surface.width - shiftX, src.surface.height - shiftY};
        whole = Intersect(whole, srcBounds);
        if (whole.Empty()) return TRUE;
    }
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
            RopRow(rop, t.surface.Row(yy) + r.left, s, pbuf, n);
        }
    }
    return TRUE;
}

// The source index each destination index reads when stretching S pixels onto D (both > 0).
// Enlarging samples the source at the destination pixel's centre; shrinking gathers the source
// pixels whose centres fall in a destination pixel (first and last of each group).
struct AxisMap {
    std::vector<int> first, last;  // per destination index; first = -1 when it gets nothing
};

AxisMap MapAxis(int S, int D) {
    AxisMap m;
    m.first.assign(size_t(D), -1);
    m.last.assign(size_t(D), -1);
    if (D >= S) {
        for (int k = 0; k < D; ++k) {
            int j = int(((2LL * k + 1) * S - 1) / (2LL * D));
            m.first[size_t(k)] = m.last[size_t(k)] = j;
        }
    } else {
        for (int j = 0; j < S; ++j) {
            int k = int(((2LL * j + 1) * D - 1) / (2LL * S));
            if (m.first[size_t(k)] < 0) m.first[size_t(k)] = j;
            m.last[size_t(k)] = j;
        }
    }
    return m;
}

}  // namespace

// Shared by StretchBlt and StretchDIBits: stretches `src` (a surface with its own DC colours)
// onto the destination DC. Extents may be negative: the copy then runs from the given pixel
// towards smaller coordinates, which mirrors the picture.
BOOL StretchSurface(Dc* dest, int x, int y, int w, int h, const Surface& srcSurface, Dc* srcDc,
                    int sx, int sy, int sw, int sh, uint8_t rop) {
    if (!dest) return FALSE;
    Target t = MakeTarget(dest);
    if (!t.Valid() || w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
    const bool useS = RopUsesSource(rop), useP = RopUsesPattern(rop);
    Paint paint;
    if (useP) {
        paint = BrushPaint(dest, dest->st.brush, t);
        if (paint.none) return TRUE;
    }
    const int D = std::abs(w), H = std::abs(h), S = std::abs(sw), SH = std::abs(sh);
    const int dirX = w < 0 ? -1 : 1, dirY = h < 0 ? -1 : 1;
    const int sdirX = sw < 0 ? -1 : 1, sdirY = sh < 0 ? -1 : 1;
    AxisMap mx = MapAxis(S, D), my = MapAxis(SH, H);
    int mode = dest->st.stretchMode;
    const bool combine = D < S || H < SH;
    const bool andMode = mode == BLACKONWHITE, orMode = mode == WHITEONBLACK;
    Source src;
    src.surface = srcSurface;
    src.dc = srcDc;
    Converter conv;
    if (useS) conv = MakeConverter(dest, t.surface, src);
    // Monochrome sources and destinations keep the combining modes; between colour surfaces
    // they combine the colour words the same way.
    const bool gather = combine && (andMode || orMode);

    // Source column of each destination index, validity against the source surface.
    auto srcCol = [&](int j) { return sx + sdirX * j; };
    auto srcRow = [&](int j) { return sy + sdirY * j; };
    std::vector<uint32_t> line(static_cast<size_t>(D)), conv1(static_cast<size_t>(D)),
        pat(static_cast<size_t>(D));
    std::vector<char> valid(static_cast<size_t>(D));
    std::vector<uint32_t> rowAcc;
    // The source is copied first when it is the destination surface.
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
    for (int k = 0; k < H; ++k) {
        int dyDc = y + dirY * k;
        // Gather the source rows of this destination row.
        std::fill(valid.begin(), valid.end(), 0);
        if (useS) {
            int j0 = my.first[size_t(k)], j1 = my.last[size_t(k)];
            if (j0 < 0) continue;
            if (!gather) j0 = j1;
            bool anyRow = false;
            for (int jr = j0; jr <= j1; ++jr) {
                int sr = srcRow(jr);
                if (sr < 0 || sr >= ss.height) continue;
                const uint32_t* row = ss.Row(sr);
                for (int i = 0; i < D; ++i) {
                    int c0 = mx.first[size_t(i)], c1 = mx.last[size_t(i)];
                    if (c0 < 0) continue;
                    if (!gather) c0 = c1;
                    for (int jc = c0; jc <= c1; ++jc) {
                        int sc = srcCol(jc);
                        if (sc < 0 || sc >= ss.width) continue;
                        uint32_t v = row[sc];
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
                anyRow = true;
            }
            if (!anyRow) continue;
        } else {
            std::fill(valid.begin(), valid.end(), 1);
        }
        const uint32_t* converted = useS ? conv.Apply(line.data(), D, conv1.data()) : nullptr;
        // Destination pixels of this row in surface coordinates, ascending.
        int sy2 = dyDc + t.dy;
        for (const IRect& c : t.clips) {
            if (sy2 < c.top || sy2 >= c.bottom) continue;
            // Runs of valid indices inside the clip.
            int i = 0;
            while (i < D) {
                int px = x + dirX * i + t.dx;
                if (!valid[size_t(i)] || px < c.left || px >= c.right) {
                    ++i;
                    continue;
                }
                int start = i;
                while (i < D && valid[size_t(i)]) {
                    int q = x + dirX * i + t.dx;
                    if (q < c.left || q >= c.right) break;
                    ++i;
                }
                int n = i - start;
                int left = dirX > 0 ? x + start + t.dx : x - (i - 1) + t.dx;
                uint32_t* d = t.surface.Row(sy2) + left;
                uint32_t tmp[256];
                std::vector<uint32_t> big;
                uint32_t* s = nullptr;
                if (useS) {
                    s = n <= 256 ? tmp : (big.resize(size_t(n)), big.data());
                    for (int q = 0; q < n; ++q)
                        s[q] = dirX > 0 ? converted[start + q] : converted[i - 1 - q];
                }
                uint32_t* p = nullptr;
                if (useP) {
                    p = pat.data();
                    if (paint.solid)
                        std::fill(p, p + n, paint.colour);
                    else
                        paint.Row(left, sy2, n, p);
                }
                RopRow(rop, d, s, p, n);
            }
        }
    }
    return TRUE;
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop) {
    return Blit(dest, x, y, width, height, src, srcX, srcY, Rop3Index(rop));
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
    return StretchSurface(d, x, y, width, height, ss, s, srcX + ox, srcY + oy, srcWidth, srcHeight,
                          r);
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    uint8_t r = Rop3Index(rop);
    if (RopUsesSource(r)) return FALSE;
    return Blit(dc, x, y, width, height, nullptr, 0, 0, r);
}
