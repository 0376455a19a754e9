// Device contexts: memory DCs, the screen DCs the window layer asks for, their drawing state and
// the targets (surface, offset, clip) that drawing calls resolve them to.
#include <algorithm>

#include "gdi/gdi_internal.h"

namespace platform::gdi {
namespace {

// Creates device contexts behind handles and turns their state into something drawing code can
// write to. Memory DCs draw on their selected bitmap; screen DCs draw on a shared PixelBuffer,
// shifted by an origin and limited to visible rectangles. MakeTarget and MakeQuickClips combine
// surface, origin and clipping, and both call RefreshPlacement first so that a window DC catches
// up with the latest layout. The exported calls mostly look up the Dc and read or replace a field
// of its DcState, which SaveDC and RestoreDC stack as a whole.
int g_screenWidth = 640;
int g_screenHeight = 480;
// Counts the changes of the windows' layout; window DCs compare it with the one they last saw.
uint64_t g_layoutGeneration = 1;

// Takes ownership of the Dc and hands it to the handle table, so it is fetched again through GetDc
// before the stock objects are selected. The stock objects must be initialised first, since the
// default selections come from them. Returns null when no handle can be had.
HDC NewDc(std::unique_ptr<Dc> dc) {
    InitStockObjects();
    HDC handle = static_cast<HDC>(NewHandle(std::move(dc)));
    if (!handle) return nullptr;
    Dc* d = GetDc(handle);
    SwapSelected(&d->st.pen, GetStockObject(BLACK_PEN));
    SwapSelected(&d->st.brush, GetStockObject(WHITE_BRUSH));
    SwapSelected(&d->st.font, GetStockObject(SYSTEM_FONT));
    SwapSelected(&d->st.palette, GetStockObject(DEFAULT_PALETTE));
    // A screen DC gets no bitmap because DcSurface reads its pixel buffer instead.
    if (!d->screen) SwapSelected(&d->st.bitmap, DefaultBitmap());
    return handle;
}

}  // namespace

IRect FromRECT(const RECT& r) {
    return IRect{int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

RECT ToRECT(const IRect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

// A size with a zero or negative side is ignored, so the last usable one stays in force.
void NoteScreenSize(int width, int height) {
    if (width > 0 && height > 0) {
        g_screenWidth = width;
        g_screenHeight = height;
    }
}
int ScreenWidth() {
    return g_screenWidth;
}
int ScreenHeight() {
    return g_screenHeight;
}

// Yields a default Surface when there is nothing to draw on. For a screen DC the surface is the
// whole buffer, not just the window's part; callers add the origin themselves.
Surface DcSurface(Dc* dc) {
    Surface s;
    if (!dc) return s;
    if (dc->screen) {
        PixelBuffer* b = dc->buffer;
        // The buffer must hold at least width times height pixels, or writes would run past its
        // end. Both factors are widened before multiplying so that the product cannot overflow an
        // int.
        if (!b || b->width <= 0 || b->height <= 0 ||
            b->pixels.size() < size_t(b->width) * size_t(b->height))
            return s;
        s.bits = b->pixels.data();
        s.width = b->width;
        s.height = b->height;
        s.stride = b->width;
        return s;
    }
    Bitmap* bm = GetBitmap(dc->st.bitmap);
    if (!bm) return s;
    return BitmapSurface(bm);
}

// Asks the placement callback again only if the layout generation has moved since this DC last
// looked. DCs without a callback keep the origin and visible area they were created with.
void RefreshPlacement(Dc* dc) {
    if (!dc || !dc->placement || dc->placementGeneration == g_layoutGeneration) return;
    // Recorded before the callback runs, so a layout change made during the callback still shows
    // as a difference and triggers another refresh next time.
    dc->placementGeneration = g_layoutGeneration;
    ScreenPlacement p = dc->placement();
    dc->originX = p.originX;
    dc->originY = p.originY;
    dc->visible.rects.clear();
    for (const RECT& r : p.visible) {
        IRect q = FromRECT(r);
        if (!q.Empty()) dc->visible.rects.push_back(q);
    }
}

// The area drawable without a clip region, in the DC's own coordinates. The visible rectangles are
// kept in surface coordinates, hence the negative offset: with originX 100, a visible left edge of
// 120 becomes 20. The DC must not be null.
Region DefaultClipRegion(Dc* dc) {
    Region r;
    if (dc->screen) {
        RefreshPlacement(dc);
        r = dc->visible;
        r.Offset(-dc->originX, -dc->originY);
        return r;
    }
    Surface s = DcSurface(dc);
    r.SetRect(IRect{0, 0, s.width, s.height});
    return r;
}

// A shortcut for DCs without a clip region that avoids building a clip list; false means the
// caller cannot use it. The rectangles are borrowed: they point into the DC's visible list, which
// a later refresh rewrites, or at out->whole, so a copied QuickClips would still point into the
// first one.
bool MakeQuickClips(Dc* dc, QuickClips* out) {
    if (dc->st.hasClip) return false;
    out->surface = DcSurface(dc);
    if (!out->surface.Valid()) return false;
    out->whole = IRect{0, 0, out->surface.width, out->surface.height};
    if (dc->screen) {
        RefreshPlacement(dc);
        out->dx = dc->originX;
        out->dy = dc->originY;
        out->rects = dc->visible.rects.data();
        out->count = dc->visible.rects.size();
        out->screen = dc->buffer;
    } else {
        out->dx = out->dy = 0;
        out->rects = &out->whole;
        out->count = 1;
    }
    return true;
}

// Reports one bounding box of the parts of r that survive clipping, in surface coordinates. Parts
// spanning x 0 to 10 and 50 to 60 are reported as 0 to 60, so the gap is included. Memory targets
// have no screen and report nothing.
void Target::MarkDrawn(const IRect& r) const {
    if (!screen) return;
    IRect box;
    for (const IRect& c : clips) {
        const IRect part = Intersect(r, c);
        if (part.Empty()) continue;
        box = box.Empty() ? part
                          : IRect{std::min(box.left, part.left), std::min(box.top, part.top),
                                  std::max(box.right, part.right), std::max(box.bottom, part.bottom)};
    }
    if (!box.Empty()) screen->MarkDrawn(box.left, box.top, box.right, box.bottom);
}

// Builds the full clip list in surface coordinates. A target with an invalid surface or no visible
// area comes back with no clips. With markAll set, the box around all clips is marked as drawn at
// once, before the caller has drawn anything.
Target MakeTarget(Dc* dc, bool markAll) {
    Target t;
    if (dc->screen) t.screen = dc->buffer;
    t.surface = DcSurface(dc);
    if (!t.surface.Valid()) return t;
    const IRect whole{0, 0, t.surface.width, t.surface.height};
    // The parts of the surface the DC may draw on, before its own clip region.
    ClipList bounds;
    if (dc->screen) {
        RefreshPlacement(dc);
        t.dx = dc->originX;
        t.dy = dc->originY;
        for (const IRect& v : dc->visible.rects) {
            IRect b = Intersect(whole, v);
            if (!b.Empty()) bounds.push_back(b);
        }
    } else {
        bounds.push_back(whole);
    }
    if (bounds.empty()) return t;
    if (!dc->st.hasClip) {
        t.clips = std::move(bounds);
    } else {
        // The clip region is stored in DC coordinates, so each rectangle is moved by the origin
        // before being cut against every bound: left 10 with an origin of 100 becomes 110. A
        // selected but empty region leaves no clips, which differs from having no region at all.
        for (const IRect& r : dc->st.clip.rects) {
            IRect moved{r.left + t.dx, r.top + t.dy, r.right + t.dx, r.bottom + t.dy};
            for (const IRect& b : bounds) {
                IRect c = Intersect(moved, b);
                if (!c.Empty()) t.clips.push_back(c);
            }
        }
    }
    if (markAll && t.screen) t.MarkDrawn(whole);
    return t;
}

// Gives a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte of
// the COLORREF picks the kind of colour: 0x01000005 means palette entry 5. Without a DC or
// palette, the default entries are used.
uint32_t ResolveColour(Dc* dc, COLORREF colour) {
    switch (colour >> 24) {
        case 0x01: {
            // A palette index picks an entry of the DC's logical palette.
            Palette* p = dc ? GetPalette(dc->st.palette) : nullptr;
            const std::vector<PALETTEENTRY>& e = p ? p->entries : DefaultPaletteEntries();
            size_t i = colour & 0xFFFF;
            if (e.empty()) return 0;
            // An index beyond the palette falls back to the first entry.
            if (i >= e.size()) i = 0;
            return (uint32_t(e[i].peRed) << 16) | (uint32_t(e[i].peGreen) << 8) | e[i].peBlue;
        }
        default:
            // Explicit RGB and palette-relative RGB both name the colour itself on a display of
            // 32 bits per pixel.
            return RgbToPixel(colour & 0x00FFFFFF);
    }
}

uint32_t ToSurfaceFormat(uint32_t rgb, bool mono) {
    if (!mono) return rgb & kRgbMask;
    // Nearest of black and white.
    unsigned sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
    // The largest sum is 765, so the cut lies at half of it: grey 127 sums to 381 and turns black,
    // grey 128 sums to 384 and turns white.
    return sum > 382 ? kMonoWhite : 0;
}

// Stores a copy of the region, given in DC coordinates, and returns its kind. A null region is
// valid only with RGN_COPY and removes clipping altogether.
int SelectClipRegion(Dc* dc, const Region* region, int mode) {
    if (!dc) return ERROR;
    if (!region) {
        if (mode != RGN_COPY) return ERROR;
        dc->st.hasClip = false;
        dc->st.clip.rects.clear();
        return SIMPLEREGION;
    }
    if (mode == RGN_COPY) {
        dc->st.clip = *region;
        dc->st.hasClip = true;
    } else {
        if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
        Region current;
        // With no region selected, combining starts from the whole drawable area, so RGN_DIFF cuts
        // a hole in it. The result is then a fixed region that does not follow later layout
        // changes.
        current = dc->st.hasClip ? dc->st.clip : DefaultClipRegion(dc);
        dc->st.clip = CombineRegions(current, *region, mode);
        dc->st.hasClip = true;
    }
    return dc->st.clip.Kind();
}

}  // namespace platform::gdi

namespace platform {

using namespace platform::gdi;

// Makes a DC with a fixed placement, since no callback is set. Only the pointer to the buffer is
// kept, so the buffer must outlive the DC.
HDC GdiCreateScreenDC(PixelBuffer* screen, int originX, int originY, const RECT& visible) {
    if (!screen) return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->screen = true;
    dc->buffer = screen;
    dc->originX = originX;
    dc->originY = originY;
    dc->visible.SetRect(FromRECT(visible));
    NoteScreenSize(screen->width, screen->height);
    return NewDc(std::move(dc));
}

HDC GdiCreateWindowDC(PixelBuffer* screen, std::function<ScreenPlacement()> placement) {
    if (!screen || !placement) return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->screen = true;
    dc->buffer = screen;
    dc->placement = std::move(placement);
    // The global generation starts at 1, so 0 differs from it and makes the refresh below call the
    // callback.
    dc->placementGeneration = 0;
    RefreshPlacement(dc.get());
    NoteScreenSize(screen->width, screen->height);
    return NewDc(std::move(dc));
}

// Only bumps the counter; each window DC fetches its new placement when it is next used. Call it
// once the new layout is in place, or a DC used in between would keep the old one.
void GdiScreenLayoutChanged() {
    ++g_layoutGeneration;
}

void GdiDeleteScreenDC(HDC handle) {
    Dc* dc = GetDc(handle);
    if (!dc || !dc->screen) return;
    // The selected objects are let go while the Dc still exists; freeing the handle comes last.
    ReleaseDcObjects(dc);
    FreeHandle(handle);
}

}  // namespace platform

using namespace platform::gdi;

// The reference DC is ignored; the new memory DC starts with the default bitmap.
HDC WINAPI CreateCompatibleDC(HDC) {
    auto dc = std::make_unique<Dc>();
    return NewDc(std::move(dc));
}

BOOL WINAPI DeleteDC(HDC handle) {
    Dc* dc = GetDc(handle);
    if (!dc) return FALSE;
    // Screen DCs belong to the window layer, which lets them go through its own call.
    if (dc->screen) return FALSE;
    ReleaseDcObjects(dc);
    FreeHandle(handle);
    return TRUE;
}

// Returns the 1-based level of the saved state, which RestoreDC accepts; 0 means failure.
int WINAPI SaveDC(HDC handle) {
    Dc* dc = GetDc(handle);
    if (!dc) return 0;
    // The copy on the stack counts as a second holder of the selected objects, so they are
    // retained before it is pushed.
    RetainState(dc->st);
    dc->saved.push_back(dc->st);
    return int(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC handle, int saved) {
    Dc* dc = GetDc(handle);
    if (!dc) return FALSE;
    int count = int(dc->saved.size());
    // Negative values count back from the newest: with three states saved, -1 gives level 3 and -3
    // gives level 1. Zero and levels outside the stack fail without changing anything.
    int level = saved < 0 ? count + saved + 1 : saved;
    if (level < 1 || level > count) return FALSE;
    // States above the wanted level are dropped, each releasing the objects it held.
    while (int(dc->saved.size()) > level) {
        ReleaseState(dc->saved.back());
        dc->saved.pop_back();
    }
    DcState restored = dc->saved.back();
    dc->saved.pop_back();
    // The saved state already holds its selections; the current one lets go of its own.
    ReleaseState(dc->st);
    dc->st = restored;
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC handle, int index) {
    Dc* dc = GetDc(handle);
    if (!dc) return 0;
    switch (index) {
        case DRIVERVERSION:
            return 0x4000;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
        case DESKTOPHORZRES:
            return ScreenWidth();
        case VERTRES:
        case DESKTOPVERTRES:
            return ScreenHeight();
        case HORZSIZE:
            // An inch is 25.4 mm, so the factor is 254 / 960. Multiplying first keeps the integer
            // division from losing the value: 640 pixels give 169 mm.
            return ScreenWidth() * 254 / 960;  // millimetres at 96 pixels per inch
        case VERTSIZE:
            return ScreenHeight() * 254 / 960;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS:
            return -1;
        case NUMFONTS:
            return 0;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_STRETCHDIB;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        case VREFRESH:
            return 60;
        default:
            return 0;
    }
}

BOOL WINAPI GdiFlush(void) {
    return TRUE;
}

// The colour is stored as given, palette index included; no lookup happens here.
COLORREF WINAPI SetTextColor(HDC handle, COLORREF colour) {
    Dc* dc = GetDc(handle);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.textColour;
    dc->st.textColour = colour;
    return old;
}

COLORREF WINAPI GetTextColor(HDC handle) {
    Dc* dc = GetDc(handle);
    return dc ? dc->st.textColour : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC handle, COLORREF colour) {
    Dc* dc = GetDc(handle);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.bkColour;
    dc->st.bkColour = colour;
    return old;
}

COLORREF WINAPI GetBkColor(HDC handle) {
    Dc* dc = GetDc(handle);
    return dc ? dc->st.bkColour : CLR_INVALID;
}

// Rejects unknown modes with 0 and leaves the current one in place; 0 is not a valid mode, so it
// cannot be mistaken for an old value.
int WINAPI SetBkMode(HDC handle, int mode) {
    Dc* dc = GetDc(handle);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->st.bkMode;
    dc->st.bkMode = mode;
    return old;
}

int WINAPI GetBkMode(HDC handle) {
    Dc* dc = GetDc(handle);
    return dc ? dc->st.bkMode : 0;
}

int WINAPI SetROP2(HDC handle, int mode) {
    Dc* dc = GetDc(handle);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = dc->st.rop2;
    dc->st.rop2 = mode;
    return old;
}

int WINAPI GetROP2(HDC handle) {
    Dc* dc = GetDc(handle);
    return dc ? dc->st.rop2 : 0;
}

int WINAPI SetStretchBltMode(HDC handle, int mode) {
    Dc* dc = GetDc(handle);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = dc->st.stretchMode;
    dc->st.stretchMode = mode;
    return old;
}

int WINAPI GetStretchBltMode(HDC handle) {
    Dc* dc = GetDc(handle);
    return dc ? dc->st.stretchMode : 0;
}

int WINAPI SetPolyFillMode(HDC handle, int mode) {
    Dc* dc = GetDc(handle);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = dc->st.polyFillMode;
    dc->st.polyFillMode = mode;
    return old;
}

int WINAPI GetPolyFillMode(HDC handle) {
    Dc* dc = GetDc(handle);
    return dc ? dc->st.polyFillMode : 0;
}

BOOL WINAPI SetBrushOrgEx(HDC handle, int x, int y, LPPOINT previous) {
    Dc* dc = GetDc(handle);
    if (!dc) return FALSE;
    // The old origin is handed out before it is overwritten; previous may be null.
    if (previous) *previous = dc->st.brushOrigin;
    dc->st.brushOrigin = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetBrushOrgEx(HDC handle, LPPOINT out) {
    Dc* dc = GetDc(handle);
    if (!dc || !out) return FALSE;
    *out = dc->st.brushOrigin;
    return TRUE;
}

// Flags are not checked. Failure is GDI_ERROR rather than 0, because 0 is a valid alignment (left
// and top).
UINT WINAPI SetTextAlign(HDC handle, UINT align) {
    Dc* dc = GetDc(handle);
    if (!dc) return GDI_ERROR;
    UINT old = dc->st.textAlign;
    dc->st.textAlign = align;
    return old;
}

UINT WINAPI GetTextAlign(HDC handle) {
    Dc* dc = GetDc(handle);
    return dc ? dc->st.textAlign : GDI_ERROR;
}
