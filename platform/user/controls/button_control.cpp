// The button control: push and default push buttons, check boxes (automatic or not), radio
// buttons, group boxes and owner-drawn buttons. A click is a press and a release over the
// button, with the mouse (the button keeps the mouse while pressed) or with the space bar; it
// sends BN_CLICKED to the parent.
#include <map>

#include "user/controls/classic_painter.h"
#include "user/controls/controls_internal.h"

namespace platform::user::controls {
namespace {

// One of these exists for each button from WM_CREATE to WM_NCDESTROY. The look and the cause are
// kept apart: when the mouse is dragged off a held button, pushed goes off while mouseDown stays
// on, so coming back presses it in again.
struct ButtonState {
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    bool pushed = false;     // drawn pressed in
    bool mouseDown = false;  // the left button went down on it and is held
    bool spaceDown = false;  // the space bar went down on it and is held
};

// References to elements of a map stay valid while other buttons are added or removed. Indexing
// with an unknown window adds an entry, which matters for messages that can come after the entry
// has been erased.
std::map<HWND, ButtonState> g_buttons;

DWORD Style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}
DWORD Type(HWND hwnd) {
    return Style(hwnd) & BS_TYPEMASK;
}
// Owner-drawn buttons and group boxes belong to neither this group nor the push group, so callers
// handle them by type.
bool IsCheckKind(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsPushKind(DWORD type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON;
}

void Redraw(HWND hwnd) {
    // No erasing is asked for, because WM_ERASEBKGND draws nothing here and Paint does the
    // background itself.
    InvalidateRect(hwnd, nullptr, FALSE);
}

void SetPushed(HWND hwnd, bool pushed) {
    ButtonState& st = g_buttons[hwnd];
    // Mouse moves call this again and again while the button is held, so an unchanged state must
    // not cause a repaint.
    if (st.pushed == pushed) return;
    st.pushed = pushed;
    Redraw(hwnd);
}

// The automatic kinds change their own state before the parent hears of the click.
void Click(HWND hwnd) {
    DWORD type = Type(hwnd);
    ButtonState& st = g_buttons[hwnd];
    if (type == BS_AUTOCHECKBOX) {
        // Any state other than checked becomes checked.
        st.check = st.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Redraw(hwnd);
    } else if (type == BS_AUTO3STATE) {
        // The three states are 0, 1 and 2, so clicks lead from unchecked to checked to
        // indeterminate and back to unchecked.
        st.check = (st.check + 1) % 3;
        Redraw(hwnd);
    } else if (type == BS_AUTORADIOBUTTON) {
        // The other automatic radio buttons of the group go off.
        HWND parent = GetParent(hwnd);
        // The group search wraps around, so the loop ends when it arrives back at this button, or
        // at once if there is no other item. A group may hold other kinds of controls, so the type
        // of each is tested.
        for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
             other = GetNextDlgGroupItem(parent, other, FALSE)) {
            if ((GetWindowLongA(other, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        st.check = BST_CHECKED;
        Redraw(hwnd);
    }
    // The notification comes last because the parent's handler may destroy the button, after which
    // st would refer to an erased entry. It is also sent for the kinds that do not change their
    // own check.
    NotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The coordinates are read as signed values. While the mouse is captured it can be left of or
    // above the button, and then they are negative.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&r, p) != FALSE;
}

void PaintOwnerDrawn(HWND hwnd, HDC dc, UINT action) {
    ButtonState& st = g_buttons[hwnd];
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = action;
    // The state is a set of bits, so a pressed button with the focus reports ODS_SELECTED and
    // ODS_FOCUS together.
    item.itemState = (st.pushed ? ODS_SELECTED : 0) | (HasFocus(hwnd) ? ODS_FOCUS : 0) |
                     (Enabled(hwnd) ? 0 : ODS_DISABLED);
    item.hwndItem = hwnd;
    item.hDC = dc;
    GetClientRect(hwnd, &item.rcItem);
    // The parent gets the chance to set the colours of the device context before it is asked to
    // draw in it.
    ParentColours(hwnd, dc, WM_CTLCOLORBTN);
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

UINT HorizontalFormat(DWORD style, UINT fallback) {
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it also serves as the mask for both bits.
    // When neither is set, the caller's fallback decides: centred for push buttons, the side by
    // the box for check boxes.
    switch (style & BS_CENTER) {
        case BS_LEFT:
            return DT_LEFT;
        case BS_RIGHT:
            return DT_RIGHT;
        case BS_CENTER:
            return DT_CENTER;
    }
    return fallback;
}

void Paint(HWND hwnd, HDC dc) {
    ButtonState& st = g_buttons[hwnd];
    DWORD style = Style(hwnd);
    DWORD type = style & BS_TYPEMASK;
    // The parent draws everything in this case, so it returns before a font is selected and has
    // nothing to restore.
    if (type == BS_OWNERDRAW) {
        PaintOwnerDrawn(hwnd, dc, ODA_DRAWENTIRE);
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = Enabled(hwnd);
    bool focused = HasFocus(hwnd);
    std::string text = WindowText(hwnd);
    HGDIOBJ oldFont = SelectControlFont(dc, st.font);
    // DT_VCENTER works only together with DT_SINGLELINE, so text of several lines has to be
    // centred by measuring it.
    UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    if (IsPushKind(type)) {
        ParentColours(hwnd, dc, WM_CTLCOLORBTN);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        RECT face = painter::PushButton(dc, client, st.pushed, type == BS_DEFPUSHBUTTON);
        UINT format = HorizontalFormat(style, DT_CENTER) | lines;
        if (style & BS_MULTILINE) {
            RECT measure = face;
            // DT_CALCRECT only changes the rectangle and draws nothing. With a face 40 high and
            // text 26 high the top moves down by 7; text taller than the face stays at the top.
            DrawTextA(dc, text.c_str(), -1, &measure, format | DT_CALCRECT);
            int shift = ((face.bottom - face.top) - (measure.bottom - measure.top)) / 2;
            face.top += shift > 0 ? shift : 0;
        }
        painter::Text(dc, text.c_str(), face, format, enabled);
        if (focused) {
            RECT focus = client;
            InflateRect(&focus, -4, -4);
            painter::FocusRect(dc, focus);
        }
    } else if (type == BS_GROUPBOX) {
        HBRUSH brush = ParentColours(hwnd, dc, WM_CTLCOLORSTATIC);
        painter::GroupFrame(dc, client, text.c_str(), brush, enabled);
    } else if (IsCheckKind(type)) {
        HBRUSH brush = ParentColours(hwnd, dc, WM_CTLCOLORSTATIC);
        if (brush) FillRect(dc, &client, brush);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        bool leftText = (style & BS_LEFTTEXT) != 0;
        // The box is 13 pixels high and is centred, so a client height of 21 puts its top at 4.
        int boxTop = (client.bottom - 13) / 2;
        RECT box{leftText ? client.right - 13 : 0, boxTop, 0, 0};
        painter::CheckBox(dc, box, st.check != BST_UNCHECKED, st.pushed, enabled);
        // The text keeps clear of the box by its 13 pixels and a gap of 4, on the side where the
        // box stands.
        RECT textRect = client;
        if (leftText)
            textRect.right -= 13 + 4;
        else
            textRect.left += 13 + 4;
        UINT format = HorizontalFormat(style, leftText ? DT_RIGHT : DT_LEFT) | lines;
        painter::Text(dc, text.c_str(), textRect, format, enabled);
        if (focused && !text.empty()) {
            // The focus frame surrounds the text alone, one pixel outside it. With the text
            // starting at 17 and 50 wide it runs from 16 to 68; with a client height of 21 and
            // text 13 high, from 3 to 18.
            RECT measure = textRect;
            DrawTextA(dc, text.c_str(), -1, &measure, format | DT_CALCRECT);
            int height = measure.bottom - measure.top;
            RECT focus{textRect.left - 1, (client.bottom - height) / 2 - 1,
                       textRect.left + (measure.right - measure.left) + 1,
                       (client.bottom - height) / 2 + height + 1};
            // With the box on the right the text ends at the right edge of its area, so the frame
            // moves over by the width the text leaves free.
            if (leftText)
                OffsetRect(&focus,
                           (textRect.right - textRect.left) - (measure.right - measure.left), 0);
            // The extra pixel can fall outside a small button, so the frame is cut to the client
            // area.
            IntersectRect(&focus, &focus, &client);
            painter::FocusRect(dc, focus);
        }
    }
    // The former font goes back before the device context is released, so the control's font is
    // not left selected in it.
    SelectObject(dc, oldFont);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            g_buttons[hwnd] = ButtonState{};
            return 0;
        case WM_NCDESTROY:
            g_buttons.erase(hwnd);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_ERASEBKGND:
            // Reporting the background as erased keeps the system from filling it before Paint
            // draws, which would flicker.
            return 1;
        case WM_GETDLGCODE: {
            DWORD type = Type(hwnd);
            // The dialog code uses these answers to find the default button, to change it as the
            // focus moves, and to let the arrow keys select radio buttons.
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON;
        }
        case WM_NCHITTEST:
            // A group box lies around other controls, so mouse input passes through to the windows
            // beneath it.
            if (Type(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_SETTEXT: {
            // The default handling stores the new text first, so the repaint shows it.
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            Redraw(hwnd);
            return r;
        }
        case WM_SETFONT:
            g_buttons[hwnd].font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) Redraw(hwnd);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(g_buttons[hwnd].font);
        case WM_ENABLE:
            Redraw(hwnd);
            return 0;
        case WM_SETFOCUS:
            dialogs::NoteControlFocus(hwnd);
            if (Type(hwnd) == BS_OWNERDRAW) {
                InvalidateRect(hwnd, nullptr, FALSE);
            } else {
                Redraw(hwnd);
            }
            if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS: {
            ButtonState& st = g_buttons[hwnd];
            if (st.spaceDown || st.mouseDown) {
                // Losing the focus cancels a press without a click. The flags are cleared before
                // the capture is released, because that sends WM_CAPTURECHANGED, which would
                // otherwise find the mouse still marked as down.
                st.spaceDown = st.mouseDown = false;
                if (GetCapture() == hwnd) ReleaseCapture();
                SetPushed(hwnd, false);
            }
            Redraw(hwnd);
            if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
            return 0;
        }
        case WM_LBUTTONDOWN:
        // The second press of a fast pair arrives as a double click and is handled as a normal
        // press, so quick clicking loses no click.
        case WM_LBUTTONDBLCLK: {
            if (Type(hwnd) == BS_GROUPBOX) return 0;
            SetFocus(hwnd);
            // Handlers run during SetFocus can move the focus elsewhere or have it refused. The
            // press is dropped then, before the mouse is captured.
            if (GetFocus() != hwnd) return 0;
            SetCapture(hwnd);
            g_buttons[hwnd].mouseDown = true;
            SetPushed(hwnd, true);
            return 0;
        }
        case WM_MOUSEMOVE:
            // A held button follows the pointer, coming out when it leaves and going in when it
            // returns. The mouse capture makes these moves arrive from outside too.
            if (g_buttons[hwnd].mouseDown) SetPushed(hwnd, Inside(hwnd, lParam));
            return 0;
        case WM_LBUTTONUP: {
            ButtonState& st = g_buttons[hwnd];
            if (!st.mouseDown) return 0;
            // Cleared before the capture is released, so that WM_CAPTURECHANGED does not take this
            // for a cancelled press. The click comes last, once the button is back in its normal
            // state, and only if the release was over it.
            st.mouseDown = false;
            bool inside = Inside(hwnd, lParam);
            if (GetCapture() == hwnd) ReleaseCapture();
            SetPushed(hwnd, false);
            if (inside) Click(hwnd);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // This can arrive when the entry is already gone, and the count test keeps the index
            // operator from creating a new one. If another window takes the mouse, the press ends
            // without a click.
            if (g_buttons.count(hwnd) && g_buttons[hwnd].mouseDown &&
                reinterpret_cast<HWND>(lParam) != hwnd) {
                g_buttons[hwnd].mouseDown = false;
                SetPushed(hwnd, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && Type(hwnd) != BS_GROUPBOX) {
                ButtonState& st = g_buttons[hwnd];
                // A held key repeats WM_KEYDOWN, and only the first one starts a press. A press by
                // mouse that is under way is not mixed with one by key.
                if (!st.spaceDown && !st.mouseDown) {
                    st.spaceDown = true;
                    SetPushed(hwnd, true);
                }
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE) {
                ButtonState& st = g_buttons[hwnd];
                // A release counts only if the key went down on this button, so a space bar
                // pressed elsewhere before the focus came here does not click it.
                if (st.spaceDown) {
                    st.spaceDown = false;
                    SetPushed(hwnd, false);
                    Click(hwnd);
                }
            }
            return 0;
        case WM_CHAR:
            return 0;
        case BM_GETCHECK:
            return IsCheckKind(Type(hwnd)) ? g_buttons[hwnd].check : BST_UNCHECKED;
        case BM_SETCHECK: {
            DWORD type = Type(hwnd);
            if (!IsCheckKind(type)) return 0;
            UINT check = static_cast<UINT>(wParam);
            // Values above 2 count as checked, and so does 2 on a kind without a third state. The
            // parent is not notified, which also lets Click switch off the other radio buttons
            // without further clicks.
            if (check > BST_INDETERMINATE) check = BST_CHECKED;
            if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                check = BST_CHECKED;
            if (g_buttons[hwnd].check != check) {
                g_buttons[hwnd].check = check;
                Redraw(hwnd);
            }
            return 0;
        }
        case BM_GETSTATE: {
            ButtonState& st = g_buttons[hwnd];
            // The check value takes the low two bits, and the pushed and focus flags are added
            // above it: checked, pressed and focused gives 1 + 4 + 8 = 13.
            return (IsCheckKind(Type(hwnd)) ? st.check : 0) | (st.pushed ? BST_PUSHED : 0) |
                   (HasFocus(hwnd) ? BST_FOCUS : 0);
        }
        case BM_SETSTATE:
            // Changes only the look; mouseDown and spaceDown stay as they are, so this alone leads
            // to no click.
            SetPushed(hwnd, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            DWORD style = Style(hwnd);
            // Only the type bits are replaced. Other bits in wParam are ignored, so visibility,
            // alignment and the rest of the style survive a change between a normal and a default
            // push button.
            style = (style & ~static_cast<DWORD>(BS_TYPEMASK)) |
                    (static_cast<DWORD>(wParam) & BS_TYPEMASK);
            SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
            if (LOWORD(lParam)) Redraw(hwnd);
            return 0;
        }
        case BM_CLICK:
            if (!Enabled(hwnd) || Type(hwnd) == BS_GROUPBOX) return 0;
            SetFocus(hwnd);
            // The click is carried out directly, without showing the button pressed or capturing
            // the mouse, and has the same effects as one by hand.
            Click(hwnd);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace platform::user::controls
