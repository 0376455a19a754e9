// The one-line edit field: typing, the caret and the selection (with the keyboard and the mouse),
// the text limit, password masking, upper- and lower-case conversion, left, centred or right
// alignment, read-only fields. Every change of the text sends EN_UPDATE before it is shown and
// EN_CHANGE after. Without ES_AUTOHSCROLL the field takes no more text than it can show.
#include <algorithm>
#include <map>
#include <string>

#include "user/controls/classic_painter.h"
#include "user/controls/controls_internal.h"

namespace platform::user::controls {
namespace {

// Runs a single-line text field as a window procedure over a map from window handle to state,
// filled in WM_CREATE and erased in WM_NCDESTROY. Keys, mouse and messages move two offsets, the
// anchor and the caret, and after creation each text change goes through ReplaceSelection, which
// replaces what lies between them. Painting and hit testing both start from TextOrigin, so a click
// lands on the character drawn there. Notifications run the parent's code at once and may destroy
// the window, so ReplaceSelection and WM_SETTEXT test IsWindow before going on.
constexpr size_t kDefaultLimit = 30000;
constexpr int kMargin = 2;  // pixels between the border and the text

// Both selection ends are byte offsets from 0 to text.size(), in either order; equal ends mean no
// selection. Anchor 5 with caret 2 selects bytes 2 to 4.
struct EditState {
    HFONT font = nullptr;
    std::string text;
    size_t anchor = 0;  // the fixed end of the selection
    size_t caret = 0;   // the moving end, where the caret is
    size_t limit = kDefaultLimit;
    char passwordChar = 0;
    bool modified = false;
    bool mouseDown = false;
    int scroll = 0;  // pixels of text scrolled out on the left
};

// Indexing with an unknown handle creates a default entry. References to an entry survive
// insertions of others but not the erase of their own window.
std::map<HWND, EditState> g_edits;

DWORD Style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// What the field shows: the text or one mask character for each of its characters.
std::string Shown(const EditState& st) {
    // The mask has the same length as the text, so caret and selection offsets fit either string.
    if (st.passwordChar) return std::string(st.text.size(), st.passwordChar);
    return st.text;
}

int TextWidth(HWND hwnd, const EditState& st, const std::string& text) {
    if (text.empty()) return 0;
    HDC dc = GetDC(hwnd);
    // The width is measured in the font used for painting; otherwise caret, selection and clicks
    // would drift from the drawn text.
    HGDIOBJ old = SelectControlFont(dc, st.font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return static_cast<int>(size.cx);
}

int FieldWidth(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    // A client area narrower than both margins counts as zero: 3 pixels would otherwise give -1.
    return std::max(0, static_cast<int>(r.right) - 2 * kMargin);
}

// Where the text starts in the client area (alignment and scrolling).
int TextOrigin(HWND hwnd, const EditState& st) {
    int width = TextWidth(hwnd, st, Shown(st));
    int field = FieldWidth(hwnd);
    DWORD style = Style(hwnd);
    // Alignment applies while the text fits. With a field of 100 and text of 40, right alignment
    // starts at 2 + 60 = 62 and centring at 2 + 30 = 32.
    if (width <= field) {
        if (style & ES_RIGHT) return kMargin + field - width;
        if (style & ES_CENTER) return kMargin + (field - width) / 2;
        return kMargin;
    }
    return kMargin - st.scroll;
}

// Keeps the caret inside the field when the text is wider than it.
void ScrollToCaret(HWND hwnd, EditState& st) {
    std::string shown = Shown(st);
    int width = TextWidth(hwnd, st, shown);
    int field = FieldWidth(hwnd);
    if (width <= field) {
        st.scroll = 0;
        return;
    }
    int caretX = TextWidth(hwnd, st, shown.substr(0, st.caret));
    // Scrolls just far enough to bring the caret to the right edge: caretX 250 in a field of 100
    // gives scroll 150.
    if (caretX - st.scroll > field) st.scroll = caretX - field;
    // Going left past the edge leaves a third of the field visible before the caret: with scroll
    // 150 and caretX 120, scroll becomes 120 - 33 = 87.
    if (caretX - st.scroll < 0) st.scroll = std::max(0, caretX - field / 3);
    // Stops blank space from opening after the end once text has been deleted.
    st.scroll = std::clamp(st.scroll, 0, std::max(0, width - field));
}

size_t CharAt(HWND hwnd, const EditState& st, int x) {
    std::string shown = Shown(st);
    int origin = TextOrigin(hwnd, st);
    int previous = 0;
    for (size_t i = 1; i <= shown.size(); ++i) {
        int w = TextWidth(hwnd, st, shown.substr(0, i));
        // The middle of each character decides which side of it is meant. With origin 2 and prefix
        // widths 10 and 20, x = 6 is below 7 and gives 0, while x = 8 gives 1.
        if (x < origin + (previous + w) / 2) return i - 1;
        previous = w;
    }
    return shown.size();
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

std::string Converted(HWND hwnd, std::string text) {
    DWORD style = Style(hwnd);
    // Only ASCII letters change, and the length stays the same. If both styles are set, the
    // lower-case step runs last and wins.
    for (char& c : text) {
        if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

size_t SelStart(const EditState& st) {
    return std::min(st.anchor, st.caret);
}
size_t SelEnd(const EditState& st) {
    return std::max(st.anchor, st.caret);
}

// Replaces the selection with `insert` (already converted). With the limit honoured (typing),
// text beyond it is cut and EN_MAXTEXT tells the parent; a field without automatic scrolling also
// refuses text wider than it. Returns whether the text changed.
bool ReplaceSelection(HWND hwnd, const std::string& insert, bool honourLimit, bool notify) {
    EditState& st = g_edits[hwnd];
    size_t start = SelStart(st), end = SelEnd(st);
    std::string piece = insert;
    if (honourLimit) {
        // The selected text is about to go, so it does not count against the limit. The inner min
        // prevents unsigned wrap-around when the text is already too long: limit 10 and 12
        // remaining characters give room 0, not a huge number.
        size_t room = st.limit - std::min(st.limit, st.text.size() - (end - start));
        if (piece.size() > room) {
            piece.resize(room);
            NotifyParent(hwnd, EN_MAXTEXT);
            if (!IsWindow(hwnd)) return false;
        }
        if (!(Style(hwnd) & ES_AUTOHSCROLL)) {
            // The copy carries the font and mask character, so the candidate is measured as it
            // would be shown while characters are dropped from its end.
            EditState trial = st;
            trial.text = st.text.substr(0, start) + piece + st.text.substr(end);
            while (!piece.empty() && TextWidth(hwnd, trial, Shown(trial)) > FieldWidth(hwnd)) {
                piece.pop_back();
                trial.text = st.text.substr(0, start) + piece + st.text.substr(end);
            }
            // Tells the parent when the width cut the piece below the limit's room. A piece that
            // the limit cut to exactly that room has been reported above.
            if (piece.size() < insert.size() && piece.size() < room) {
                NotifyParent(hwnd, EN_MAXTEXT);
                if (!IsWindow(hwnd)) return false;
            }
        }
    }
    EditState& now = g_edits[hwnd];
    // Nothing to insert and nothing selected leaves the modified flag alone and sends no change
    // notifications. An empty piece with a selection goes on as a deletion.
    if (piece.empty() && start == end) return false;
    now.text = now.text.substr(0, start) + piece + now.text.substr(end);
    // Both ends land after the inserted piece: "hello" with 1 to 4 selected and "a" inserted
    // becomes "hao" with the caret at 2.
    now.anchor = now.caret = start + piece.size();
    now.modified = true;
    ScrollToCaret(hwnd, now);
    if (notify) {
        NotifyParent(hwnd, EN_UPDATE);
        // The text had already changed before the parent destroyed the window, so the answer is
        // still true.
        if (!IsWindow(hwnd)) return true;
    }
    Redraw(hwnd);
    if (notify) NotifyParent(hwnd, EN_CHANGE);
    return true;
}

void MoveCaret(HWND hwnd, size_t to, bool extend) {
    EditState& st = g_edits[hwnd];
    // Bounding the target here lets callers pass caret + 1 at the end of the text.
    to = std::min(to, st.text.size());
    st.caret = to;
    // Without extend the anchor follows the caret, which drops the selection.
    if (!extend) st.anchor = to;
    ScrollToCaret(hwnd, st);
    Redraw(hwnd);
}

bool ReadOnly(HWND hwnd) {
    return (Style(hwnd) & ES_READONLY) != 0;
}

void KeyDown(HWND hwnd, WPARAM key) {
    EditState& st = g_edits[hwnd];
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
        case VK_LEFT:
            // Without Shift, an arrow key first collapses a selection to its edge instead of
            // stepping: with 2 to 5 selected, Left goes to 2 and Right to 5.
            if (!shift && st.anchor != st.caret)
                MoveCaret(hwnd, SelStart(st), false);
            else
                MoveCaret(hwnd, st.caret ? st.caret - 1 : 0, shift);
            break;
        case VK_RIGHT:
            if (!shift && st.anchor != st.caret)
                MoveCaret(hwnd, SelEnd(st), false);
            else
                MoveCaret(hwnd, st.caret + 1, shift);
            break;
        case VK_HOME:
            MoveCaret(hwnd, 0, shift);
            break;
        case VK_END:
            MoveCaret(hwnd, st.text.size(), shift);
            break;
        case VK_DELETE:
            if (ReadOnly(hwnd)) break;
            if (st.anchor == st.caret) {
                if (st.caret >= st.text.size()) break;
                // Selects the next character so that ReplaceSelection removes it: "abc" with the
                // caret at 1 selects 1 to 2 and becomes "ac".
                st.caret++;
            }
            ReplaceSelection(hwnd, "", false, true);
            break;
    }
}

void Char(HWND hwnd, WPARAM code) {
    EditState& st = g_edits[hwnd];
    unsigned char c = static_cast<unsigned char>(code);
    if (c == '\b') {
        if (ReadOnly(hwnd)) return;
        if (st.anchor == st.caret) {
            if (st.caret == 0) return;
            // Backspace selects the character before the anchor in the same way: "abc" with the
            // caret at 3 selects 2 to 3 and becomes "ab".
            st.caret--;
        }
        ReplaceSelection(hwnd, "", false, true);
        return;
    }
    // Handled before the read-only test below, so a read-only field can still be selected in full.
    if (c == 1) {  // Ctrl+A
        st.anchor = 0;
        st.caret = st.text.size();
        Redraw(hwnd);
        return;
    }
    if (c < 0x20 || c == 0x7F) return;
    if (ReadOnly(hwnd)) return;
    // The digit rule covers typing alone; WM_SETTEXT and EM_REPLACESEL do not pass through here.
    if ((Style(hwnd) & ES_NUMBER) && (c < '0' || c > '9')) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    ReplaceSelection(hwnd, Converted(hwnd, std::string(1, static_cast<char>(c))), true, true);
}

void Paint(HWND hwnd, HDC dc) {
    EditState& st = g_edits[hwnd];
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = Enabled(hwnd);
    // Disabled and read-only fields ask for static colours, as Windows does, so a parent can tell
    // them from editable ones.
    UINT colourMessage = (!enabled || ReadOnly(hwnd)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH brush = ParentColours(hwnd, dc, colourMessage);
    if (brush) FillRect(dc, &client, brush);
    HGDIOBJ oldFont = SelectControlFont(dc, st.font);
    std::string shown = Shown(st);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int y = std::max(0, (static_cast<int>(client.bottom) - static_cast<int>(tm.tmHeight)) / 2);
    int origin = TextOrigin(hwnd, st);
    // The clip keeps scrolled text out of the border but reaches one pixel into each margin for
    // the caret. In a client width of 104 the caret after a full field covers pixel 102, and the
    // clip ends at 103.
    RECT textArea{kMargin - 1, 0, client.right - kMargin + 1, client.bottom};
    HRGN clip = CreateRectRgnIndirect(&textArea);
    SelectClipRgn(dc, clip);
    SetBkMode(dc, TRANSPARENT);
    // Set after the parent's answer, so grey replaces whatever text colour the parent chose.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (!shown.empty()) TextOutA(dc, origin, y, shown.c_str(), static_cast<int>(shown.size()));
    bool focused = HasFocus(hwnd);
    bool showSelection = focused || (Style(hwnd) & ES_NOHIDESEL);
    // The selected part is drawn again over the normal text, at offsets measured from the start of
    // the string.
    if (showSelection && st.anchor != st.caret) {
        size_t a = SelStart(st), b = SelEnd(st);
        int x0 = origin + TextWidth(hwnd, st, shown.substr(0, a));
        int x1 = origin + TextWidth(hwnd, st, shown.substr(0, b));
        RECT sel{x0, y, x1, y + static_cast<int>(tm.tmHeight)};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        std::string part = shown.substr(a, b - a);
        TextOutA(dc, x0, y, part.c_str(), static_cast<int>(part.size()));
    }
    if (focused && enabled) {
        int x = origin + TextWidth(hwnd, st, shown.substr(0, st.caret));
        RECT caret{x, y, x + 1, y + static_cast<int>(tm.tmHeight)};
        // The caret is part of the painting, so each caret move needs a redraw; inverting keeps it
        // visible on text and highlight alike.
        InvertRect(dc, &caret);
    }
    SelectClipRgn(dc, nullptr);
    // SelectClipRgn works with a copy of the region, so this one still has to be deleted here.
    DeleteObject(clip);
    SelectObject(dc, oldFont);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            EditState st;
            if (Style(hwnd) & ES_PASSWORD) st.passwordChar = '*';
            const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The name field can hold a resource number instead of a pointer, which must not be
            // read as a string.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                st.text = Converted(hwnd, cs->lpszName);
            // Initial text is stored directly, without notifications and with the modified flag
            // clear.
            g_edits[hwnd] = st;
            return 0;
        }
        case WM_NCDESTROY:
            g_edits.erase(hwnd);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE:
            // Asks the dialog's keyboard handling to leave characters and arrow keys to the field,
            // and to select its text when Tab reaches it.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT: {
            EditState& st = g_edits[hwnd];
            const char* text = reinterpret_cast<const char*>(lParam);
            // Selecting the whole text makes ReplaceSelection swap all of it. Its notifications
            // are off because they are sent below, once caret and flags are reset.
            st.anchor = 0;
            st.caret = st.text.size();
            ReplaceSelection(hwnd, Converted(hwnd, text ? text : ""), false, false);
            if (!IsWindow(hwnd)) return TRUE;
            EditState& now = g_edits[hwnd];
            // ReplaceSelection left the caret at the end and the modified flag set; text set by
            // the program starts at the front and counts as unmodified.
            now.anchor = now.caret = 0;
            now.scroll = 0;
            now.modified = false;
            Redraw(hwnd);
            NotifyParent(hwnd, EN_UPDATE);
            if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            const std::string& text = g_edits[hwnd].text;
            // One byte is kept for the terminator: "hello" with wParam 4 copies "hel" and returns
            // 3. The zero test above prevents wParam - 1 from wrapping.
            size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
            text.copy(buffer, n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(g_edits[hwnd].text.size());
        case WM_SETFONT:
            g_edits[hwnd].font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) Redraw(hwnd);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(g_edits[hwnd].font);
        case WM_ENABLE:
            Redraw(hwnd);
            return 0;
        case WM_SETFOCUS:
            dialogs::NoteControlFocus(hwnd);
            Redraw(hwnd);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // The count test avoids creating a fresh entry for a window whose state is already
            // erased.
            if (g_edits.count(hwnd)) g_edits[hwnd].mouseDown = false;
            Redraw(hwnd);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, wParam);
            return 0;
        case WM_CHAR:
            Char(hwnd, wParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // Focus handlers and the parent run inside this call, so the window is checked and the
            // state fetched afterwards.
            SetFocus(hwnd);
            if (!IsWindow(hwnd)) return 0;
            EditState& st = g_edits[hwnd];
            size_t at = CharAt(hwnd, st, GET_X_LPARAM(lParam));
            MoveCaret(hwnd, at, (wParam & MK_SHIFT) != 0);
            g_edits[hwnd].mouseDown = true;
            // Capture keeps the drag going outside the field, where CharAt answers with the first
            // or last position.
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE: {
            EditState& st = g_edits[hwnd];
            if (st.mouseDown) MoveCaret(hwnd, CharAt(hwnd, st, GET_X_LPARAM(lParam)), true);
            return 0;
        }
        case WM_LBUTTONUP:
            if (g_edits[hwnd].mouseDown) {
                g_edits[hwnd].mouseDown = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case EM_GETSEL: {
            EditState& st = g_edits[hwnd];
            DWORD start = static_cast<DWORD>(SelStart(st)), end = static_cast<DWORD>(SelEnd(st));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
            // The packed result has 16 bits for each end, so larger offsets read as 65535; the
            // pointers receive the full values.
            return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
        }
        case EM_SETSEL: {
            // (0, -1) selects everything; a start of -1 removes the selection.
            EditState& st = g_edits[hwnd];
            // The cast through int turns an unsigned 0xFFFFFFFF back into -1.
            long start = static_cast<long>(static_cast<int>(wParam));
            long end = static_cast<long>(static_cast<int>(lParam));
            size_t size = st.text.size();
            if (start < 0) {
                st.anchor = st.caret;
            } else {
                if (end < 0) end = static_cast<long>(size);
                // The order of the ends is kept: (5, 2) puts the caret at 2, before the anchor,
                // and offsets past the end stop at the text size.
                st.anchor = std::min(static_cast<size_t>(start), size);
                st.caret = std::min(static_cast<size_t>(end), size);
            }
            ScrollToCaret(hwnd, st);
            Redraw(hwnd);
            return 0;
        }
        case EM_REPLACESEL: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // Text inserted by the program ignores the limit and the field width but still
            // notifies the parent.
            ReplaceSelection(hwnd, Converted(hwnd, text ? text : ""), false, true);
            return 0;
        }
        case EM_LIMITTEXT: {
            size_t limit = static_cast<size_t>(wParam);
            // Zero asks for the largest limit. Existing text is not cut when the new limit is
            // shorter.
            g_edits[hwnd].limit = limit ? limit : 0x7FFFFFFE;
            return 0;
        }
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(g_edits[hwnd].limit);
        case EM_SETPASSWORDCHAR:
            g_edits[hwnd].passwordChar = static_cast<char>(wParam);
            {
                LONG style = GetWindowLongA(hwnd, GWL_STYLE);
                // The style bit follows the mask character, so both report the same mode; the
                // stored text stays unmasked.
                style = wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD);
                SetWindowLongA(hwnd, GWL_STYLE, style);
            }
            Redraw(hwnd);
            return 0;
        case EM_GETPASSWORDCHAR:
            // The unsigned cast keeps a mask character above 0x7F from coming back negative: 0x95
            // returns 149.
            return static_cast<unsigned char>(g_edits[hwnd].passwordChar);
        case EM_SETREADONLY: {
            LONG style = GetWindowLongA(hwnd, GWL_STYLE);
            // The window style is the sole record of this mode, and ReadOnly reads it afresh, so
            // the next key already obeys it.
            style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
            SetWindowLongA(hwnd, GWL_STYLE, style);
            Redraw(hwnd);
            return TRUE;
        }
        case EM_GETMODIFY:
            return g_edits[hwnd].modified;
        case EM_SETMODIFY:
            g_edits[hwnd].modified = wParam != 0;
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace platform::user::controls
