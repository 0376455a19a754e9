// The dialog manager: dialogs made from templates, the dialog class and its default procedure,
// modal dialogs with their own message loop, and the dialog keys (Tab, arrows, Enter, Escape and
// mnemonics).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource_store.h"
#include "user/controls/controls_internal.h"
#include "user/dialogs/dialog_template.h"
#include "user/user_internal.h"
#include "win_gdi.h"

namespace platform::user::dialogs {
namespace {

// How a modal dialog's loop learns that EndDialog was called; it outlives the window.
struct ModalEnd {
    // Set by EndDialog, and also when the window is destroyed without it, so the modal loop stops
    // in both cases.
    bool ended = false;
    // Stays 0 when the dialog is destroyed without a call of EndDialog.
    INT_PTR result = 0;
};

// What the manager remembers about one dialog, from just after the window's creation until
// WM_NCDESTROY. Having such an entry is what makes a window count as a dialog here.
struct DialogInfo {
    HFONT font = nullptr;
    // True while the font is the one made from the template; it is then deleted with the dialog or
    // when WM_SETFONT replaces it.
    bool ownFont = false;
    // Pixels per 4 horizontal and per 8 vertical dialog units.
    int baseX = 8, baseY = 8;
    // 0 means none is recorded, and DM_GETDEFID then searches for a button that looks like the
    // default.
    UINT defId = 0;
    // The control that gets the focus back when the dialog is activated again. It may have been
    // destroyed since, so RestoreFocus checks it before use.
    HWND savedFocus = nullptr;
    HWND disabledOwner = nullptr;  // the owner a modal dialog disabled, enabled again at the end
    std::shared_ptr<ModalEnd> end = std::make_shared<ModalEnd>();
};

// A pointer into this map stays good while other dialogs come and go, but not once its own dialog
// is destroyed. A sent message can cause that, so callers look the entry up again after sending.
std::map<HWND, DialogInfo> g_dialogs;

constexpr int kDialogExtra = 32;  // message result, dialog procedure, user value

DialogInfo* Info(HWND dialog) {
    auto it = g_dialogs.find(dialog);
    return it == g_dialogs.end() ? nullptr : &it->second;
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

void EnsureDialogClass() {
    WNDCLASSA existing;
    if (GetClassInfoA(nullptr, WC_DIALOG, &existing)) return;
    WNDCLASSA wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DialogClassProc;
    // DefDlgProcA keeps the dialog procedure and the message result in these extra bytes, so a
    // program's own dialog class must reserve room for them as well.
    wc.cbWndExtra = kDialogExtra;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClassA(&wc);
}

constexpr int kSystemFontBaseX = 8;
constexpr int kSystemFontBaseY = 16;

// The average character width of a font as the dialog manager measures it (the width of the 52
// letters over 26, halved and rounded) and its height.
void BaseUnits(HFONT font, int* x, int* y) {
    if (!font) {
        // Templates without a font of their own are laid out for the classic system font, a cell
        // of 8 by 16 pixels. Our system font is a smaller sans face, so its measured units would
        // shrink those dialogs and their owner-drawn buttons below what their painting expects.
        *x = kSystemFontBaseX;
        *y = kSystemFontBaseY;
        return;
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    // For a total width of 338 pixels the formula below gives 338 / 26 = 13, then (13 + 1) / 2 =
    // 7, which is the average of 6.5 rounded up.
    GetTextExtentPoint32A(dc, kLetters, 52, &size);
    // The font must leave the DC before the DC is released, since a font that is still selected
    // cannot be deleted properly later.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *x = static_cast<int>((size.cx / 26 + 1) / 2);
    *y = static_cast<int>(tm.tmHeight);
    // A failed measurement leaves both sizes 0, which would collapse the whole layout to nothing.
    if (*x <= 0) *x = static_cast<int>(tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8);
    if (*y <= 0) *y = 8;
}

// The child of the dialog that holds `hwnd` (a combo box for its edit field), or NULL.
HWND DirectChild(HWND dialog, HWND hwnd) {
    while (hwnd && GetParent(hwnd) != dialog) {
        // The dialog itself, or a window outside it, ends the climb with null.
        if (!IsChild(dialog, hwnd)) return nullptr;
        hwnd = GetParent(hwnd);
    }
    return hwnd;
}

// Lists the children in z-order, which serves as the tab order. Callers walk this copy, so
// messages they send may change the real list meanwhile.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> list;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) list.push_back(c);
    return list;
}

// Looks only at the window's own style bits. IsWindowVisible would also ask about the parents and
// reject all controls while the dialog is still hidden, when the first focus is chosen.
bool Usable(HWND hwnd) {
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Asks the control which keys it wants and what kind of control it is. Without a message this is a
// general question; IsDialogMessageA passes the actual key.
UINT DlgCode(HWND hwnd, WPARAM key = 0, const MSG* msg = nullptr) {
    return static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg)));
}

// Gives a control the focus as the dialog keys do: an edit field's text is selected whole.
void FocusControl(HWND control) {
    if (!control) return;
    if (DlgCode(control) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

void SetButtonType(HWND button, DWORD type) {
    DWORD style = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE));
    // Sent only on a real change, as BM_SETSTYLE with TRUE redraws the button.
    if ((style & BS_TYPEMASK) != type) SendMessageA(button, BM_SETSTYLE, type, TRUE);
}

HWND FirstTabItem(HWND dialog) {
    return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

void RestoreFocus(HWND dialog) {
    DialogInfo* info = Info(dialog);
    HWND target = info ? info->savedFocus : nullptr;
    // The remembered control may have been destroyed, hidden or disabled in the meantime; the
    // first tab stop then takes its place.
    if (!target || !IsWindow(target) || !IsChild(dialog, target) || !Usable(target))
        target = FirstTabItem(dialog);
    if (target) FocusControl(target);
}

void SaveFocus(HWND dialog) {
    DialogInfo* info = Info(dialog);
    HWND focus = GetFocus();
    // A focus outside the dialog leaves the earlier choice in place, so it is not lost when the
    // focus has already moved away.
    if (info && focus && IsChild(dialog, focus)) info->savedFocus = focus;
}

// The control whose text has `&` followed by the character, searched after `from` in order.
bool Mnemonic(HWND dialog, HWND from, WPARAM character) {
    char wanted = static_cast<char>(character);
    if (wanted >= 'A' && wanted <= 'Z') wanted = static_cast<char>(wanted - 'A' + 'a');
    if (wanted == ' ' || !wanted) return false;
    std::vector<HWND> list = Children(dialog);
    if (list.empty()) return false;
    HWND start = DirectChild(dialog, from);
    size_t first = 0;
    // The search begins after the current control and wraps round, so that control comes last:
    // with four children and the focus on index 1 the order is 2, 3, 0, 1. Repeated presses thus
    // step through controls that share a letter. An unknown start begins at 0.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == start) first = i + 1;
    for (size_t n = 0; n < list.size(); ++n) {
        HWND c = list[(first + n) % list.size()];
        if (!Usable(c)) continue;
        UINT code = DlgCode(c);
        // Only buttons and labels carry mnemonics; an `&` in the text of an edit field is just
        // text.
        if (!(code & (DLGC_BUTTON | DLGC_STATIC))) continue;
        LONG style = GetWindowLongA(c, GWL_STYLE);
        // With SS_NOPREFIX a label shows its `&` as it stands, so it marks no letter.
        if ((code & DLGC_STATIC) && (style & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
        std::string text = controls::WindowText(c);
        bool match = false;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            char next = text[i + 1];
            // A doubled `&` stands for the character itself and is skipped: "R&&D &Plan" answers
            // to P, not to D.
            if (next == '&') {
                ++i;
                continue;
            }
            if (next >= 'A' && next <= 'Z') next = static_cast<char>(next - 'A' + 'a');
            match = next == wanted;
            // Only the first single `&` counts, whether it matched or not.
            break;
        }
        if (!match) continue;
        if (code & DLGC_STATIC) {
            // A label hands the focus on to the control after it.
            size_t at = 0;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] == c) at = i;
            for (size_t k = 1; k < list.size(); ++k) {
                HWND next = list[(at + k) % list.size()];
                // Another label cannot take the focus, so the search goes on past it.
                if (!Usable(next) || (DlgCode(next) & DLGC_STATIC)) continue;
                SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                break;
            }
        } else {
            SendMessageA(c, BM_CLICK, 0, 0);
        }
        // The key counts as used even when no control after the label could take the focus.
        return true;
    }
    return false;
}

// Enter goes to the focused push button if it is the default one, else to the default id, and
// failing both to IDOK.
void PressEnter(HWND dialog) {
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus) && (DlgCode(focus) & DLGC_DEFPUSHBUTTON)) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                     reinterpret_cast<LPARAM>(focus));
        return;
    }
    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) {
        HWND button = GetDlgItem(dialog, LOWORD(def));
        // A disabled default button swallows Enter. A default id without any control still sends
        // its command, with a null handle.
        if (!button || IsWindowEnabled(button))
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        return;
    }
    SendMessageA(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

bool ShiftDown() {
    return GetKeyState(VK_SHIFT) < 0;
}

// Builds the dialog hidden, adds its controls, sends WM_INITDIALOG, sets the focus and only then
// shows it. Much of this runs program code that may destroy the dialog, hence the repeated
// IsWindow tests; null is returned in that case. Only a modal call disables the owner.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal) {
    controls::EnsureControlClasses();
    EnsureDialogClass();
    DialogInfo info;
    if (t.hasFont) {
        // A negative height asks for the character height without the internal leading. At 96 dots
        // per inch, 8 points give 8 * 96 / 72 = 10.67, rounded to 11 and passed as -11.
        int height = -MulDiv(t.pointSize, 96, 72);
        info.font =
            CreateFontA(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, FALSE, FALSE,
                        static_cast<DWORD>(t.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, t.faceName.c_str());
        info.ownFont = info.font != nullptr;
    }
    BaseUnits(info.font, &info.baseX, &info.baseY);

    DWORD style = t.style, exStyle = t.exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    // A dialog used as a page inside another one loses its caption and becomes a child.
    // WS_EX_CONTROLPARENT marks it as a container of controls.
    if (style & DS_CONTROL) {
        style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
        style |= WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // The template measures in quarters of the base width and eighths of the base height: 200 by
    // 100 units with a base of 8 by 16 make 400 by 200 pixels.
    RECT frame{0, 0, MulDiv(t.cx, info.baseX, 4), MulDiv(t.cy, info.baseY, 8)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    POINT pos{MulDiv(t.x, info.baseX, 4), MulDiv(t.y, info.baseY, 8)};
    if (style & WS_CHILD) {
        // Child dialogs are placed in the parent's client area as they stand.
    } else if (style & DS_CENTER) {
        pos.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        pos.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    } else {
        // The template places the client area; relative to the owner's unless DS_ABSALIGN.
        if (owner && !(style & DS_ABSALIGN)) ClientToScreen(owner, &pos);
        // After AdjustWindowRectEx the left and top are minus the border widths, so adding them
        // moves the window outward and puts the client area at the wanted point.
        pos.x += frame.left;
        pos.y += frame.top;
        int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        // The right and bottom limits come first and the zero limits last, so a dialog too big for
        // the screen keeps its top left corner in view: 700 wide on 640 gives -60, then 0.
        if (pos.x + width > screenW) pos.x = screenW - width;
        if (pos.y + height > screenH) pos.y = screenH - height;
        if (pos.x < 0) pos.x = 0;
        if (pos.y < 0) pos.y = 0;
    }
    std::string className = t.className.text.empty() ? WC_DIALOG : t.className.text;
    HWND parent = owner;
    // A control may be passed as the owner, but owning and disabling concern its top-level window.
    if (!(style & WS_CHILD) && owner) parent = TopLevelOf(owner);
    // WS_VISIBLE is held back so that the dialog does not appear before its controls are in place.
    HWND dialog = CreateWindowExA(
        exStyle, className.c_str(), t.caption.c_str(), style & ~static_cast<DWORD>(WS_VISIBLE),
        pos.x, pos.y, width, height, parent, nullptr, instance, reinterpret_cast<LPVOID>(param));
    if (!dialog) {
        // No entry exists yet, so the font must be deleted here. Once the entry is stored,
        // WM_NCDESTROY does it, and the later failure paths only destroy the window.
        if (info.ownFont) DeleteObject(info.font);
        return nullptr;
    }
    // Set after creation, so the program's procedure misses the messages sent by CreateWindowExA;
    // DefDlgProcA calls it only when this pointer and the entry both exist.
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    // The entry is a copy, but it shares the same ModalEnd.
    g_dialogs[dialog] = info;
    if (info.font) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(info.font), FALSE);
    if (!IsWindow(dialog)) return nullptr;

    HWND previous = nullptr;
    for (const TemplateItem& item : t.items) {
        std::string controlClass;
        if (item.className.ordinal) {
            const char* name = PredefinedClassName(item.className.id);
            controlClass = name ? name : "";
        } else {
            controlClass = item.className.text;
        }
        // A numeric title is passed on in the "#101" form that Windows uses for resource numbers
        // in names.
        std::string title =
            item.title.ordinal ? "#" + std::to_string(item.title.id) : item.title.text;
        // Ids in the older template format have 16 bits, so upper bits are dropped.
        UINT_PTR id = t.extended ? item.id : (item.id & 0xFFFF);
        // WS_EX_NOPARENTNOTIFY keeps the controls from sending WM_PARENTNOTIFY to the dialog as
        // they are created.
        HWND control = CreateWindowExA(
            item.exStyle | WS_EX_NOPARENTNOTIFY, controlClass.c_str(), title.c_str(),
            item.style | WS_CHILD, MulDiv(item.x, info.baseX, 4), MulDiv(item.y, info.baseY, 8),
            MulDiv(item.cx, info.baseX, 4), MulDiv(item.cy, info.baseY, 8), dialog,
            reinterpret_cast<HMENU>(id), instance, nullptr);
        if (!IsWindow(dialog)) return nullptr;
        if (!control) {
            // With this style a control that cannot be made is left out and the others go on;
            // otherwise the whole dialog is given up.
            if (t.style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        // New children go to the top of the z-order; the template's order is the dialog's.
        if (Window* d = Find(dialog)) {
            auto& kids = d->children;
            // Taken out and put back behind its predecessor: with A and B in place, a new C ends
            // up as A, B, C. The first control goes to the front. Tab order and mnemonics depend
            // on this.
            kids.erase(std::remove(kids.begin(), kids.end(), control), kids.end());
            auto at = previous ? std::find(kids.begin(), kids.end(), previous) : kids.end();
            kids.insert(at == kids.end() ? kids.begin() : at + 1, control);
        }
        // An up-down control that takes the control before it as its buddy can only see that
        // control once it stands in its place.
        if (previous && controlClass == UPDOWN_CLASSA && (item.style & UDS_AUTOBUDDY) &&
            !SendMessageA(control, UDM_GETBUDDY, 0, 0))
            SendMessageA(control, UDM_SETBUDDY, reinterpret_cast<WPARAM>(previous), 0);
        if (info.font)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(info.font), FALSE);
        if ((controlClass == "Button" || controlClass == "BUTTON" || controlClass == "button") &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            if (DialogInfo* di = Info(dialog)) di->defId = static_cast<UINT>(id);
        previous = control;
    }

    // The owner is noted only if it was enabled. One that an outer dialog has already disabled is
    // not recorded, so it is not enabled too early when this dialog ends.
    if (modal && parent && IsWindowEnabled(parent)) {
        EnableWindow(parent, FALSE);
        if (DialogInfo* di = Info(dialog)) di->disabledOwner = parent;
    }

    HWND focus = FirstTabItem(dialog);
    LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
    if (!IsWindow(dialog)) return nullptr;
    // The program ended the dialog while setting it up. It is returned without being shown, and
    // the modal loop then reads the result and destroys it.
    if (DialogInfo* di = Info(dialog); di && di->end->ended) return dialog;
    if (setFocus) {
        // Asked again, because WM_INITDIALOG may have hidden, disabled or added controls.
        focus = FirstTabItem(dialog);
        if (focus) {
            if (DialogInfo* di = Info(dialog)) di->savedFocus = focus;
            FocusControl(focus);
        }
    } else {
        // Zero means that the program has set the focus itself, so its choice is recorded, not
        // replaced.
        SaveFocus(dialog);
    }
    if (!IsWindow(dialog)) return nullptr;
    // A modal dialog is shown even if its template lacks WS_VISIBLE, since its loop would
    // otherwise wait on a window the user cannot see.
    if ((style & WS_VISIBLE) || modal) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (IsWindow(dialog)) UpdateWindow(dialog);
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

const void* TemplateData(LPCSTR name, size_t* size) {
    const ResourceEntry* e = FindResourceEntry(name, RT_DIALOG);
    if (!e) return nullptr;
    *size = e->size;
    return e->data;
}

}  // namespace

bool IsDialogWindow(HWND hwnd) {
    return Info(hwnd) != nullptr;
}

// Keeps the default button in step when a control gets the focus. It climbs to the nearest dialog,
// remembers the control, and then makes sure that one push button at most among the children has
// the default look.
void NoteControlFocus(HWND control) {
    HWND dialog = GetParent(control);
    while (dialog && !IsDialogWindow(dialog)) dialog = GetParent(dialog);
    if (!dialog) return;
    DialogInfo* info = Info(dialog);
    // The focus may sit inside a compound control, such as the edit field of a combo box. The
    // inner window is remembered, while the button logic looks at the direct child.
    HWND direct = DirectChild(dialog, control);
    info->savedFocus = control;
    UINT code = direct ? DlgCode(direct) : 0;
    std::vector<HWND> list = Children(dialog);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        // A push button with the focus is the one Enter presses, and looks it.
        for (HWND c : list)
            if (c != direct && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) SetButtonType(c, BS_PUSHBUTTON);
        if (code & DLGC_UNDEFPUSHBUTTON) SetButtonType(direct, BS_DEFPUSHBUTTON);
        return;
    }
    // The queries above sent messages, so the entry is looked up afresh.
    info = Info(dialog);
    HWND def = info && info->defId ? GetDlgItem(dialog, static_cast<int>(info->defId)) : nullptr;
    // The focus is not on a push button, so the default look goes back to the button recorded in
    // defId, if there is one.
    for (HWND c : list)
        if (c != def && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) SetButtonType(c, BS_PUSHBUTTON);
    if (def && (DlgCode(def) & DLGC_UNDEFPUSHBUTTON)) SetButtonType(def, BS_DEFPUSHBUTTON);
}

}  // namespace platform::user::dialogs

using namespace platform;
using namespace platform::user;
using namespace platform::user::dialogs;

// Offers each message to the program's dialog procedure first and applies the dialog defaults only
// when that returns 0. What these do not cover goes on to DefWindowProcA.
LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(dialog)) return 0;
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (proc && Info(dialog)) {
        // Cleared before each call, so that a result left by an earlier message cannot be returned
        // for this one.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (!IsWindow(dialog)) return handled;
        if (handled) {
            switch (message) {
                case WM_CTLCOLORMSGBOX:
                case WM_CTLCOLOREDIT:
                case WM_CTLCOLORLISTBOX:
                case WM_CTLCOLORBTN:
                case WM_CTLCOLORDLG:
                case WM_CTLCOLORSCROLLBAR:
                case WM_CTLCOLORSTATIC:
                case WM_INITDIALOG:
                    // For these messages the procedure's return value is itself the answer, such
                    // as a brush or the focus choice. For the others it only says that the message
                    // was handled, and the answer is read from DWLP_MSGRESULT.
                    return handled;
            }
            return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
        }
    }
    switch (message) {
        case WM_INITDIALOG:
            return 0;
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Sent to the dialog itself, so its procedure can choose the background brush by
            // handling WM_CTLCOLORDLG.
            HBRUSH brush = reinterpret_cast<HBRUSH>(
                SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
            if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
            RECT r;
            GetClientRect(dialog, &r);
            if (dc) FillRect(dc, &r, brush);
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE)
                SaveFocus(dialog);
            else
                RestoreFocus(dialog);
            return 0;
        case WM_SETFOCUS:
            RestoreFocus(dialog);
            return 0;
        case WM_SHOWWINDOW:
            // Hiding the dialog takes the focus away, so it is recorded first.
            if (!wParam) SaveFocus(dialog);
            return DefWindowProcA(dialog, message, wParam, lParam);
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            // Closing acts as a press of Cancel and destroys nothing by itself. While a Cancel
            // button exists but is disabled, the request is ignored.
            if (!cancel || IsWindowEnabled(cancel))
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_NEXTDLGCTL: {
            HWND target = nullptr;
            // lParam decides what wParam means: nonzero, it is the handle of the control; zero, it
            // is the direction, with nonzero for backwards.
            if (LOWORD(lParam)) {
                target = reinterpret_cast<HWND>(wParam);
            } else {
                HWND current = DirectChild(dialog, GetFocus());
                target = GetNextDlgTabItem(dialog, current, wParam != 0);
            }
            if (target && IsChild(dialog, target)) FocusControl(target);
            return 0;
        }
        case DM_GETDEFID: {
            DialogInfo* info = Info(dialog);
            if (!info || info->end->ended) return 0;
            // The id goes in the low word and the DC_HASDEFID mark in the high word, which is how
            // PressEnter tells a real answer from 0.
            if (info->defId) return MAKELONG(info->defId, DC_HASDEFID);
            for (HWND c : Children(dialog))
                if (DlgCode(c) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
            return 0;
        }
        case DM_SETDEFID: {
            DialogInfo* info = Info(dialog);
            if (!info) return FALSE;
            HWND old = info->defId ? GetDlgItem(dialog, static_cast<int>(info->defId)) : nullptr;
            info->defId = static_cast<UINT>(wParam);
            HWND now = GetDlgItem(dialog, static_cast<int>(wParam));
            // The old button is changed back first, so two buttons do not look like the default at
            // once.
            if (old && old != now && (DlgCode(old) & DLGC_DEFPUSHBUTTON))
                SetButtonType(old, BS_PUSHBUTTON);
            if (now && (DlgCode(now) & DLGC_UNDEFPUSHBUTTON)) SetButtonType(now, BS_DEFPUSHBUTTON);
            return TRUE;
        }
        case WM_GETFONT: {
            DialogInfo* info = Info(dialog);
            return reinterpret_cast<LRESULT>(info ? info->font : nullptr);
        }
        case WM_SETFONT:
            if (DialogInfo* info = Info(dialog)) {
                // During creation the template's own font arrives here; being the same handle, it
                // is kept and stays owned. A different font replaces it and then belongs to the
                // sender.
                if (info->ownFont && info->font != reinterpret_cast<HFONT>(wParam)) {
                    DeleteObject(info->font);
                    info->ownFont = false;
                }
                info->font = reinterpret_cast<HFONT>(wParam);
            }
            return 0;
        case WM_NCDESTROY: {
            auto it = g_dialogs.find(dialog);
            if (it != g_dialogs.end()) {
                // Covers a modal dialog destroyed without EndDialog, whose owner would otherwise
                // stay disabled.
                if (it->second.disabledOwner && IsWindow(it->second.disabledOwner))
                    EnableWindow(it->second.disabledOwner, TRUE);
                if (it->second.ownFont) DeleteObject(it->second.font);
                // The modal loop holds its own reference and sees this after the entry is erased.
                it->second.end->ended = true;
                g_dialogs.erase(it);
            }
            return DefWindowProcA(dialog, message, wParam, lParam);
        }
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
            return 0;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    size_t size = ResourceBytesFrom(dialogTemplate);
    DialogTemplate t;
    if (!ReadDialogTemplate(dialogTemplate, size, &t)) return nullptr;
    return CreateFromTemplate(instance, t, owner, dialogProc, initParam, false);
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    size_t size = 0;
    const void* data = TemplateData(templateName, &size);
    DialogTemplate t;
    if (!data || !ReadDialogTemplate(data, size, &t)) return nullptr;
    return CreateFromTemplate(instance, t, owner, dialogProc, initParam, false);
}

namespace {

INT_PTR RunModal(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                 LPARAM param) {
    HWND dialog = CreateFromTemplate(instance, t, owner, proc, param, true);
    if (!dialog) return -1;
    // Held separately, because destroying the dialog erases its entry while the loop still needs
    // the flag and the result.
    std::shared_ptr<ModalEnd> end = Info(dialog)->end;
    HWND idleOwner = GetWindow(dialog, GW_OWNER);
    bool idleMessages = !(t.style & DS_NOIDLEMSG);
    while (!end->ended && IsWindow(dialog)) {
        MSG msg;
        // PM_NOREMOVE only looks: the owner is told of the idle state when the queue is empty,
        // just before GetMessageA blocks.
        if (idleMessages && idleOwner && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            SendMessageA(idleOwner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */,
                         reinterpret_cast<LPARAM>(dialog));
        // The idle handler may have ended the dialog; without this test the loop would wait for
        // one more message.
        if (end->ended) break;
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The quit request belongs to the program's own loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        // Messages for other windows of the thread pass through here too, so they are dispatched
        // in the usual way and those windows keep working.
        if (!IsWindow(dialog) || !IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Read before the window is destroyed, so an EndDialog called during the destruction cannot
    // change what is returned.
    INT_PTR result = end->result;
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

}  // namespace

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    size_t size = ResourceBytesFrom(dialogTemplate);
    DialogTemplate t;
    if (!ReadDialogTemplate(dialogTemplate, size, &t)) return -1;
    return RunModal(instance, t, owner, dialogProc, initParam);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    size_t size = 0;
    const void* data = TemplateData(templateName, &size);
    DialogTemplate t;
    if (!data || !ReadDialogTemplate(data, size, &t)) return -1;
    return RunModal(instance, t, owner, dialogProc, initParam);
}

// Records the result and hides the dialog but does not destroy it: RunModal does so once its loop
// has stopped. A modeless dialog therefore stays alive, hidden, after this call.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    DialogInfo* info = Info(dialog);
    if (!info) return FALSE;
    info->end->ended = true;
    info->end->result = result;
    HWND owner = info->disabledOwner;
    // Cleared so that WM_NCDESTROY does not enable the owner a second time.
    info->disabledOwner = nullptr;
    // The owner must be enabled before the dialog is hidden, or the activation could pass to some
    // other window.
    if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (IsWindow(dialog)) {
        if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
        // The loop may be blocked in GetMessageA; this empty message wakes it so that it sees the
        // flag.
        PostMessageA(dialog, WM_NULL, 0, 0);
    }
    return TRUE;
}

// TRUE means that the message has been dealt with, either as a dialog key or by dispatching it
// here, so the caller must not dispatch it again.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN: {
            UINT code = DlgCode(msg->hwnd, msg->wParam, msg);
            // The control wants this key for itself. Leaving the switch leads to the normal
            // translation and dispatch at the end.
            if (code & DLGC_WANTMESSAGE) break;
            switch (msg->wParam) {
                case VK_TAB:
                    // This leaves only the inner switch, and Tab then reaches the control as an
                    // ordinary key.
                    if (code & DLGC_WANTTAB) break;
                    SendMessageA(dialog, WM_NEXTDLGCTL, ShiftDown() ? 1 : 0, 0);
                    return TRUE;
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    BOOL previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND current = DirectChild(dialog, GetFocus());
                    HWND next = GetNextDlgGroupItem(dialog, current, previous);
                    if (next && next != current) {
                        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                        // Moving to a radio button with an arrow also selects it, as a click
                        // would.
                        if (DlgCode(next) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
                    }
                    return TRUE;
                }
                case VK_ESCAPE:
                case VK_CANCEL:
                    // The command is sent even if the dialog has no Cancel button; the handle is
                    // then null.
                    SendMessageA(dialog, WM_COMMAND, IDCANCEL,
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                    return TRUE;
                case VK_RETURN:
                    PressEnter(dialog);
                    return TRUE;
            }
            break;
        }
        case WM_CHAR: {
            UINT code = DlgCode(msg->hwnd, msg->wParam, msg);
            // In a control that takes characters, such as an edit field, a plain letter is typed
            // and not used as a mnemonic.
            if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
            if (msg->wParam == '\t' && (code & DLGC_WANTTAB)) break;
            if (Mnemonic(dialog, msg->hwnd, msg->wParam)) return TRUE;
            break;
        }
        case WM_SYSCHAR:
            // With Alt held the control is not asked first, so mnemonics work from an edit field
            // as well.
            if (Mnemonic(dialog, msg->hwnd, msg->wParam)) return TRUE;
            break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> list = Children(dialog);
    if (list.empty()) return nullptr;
    HWND direct = DirectChild(dialog, control);
    long at = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == direct) at = static_cast<long>(i);
    long n = static_cast<long>(list.size());
    // Without a known start the index is set so that the first step lands on an end of the list:
    // forwards from n - 1 to 0, backwards from 0 to n - 1.
    if (at < 0) at = previous ? 0 : n - 1;
    for (long k = 1; k <= n; ++k) {
        // A remainder in C++ can be negative, so n is added before the second one: from index 0 of
        // 4 backwards, -1 becomes 3.
        long i = previous ? ((at - k) % n + n) % n : (at + k) % n;
        HWND c = list[static_cast<size_t>(i)];
        if (Usable(c) && (GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP)) return c;
    }
    // With no usable tab stop at all the focus stays where it is; a null start gives null.
    return direct;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> list = Children(dialog);
    HWND direct = DirectChild(dialog, control);
    long at = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == direct) at = static_cast<long>(i);
    if (at < 0) return list.empty() ? nullptr : list.front();
    // WS_GROUP marks the first control of a group, which runs up to the next mark. With marks at 1
    // and 4 and the current control at 2, the group is 1 to 3.
    long first = at;
    while (first > 0 && !(GetWindowLongA(list[static_cast<size_t>(first)], GWL_STYLE) & WS_GROUP))
        --first;
    long last = at;
    while (last + 1 < static_cast<long>(list.size()) &&
           !(GetWindowLongA(list[static_cast<size_t>(last + 1)], GWL_STYLE) & WS_GROUP))
        ++last;
    long n = last - first + 1;
    for (long k = 1; k < n; ++k) {
        // Counts within the group and wraps there: in a group of 1 to 3, forwards from 3 gives
        // offset (2 + 1) % 3 = 0, which is control 1.
        long offset = previous ? ((at - first - k) % n + n) % n : (at - first + k) % n;
        HWND c = list[static_cast<size_t>(first + offset)];
        if (Usable(c)) return c;
    }
    return direct;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    DialogInfo* info = Info(dialog);
    if (!info || !rect) return FALSE;
    // Uses the same scaling as the template's controls: with a base of 8 by 16, a right edge of 50
    // and a bottom of 14 become 100 and 28.
    rect->left = MulDiv(rect->left, info->baseX, 4);
    rect->right = MulDiv(rect->right, info->baseX, 4);
    rect->top = MulDiv(rect->top, info->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, info->baseY, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) {
    int x = 8, y = 8;
    BaseUnits(nullptr, &x, &y);
    // Gives the units of the system font, 8 and 16, whatever font a particular dialog uses;
    // MapDialogRect is the one that knows the dialog's own.
    return MAKELONG(x, y);
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // The same border widths are taken off again in WM_NCCALCSIZE, so the client area comes out at
    // the size asked for.
    RECT b = NonClientBorders(style, exStyle);
    rect->left -= b.left;
    rect->top -= b.top;
    rect->right += b.right;
    rect->bottom += b.bottom;
    if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}
