// The static control: a text (left, centred or right, with '&' mnemonics unless SS_NOPREFIX), an
// icon, or a rectangle or frame. The parent chooses the colours through WM_CTLCOLORSTATIC; a null
// brush leaves whatever the parent drew in the control's place.
#include <map>

#include "user/controls/classic_painter.h"
#include "user/controls/controls_internal.h"

namespace platform::user::controls {
namespace {

// Paints a static by its type bits and keeps, per window, just the two things the window does not
// hold itself: a font and an icon. WM_CREATE makes the map entry and WM_NCDESTROY removes it; the
// messages in between find it by handle. StaticProc changes state and invalidates, and the drawing
// comes later, when WM_PAINT hands Paint to PaintControl. Paint then picks a branch by type:
// shapes first, then owner-draw, icon and finally text, which it reads afresh from the window.
struct StaticState {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

std::map<HWND, StaticState> g_statics;

DWORD Type(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

// The window text given at creation names an icon in the creator's module. With no name, or no
// such icon, the state keeps its null icon and the control its size, and Paint draws just the
// background until STM_SETICON supplies one.
void LoadIconOf(HWND hwnd, const CREATESTRUCTA* cs) {
    if (!cs || !cs->lpszName || !*cs->lpszName) return;
    HICON icon = LoadIconA(cs->hInstance, cs->lpszName);
    if (!icon) return;
    g_statics[hwnd].icon = icon;
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    // An icon static takes the icon's size unless it centres the icon in its own box.
    if (!(style & SS_CENTERIMAGE))
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND hwnd, HDC dc) {
    StaticState& st = g_statics[hwnd];
    RECT client;
    GetClientRect(hwnd, &client);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    DWORD type = style & SS_TYPEMASK;
    // The range test relies on the filled and framed styles having consecutive values from
    // SS_BLACKRECT to SS_WHITEFRAME. These shapes and the etched ones return before ParentColours
    // runs, so the parent has no say in their colours.
    if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
        painter::StaticShape(dc, client, type);
        return;
    }
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
        painter::StaticShape(dc, client, type);
        return;
    }
    HBRUSH brush = ParentColours(hwnd, dc, WM_CTLCOLORSTATIC);
    // The parent draws the whole item, and returning here keeps the control's own fill and text
    // off it. The structure can live on the stack because SendMessageA returns after the parent
    // has handled it.
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = Enabled(hwnd) ? 0 : ODS_DISABLED;
        item.hwndItem = hwnd;
        item.hDC = dc;
        item.rcItem = client;
        SendMessageA(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        return;
    }
    if (brush) FillRect(dc, &client, brush);
    if (type == SS_ICON) {
        if (!st.icon) return;
        int x = 0, y = 0;
        // Half the spare room goes on either side: a 32-pixel icon in a client area 100 wide
        // starts at x = (100 - 32) / 2 = 34.
        if (style & SS_CENTERIMAGE) {
            x = (client.right - GetSystemMetrics(SM_CXICON)) / 2;
            y = (client.bottom - GetSystemMetrics(SM_CYICON)) / 2;
        }
        DrawIcon(dc, x, y, st.icon);
        return;
    }
    std::string text = WindowText(hwnd);
    if (text.empty()) return;
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER) format |= DT_CENTER;
    if (type == SS_RIGHT) format |= DT_RIGHT;
    // The plain assignment drops DT_WORDBREAK for these two types, so their text stays on one line
    // however narrow the control is.
    if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE | DT_EXPANDTABS;
    // DT_VCENTER works only together with DT_SINGLELINE, so the word break has to go. A DT_CENTER
    // set above survives the mask, and such a text ends up centred both ways.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    HGDIOBJ oldFont = SelectControlFont(dc, st.font);
    painter::Text(dc, text.c_str(), client, format, Enabled(hwnd));
    SelectObject(dc, oldFont);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            g_statics[hwnd] = StaticState{};
            if (Type(hwnd) == SS_ICON) LoadIconOf(hwnd, reinterpret_cast<CREATESTRUCTA*>(lParam));
            return 0;
        case WM_NCDESTROY:
            g_statics.erase(hwnd);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_ERASEBKGND:
            return 1;  // the paint fills with the parent's brush
        case WM_SETTEXT: {
            // The default procedure stores the text first; the repaint reads it back from the
            // window.
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFONT:
            // Only the handle is kept. The font still belongs to the sender, must outlive its use
            // here and is not deleted with the control. The low word of lParam is the sender's
            // redraw flag.
            g_statics[hwnd].font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(g_statics[hwnd].font);
        case STM_SETICON: {
            // The previous icon goes back to the sender; nothing here destroys it.
            HICON old = g_statics[hwnd].icon;
            g_statics[hwnd].icon = reinterpret_cast<HICON>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(g_statics[hwnd].icon);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            // Statics let clicks through to what lies under them unless they notify.
            if (!(GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN:
            if (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace platform::user::controls
