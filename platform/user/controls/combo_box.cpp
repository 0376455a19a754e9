// The combo box: a list of texts (sorted with CBS_SORT) with a selection, shown either in an edit
// field the user can type into (CBS_DROPDOWN) or as a fixed text (CBS_DROPDOWNLIST), and a list
// that drops down under it. Up and Down change the selection; F4 or Alt+Down drop the list, in
// which Enter takes the highlighted entry and Escape leaves the selection as it was.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "user/controls/classic_painter.h"
#include "user/controls/controls_internal.h"

namespace platform::user::controls {
namespace {

// Given to the edit as its child id; WM_COMMAND recognises the edit by its handle instead.
constexpr int kEditId = 1001;

struct ComboItem {
    std::string text;
    LPARAM data = 0;
};

// One per combo box, made in WM_CREATE and erased in WM_NCDESTROY. The indices refer to items,
// with -1 for none.
struct ComboState {
    // Set by WM_SETFONT and never deleted here.
    HFONT font = nullptr;
    std::vector<ComboItem> items;
    int selected = -1;
    // Null for a fixed-text box, and for a moment while ShowSelectionInEdit writes to the field.
    HWND edit = nullptr;
    HWND list = nullptr;  // the drop-down list while it is shown
    // The lit row of the open list; it becomes the selection only when CloseList takes it.
    int highlighted = -1;
    int top = 0;            // first entry shown in the list
    int droppedHeight = 0;  // the list's height, from the control's height in the template
};

// Indexing with [] creates an empty state for an unknown window, so code that may run after the
// box is gone checks with count or find first. A reference into the map lasts until its own entry
// is erased.
std::map<HWND, ComboState> g_combos;
// Holds a list only from the end of its creation until it closes; ComboListProc relies on this to
// know whether it has an owner.
std::map<HWND, HWND> g_listOwners;  // list -> combo box

DWORD Style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}
DWORD Kind(HWND hwnd) {
    // The low two bits hold the kind as a number: CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST
    // 3. They must be compared as a value, not tested as flags.
    return Style(hwnd) & 3;
}

// Measured anew at each call, so a font change takes effect at once. A text height of 16 gives
// rows of 18; the added 2 also keeps the result above zero if measuring fails, as callers divide
// by it.
int ItemHeight(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectControlFont(dc, g_combos[hwnd].font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return static_cast<int>(tm.tmHeight) + 2;
}

int ButtonWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}

void Notify(HWND hwnd, UINT code) {
    NotifyParent(hwnd, code);
}

void ShowSelectionInEdit(HWND hwnd) {
    ComboState& st = g_combos[hwnd];
    if (!st.edit) return;
    const char* text =
        st.selected >= 0 ? st.items[static_cast<size_t>(st.selected)].text.c_str() : "";
    // The edit's own notifications of this change are not the user's typing.
    HWND edit = st.edit;
    // While this is null, WM_COMMAND drops what the edit sends, so the parent gets no
    // CBN_EDITUPDATE or CBN_EDITCHANGE for a text set by the program.
    st.edit = nullptr;
    SetWindowTextA(edit, text);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // The messages above can run other code, so the entry is looked up again; the count test keeps
    // [] from reviving an erased one.
    if (g_combos.count(hwnd)) g_combos[hwnd].edit = edit;
}

// An index out of range clears the selection. The edit and the box are refreshed even if the index
// is unchanged, which replaces text the user typed. CBN_SELCHANGE needs both notify and a real
// change.
void Select(HWND hwnd, int index, bool notify) {
    ComboState& st = g_combos[hwnd];
    if (index < -1 || index >= static_cast<int>(st.items.size())) index = -1;
    bool changed = st.selected != index;
    st.selected = index;
    // Done before the notification, so a parent that reads the text in its handler gets the new
    // entry.
    ShowSelectionInEdit(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify && changed) Notify(hwnd, CBN_SELCHANGE);
}

// Searches in a circle beginning after the given index and ending on it. With 5 entries and after
// = 3 the order is 4, 0, 1, 2, 3; -1 starts at the top. Case is ignored.
int Find(const ComboState& st, int after, const char* text, bool exact) {
    int n = static_cast<int>(st.items.size());
    if (n == 0 || !text) return CB_ERR;
    size_t length = std::strlen(text);
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::string& item = st.items[static_cast<size_t>(i)].text;
        if (exact) {
            if (lstrcmpiA(item.c_str(), text) == 0) return i;
        } else if (item.size() >= length) {
            // Cuts the entry to the length of the text, so a prefix matches; an empty text matches
            // the first entry visited.
            std::string head = item.substr(0, length);
            if (lstrcmpiA(head.c_str(), text) == 0) return i;
        }
    }
    return CB_ERR;
}

int Insert(HWND hwnd, int at, const char* text, bool sorted) {
    ComboState& st = g_combos[hwnd];
    ComboItem item{text ? text : "", 0};
    int n = static_cast<int>(st.items.size());
    if (sorted) {
        // Passes entries that compare equal, so duplicates keep their order of arrival: adding "B"
        // to "a", "b", "c" gives index 2. The scan expects the list to be in order already.
        at = 0;
        while (at < n &&
               lstrcmpiA(st.items[static_cast<size_t>(at)].text.c_str(), item.text.c_str()) <= 0)
            ++at;
    } else if (at < 0 || at > n) {
        // Any position outside the list means the end; CB_ADDSTRING without CBS_SORT relies on
        // this by passing -1.
        at = n;
    }
    st.items.insert(st.items.begin() + at, item);
    // Keeps the same entry selected: with 2 selected, an insertion at 1 makes it 3. No selection
    // stays -1, since at is never negative here.
    if (st.selected >= at) st.selected++;
    if (st.list) InvalidateRect(st.list, nullptr, TRUE);
    return at;
}

// Closes the list and reports the outcome: CBN_SELENDOK, then CBN_SELCHANGE if the selection
// moved, or else CBN_SELENDCANCEL, and CBN_CLOSEUP last. With nothing highlighted, take counts as
// a cancel.
void CloseList(HWND hwnd, bool take) {
    ComboState& st = g_combos[hwnd];
    if (!st.list) return;
    HWND list = st.list;
    // The list is forgotten before capture is released and the window destroyed. Messages sent by
    // those steps then find no owner, and a nested CloseList returns at once.
    st.list = nullptr;
    g_listOwners.erase(list);
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (take && st.highlighted >= 0) {
        Notify(hwnd, CBN_SELENDOK);
        Select(hwnd, g_combos[hwnd].highlighted, true);
    } else {
        Notify(hwnd, CBN_SELENDCANCEL);
    }
    Notify(hwnd, CBN_CLOSEUP);
}

void DropList(HWND hwnd) {
    ComboState& st = g_combos[hwnd];
    if (st.list) return;
    // Sent before anything is counted, so a parent may fill the list in its handler and the new
    // entries are included in the height below.
    Notify(hwnd, CBN_DROPDOWN);
    RECT r;
    GetWindowRect(hwnd, &r);
    int rowHeight = ItemHeight(hwnd);
    // A dropped height of 120 with a box of 24 and rows of 18 leaves room for 96 / 18 = 5 rows.
    // With 3 entries that falls to 3, giving a window of 3 * 18 + 2 = 56, where the 2 is for the
    // border.
    int rows = std::max(1, (st.droppedHeight - (r.bottom - r.top)) / rowHeight);
    rows = std::min(rows, std::max(1, static_cast<int>(g_combos[hwnd].items.size())));
    int height = rows * rowHeight + 2;
    ComboState& now = g_combos[hwnd];
    now.highlighted = now.selected;
    // Puts the selected entry first unless that would leave blank rows at the end: entry 7 of 10
    // with 5 rows gives top 5. No selection gives 0.
    now.top = std::clamp(now.selected, 0, std::max(0, static_cast<int>(now.items.size()) - rows));
    HWND list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kComboListClass, "",
                                WS_POPUP | WS_BORDER, r.left, r.bottom, r.right - r.left, height,
                                hwnd, nullptr, nullptr, nullptr);
    if (!list) return;
    // Must be recorded before the window is shown, as painting finds the combo box through this
    // map.
    g_listOwners[list] = hwnd;
    g_combos[hwnd].list = list;
    // Shown without activation, so the keyboard focus stays with the box or its edit.
    SetWindowPos(list, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // With capture the list also receives clicks outside itself, which is how ComboListProc knows
    // to close.
    SetCapture(list);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Whole rows that fit in the list, at least 1. The list must be registered in g_listOwners.
int Rows(HWND list) {
    RECT r;
    GetClientRect(list, &r);
    HWND combo = g_listOwners[list];
    return std::max(1, static_cast<int>(r.bottom) / ItemHeight(combo));
}

void Highlight(HWND hwnd, int index) {
    ComboState& st = g_combos[hwnd];
    int n = static_cast<int>(st.items.size());
    if (n == 0) return;
    // Lets callers pass positions beyond either end: Up on the first row stays there, and Down
    // with nothing highlighted goes from -1 to 0.
    index = std::clamp(index, 0, n - 1);
    st.highlighted = index;
    if (st.list) {
        int rows = Rows(st.list);
        // Scrolls just far enough to show the row: with 5 rows from top 0, index 6 gives top 2.
        if (index < st.top) st.top = index;
        if (index >= st.top + rows) st.top = index - rows + 1;
        InvalidateRect(st.list, nullptr, TRUE);
    }
}

// Keys of the combo box (or of its edit field): true when it took the key.
bool Key(HWND hwnd, WPARAM key) {
    ComboState& st = g_combos[hwnd];
    bool alt = GetKeyState(VK_MENU) < 0;
    // Works as a toggle; closing this way takes the highlighted entry, just as Enter does.
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (st.list)
            CloseList(hwnd, true);
        else
            DropList(hwnd);
        return true;
    }
    int n = static_cast<int>(st.items.size());
    if (st.list) {
        switch (key) {
            case VK_UP:
                Highlight(hwnd, st.highlighted - 1);
                return true;
            case VK_DOWN:
                Highlight(hwnd, st.highlighted + 1);
                return true;
            case VK_RETURN:
                CloseList(hwnd, true);
                return true;
            case VK_ESCAPE:
                CloseList(hwnd, false);
                return true;
        }
        return false;
    }
    // An empty box still takes Up and Down, though nothing moves.
    if (n == 0) return key == VK_UP || key == VK_DOWN;
    switch (key) {
        case VK_UP:
            // With no selection both Up and Down arrive at entry 0. At either end the index stays
            // the same, so Select sends no CBN_SELCHANGE.
            Select(hwnd, std::max(0, st.selected - 1), true);
            return true;
        case VK_DOWN:
            Select(hwnd, std::min(n - 1, st.selected + 1), true);
            return true;
        case VK_HOME:
            // Home and End belong to the caret when there is an edit field.
            if (st.edit) return false;
            Select(hwnd, 0, true);
            return true;
        case VK_END:
            if (st.edit) return false;
            Select(hwnd, n - 1, true);
            return true;
    }
    return false;
}

// Stands in front of EditProc for the combo's edit, passing the list's keys to Key and the rest
// through.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(edit);
    if (message == WM_KEYDOWN && g_combos.count(combo)) {
        // Enter and Escape are taken only while the list is open; otherwise they go to EditProc
        // like other keys.
        if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 ||
            (g_combos[combo].list && (wParam == VK_RETURN || wParam == VK_ESCAPE))) {
            Key(combo, wParam);
            return 0;
        }
    }
    // Arrows pressed with Alt arrive as WM_SYSKEYDOWN, not WM_KEYDOWN.
    if (message == WM_SYSKEYDOWN && (wParam == VK_DOWN || wParam == VK_UP) &&
        g_combos.count(combo)) {
        Key(combo, wParam);
        return 0;
    }
    if (message == WM_GETDLGCODE) {
        LRESULT code = EditProc(edit, message, wParam, lParam);
        // While the list is open, this stops the dialog from using Enter for its default button or
        // Escape to cancel.
        if (g_combos.count(combo) && g_combos[combo].list) code |= DLGC_WANTMESSAGE;
        return code;
    }
    return EditProc(edit, message, wParam, lParam);
}

// Paints the whole box, background included, because WM_ERASEBKGND does nothing. An edit child
// draws its own text, so just the field and button are drawn for it.
void PaintCombo(HWND hwnd, HDC dc) {
    ComboState& st = g_combos[hwnd];
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = Enabled(hwnd);
    HBRUSH brush = ParentColours(hwnd, dc, WM_CTLCOLORSTATIC);
    if (brush) FillRect(dc, &client, brush);
    RECT field = client;
    painter::SunkenField(dc, &field);
    // Lies inside the sunken border: in a box 100 wide with a button of 16 it spans x 82 to 98.
    RECT button{field.right - ButtonWidth(), field.top, field.right, field.bottom};
    painter::ArrowButton(dc, button, painter::Direction::Down, st.list != nullptr, enabled);
    if (st.edit) return;
    RECT textRect{field.left, field.top, button.left, field.bottom};
    bool focused = HasFocus(hwnd);
    HGDIOBJ old = SelectControlFont(dc, st.font);
    // With the list open the highlight is shown there instead of in the box.
    if (focused && !st.list) {
        RECT sel = textRect;
        InflateRect(&sel, -1, -1);
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        painter::FocusRect(dc, sel);
    } else {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    if (st.selected >= 0) {
        RECT t = textRect;
        t.left += 2;
        painter::Text(dc, st.items[static_cast<size_t>(st.selected)].text.c_str(), t,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled);
    }
    SelectObject(dc, old);
}

// Draws from top until the rows pass the bottom or the entries run out; the fill beforehand covers
// any space left over.
void PaintList(HWND list, HDC dc) {
    HWND combo = g_listOwners[list];
    ComboState& st = g_combos[combo];
    RECT client;
    GetClientRect(list, &client);
    painter::Fill(dc, client, COLOR_WINDOW);
    int row = ItemHeight(combo);
    HGDIOBJ old = SelectControlFont(dc, st.font);
    int n = static_cast<int>(st.items.size());
    for (int i = st.top, y = 0; i < n && y < client.bottom; ++i, y += row) {
        RECT r{0, y, client.right, y + row};
        bool lit = i == st.highlighted;
        if (lit) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t = r;
        t.left += 2;
        painter::Text(dc, st.items[static_cast<size_t>(i)].text.c_str(), t,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, true);
    }
    SelectObject(dc, old);
}

// With top 4 and rows of 18, y = 40 gives 4 + 2 = 6. The result can lie past the last entry;
// Highlight clamps it. Callers first check that the point is inside the list.
int ListIndexAt(HWND list, LPARAM lParam) {
    HWND combo = g_listOwners[list];
    return g_combos[combo].top + GET_Y_LPARAM(lParam) / ItemHeight(combo);
}

}  // namespace

LRESULT CALLBACK ComboListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    auto owner = g_listOwners.find(list);
    // Covers messages during creation, before the list is registered, and during destruction,
    // after CloseList has removed it.
    if (owner == g_listOwners.end()) return DefWindowProcA(list, message, wParam, lParam);
    // Copied out because CloseList erases the map entry that owner points to.
    HWND combo = owner->second;
    switch (message) {
        case WM_PAINT:
            return PaintControl(list, PaintList);
        case WM_ERASEBKGND:
            return 1;
        // A click on the list must not take activation, and with it the focus, from the box.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_MOUSEMOVE: {
            RECT r;
            GetClientRect(list, &r);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Capture also brings moves from outside the list; those leave the highlight alone.
            if (PtInRect(&r, p)) Highlight(combo, ListIndexAt(list, lParam));
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            RECT r;
            GetClientRect(list, &r);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&r, p)) {
                // The entry is taken on release, so pressing, dragging and letting go works.
                // Releasing the click that opened the list falls outside it and is ignored.
                if (message == WM_LBUTTONUP) {
                    Highlight(combo, ListIndexAt(list, lParam));
                    CloseList(combo, true);
                }
            } else if (message == WM_LBUTTONDOWN) {
                // A click outside the list closes it; on the combo box itself too.
                CloseList(combo, false);
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            ComboState& st = g_combos[combo];
            // Each message scrolls one row whatever the size of the delta; the highlight stays on
            // its entry.
            int delta = static_cast<short>(HIWORD(wParam)) > 0 ? -1 : 1;
            int maxTop = std::max(0, static_cast<int>(st.items.size()) - Rows(list));
            st.top = std::clamp(st.top + delta, 0, maxTop);
            InvalidateRect(list, nullptr, TRUE);
            return 0;
        }
    }
    return DefWindowProcA(list, message, wParam, lParam);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            ComboState st;
            RECT r;
            GetWindowRect(hwnd, &r);
            st.droppedHeight = r.bottom - r.top;
            // Stored before ItemHeight is called, which reads the font from this entry.
            g_combos[hwnd] = st;
            // The box itself is one line high; the template's height is the dropped list's.
            int height = ItemHeight(hwnd) + 6;
            // A text height of 16 gives rows of 18 and a box of 24. The original height has
            // already been saved in droppedHeight.
            SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, height,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (Kind(hwnd) == CBS_DROPDOWN || Kind(hwnd) == CBS_SIMPLE) {
                DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
                if (Style(hwnd) & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
                if (Style(hwnd) & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
                // Inset by the two-pixel border and kept clear of the button: a box 120 wide with
                // a button of 16 leaves 100.
                HWND edit = CreateWindowExA(
                    0, "Edit", "", editStyle, 2, 2,
                    std::max(0, static_cast<int>(r.right - r.left) - 4 - ButtonWidth()), height - 4,
                    hwnd, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
                if (edit)
                    SetWindowLongPtrA(edit, GWLP_WNDPROC,
                                      reinterpret_cast<LONG_PTR>(ComboEditProc));
                // Set after creation, so notifications the edit sends while being made are ignored
                // by WM_COMMAND.
                g_combos[hwnd].edit = edit;
            }
            return 0;
        }
        case WM_NCDESTROY: {
            auto it = g_combos.find(hwnd);
            if (it != g_combos.end() && it->second.list) {
                HWND list = it->second.list;
                // Removes the list directly rather than through CloseList, so a box being
                // destroyed sends no closing notifications.
                g_listOwners.erase(list);
                DestroyWindow(list);
            }
            g_combos.erase(hwnd);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        case WM_PAINT:
            return PaintControl(hwnd, PaintCombo);
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            if (g_combos[hwnd].list) code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_SETFONT:
            g_combos[hwnd].font = reinterpret_cast<HFONT>(wParam);
            if (g_combos[hwnd].edit) SendMessageA(g_combos[hwnd].edit, WM_SETFONT, wParam, lParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(g_combos[hwnd].font);
        case WM_SETFOCUS:
            // Focus is passed on to the edit, whose EN_SETFOCUS then becomes the CBN_SETFOCUS;
            // sending one here too would report it twice.
            if (g_combos[hwnd].edit) {
                SetFocus(g_combos[hwnd].edit);
                return 0;
            }
            dialogs::NoteControlFocus(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // wParam is the window gaining the focus; a move to the box's own edit leaves the list
            // open.
            if (g_combos[hwnd].list && reinterpret_cast<HWND>(wParam) != g_combos[hwnd].edit)
                CloseList(hwnd, false);
            InvalidateRect(hwnd, nullptr, TRUE);
            if (!g_combos[hwnd].edit) Notify(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            if (g_combos[hwnd].edit) EnableWindow(g_combos[hwnd].edit, static_cast<BOOL>(wParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_COMMAND: {
            // The edit field's notifications become the combo box's own.
            ComboState& st = g_combos[hwnd];
            // Compares handles, so commands from other windows, and from the edit while it is
            // being set by program, go no further.
            if (!st.edit || reinterpret_cast<HWND>(lParam) != st.edit) return 0;
            switch (HIWORD(wParam)) {
                case EN_UPDATE:
                    Notify(hwnd, CBN_EDITUPDATE);
                    break;
                case EN_CHANGE:
                    Notify(hwnd, CBN_EDITCHANGE);
                    break;
                case EN_SETFOCUS:
                    Notify(hwnd, CBN_SETFOCUS);
                    break;
                case EN_KILLFOCUS:
                    if (st.list) CloseList(hwnd, false);
                    Notify(hwnd, CBN_KILLFOCUS);
                    break;
            }
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (Key(hwnd, wParam)) return 0;
            // System keys that Key leaves alone still need the default handling, such as for
            // menus.
            return message == WM_SYSKEYDOWN ? DefWindowProcA(hwnd, message, wParam, lParam) : 0;
        case WM_CHAR: {
            ComboState& st = g_combos[hwnd];
            if (st.edit || wParam < 0x20) return 0;
            // A letter selects the next entry that starts with it.
            char prefix[2] = {static_cast<char>(wParam), 0};
            // Starting after the current entry makes a repeated letter step through the matches:
            // with "Bach", "Bizet" and "Brahms" and the first selected, "b" goes to the second. An
            // open list just moves its highlight.
            int found = Find(st, st.list ? st.highlighted : st.selected, prefix, false);
            if (found == CB_ERR) return 0;
            if (st.list)
                Highlight(hwnd, found);
            else
                Select(hwnd, found, true);
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            // Changing focus runs other handlers that may destroy the box; the lookup below would
            // then create a stray state.
            if (!IsWindow(hwnd)) return 0;
            if (g_combos[hwnd].list)
                CloseList(hwnd, false);
            else
                DropList(hwnd);
            return 0;
        case WM_SETTEXT:
            if (g_combos[hwnd].edit)
                return SendMessageA(g_combos[hwnd].edit, WM_SETTEXT, wParam, lParam);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            ComboState& st = g_combos[hwnd];
            if (st.edit) return SendMessageA(st.edit, message, wParam, lParam);
            std::string text =
                st.selected >= 0 ? st.items[static_cast<size_t>(st.selected)].text : "";
            if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            // Keeps one byte for the terminator: a buffer of 5 gets "Madr" from "Madrid" and 4 is
            // returned. A size of 0 has been turned away above, as the subtraction would wrap
            // around.
            size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
            text.copy(buffer, n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case CB_ADDSTRING:
            return Insert(hwnd, -1, reinterpret_cast<const char*>(lParam),
                          (Style(hwnd) & CBS_SORT) != 0);
        case CB_INSERTSTRING:
            // Goes where it is told even with CBS_SORT. The cast keeps -1 negative, which Insert
            // takes as the end.
            return Insert(hwnd, static_cast<int>(static_cast<INT_PTR>(wParam)),
                          reinterpret_cast<const char*>(lParam), false);
        case CB_DELETESTRING: {
            ComboState& st = g_combos[hwnd];
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st.items.size())) return CB_ERR;
            st.items.erase(st.items.begin() + i);
            // Deleting the selected entry clears the selection, and deleting an earlier one moves
            // it down: 3 becomes 2. The parent isn't notified.
            if (st.selected == i)
                st.selected = -1;
            else if (st.selected > i)
                st.selected--;
            if (st.list) InvalidateRect(st.list, nullptr, TRUE);
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(st.items.size());
        }
        case CB_RESETCONTENT: {
            ComboState& st = g_combos[hwnd];
            st.items.clear();
            st.selected = st.highlighted = -1;
            st.top = 0;
            // With selected already -1 this empties the edit field.
            if (st.edit) ShowSelectionInEdit(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return CB_OKAY;
        }
        case CB_GETCOUNT:
            return static_cast<LRESULT>(g_combos[hwnd].items.size());
        case CB_GETCURSEL:
            return g_combos[hwnd].selected;
        case CB_SETCURSEL: {
            int i = static_cast<int>(static_cast<INT_PTR>(wParam));
            Select(hwnd, i, false);
            // Passing -1 clears the selection as asked but still returns CB_ERR.
            return (i < 0 || i >= static_cast<int>(g_combos[hwnd].items.size())) ? CB_ERR : i;
        }
        case CB_GETLBTEXT:
        case CB_GETLBTEXTLEN: {
            ComboState& st = g_combos[hwnd];
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st.items.size())) return CB_ERR;
            const std::string& text = st.items[static_cast<size_t>(i)].text;
            if (message == CB_GETLBTEXTLEN) return static_cast<LRESULT>(text.size());
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer) return CB_ERR;
            // Copies the whole text without a size check; the caller must provide the length from
            // CB_GETLBTEXTLEN plus one byte.
            text.copy(buffer, text.size());
            buffer[text.size()] = '\0';
            return static_cast<LRESULT>(text.size());
        }
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return Find(g_combos[hwnd], static_cast<int>(static_cast<INT_PTR>(wParam)),
                        reinterpret_cast<const char*>(lParam), message == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            int found = Find(g_combos[hwnd], static_cast<int>(static_cast<INT_PTR>(wParam)),
                             reinterpret_cast<const char*>(lParam), false);
            // Matches by prefix and selects without notifying; if nothing is found the selection
            // stays.
            if (found != CB_ERR) Select(hwnd, found, false);
            return found;
        }
        case CB_GETITEMDATA:
        case CB_SETITEMDATA: {
            ComboState& st = g_combos[hwnd];
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st.items.size())) return CB_ERR;
            if (message == CB_GETITEMDATA) return st.items[static_cast<size_t>(i)].data;
            st.items[static_cast<size_t>(i)].data = lParam;
            return TRUE;
        }
        // Hiding counts as a cancel. Asking for the state the list is already in does nothing.
        case CB_SHOWDROPDOWN:
            if (wParam)
                DropList(hwnd);
            else
                CloseList(hwnd, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return g_combos[hwnd].list != nullptr;
        case CB_GETITEMHEIGHT:
            return ItemHeight(hwnd);
        case CB_LIMITTEXT:
            if (g_combos[hwnd].edit) SendMessageA(g_combos[hwnd].edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_GETEDITSEL:
            if (!g_combos[hwnd].edit) return CB_ERR;
            return SendMessageA(g_combos[hwnd].edit, EM_GETSEL, wParam, lParam);
        case CB_SETEDITSEL:
            if (!g_combos[hwnd].edit) return CB_ERR;
            // The high word is sign-extended, so 0xFFFF becomes -1, which EM_SETSEL reads as the
            // end of the text.
            SendMessageA(g_combos[hwnd].edit, EM_SETSEL, static_cast<WPARAM>(LOWORD(lParam)),
                         static_cast<SHORT>(HIWORD(lParam)));
            return TRUE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace platform::user::controls
