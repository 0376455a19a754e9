// Pixels, lines, rectangles, circles, saved regions, and showing scene rectangles on the window.
#include "engine/graphics/primitives.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surfaces.h"

namespace {

// Each primitive makes its pen and brush, draws, and puts everything back at once.
struct PenAndBrush {
    HDC dc;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    // Stays null when nothing was selected, which tells the destructor to skip the restore.
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;

    // The outline takes the foreground colour and the inside the background colour. Without a
    // brush the DC keeps the one it has, which is enough for lines.
    PenAndBrush(HDC target, bool withBrush) : dc(target) {
        pen = CreatePen(PS_SOLID, 1, ColorRGB(Draw.colors.foreground));
        if (pen) oldPen = SelectObject(dc, pen);
        if (withBrush) {
            brush = FillBrush(Draw.colors.background);
            if (brush) oldBrush = SelectObject(dc, brush);
        }
    }
    // The old objects go back first, because GDI does not properly delete a pen or brush that is
    // still selected into a DC.
    ~PenAndBrush() {
        if (oldPen) SelectObject(dc, oldPen);
        if (oldBrush) SelectObject(dc, oldBrush);
        if (pen) DeleteObject(pen);
        if (brush) DeleteObject(brush);
    }
    // A copy would delete the same pen and brush a second time.
    PenAndBrush(const PenAndBrush&) = delete;
    PenAndBrush& operator=(const PenAndBrush&) = delete;
};

// The largest region block: a whole scene and then some; anything bigger is a damaged request.
constexpr uint64_t kMaxRegionBytes = 16u * 1024 * 1024;

}  // namespace

void DrawPixel(int x, int y, uint8_t color) {
    HDC dc = SurfaceDC(Draw.target);
    if (!dc) return;
    SetClip(Draw.clip.on);
    SetPixelV(dc, x, y, ColorRGB(color));
    SetClip(false);
    PresentRect(x, y, 1, 1);
}

void DrawLine(int x1, int y1, int x2, int y2) {
    HDC dc = SurfaceDC(Draw.target);
    if (!dc) return;
    SetClip(Draw.clip.on);
    {
        // The inner block ends the life of the tools, so the DC has its old pen back before the
        // clip is lifted and the result presented.
        PenAndBrush tools(dc, false);
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    }
    SetClip(false);
    // The ends may come in any order: (10, 5) to (4, 8) gives a box at (4, 5), 7 wide and 4 high.
    PresentRect(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
}

void DrawRect(int x, int y, int w, int h) {
    HDC dc = SurfaceDC(Draw.target);
    if (!dc) return;
    SetClip(Draw.clip.on);
    if (Draw.fill && w > 1 && h > 1) {
        // With equal colours the border would look like the inside, so one fill of the same box
        // does without a pen.
        if (Draw.colors.foreground != Draw.colors.background) {
            PenAndBrush tools(dc, true);
            Rectangle(dc, x, y, x + w, y + h);
        } else {
            HBRUSH brush = FillBrush(Draw.colors.background);
            RECT area = {x, y, x + w, y + h};
            if (brush) {
                FillRect(dc, &area, brush);
                DeleteObject(brush);
            }
        }
    } else {
        // LineTo leaves out its last pixel, and the next side starts on it, so the corners are
        // closed. With x = 10 and w = 5 the sides stand in columns 10 and 14.
        PenAndBrush tools(dc, false);
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x + w - 1, y);
        LineTo(dc, x + w - 1, y + h - 1);
        LineTo(dc, x, y + h - 1);
        LineTo(dc, x, y);
    }
    SetClip(false);
    PresentRect(x, y, w, h);
}

void DrawCircle(int r, int cx, int cy) {
    HDC dc = SurfaceDC(Draw.target);
    if (!dc) return;
    SetClip(Draw.clip.on);
    {
        PenAndBrush tools(dc, true);
        // With r = 5 and cx = 20 the box spans columns 15 to 24, the 10 columns presented below.
        Ellipse(dc, cx - r, cy - r, cx + r, cy + r);
    }
    SetClip(false);
    PresentRect(cx - r, cy - r, 2 * r, 2 * r);
}

uint32_t RegionBytes(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    // Four bytes a pixel, multiplied in 64 bits so that large sides cannot wrap past the limit.
    // 2048 x 2048 gives exactly 16 MB and still passes.
    uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    return bytes > kMaxRegionBytes ? 0 : static_cast<uint32_t>(bytes);
}

// The block must hold RegionBytes(w, h) bytes; an early return leaves it untouched.
void SaveRegion(void* block, int x, int y, int w, int h) {
    HDC source = SurfaceDC(Draw.source);
    if (!block || !source || RegionBytes(w, h) == 0) return;
    HBITMAP temp = graphics_internal::CreateBlankColorBitmap(w, h);
    HDC scratch = graphics_internal::ScratchDC();
    if (!temp || !scratch) {
        if (temp) DeleteObject(temp);
        return;
    }
    HGDIOBJ previous = SelectObject(scratch, temp);
    BitBlt(scratch, 0, 0, w, h, source, x, y, SRCCOPY);
    // GetDIBits needs a bitmap that is not selected into a DC, so it is taken out before the read.
    SelectObject(scratch, previous);
    BITMAPINFO info = graphics_internal::TopDown32Info(w, h);
    // Rows of 32-bit pixels need no padding, so h rows of w x 4 bytes fill exactly the size
    // RegionBytes gives.
    GetDIBits(scratch, temp, 0, static_cast<UINT>(h), block, &info, DIB_RGB_COLORS);
    DeleteObject(temp);
}

void RestoreRegion(const void* block, int x, int y, int w, int h) {
    HDC target = SurfaceDC(Draw.target);
    if (!block || !target || RegionBytes(w, h) == 0) return;
    HBITMAP temp = graphics_internal::CreateBlankColorBitmap(w, h);
    HDC scratch = graphics_internal::ScratchDC();
    if (!temp || !scratch) {
        if (temp) DeleteObject(temp);
        return;
    }
    BITMAPINFO info = graphics_internal::TopDown32Info(w, h);
    // The pixels go in before the bitmap is selected, for the same GDI rule as in SaveRegion.
    SetDIBits(scratch, temp, 0, static_cast<UINT>(h), block, &info, DIB_RGB_COLORS);
    HGDIOBJ previous = SelectObject(scratch, temp);
    BitBlt(target, x, y, w, h, scratch, 0, 0, SRCCOPY);
    SelectObject(scratch, previous);
    DeleteObject(temp);
    PresentRect(x, y, w, h);
}

void ShowRect(int x, int y, int w, int h) {
    // The surfaces are fixed here, whatever Draw.source and Draw.target are set to.
    graphics_internal::CopyBetween(Surface::Composite, Surface::Front, x, y, w, h);
}

void ShowIfLarge(int x, int y, int w, int h) {
    if (w >= 3 && h >= 3) ShowRect(x, y, w, h);
}
