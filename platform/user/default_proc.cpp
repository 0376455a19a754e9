// The default window procedure.
#include <algorithm>
#include <cstring>

#include "user/user_internal.h"
#include "win_gdi.h"

namespace platform::user {
namespace {

// Supplies the behaviour a window gets for messages its own procedure leaves alone. DefWindowProcA
// looks up the Window record once, then answers from its style, rectangles, class and title, or
// turns one message into others, such as WM_SYSCOMMAND into WM_CLOSE and that into DestroyWindow.
// The two helpers do the painting: one resolves the class background for WM_ERASEBKGND, the other
// draws border and caption for WM_NCPAINT and WM_NCACTIVATE. Sending a message can run program
// code that destroys the window, so the record must be looked up again before it is used after a
// send.
HBRUSH ClassBrush(HBRUSH brush) {
    uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    // A class may store a system colour index plus one in place of a brush handle: COLOR_WINDOW is
    // 5, so a stored 6 gives GetSysColorBrush(5). The added one keeps index 0 apart from a null
    // brush, which is returned as it is.
    if (v >= 1 && v <= COLOR_INFOBK + 1) return GetSysColorBrush(static_cast<int>(v - 1));
    return brush;
}

void DrawFrame(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    RECT b = NonClientBorders(w->style, w->exStyle);
    if (b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    RECT client = w->client;
    // A window DC has its origin at the window's top left corner, so both offsets are taken off: a
    // window at 100 with its client area at 103 excludes from 3.
    OffsetRect(&client, -w->rect.left, -w->rect.top);
    // Without this the fill below would paint over what the window has drawn in its client area.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    if (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME))
        FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain nonzero
    // test would give every bordered window a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int edge = b.left;
        RECT caption{edge, edge, width - edge, b.top - 1};
        bool active = UserState().active == hwnd;
        FillRect(dc, &caption,
                 GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        TextOutA(dc, caption.left + 4, caption.top + 5, w->title.c_str(),
                 static_cast<int>(w->title.size()));
    }
    ReleaseDC(hwnd, dc);
}

}  // namespace
}  // namespace platform::user

using namespace platform;
using namespace platform::user;

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE:
            // A zero here would make the window's creation fail.
            return TRUE;
        case WM_NCCALCSIZE: {
            RECT b = NonClientBorders(w->style, w->exStyle);
            // With wParam set, the first rectangle of the structure holds the proposed window
            // rectangle; otherwise lParam is the rectangle itself. Either way it is shrunk in
            // place to the client area.
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            r->left += b.left;
            r->top += b.top;
            r->right -= b.right;
            r->bottom -= b.bottom;
            // A window smaller than its borders gets an empty client area, not an inverted one:
            // width 4 with borders of 3 gives left 3 and right 1, and right is raised to 3.
            if (r->right < r->left) r->right = r->left;
            if (r->bottom < r->top) r->bottom = r->top;
            return 0;
        }
        case WM_NCHITTEST: {
            // These macros keep the sign, which matters for points left of or above the screen's
            // origin.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            POINT co = ClientOriginOnScreen(*w);
            RECT client{co.x, co.y, co.x + (w->client.right - w->client.left),
                        co.y + (w->client.bottom - w->client.top)};
            if (PtInRect(&client, p)) return HTCLIENT;
            POINT wo = WindowOriginOnScreen(*w);
            RECT whole{wo.x, wo.y, wo.x + (w->rect.right - w->rect.left),
                       wo.y + (w->rect.bottom - w->rect.top)};
            if (!PtInRect(&whole, p)) return HTNOWHERE;
            // Whatever lies above the client area counts as caption, the top border included. The
            // side and bottom borders answer HTNOWHERE.
            if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < client.top) return HTCAPTION;
            return HTNOWHERE;
        }
        case WM_NCPAINT:
            DrawFrame(hwnd);
            return 0;
        case WM_NCACTIVATE:
            // The caption colours depend on which window is active, so a change of activation
            // repaints the frame.
            if ((w->style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(hwnd)) DrawFrame(hwnd);
            return TRUE;
        case WM_SETCURSOR: {
            if (w->parent) {
                // The parent gets the first chance to choose the cursor, and a nonzero answer ends
                // the matter.
                if (Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
                w = Find(hwnd);
                if (!w) return FALSE;
            }
            if (LOWORD(lParam) == HTCLIENT) {
                if (w->cls && w->cls->cursor) {
                    SetCursor(w->cls->cursor);
                    return TRUE;
                }
                return FALSE;
            }
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return FALSE;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls ? ClassBrush(w->cls->background) : nullptr;
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Zero tells the caller that the background has not been erased.
            if (!brush || !dc) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The pair draws nothing but validates the update region; otherwise WM_PAINT would be
            // generated again and again.
            if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are used by the system and must be masked off before comparing:
            // 0xF063 becomes 0xF060, SC_CLOSE.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessageA(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_MAXIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                default:  // SC_SCREENSAVE and the rest: nothing happens on this platform
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Bit 29 says that Alt was held. The command goes to the top-level window, so Alt+F4
            // works while a child has the focus.
            if (wParam == VK_F4 && (lParam & (1 << 29))) {
                HWND top = TopLevelOf(hwnd);
                SendMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            w->title = text ? text : "";
            if (!w->parent && w->cls) PublishTopLevel(hwnd, w->cls->name, w->title);
            // The title is drawn in the frame, so a shown window needs its frame painted again.
            if ((w->style & WS_CAPTION) == WS_CAPTION) w->updateFrame = IsShown(*w);
            UpdateSnapshot(*w);
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminator too: a buffer of 5 receives "Hell" from "Hello" and the
            // result is 4. The zero test above keeps the subtraction from wrapping.
            size_t n = std::min(w->title.size(), static_cast<size_t>(wParam - 1));
            std::memcpy(buffer, w->title.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->title.size());
        case WM_ACTIVATE:
            // The high word is set for a minimized window, which gets no focus. Nor does a window
            // that has lost the activation again by now.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && GetActiveWindow() == hwnd)
                SetFocus(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            if (w->parent && (w->style & WS_CHILD)) {
                LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!wp) return 0;
            if (!(wp->flags & kSwpNoClientMove)) {
                // WM_MOVE and WM_SIZE originate here, so a procedure that handles
                // WM_WINDOWPOSCHANGED without passing it on receives neither from this code.
                Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
                w = Find(hwnd);
                if (!w) return 0;
            }
            if (!(wp->flags & kSwpNoClientSize)) {
                WPARAM type = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                              : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                         : SIZE_RESTORED;
                Send(
                    hwnd, WM_SIZE, type,
                    MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
            }
            return 0;
        }
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        case WM_GETICON:
            if (!w->cls) return 0;
            // wParam 0 asks for the small icon; a class without one answers with its normal icon.
            return reinterpret_cast<LRESULT>(wParam == 0 && w->cls->smallIcon ? w->cls->smallIcon
                                                                              : w->cls->icon);
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Fields that hold text or lists use the window colours, the other controls the button
            // face. The brush belongs to the system, so the receiver must not delete it.
            bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
            if (dc) {
                SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
                SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
            }
            return reinterpret_cast<LRESULT>(
                GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
        }
    }
    return 0;
}
