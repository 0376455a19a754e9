// The three scene surfaces, the drawing state, the colour model, copies and presentation.
#include "engine/graphics/surfaces.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "engine/graphics/graphics_internal.h"

using graphics_internal::Graphics;
using graphics_internal::SurfaceRecord;

namespace {

// Turns a surface number into its record. None (-1) and values cast from outside the enum give
// null, so the accessors built on this need only a null check.
SurfaceRecord* Record(Surface surface) {
    int index = static_cast<int>(surface);
    if (index < 0 || index >= graphics_internal::SurfaceSet::kCount) return nullptr;
    return &Graphics.surfaces.records[index];
}

// The surfaces are 32-bit device-independent sections when the system gives them, so that
// sprites and copies between surfaces can work on the pixels directly; else bitmaps compatible
// with the screen, or plain 32-bit colour bitmaps without one (tools and tests).
HBITMAP CreateSceneBitmap(HDC screen, uint32_t** bits) {
    BITMAPINFO info = graphics_internal::TopDown32Info(kSceneWidth, kSceneHeight);
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section && pixels) {
        *bits = static_cast<uint32_t*>(pixels);
        return section;
    }
    // A section without a pixel pointer is of no use for direct access, so it is dropped before
    // the fallback bitmap is made.
    if (section) DeleteObject(section);
    *bits = nullptr;
    if (screen) return CreateCompatibleBitmap(screen, kSceneWidth, kSceneHeight);
    return CreateBitmap(kSceneWidth, kSceneHeight, 1, 32, nullptr);
}

// Goes through SurfaceDC, so it does nothing until the open flag is set.
void FillWhole(Surface surface) {
    HDC dc = SurfaceDC(surface);
    if (!dc) return;
    RECT whole = {0, 0, kSceneWidth, kSceneHeight};
    HBRUSH brush = FillBrush(0);
    if (brush) {
        FillRect(dc, &whole, brush);
        DeleteObject(brush);
    }
}

}  // namespace

Surface SurfaceFromScriptNumber(int number) {
    if (number == 0) return Surface::Front;
    if (number == 2) return Surface::Background;
    return Surface::Composite;
}

// Existing surfaces are closed before the mode is checked, so a refused mode also leaves the layer
// closed.
bool SurfacesOpen(int mode) {
    SurfacesClose();
    if (mode != 0 && mode != 2) return false;

    HDC screen = GetDC(nullptr);
    bool complete = true;
    for (SurfaceRecord& s : Graphics.surfaces.records) {
        s.dc = CreateCompatibleDC(screen);
        s.bitmap = CreateSceneBitmap(screen, &s.bits);
        if (!s.dc || !s.bitmap) {
            // The loop carries on after a failure; the SurfacesClose below releases whatever was
            // made, including a DC without a bitmap or the reverse.
            complete = false;
            continue;
        }
        s.previous = SelectObject(s.dc, s.bitmap);
        // The sprite mask step turns 1-bit masks into colour through these two.
        SetTextColor(s.dc, RGB(0, 0, 0));
        // When a 1-bit bitmap is copied to a colour DC, GDI gives 0 bits the text colour and 1
        // bits the background colour: opaque mask pixels become white, the others black. Code that
        // changes either colour has to put it back, as DrawTextLine does.
        SetBkColor(s.dc, RGB(255, 255, 255));
        // Stretched sprites sample mask and image alike, so they stay in register.
        SetStretchBltMode(s.dc, COLORONCOLOR);
    }
    if (screen) ReleaseDC(nullptr, screen);
    if (!complete) {
        SurfacesClose();
        return false;
    }
    // Must come before the clearing and the font step below, since SurfaceDC returns null while
    // this flag is off.
    Graphics.surfaces.open = true;

    Draw.clip = ClipRectangle{};
    // New DCs carry no clip region, so the flag starts off to match them.
    Graphics.surfaces.clipApplied = false;
    Draw.target = Surface::Composite;
    Draw.source = Surface::Front;
    Draw.colors = ColorPair{};
    Draw.fill = true;
    Draw.permanentDrawing = false;
    Draw.fullRefresh = false;
    for (Surface s : {Surface::Background, Surface::Composite, Surface::Front}) {
        Draw.target = s;
        FillWhole(s);
    }
    Draw.source = Draw.target = Surface::Front;
    // New DCs start with the system font; a dialog font created during an earlier opening is
    // selected into them here.
    graphics_internal::TextSurfacesOpened();
    return true;
}

// Can be called at any time, also twice or after a partial opening: each handle is tested and each
// record reset to empty. The original bitmap is selected back first, because GDI does not delete a
// bitmap that is still selected into a DC.
void SurfacesClose() {
    graphics_internal::DeleteScratchDC();
    for (SurfaceRecord& s : Graphics.surfaces.records) {
        if (s.dc && s.previous) SelectObject(s.dc, s.previous);
        if (s.dc) DeleteDC(s.dc);
        if (s.bitmap) DeleteObject(s.bitmap);
        s = SurfaceRecord{};
    }
    Graphics.surfaces.open = false;
    Graphics.surfaces.clipApplied = false;
}

bool SurfacesAreOpen() {
    return Graphics.surfaces.open;
}

HDC SurfaceDC(Surface surface) {
    SurfaceRecord* r = Record(surface);
    return r && Graphics.surfaces.open ? r->dc : nullptr;
}

HBITMAP SurfaceBitmap(Surface surface) {
    SurfaceRecord* r = Record(surface);
    return r && Graphics.surfaces.open ? r->bitmap : nullptr;
}

void SurfacesSetDrawWindow(HWND window) {
    Graphics.presentation.window = window;
}
HWND SurfacesDrawWindow() {
    return Graphics.presentation.window;
}

void SurfacesSetWindowSize(int width, int height) {
    Graphics.presentation.windowWidth = width;
    Graphics.presentation.windowHeight = height;
}

// Half of the spare room on each side: an 800 x 600 window gives (80, 60). A window smaller than
// the scene gives negative offsets, so the scene's middle stays in view. With either size still
// zero the result is (0, 0).
POINT ScenePresentOffset() {
    const auto& presentation = Graphics.presentation;
    POINT p = {0, 0};
    if (presentation.windowWidth != 0 && presentation.windowHeight != 0) {
        p.x = (presentation.windowWidth - kSceneWidth) / 2;
        p.y = (presentation.windowHeight - kSceneHeight) / 2;
    }
    return p;
}

// Takes effect at the next SurfaceBits call; the surfaces are not rebuilt and their pixels stay.
void SurfacesSetDirectAccess(bool on) {
    Graphics.surfaces.directAccess = on;
}
bool SurfacesDirectAccess() {
    return Graphics.surfaces.directAccess;
}

void SurfacesSetPresentDC(HDC dc) {
    Graphics.presentation.dc = dc;
}
void SurfacesSetPresentObserver(PresentObserver observer) {
    Graphics.presentation.observer = observer;
}

// ---- Colours ---------------------------------------------------------------------------------

const ColorEntry* CurrentColorTable() {
    return Graphics.colors.table;
}

COLORREF ColorRGB(uint8_t value) {
    const ColorEntry& e = Graphics.colors.table[value & 15];
    return RGB(e.red, e.green, e.blue);
}

// For example, 0x1F gives rows of bytes 0x1F and 0xF1, so colours 1 and 15 alternate along a row
// and swap places on the next. Eight 4-bit pixels fill exactly the 4 bytes a DIB row must be
// aligned to, so the rows need no padding.
HBRUSH FillBrush(uint8_t value) {
    if (value < 16) return CreateSolidBrush(ColorRGB(value));
    struct {
        graphics_internal::Dib16 dib;
        uint8_t rows[8][4];
    } packed;
    graphics_internal::InitDib16(&packed.dib, 8, 8, false);
    uint8_t high = value >> 4, low = value & 15;
    uint8_t evenRow = static_cast<uint8_t>(high << 4 | low);
    uint8_t oddRow = static_cast<uint8_t>(low << 4 | high);
    // Bottom-up: stored row i is pattern row 7 - i, so the odd stored rows are the even pattern
    // rows.
    for (int i = 0; i < 8; i++) std::memset(packed.rows[i], (i & 1) ? evenRow : oddRow, 4);
    return CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
}

// ---- Copies and clipping -----------------------------------------------------------------------

void CopyRect(int x, int y, int w, int h) {
    if (Draw.source == Draw.target || w <= 0 || h <= 0) return;
    // Moves the left edge down to a multiple of 8, adds the pixels gained to the width, then
    // rounds the width up. With x = 13 and w = 10, x becomes 8 and w goes from 15 to 16, covering
    // columns 8 to 23.
    int left = graphics_internal::FloorDiv8(x) * 8;
    w += x - left;
    x = left;
    w = (w + 7) / 8 * 8;
    if (Draw.target == Surface::Front) {
        PresentRect(x, y, w, h);
        return;
    }
    uint32_t* from = graphics_internal::SurfaceBits(Draw.source);
    uint32_t* to = graphics_internal::SurfaceBits(Draw.target);
    // Direct writes bypass the DC's clip region, so an applied clip forces the raster path.
    if (from && to && !Graphics.surfaces.clipApplied) {
        // The same pixels the raster copy would move, row by row.
        int x0 = std::max(x, 0), y0 = std::max(y, 0);
        // GDI trims a blit to the bitmap by itself; here the rectangle must be cut to the scene by
        // hand, or the rows would run outside the pixel memory.
        int x1 = std::min(x + w, kSceneWidth), y1 = std::min(y + h, kSceneHeight);
        if (x1 > x0 && y1 > y0) {
            // GDI may still hold batched drawing for these sections; it has to be finished before
            // the pixels are touched.
            GdiFlush();
            for (int row = y0; row < y1; row++)
                graphics_internal::CopyPixels(to + row * kSceneWidth + x0,
                                              from + row * kSceneWidth + x0,
                                              static_cast<size_t>(x1 - x0));
        }
    } else {
        HDC src = SurfaceDC(Draw.source), dst = SurfaceDC(Draw.target);
        if (!src || !dst) return;
        BitBlt(dst, x, y, w, h, src, x, y, SRCCOPY);
    }
    PresentRect(x, y, w, h);
}

// The pixels come from Draw.source, not from the front surface. The observer is told before a DC
// is looked for, so it hears of rectangles even when there is no window.
void PresentRect(int x, int y, int w, int h) {
    if (Draw.target != Surface::Front || w <= 0 || h <= 0) return;
    HDC src = SurfaceDC(Draw.source);
    if (!src) return;
    const auto& presentation = Graphics.presentation;
    if (presentation.observer) presentation.observer(x, y, w, h);
    POINT offset = ScenePresentOffset();
    HDC dc = presentation.dc;
    bool release = false;
    if (!dc) {
        if (!presentation.window) return;
        dc = GetDC(presentation.window);
        release = true;
    }
    if (!dc) return;
    BitBlt(dc, x + offset.x, y + offset.y, w, h, src, x, y, SRCCOPY);
    if (release) ReleaseDC(presentation.window, dc);
}

// The flag records what the DCs really have, so switching off an absent clip costs nothing, while
// switching on always installs the current Draw.clip. If the region cannot be created, both DCs
// and flag keep their former state.
void SetClip(bool on) {
    if (!on && !Graphics.surfaces.clipApplied) return;
    if (!Graphics.surfaces.open) return;
    // Region edges exclude right and bottom while Draw.clip includes them, hence the + 1: the
    // default right of 639 becomes 640.
    HRGN region =
        on ? CreateRectRgn(Draw.clip.left, Draw.clip.top, Draw.clip.right + 1, Draw.clip.bottom + 1)
           : CreateRectRgn(0, 0, kSceneWidth, kSceneHeight);
    if (!region) return;
    for (SurfaceRecord& s : Graphics.surfaces.records) SelectClipRgn(s.dc, region);
    // SelectClipRgn works on a copy, so the region can go at once.
    DeleteObject(region);
    Graphics.surfaces.clipApplied = on;
}

// ---- Shared helpers ----------------------------------------------------------------------------

namespace graphics_internal {

// Null means the caller must use raster operations: surfaces closed, direct access off, or a
// bitmap that is not a section. Otherwise the rows run top to bottom, kSceneWidth pixels each.
uint32_t* SurfaceBits(Surface surface) {
    SurfaceRecord* r = Record(surface);
    return r && Graphics.surfaces.open && Graphics.surfaces.directAccess ? r->bits : nullptr;
}

bool ClipApplied() {
    return Graphics.surfaces.clipApplied;
}

// Only the pointer is kept, so the table must outlive its use.
void SetColorTable(const ColorEntry* table) {
    Graphics.colors.table = table ? table : kBuiltInColors;
}

// RGBQUAD stores blue first, the reverse of ColorEntry. With `blackZero`, entry 0 is black
// whatever the colour table says.
void FillDibColors(RGBQUAD* out, bool blackZero) {
    for (int i = 0; i < 16; i++) {
        const ColorEntry& e = Graphics.colors.table[i];
        out[i] = RGBQUAD{e.blue, e.green, e.red, 0};
    }
    if (blackZero) out[0] = RGBQUAD{0, 0, 0, 0};
}

// The positive height makes the DIB bottom-up, so its first stored row is the lowest one.
void InitDib16(Dib16* dib, int width, int height, bool blackZero) {
    std::memset(dib, 0, sizeof *dib);
    dib->header.biSize = sizeof(BITMAPINFOHEADER);
    dib->header.biWidth = width;
    dib->header.biHeight = height;
    dib->header.biPlanes = 1;
    dib->header.biBitCount = 4;
    dib->header.biCompression = BI_RGB;
    dib->header.biClrUsed = 16;
    FillDibColors(dib->colors, blackZero);
}

// Made on first use and shared, so users select their previous object back when done. With the
// surfaces closed it is made compatible with the screen instead.
HDC ScratchDC() {
    HDC& scratch = Graphics.surfaces.scratch;
    if (!scratch) scratch = CreateCompatibleDC(SurfaceDC(Surface::Front));
    return scratch;
}

void DeleteScratchDC() {
    HDC& scratch = Graphics.surfaces.scratch;
    if (scratch) DeleteDC(scratch);
    scratch = nullptr;
}

// Borrows the global source and target for one CopyRect and restores them; with the front surface
// as target it therefore shows the source on the window.
void CopyBetween(Surface source, Surface target, int x, int y, int w, int h) {
    const Surface savedSource = Draw.source, savedTarget = Draw.target;
    Draw.source = source;
    Draw.target = target;
    CopyRect(x, y, w, h);
    Draw.source = savedSource;
    Draw.target = savedTarget;
}

BITMAPINFO TopDown32Info(int width, int height) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The caller owns the result. Without open surfaces the pixels go in through SetDIBits, where a
// count of 0 lines means failure and the half-made bitmap is deleted.
HBITMAP CreateColorBitmap(const BITMAPINFO* info, const void* bits, int width, int height) {
    HDC front = SurfaceDC(Surface::Front);
    if (front) return CreateDIBitmap(front, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    if (bitmap && SetDIBits(ScratchDC(), bitmap, 0, height, bits, info, DIB_RGB_COLORS) == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// The contents are not set, so the caller must paint the bitmap first, as TiledPictureLoad does.
// It asks the front DC because a memory DC with no colour bitmap selected would yield a monochrome
// one.
HBITMAP CreateBlankColorBitmap(int width, int height) {
    HDC front = SurfaceDC(Surface::Front);
    if (front) return CreateCompatibleBitmap(front, width, height);
    return CreateBitmap(width, height, 1, 32, nullptr);
}

}  // namespace graphics_internal
