// The classic grey look: light from the top left, black and grey shadows at the bottom right.
#include "user/controls/classic_painter.h"

#include <algorithm>
#include <cstring>

namespace platform::user::painter {
namespace {

// Draws a half-open rectangle, so right and bottom are one past the last pixel painted, and an
// empty or reversed one draws nothing. The brush comes from GetSysColorBrush and belongs to the
// system, so it must not be deleted.
void Line(HDC dc, int left, int top, int right, int bottom, int sysColour) {
    RECT r{left, top, right, bottom};
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, GetSysColorBrush(sysColour));
}

// One ring of an edge: the top and left sides in one colour, bottom and right in another.
void Ring(HDC dc, const RECT& r, int topLeft, int bottomRight, UINT flags) {
    // Top and left stop one pixel short, leaving the top right and bottom left corner pixels to
    // the bottomRight colour. In a 10 x 10 ring at 0,0 the top line covers x 0 to 8 and the right
    // side owns x 9.
    if (flags & BF_TOP) Line(dc, r.left, r.top, r.right - 1, r.top + 1, topLeft);
    if (flags & BF_LEFT) Line(dc, r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
    if (flags & BF_BOTTOM) Line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    if (flags & BF_RIGHT) Line(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

// Moves in just the sides named in flags, so the next ring lies directly inside the one just drawn
// and an undrawn side keeps its place. It doesn't check the size: a tiny rectangle may become
// reversed, which Line and Fill then skip.
void Shrink(RECT* r, UINT flags) {
    if (flags & BF_LEFT) r->left++;
    if (flags & BF_TOP) r->top++;
    if (flags & BF_RIGHT) r->right--;
    if (flags & BF_BOTTOM) r->bottom--;
}

}  // namespace

void Fill(HDC dc, const RECT& rect, int sysColour) {
    if (rect.right > rect.left && rect.bottom > rect.top)
        FillRect(dc, &rect, GetSysColorBrush(sysColour));
}

// Works on a copy from the outside in: an outer ring, an inner ring, then the middle. EDGE_SUNKEN
// with BF_RECT and BF_ADJUST turns 0,0,20,20 into 2,2,18,18, one pixel per ring on each side.
void Edge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    RECT r = *rect;
    // BF_SOFT exchanges the top-left colours of the outer and inner rings; the bottom-right
    // colours stay the same.
    bool soft = (flags & BF_SOFT) != 0;
    if (flags & BF_MONO) {
        // A mono edge is a single ring however many borders are asked for; with inner bits alone
        // no ring is drawn.
        if (edge & BDR_OUTER) {
            Ring(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, flags);
            Shrink(&r, flags);
        }
    } else {
        // Raised is tested before sunken, so it wins if both bits of a pair are set.
        if (edge & BDR_RAISEDOUTER) {
            Ring(dc, r, soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW, flags);
            Shrink(&r, flags);
        } else if (edge & BDR_SUNKENOUTER) {
            Ring(dc, r, soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, flags);
            Shrink(&r, flags);
        }
        if (edge & BDR_RAISEDINNER) {
            Ring(dc, r, soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, flags);
            Shrink(&r, flags);
        } else if (edge & BDR_SUNKENINNER) {
            Ring(dc, r, soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT, flags);
            Shrink(&r, flags);
        }
    }
    // Comes after the rings because r now holds just what they left free.
    if (flags & BF_MIDDLE) Fill(dc, r, COLOR_BTNFACE);
    if (flags & BF_ADJUST) *rect = r;
}

// For a 50 x 20 button at 0,0 the returned inside is 2,2,48,18 when raised, 3,3,47,17 when raised
// and default, and 3,3,49,19 when pushed, so a plain button's text moves one pixel down and right.
RECT PushButton(HDC dc, const RECT& rect, bool pushed, bool isDefault) {
    RECT r = rect;
    if (isDefault || pushed) {
        Ring(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, BF_RECT);
        Shrink(&r, BF_RECT);
    }
    if (pushed) {
        Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW, BF_RECT);
        Shrink(&r, BF_RECT);
        Fill(dc, r, COLOR_BTNFACE);
        // Shifted after the fill: the face stays in place and only the caller's text area moves.
        OffsetRect(&r, 1, 1);
        return r;
    }
    Edge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST | BF_MIDDLE);
    return r;
}

// Only the top left of box counts; its right and bottom are ignored.
void CheckBox(HDC dc, const RECT& box, bool checked, bool pushed, bool enabled) {
    RECT r{box.left, box.top, box.left + 13, box.top + 13};
    Edge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The 13 pixel square less two rings leaves 9 x 9 to fill. This happens before the return
    // below, so clearing the mark also wipes the old tick.
    Fill(dc, r, (pushed || !enabled) ? COLOR_BTNFACE : COLOR_WINDOW);
    if (!checked) return;
    // The tick: three pixels thick, down from the left, then up to the right.
    int colour = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
    int x = r.left + 1, y = r.top + 4;
    for (int i = 0; i < 7; ++i) {
        int yy = i < 3 ? y + i : y + 4 - (i - 2);
        Line(dc, x + i, yy, x + i + 1, yy + 3, colour);
    }
}

void Text(HDC dc, const char* text, RECT rect, UINT format, bool enabled) {
    if (!text || !*text) return;
    // Transparent mode keeps the second, shifted copy of disabled text from blanking the first
    // with its background. The old mode is put back at the end.
    int oldMode = SetBkMode(dc, TRANSPARENT);
    if (enabled) {
        DrawTextA(dc, text, -1, &rect, format);
    } else {
        // The light copy goes first so that the grey one lies on top. Disabled text ignores the
        // caller's text colour, which is restored afterwards.
        COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT shifted = rect;
        OffsetRect(&shifted, 1, 1);
        DrawTextA(dc, text, -1, &shifted, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text, -1, &rect, format);
        SetTextColor(dc, old);
    }
    SetBkMode(dc, oldMode);
}

// The caption's font must already be selected into dc, since both the line height and the caption
// width are measured with it.
void GroupFrame(HDC dc, const RECT& rect, const char* text, HBRUSH background, bool enabled) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Half a text line puts the frame's top through the middle of the caption: with a height of 16
    // it starts 8 pixels down.
    int half = static_cast<int>(tm.tmHeight) / 2;
    RECT frame{rect.left, rect.top + half, rect.right, rect.bottom};
    RECT outer = frame;
    // The etched line: grey, with white one pixel inside.
    RECT inner{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
    // The white ring is the grey one moved a pixel down and right. Grey is drawn second and so
    // wins where the two cross.
    Ring(dc, inner, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, BF_RECT);
    RECT shadow{outer.left, outer.top, outer.right - 1, outer.bottom - 1};
    Ring(dc, shadow, COLOR_BTNSHADOW, COLOR_BTNSHADOW, BF_RECT);
    if (!text || !*text) return;
    RECT measure{0, 0, 0, 0};
    DrawTextA(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    // Leaves two pixels on either side of the text: a caption 40 wide gives a gap from left + 6 to
    // left + 50.
    RECT gap{rect.left + 6, rect.top, rect.left + 6 + (measure.right - measure.left) + 4,
             rect.top + static_cast<int>(tm.tmHeight)};
    // A long caption is cut off here so that the gap can't erase the frame's right side.
    gap.right = std::min<LONG>(gap.right, rect.right - 2);
    // Without a brush the frame's line stays visible behind the caption.
    if (background) FillRect(dc, &gap, background);
    RECT textRect{gap.left + 2, gap.top, gap.right, gap.bottom};
    Text(dc, text, textRect, DT_LEFT | DT_SINGLELINE, enabled);
}

void FocusRect(HDC dc, const RECT& rect) {
    // DrawFocusRect inverts by XOR, so a second call with the same rectangle removes it.
    DrawFocusRect(dc, &rect);
}

void Arrow(HDC dc, const RECT& rect, Direction direction, bool enabled) {
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int size = std::max(1, std::min(w, h) / 3);  // rows of the triangle
    int cx = rect.left + w / 2, cy = rect.top + h / 2;
    // Row i = 0 is the tip and each later row is two pixels longer. In a 12 x 12 rectangle size is
    // 4 and the rows are 1, 3, 5 and 7 long, starting at the side the arrow points to.
    auto draw = [&](int dx, int dy, int colour) {
        for (int i = 0; i < size; ++i) {
            int half = i;
            switch (direction) {
                case Direction::Up:
                    Line(dc, cx - half + dx, cy - size / 2 + i + dy, cx + half + 1 + dx,
                         cy - size / 2 + i + 1 + dy, colour);
                    break;
                case Direction::Down:
                    Line(dc, cx - half + dx, cy + size / 2 - i + dy, cx + half + 1 + dx,
                         cy + size / 2 - i + 1 + dy, colour);
                    break;
                case Direction::Left:
                    Line(dc, cx - size / 2 + i + dx, cy - half + dy, cx - size / 2 + i + 1 + dx,
                         cy + half + 1 + dy, colour);
                    break;
                case Direction::Right:
                    Line(dc, cx + size / 2 - i + dx, cy - half + dy, cx + size / 2 - i + 1 + dx,
                         cy + half + 1 + dy, colour);
                    break;
            }
        }
    };
    if (enabled) {
        draw(0, 0, COLOR_BTNTEXT);
    } else {
        // Same etched order as in Text: light copy first, grey over it.
        draw(1, 1, COLOR_BTNHIGHLIGHT);
        draw(0, 0, COLOR_GRAYTEXT);
    }
}

void ArrowButton(HDC dc, const RECT& rect, Direction direction, bool pushed, bool enabled) {
    RECT r = rect;
    if (pushed) {
        Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW, BF_RECT);
        Shrink(&r, BF_RECT);
        Fill(dc, r, COLOR_BTNFACE);
        // Moves the arrow with the press, because Arrow centres itself in r.
        OffsetRect(&r, 1, 1);
    } else {
        Edge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
    }
    Arrow(dc, r, direction, enabled);
}

// Changes the caller's rectangle to the inside of the field, two pixels in on each side, ready for
// laying out the content.
void SunkenField(HDC dc, RECT* rect) {
    Edge(dc, rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(dc, *rect, COLOR_WINDOW);
}

void TrackChannel(HDC dc, const RECT& rect) {
    RECT r = rect;
    Edge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(dc, r, COLOR_WINDOW);
}

void TrackThumb(HDC dc, const RECT& rect, bool pushed, bool enabled) {
    RECT r = rect;
    Edge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    // Edge is called without BF_MIDDLE because the face colour depends on the state. The border
    // stays raised even while pushed.
    Fill(dc, r, pushed || !enabled ? COLOR_3DLIGHT : COLOR_BTNFACE);
}

void TrackTick(HDC dc, int x, int y, int length) {
    Line(dc, x, y, x + 1, y + length, COLOR_BTNTEXT);
}

// The type is compared as a whole, so it must come without other style bits; an unlisted value
// draws nothing.
void StaticShape(HDC dc, const RECT& rect, DWORD type) {
    RECT r = rect;
    switch (type) {
        case SS_BLACKRECT:
            Fill(dc, r, COLOR_WINDOWFRAME);
            break;
        case SS_GRAYRECT:
            Fill(dc, r, COLOR_BTNSHADOW);
            break;
        case SS_WHITERECT:
            Fill(dc, r, COLOR_BTNHIGHLIGHT);
            break;
        case SS_BLACKFRAME:
            Ring(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, BF_RECT);
            break;
        case SS_GRAYFRAME:
            Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW, BF_RECT);
            break;
        case SS_WHITEFRAME:
            Ring(dc, r, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, BF_RECT);
            break;
        case SS_ETCHEDHORZ:
            // With BF_TOP alone the etched edge becomes a grey line with a white one directly
            // below it.
            Edge(dc, &r, EDGE_ETCHED, BF_TOP);
            break;
        case SS_ETCHEDVERT:
            Edge(dc, &r, EDGE_ETCHED, BF_LEFT);
            break;
        case SS_ETCHEDFRAME:
            Edge(dc, &r, EDGE_ETCHED, BF_RECT);
            break;
    }
}

}  // namespace platform::user::painter

// Returns TRUE for any non-null dc and rect, whatever was drawn; the rectangle changes only with
// BF_ADJUST.
BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (!dc || !rect) return FALSE;
    platform::user::painter::Edge(dc, rect, edge, flags);
    return TRUE;
}
