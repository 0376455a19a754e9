// The spin buttons of the configuration dialog, painted step by step in the system colours: a
// frame without corner pixels, a raised or pressed bevel, and a filled triangle.
#include "engine/frame/arrow_button.h"

#include <initializer_list>

namespace {

// LineTo leaves out its end point, so the pixel at (x1, y1) is not drawn; the coordinates below
// count on this.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// Lines through the points in turn (each up to, not including, the next).
void Lines(HDC dc, std::initializer_list<POINT> points) {
    const POINT* p = points.begin();
    MoveToEx(dc, p->x, p->y, nullptr);
    for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
}

}  // namespace

void DrawArrowButtonInto(HDC dc, const RECT& rect, bool selected, bool focused, bool down) {
    int left = rect.left;
    int top = rect.top;
    // The rectangle's right and bottom edges are exclusive; from here on they name the last pixel
    // inside. An item from 0 to 32 gives right 31 and width 32.
    int right = rect.right - 1;
    int bottom = rect.bottom - 1;
    const int width = right - left + 1;
    const int height = bottom - top + 1;

    HPEN framePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HPEN facePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HPEN shadowPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN highlightPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN textPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HBRUSH faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HBRUSH textBrush = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));

    HGDIOBJ oldPen = SelectObject(dc, facePen);
    HGDIOBJ oldBrush = SelectObject(dc, faceBrush);
    Rectangle(dc, left + 1, top + 1, right, bottom);

    SelectObject(dc, framePen);
    // Each side starts one pixel in and stops before the far corner, so the four corner pixels
    // keep what the context held.
    Line(dc, left + 1, top, right, top);
    Line(dc, left + 1, bottom, right, bottom);
    Line(dc, left, top + 1, left, bottom);
    Line(dc, right, top + 1, right, bottom);
    if (focused)
        Lines(dc, {{left + 1, top + 1},
                   {left + width - 2, top + 1},
                   {left + width - 2, top + height - 2},
                   {left + 1, top + height - 2},
                   {left + 1, top + 1}});

    if (selected) {
        SelectObject(dc, shadowPen);
        Lines(dc, {{left + 2, bottom - 2}, {left + 2, top + 2}, {right - 2, top + 2}});
    } else {
        // The raised bevel moves inside the focus ring, which it would otherwise paint over. Width
        // and height keep their full values.
        const int inset = focused ? 1 : 0;
        left += inset;
        top += inset;
        right -= inset;
        bottom -= inset;
        SelectObject(dc, highlightPen);
        Line(dc, left + 1, bottom - 2, left + 1, top);
        Line(dc, left + 1, top + 1, right - 1, top + 1);
        Line(dc, left + 2, bottom - 3, left + 2, top + 1);
        Line(dc, left + 2, top + 2, right - 2, top + 2);
        SelectObject(dc, shadowPen);
        Line(dc, left + 1, bottom - 1, right, bottom - 1);
        Line(dc, right - 1, bottom - 1, right - 1, top);
        Line(dc, left + 2, bottom - 2, right - 1, bottom - 2);
        Line(dc, right - 2, bottom - 2, right - 2, top + 1);
    }

    // The arrow moves with the pressed look and with the focus inset.
    const int shift = 2 * (selected ? 1 : 0) + 8 - (focused ? 1 : 0);
    // A raised arrow starts 8 pixels from the item's edge with or without focus, since the inset
    // of 1 makes up for the shift of 7. Pressed, it starts at 10, or at 9 with focus.
    const int x = left + shift;
    const int y = top + shift;
    // An item of 32 by 32 pixels gives an arrow 16 wide and 15 high. The item must be wider than
    // 16 and higher than 17 for both to stay positive.
    const int arrowWidth = width - 16;
    const int arrowHeight = height - 17;
    POINT triangle[3];
    if (down) {
        triangle[0] = {x, y};
        triangle[1] = {x + arrowWidth, y};
        triangle[2] = {x + arrowWidth / 2, y + arrowHeight};
    } else {
        triangle[0] = {x + arrowWidth / 2, y};
        triangle[1] = {x + arrowWidth, y + arrowHeight};
        triangle[2] = {x, y + arrowHeight};
    }
    SelectObject(dc, textPen);
    SelectObject(dc, textBrush);
    Polygon(dc, triangle, 3);

    if (focused) {
        // The added 3 allows for the exclusive right and bottom edges, leaving one clear pixel
        // between the focus rectangle and the arrow's bounds.
        const RECT focus{x - 2, y - 2, x + arrowWidth + 3, y + arrowHeight + 3};
        DrawFocusRect(dc, &focus);
    }

    // The original pen and brush go back first, because an object still selected into a context
    // must not be deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(framePen);
    DeleteObject(facePen);
    DeleteObject(shadowPen);
    DeleteObject(highlightPen);
    DeleteObject(textPen);
    DeleteObject(faceBrush);
    DeleteObject(textBrush);
}
