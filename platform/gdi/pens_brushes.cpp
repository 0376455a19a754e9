// Pens and brushes, and the paint (one colour or an aligned tile) a brush gives on a surface.
#include <cstring>

#include "gdi/gdi_internal.h"

namespace platform::gdi {

namespace {

// The C++ remainder takes the sign of the dividend, so a negative one is shifted up to give a tile
// position from 0 to m - 1: Mod(-3, 8) is 5. m must be positive.
inline int Mod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}

// The six hatch patterns, one byte per row, most significant bit on the left.
constexpr uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

}  // namespace

// Writes the n brush pixels that start at (x, y). Holes are not considered here: their places get
// the tile's colour, and PaintRop is what keeps the surface visible through them.
void Paint::Row(int x, int y, int n, uint32_t* out) const {
    if (solid) {
        std::fill(out, out + n, colour);
        return;
    }
    // One row serves the whole run, as y is fixed; only the column wraps. With w = 8, orgX = 3 and
    // x = 1, the columns read are 6, 7, 0, 1 and so on.
    const uint32_t* row = tile.data() + size_t(Mod(y - orgY, h)) * size_t(w);
    int tx = Mod(x - orgX, w);
    for (int i = 0; i < n; ++i) {
        out[i] = row[tx];
        if (++tx == w) tx = 0;
    }
}

bool Paint::Hole(int x, int y) const {
    // No hole list means that the paint covers every pixel, which is also the case for a solid
    // paint.
    if (holes.empty()) return false;
    return holes[size_t(Mod(y - orgY, h)) * size_t(w) + size_t(Mod(x - orgX, w))] != 0;
}

void PaintRop(const Paint& paint, uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p,
              int x, int y, int n) {
    // Without holes the operation can work directly on the destination.
    if (paint.holes.empty()) {
        RopRow(rop, d, s, p, n);
        return;
    }
    // The operation runs on a copy that starts with the destination's pixels, since a raster
    // operation may read them. Only pixels outside the holes are copied back, so the holes keep
    // their old values whatever the operation computes.
    std::vector<uint32_t> out(d, d + n);
    RopRow(rop, out.data(), s, p, n);
    for (int i = 0; i < n; ++i)
        if (!paint.Hole(x + i, y)) d[i] = out[size_t(i)];
}

Paint SolidPaint(uint32_t surfaceColour) {
    Paint p;
    p.none = false;
    p.solid = true;
    p.colour = surfaceColour;
    return p;
}

// Turns a brush into pixels in the target surface's format, using the DC's colours and brush
// origin at the time of the call. A later change to any of these needs a new Paint. A missing
// brush or DC, BS_NULL and an empty pattern return p as constructed; the other paths clear none.
Paint BrushPaint(Dc* dc, HBRUSH handle, const Target& t) {
    Paint p;
    Brush* b = GetBrush(handle);
    if (!b || !dc) return p;
    const bool mono = t.surface.mono;
    switch (b->style) {
        case BS_NULL:
            return p;
        case BS_SOLID:
            return SolidPaint(DcPixelColour(dc, b->colour, mono));
        default:
            break;
    }
    const Pattern& pt = b->pattern;
    if (pt.width <= 0 || pt.height <= 0) return p;
    p.none = false;
    p.solid = false;
    p.w = pt.width;
    p.h = pt.height;
    // Only the origin's place within the tile matters; reduced, it never overflows a sum.
    p.orgX = int((int64_t(dc->st.brushOrigin.x) + t.dx) % p.w);
    // The remainder can be negative, for example -3 for a sum of -3 and a height of 8; Mod in Row
    // and Hole brings the final position into the tile.
    p.orgY = int((int64_t(dc->st.brushOrigin.y) + t.dy) % p.h);
    p.tile.resize(pt.pixels.size());
    if (b->style == BS_HATCHED) {
        // Hatch lines in the brush colour over the DC's background colour, or over what is
        // there in the transparent background mode.
        uint32_t fg = DcPixelColour(dc, b->colour, mono);
        uint32_t bg = DcPixelColour(dc, dc->st.bkColour, mono);
        // The gaps get the background colour in both modes, because Row needs a value for every
        // pixel.
        for (size_t i = 0; i < pt.pixels.size(); ++i) p.tile[i] = pt.pixels[i] ? fg : bg;
        if (dc->st.bkMode == TRANSPARENT) {
            p.holes.resize(pt.pixels.size());
            // A hole is a pattern pixel of 0, a gap between the lines. In opaque mode the list
            // stays empty and PaintRop takes its direct path.
            for (size_t i = 0; i < pt.pixels.size(); ++i) p.holes[i] = pt.pixels[i] ? 0 : 1;
        }
    } else if (pt.mono) {
        // Monochrome patterns draw in the DC's text (0 bits) and background (1 bits) colours.
        uint32_t fg = DcPixelColour(dc, dc->st.textColour, mono);
        uint32_t bg = DcPixelColour(dc, dc->st.bkColour, mono);
        for (size_t i = 0; i < pt.pixels.size(); ++i) p.tile[i] = pt.pixels[i] ? bg : fg;
    } else if (pt.paletteIndices) {
        // The brush keeps indices, which are resolved against the DC here, so one brush can give
        // different colours on different DCs.
        for (size_t i = 0; i < pt.pixels.size(); ++i)
            p.tile[i] = DcPixelColour(dc, PALETTEINDEX(pt.pixels[i]), mono);
    } else {
        // These pixels are already colours, so they need only the surface's format and nothing
        // from the DC.
        for (size_t i = 0; i < pt.pixels.size(); ++i)
            p.tile[i] = ToSurfaceFormat(pt.pixels[i], mono);
    }
    return p;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    auto p = std::make_unique<Pen>();
    // Only the low four bits choose the line style; other flags are dropped. A value above
    // PS_INSIDEFRAME falls back to a solid pen instead of failing.
    int s = style & 0x0F;
    p->style = (s >= PS_SOLID && s <= PS_INSIDEFRAME) ? s : PS_SOLID;
    // Zero and negative widths become one pixel.
    p->width = width < 1 ? 1 : width;
    p->colour = colour;
    return static_cast<HPEN>(NewHandle(std::move(p)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return nullptr;
    // Only the x part of the width counts.
    return CreatePen(int(pen->lopnStyle), int(pen->lopnWidth.x), pen->lopnColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    auto b = std::make_unique<Brush>();
    b->style = BS_SOLID;
    b->colour = colour;
    return static_cast<HBRUSH>(NewHandle(std::move(b)));
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour) {
    // hatch indexes kHatch below, so a value outside the table must be stopped here.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto b = std::make_unique<Brush>();
    b->style = BS_HATCHED;
    b->colour = colour;
    b->hatch = hatch;
    b->pattern.width = b->pattern.height = 8;
    // Each row byte is spread into eight pixels, 1 for a line and 0 for a gap. The shift of 7 - x
    // puts the top bit at x = 0, so 0x80 sets only the leftmost pixel.
    b->pattern.pixels.resize(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b->pattern.pixels[size_t(y * 8 + x)] = (kHatch[hatch][y] >> (7 - x)) & 1;
    return static_cast<HBRUSH>(NewHandle(std::move(b)));
}

// The brush takes its own copy of the pixels, so later drawing into the bitmap, or deleting it,
// doesn't change the brush.
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
    Bitmap* bm = GetBitmap(bitmap);
    if (!bm || bm->width <= 0 || bm->height <= 0) return nullptr;
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN;
    b->hatch = 0;
    Pattern& p = b->pattern;
    p.width = bm->width;
    p.height = bm->height;
    p.mono = bm->mono;
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uint32_t* row = bm->Row(y);
        for (int x = 0; x < p.width; ++x) {
            uint32_t v = row[x] & kRgbMask;
            // Monochrome pixels are reduced to 0 or 1, which BrushPaint reads as a choice between
            // text and background colour.
            p.pixels[size_t(y * p.width + x)] = p.mono ? (v ? 1u : 0u) : v;
        }
    }
    return static_cast<HBRUSH>(NewHandle(std::move(b)));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
    if (!packedDib || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return nullptr;
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    DibFormat f;
    if (!ParseDib(info, usage, &f)) return nullptr;
    // The pixels follow the colour table (ParseDib has already stepped over any masks).
    const uint8_t* bits = f.colourTable + size_t(f.colours) * (usage == DIB_PAL_COLORS ? 2 : 4);
    auto b = std::make_unique<Brush>();
    b->style = BS_DIBPATTERN;
    // The colour field holds the usage here, not a colour; GetObjectA hands it back as lbColor.
    b->colour = usage;
    Pattern& p = b->pattern;
    p.width = f.width;
    p.height = f.height;
    // Indices are kept only for DIBs of at most 8 bits per pixel with a palette-index table.
    // Others are decoded to colours now.
    p.paletteIndices = usage == DIB_PAL_COLORS && f.bitCount <= 8;
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    std::vector<uint32_t> table =
        p.paletteIndices ? std::vector<uint32_t>{} : DibColourLookup(f, DIB_RGB_COLORS, nullptr);
    for (int y = 0; y < p.height; ++y) {
        int line = f.topDown ? y : f.height - 1 - y;
        DecodeDibRow(f, usage, nullptr, bits, line, p.pixels.data() + size_t(y) * size_t(p.width),
                     p.paletteIndices ? nullptr : table.data());
    }
    return static_cast<HBRUSH>(NewHandle(std::move(b)));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    switch (brush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(brush->lbColor);
        case BS_NULL:
            // This is the shared stock brush, not a new one; DeleteObject reports success for it
            // but leaves it in place.
            return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        case BS_HATCHED:
            return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
        case BS_PATTERN:
        case BS_PATTERN8X8:
            // lbHatch changes meaning with the style: a hatch number above, a bitmap handle here,
            // and a pointer to a packed DIB below.
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
        case BS_DIBPATTERNPT:
        case BS_DIBPATTERN8X8:
            return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(brush->lbHatch),
                                           UINT(brush->lbColor & 0xFFFF));
        // Any other style is refused.
        default:
            return nullptr;
    }
}
