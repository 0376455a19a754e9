// The trackbar ("msctls_trackbar32"): a thumb on a channel between a minimum and a maximum, moved
// by the arrow keys (a line), Page Up and Page Down (a page), Home and End, by dragging the thumb
// or by clicking the channel beside it (a page). Every move tells the parent with WM_HSCROLL
// (WM_VSCROLL when vertical), and TB_ENDTRACK when the key or the mouse button is released.
#include <algorithm>
#include <map>

#include "user/controls/classic_painter.h"
#include "user/controls/controls_internal.h"

namespace platform::user::controls {
namespace {

// Keeps a position within a range for each window and converts it to pixels and back. Keys and
// channel clicks go through MoveTo, which clamps, stores, invalidates and then notifies; a drag
// first turns the mouse pixel into a position with PositionAt. CentreOf is the opposite
// conversion, and ThumbRect builds on it for both painting and hit testing, so the thumb is
// grabbed where it is drawn. The state lives in a map from WM_CREATE to WM_NCDESTROY. The TBM_
// messages change it without telling the parent.
constexpr int kThumbLength = 11;  // along the channel
constexpr int kEdge = 8;          // room at either end for the thumb's half and the focus

struct TrackbarState {
    long minimum = 0, maximum = 100, position = 0;
    long line = 1, page = 20, ticFrequency = 1;
    // Set while the thumb itself is held, not for a click on the channel. It also makes Paint draw
    // the thumb as pressed.
    bool dragging = false;
    // Set by a key that moves the thumb, so that releasing an unrelated key sends no TB_ENDTRACK.
    bool keyHeld = false;
};

std::map<HWND, TrackbarState> g_trackbars;

bool Vertical(HWND hwnd) {
    return (GetWindowLongA(hwnd, GWL_STYLE) & TBS_VERT) != 0;
}

// std::clamp needs its lower bound not to exceed the upper one; the inner max guarantees that, and
// an inverted range yields the minimum.
long Clamp(const TrackbarState& st, long value) {
    return std::clamp(value, st.minimum, std::max(st.minimum, st.maximum));
}

// The channel's pixel span along the control and the thumb's centre for a position.
void Span(HWND hwnd, int* from, int* to) {
    RECT r;
    GetClientRect(hwnd, &r);
    int length = Vertical(hwnd) ? r.bottom : r.right;
    *from = kEdge;
    *to = std::max(kEdge + 1, length - kEdge);
}

// Scales the position onto the span, adding half the range so that the division rounds to the
// nearest pixel. In a control 216 long the span is 8 to 208; with a range of 0 to 100, position 50
// gives 8 + (50 * 200 + 50) / 100 = 108. An empty range puts the thumb at the start. The product
// is taken in 64 bits because a wide range times the pixel length can exceed a long.
int CentreOf(HWND hwnd, const TrackbarState& st, long position) {
    int from, to;
    Span(hwnd, &from, &to);
    long range = st.maximum - st.minimum;
    if (range <= 0) return from;
    return from +
           static_cast<int>(
               (static_cast<long long>(position - st.minimum) * (to - from) + range / 2) / range);
}

// The inverse of CentreOf, again rounding to the nearest. With the span 8 to 208 and a range of 0
// to 100, pixel 109 gives (101 * 100 + 100) / 200 = 51. Pixels beyond either end are clamped
// first, so a drag that leaves the control stops at the minimum or maximum.
long PositionAt(HWND hwnd, const TrackbarState& st, int pixel) {
    int from, to;
    Span(hwnd, &from, &to);
    long range = st.maximum - st.minimum;
    if (to <= from || range <= 0) return st.minimum;
    long long offset = static_cast<long long>(std::clamp(pixel, from, to) - from) * range;
    return Clamp(st, st.minimum + static_cast<long>((offset + (to - from) / 2) / (to - from)));
}

// The thumb covers kThumbLength pixels with the centre in the middle: centre 108 spans 103 up to,
// but not including, 114. Across the channel it is at most 20 thick and otherwise leaves 2 pixels
// on either side, so a control 30 high gets a thumb from 5 to 25.
RECT ThumbRect(HWND hwnd, const TrackbarState& st) {
    RECT r;
    GetClientRect(hwnd, &r);
    int centre = CentreOf(hwnd, st, st.position);
    int across = Vertical(hwnd) ? r.right : r.bottom;
    int thickness = std::min(across - 4, 20);
    int start = (across - thickness) / 2;
    if (Vertical(hwnd))
        return RECT{start, centre - kThumbLength / 2, start + thickness,
                    centre - kThumbLength / 2 + kThumbLength};
    return RECT{centre - kThumbLength / 2, start, centre - kThumbLength / 2 + kThumbLength,
                start + thickness};
}

// The position travels in the high word for the two thumb codes alone, cut to 16 bits; for the
// other codes that word is 0 and the parent asks with TBM_GETPOS. The message is sent
// synchronously, so the parent's handler runs before this returns and may send messages back to
// the control.
void Notify(HWND hwnd, int code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    TrackbarState& st = g_trackbars[hwnd];
    WPARAM wParam = MAKEWPARAM(code, (code == TB_THUMBTRACK || code == TB_THUMBPOSITION)
                                         ? static_cast<WORD>(st.position)
                                         : 0);
    SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, wParam,
                 reinterpret_cast<LPARAM>(hwnd));
}

// The new position is stored before the parent is told, so a TBM_GETPOS from its handler already
// sees it. The parent is notified even when clamping left the position where it was, for example
// on an arrow key at the end of the range.
void MoveTo(HWND hwnd, long position, int code) {
    TrackbarState& st = g_trackbars[hwnd];
    position = Clamp(st, position);
    if (position != st.position) {
        st.position = position;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    Notify(hwnd, code);
}

void Paint(HWND hwnd, HDC dc) {
    TrackbarState& st = g_trackbars[hwnd];
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = ParentColours(hwnd, dc, WM_CTLCOLORSTATIC);
    if (brush) FillRect(dc, &client, brush);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    bool vertical = (style & TBS_VERT) != 0;
    int from, to;
    Span(hwnd, &from, &to);
    int across = vertical ? client.right : client.bottom;
    int middle = across / 2;
    // The channel reaches 2 pixels past the span at each end and is 4 thick, centred across the
    // control.
    RECT channel = vertical ? RECT{middle - 2, from - 2, middle + 2, to + 2}
                            : RECT{from - 2, middle - 2, to + 2, middle + 2};
    painter::TrackChannel(dc, channel);
    RECT thumb = ThumbRect(hwnd, st);
    if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS) && st.ticFrequency > 0 &&
        st.maximum > st.minimum) {
        // Without TBS_TOP or TBS_BOTH the ticks go below the channel. TBS_LEFT has the same value
        // as TBS_TOP, so the same tests choose left or right for a vertical bar.
        bool before = (style & TBS_TOP) || (style & TBS_BOTH);
        bool after = !(style & TBS_TOP) || (style & TBS_BOTH);
        long step = st.ticFrequency;
        // The step past the end is pulled back to the maximum, so the last tick always marks it
        // even when the frequency does not divide the range: 0 to 100 by 30 gives 0, 30, 60, 90
        // and 100. The loop leaves after drawing that tick, and the frequency test above keeps it
        // from running with a step of zero.
        for (long p = st.minimum;; p += step) {
            if (p > st.maximum) p = st.maximum;
            int at = CentreOf(hwnd, st, p);
            int tickLength = (p == st.minimum || p == st.maximum) ? 4 : 3;
            if (vertical) {
                // Ticks across a vertical channel are drawn as short rows.
                RECT tick{0, 0, 0, 0};
                if (before) {
                    tick = RECT{thumb.left - 2 - tickLength, at, thumb.left - 2, at + 1};
                    painter::Fill(dc, tick, COLOR_BTNTEXT);
                }
                if (after) {
                    tick = RECT{thumb.right + 2, at, thumb.right + 2 + tickLength, at + 1};
                    painter::Fill(dc, tick, COLOR_BTNTEXT);
                }
            } else {
                if (before) painter::TrackTick(dc, at, thumb.top - 2 - tickLength, tickLength);
                if (after) painter::TrackTick(dc, at, thumb.bottom + 2, tickLength);
            }
            if (p == st.maximum) break;
        }
    }
    // Drawn after the channel so that the thumb covers it; the focus rectangle comes last, over
    // everything.
    if (!(style & TBS_NOTHUMB)) painter::TrackThumb(dc, thumb, st.dragging, Enabled(hwnd));
    if (HasFocus(hwnd)) painter::FocusRect(dc, client);
}

// The flag is set before the move because MoveTo calls into the parent; none of the moving cases
// touches the state afterwards. A held key repeats WM_KEYDOWN, so there can be many moves before
// the single TB_ENDTRACK at release.
void KeyDown(HWND hwnd, WPARAM key) {
    TrackbarState& st = g_trackbars[hwnd];
    st.keyHeld = true;
    switch (key) {
        case VK_LEFT:
        case VK_UP:
            MoveTo(hwnd, st.position - st.line, TB_LINEUP);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            MoveTo(hwnd, st.position + st.line, TB_LINEDOWN);
            break;
        case VK_PRIOR:
            MoveTo(hwnd, st.position - st.page, TB_PAGEUP);
            break;
        case VK_NEXT:
            MoveTo(hwnd, st.position + st.page, TB_PAGEDOWN);
            break;
        case VK_HOME:
            MoveTo(hwnd, st.minimum, TB_TOP);
            break;
        case VK_END:
            MoveTo(hwnd, st.maximum, TB_BOTTOM);
            break;
        default:
            st.keyHeld = false;
    }
}

}  // namespace

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            g_trackbars[hwnd] = TrackbarState{};
            return 0;
        case WM_NCDESTROY:
            g_trackbars.erase(hwnd);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE:
            // Without this the dialog manager would take the arrow keys to move the focus between
            // controls.
            return DLGC_WANTARROWS;
        case WM_SETFOCUS:
            dialogs::NoteControlFocus(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, wParam);
            return 0;
        case WM_KEYUP:
            if (g_trackbars[hwnd].keyHeld) {
                g_trackbars[hwnd].keyHeld = false;
                Notify(hwnd, TB_ENDTRACK);
            }
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            TrackbarState& st = g_trackbars[hwnd];
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT thumb = ThumbRect(hwnd, st);
            // The capture is taken for channel clicks as well as for drags. WM_LBUTTONUP ends the
            // action only for the capture's holder, so without it a release outside the control
            // would send no TB_ENDTRACK.
            SetCapture(hwnd);
            if (PtInRect(&thumb, p)) {
                st.dragging = true;
                InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            }
            // A click beside the thumb moves one page towards the pointer, not to it: at position
            // 50 with a page of 20, a click before the thumb gives 30.
            int along = Vertical(hwnd) ? p.y : p.x;
            int centre = CentreOf(hwnd, st, st.position);
            if (along < centre)
                MoveTo(hwnd, st.position - st.page, TB_PAGEUP);
            else
                MoveTo(hwnd, st.position + st.page, TB_PAGEDOWN);
            return 0;
        }
        case WM_MOUSEMOVE: {
            TrackbarState& st = g_trackbars[hwnd];
            if (!st.dragging) return 0;
            int along = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            long position = PositionAt(hwnd, st, along);
            // Several pixels can map to one position, so the parent is told just when the position
            // changes and not for each mouse message.
            if (position != st.position) MoveTo(hwnd, position, TB_THUMBTRACK);
            return 0;
        }
        case WM_LBUTTONUP: {
            if (GetCapture() != hwnd) return 0;
            TrackbarState& st = g_trackbars[hwnd];
            // The flag is read before it is cleared, since a drag reports its final position with
            // TB_THUMBPOSITION ahead of TB_ENDTRACK, while a channel click sends TB_ENDTRACK
            // alone.
            bool dragged = st.dragging;
            st.dragging = false;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            if (dragged) Notify(hwnd, TB_THUMBPOSITION);
            Notify(hwnd, TB_ENDTRACK);
            return 0;
        }
        case TBM_GETPOS:
            return g_trackbars[hwnd].position;
        case TBM_GETRANGEMIN:
            return g_trackbars[hwnd].minimum;
        case TBM_GETRANGEMAX:
            return g_trackbars[hwnd].maximum;
        case TBM_SETPOS: {
            TrackbarState& st = g_trackbars[hwnd];
            st.position = Clamp(st, static_cast<long>(lParam));
            if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case TBM_SETRANGE:
        case TBM_SETRANGEMIN:
        case TBM_SETRANGEMAX: {
            // TBM_SETRANGE packs both ends as signed 16-bit words, the minimum in the low one; the
            // other two messages carry a full value. Each of them recomputes the page, so a
            // TBM_SETPAGESIZE has to come afterwards to last. The position is then pulled into the
            // new range: 80 in 0 to 100 becomes 50 when the range shrinks to 0 to 50, and the page
            // becomes 10.
            TrackbarState& st = g_trackbars[hwnd];
            if (message == TBM_SETRANGE) {
                st.minimum = static_cast<SHORT>(LOWORD(lParam));
                st.maximum = static_cast<SHORT>(HIWORD(lParam));
            } else if (message == TBM_SETRANGEMIN) {
                st.minimum = static_cast<long>(lParam);
            } else {
                st.maximum = static_cast<long>(lParam);
            }
            if (st.maximum < st.minimum) std::swap(st.maximum, st.minimum);
            // The page follows the range, a fifth of it, as the system sets it.
            st.page = std::max(1L, (st.maximum - st.minimum) / 5);
            st.position = Clamp(st, st.position);
            if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case TBM_SETTICFREQ:
            // A frequency of zero or less is stored too, and Paint then draws no ticks.
            g_trackbars[hwnd].ticFrequency = static_cast<long>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case TBM_SETPAGESIZE: {
            long old = g_trackbars[hwnd].page;
            g_trackbars[hwnd].page = static_cast<long>(lParam);
            return old;
        }
        case TBM_GETPAGESIZE:
            return g_trackbars[hwnd].page;
        case TBM_SETLINESIZE: {
            long old = g_trackbars[hwnd].line;
            g_trackbars[hwnd].line = static_cast<long>(lParam);
            return old;
        }
        case TBM_GETLINESIZE:
            return g_trackbars[hwnd].line;
        case TBM_GETTHUMBRECT:
            if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, g_trackbars[hwnd]);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace platform::user::controls
