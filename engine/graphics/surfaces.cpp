// The three scene surfaces, the drawing state, the colour model, copies and presentation.
#include "engine/graphics/surfaces.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "engine/graphics/graphics_internal.h"

DrawState Draw;

namespace {

struct SurfaceRecord {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;  // the DC's own bitmap, put back before the DC is deleted
    uint32_t* bits = nullptr;    // the pixels, when the bitmap lets us at them (top row first)
};

SurfaceRecord gSurfaces[3];
bool gOpen = false;
bool gClipApplied = false;
bool gDirectAccess = true;

HWND gDrawWindow = nullptr;
int gWindowWidth = 0;
int gWindowHeight = 0;
HDC gPresentDC = nullptr;
PresentObserver gPresentObserver = nullptr;

HDC gScratchDC = nullptr;

constexpr ColorEntry kBuiltInColors[16] = {
    {0, 0, 0},    {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 64, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},  {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

const ColorEntry* gColorTable = kBuiltInColors;

SurfaceRecord* Record(Surface surface) {
    int index = static_cast<int>(surface);
    if (index < 0 || index > 2) return nullptr;
    return &gSurfaces[index];
}

// The surfaces are 32-bit device-independent sections when the system gives them, so that
// sprites and copies between surfaces can work on the pixels directly; else bitmaps compatible
// with the screen, or plain 32-bit colour bitmaps without one (tools and tests).
HBITMAP CreateSceneBitmap(HDC screen, uint32_t** bits) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSceneWidth;
    info.bmiHeader.biHeight = -kSceneHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section && pixels) {
        *bits = static_cast<uint32_t*>(pixels);
        return section;
    }
    if (section) DeleteObject(section);
    *bits = nullptr;
    if (screen) return CreateCompatibleBitmap(screen, kSceneWidth, kSceneHeight);
    return CreateBitmap(kSceneWidth, kSceneHeight, 1, 32, nullptr);
}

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

bool SurfacesOpen(int mode) {
    SurfacesClose();
    if (mode != 0 && mode != 2) return false;

    HDC screen = GetDC(nullptr);
    bool complete = true;
    for (SurfaceRecord& s : gSurfaces) {
        s.dc = CreateCompatibleDC(screen);
        s.bitmap = CreateSceneBitmap(screen, &s.bits);
        if (!s.dc || !s.bitmap) {
            complete = false;
            continue;
        }
        s.previous = SelectObject(s.dc, s.bitmap);
        // The sprite mask step turns 1-bit masks into colour through these two.
        SetTextColor(s.dc, RGB(0, 0, 0));
        SetBkColor(s.dc, RGB(255, 255, 255));
        // Stretched sprites sample mask and image alike, so they stay in register.
        SetStretchBltMode(s.dc, COLORONCOLOR);
    }
    if (screen) ReleaseDC(nullptr, screen);
    if (!complete) {
        SurfacesClose();
        return false;
    }
    gOpen = true;

    Draw.clip = ClipRectangle{};
    gClipApplied = false;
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
    graphics_detail::TextSurfacesOpened();
    return true;
}

void SurfacesClose() {
    graphics_detail::DeleteScratchDC();
    for (SurfaceRecord& s : gSurfaces) {
        if (s.dc && s.previous) SelectObject(s.dc, s.previous);
        if (s.dc) DeleteDC(s.dc);
        if (s.bitmap) DeleteObject(s.bitmap);
        s = SurfaceRecord{};
    }
    gOpen = false;
    gClipApplied = false;
}

bool SurfacesAreOpen() {
    return gOpen;
}

HDC SurfaceDC(Surface surface) {
    SurfaceRecord* r = Record(surface);
    return r && gOpen ? r->dc : nullptr;
}

HBITMAP SurfaceBitmap(Surface surface) {
    SurfaceRecord* r = Record(surface);
    return r && gOpen ? r->bitmap : nullptr;
}

void SurfacesSetDrawWindow(HWND window) {
    gDrawWindow = window;
}
HWND SurfacesDrawWindow() {
    return gDrawWindow;
}

void SurfacesSetWindowSize(int width, int height) {
    gWindowWidth = width;
    gWindowHeight = height;
}

POINT ScenePresentOffset() {
    POINT p = {0, 0};
    if (gWindowWidth != 0 && gWindowHeight != 0) {
        p.x = (gWindowWidth - kSceneWidth) / 2;
        p.y = (gWindowHeight - kSceneHeight) / 2;
    }
    return p;
}

void SurfacesSetDirectAccess(bool on) {
    gDirectAccess = on;
}
bool SurfacesDirectAccess() {
    return gDirectAccess;
}

void SurfacesSetPresentDC(HDC dc) {
    gPresentDC = dc;
}
void SurfacesSetPresentObserver(PresentObserver observer) {
    gPresentObserver = observer;
}

// ---- Colours ---------------------------------------------------------------------------------

const ColorEntry* CurrentColorTable() {
    return gColorTable;
}

COLORREF ColorRGB(uint8_t value) {
    const ColorEntry& e = gColorTable[value & 15];
    return RGB(e.red, e.green, e.blue);
}

HBRUSH FillBrush(uint8_t value) {
    if (value < 16) return CreateSolidBrush(ColorRGB(value));
    struct {
        graphics_detail::Dib16 dib;
        uint8_t rows[8][4];
    } packed;
    graphics_detail::InitDib16(&packed.dib, 8, 8, false);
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
    int left = graphics_detail::FloorDiv8(x) * 8;
    w += x - left;
    x = left;
    w = (w + 7) / 8 * 8;
    if (Draw.target == Surface::Front) {
        PresentRect(x, y, w, h);
        return;
    }
    uint32_t* from = graphics_detail::SurfaceBits(Draw.source);
    uint32_t* to = graphics_detail::SurfaceBits(Draw.target);
    if (from && to && !gClipApplied) {
        // The same pixels the raster copy would move, row by row.
        int x0 = std::max(x, 0), y0 = std::max(y, 0);
        int x1 = std::min(x + w, kSceneWidth), y1 = std::min(y + h, kSceneHeight);
        if (x1 > x0 && y1 > y0) {
            GdiFlush();
            for (int row = y0; row < y1; row++)
                graphics_detail::CopyPixels(to + row * kSceneWidth + x0,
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

void PresentRect(int x, int y, int w, int h) {
    if (Draw.target != Surface::Front || w <= 0 || h <= 0) return;
    HDC src = SurfaceDC(Draw.source);
    if (!src) return;
    if (gPresentObserver) gPresentObserver(x, y, w, h);
    POINT offset = ScenePresentOffset();
    HDC dc = gPresentDC;
    bool release = false;
    if (!dc) {
        if (!gDrawWindow) return;
        dc = GetDC(gDrawWindow);
        release = true;
    }
    if (!dc) return;
    BitBlt(dc, x + offset.x, y + offset.y, w, h, src, x, y, SRCCOPY);
    if (release) ReleaseDC(gDrawWindow, dc);
}

void SetClip(bool on) {
    if (!on && !gClipApplied) return;
    if (!gOpen) return;
    HRGN region =
        on ? CreateRectRgn(Draw.clip.left, Draw.clip.top, Draw.clip.right + 1, Draw.clip.bottom + 1)
           : CreateRectRgn(0, 0, kSceneWidth, kSceneHeight);
    if (!region) return;
    for (SurfaceRecord& s : gSurfaces) SelectClipRgn(s.dc, region);
    DeleteObject(region);
    gClipApplied = on;
}

// ---- Shared helpers ----------------------------------------------------------------------------

namespace graphics_detail {

uint32_t* SurfaceBits(Surface surface) {
    SurfaceRecord* r = Record(surface);
    return r && gOpen && gDirectAccess ? r->bits : nullptr;
}

bool ClipApplied() {
    return gClipApplied;
}

void SetColorTable(const ColorEntry* table) {
    gColorTable = table ? table : kBuiltInColors;
}

void FillDibColors(RGBQUAD* out, bool blackZero) {
    for (int i = 0; i < 16; i++) {
        const ColorEntry& e = gColorTable[i];
        out[i] = RGBQUAD{e.blue, e.green, e.red, 0};
    }
    if (blackZero) out[0] = RGBQUAD{0, 0, 0, 0};
}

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

HDC ScratchDC() {
    if (!gScratchDC) gScratchDC = CreateCompatibleDC(SurfaceDC(Surface::Front));
    return gScratchDC;
}

void DeleteScratchDC() {
    if (gScratchDC) DeleteDC(gScratchDC);
    gScratchDC = nullptr;
}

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

HBITMAP CreateBlankColorBitmap(int width, int height) {
    HDC front = SurfaceDC(Surface::Front);
    if (front) return CreateCompatibleBitmap(front, width, height);
    return CreateBitmap(width, height, 1, 32, nullptr);
}

}  // namespace graphics_detail
