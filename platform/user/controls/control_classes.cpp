// Registration of the standard control classes and the helpers they share.
#include <vector>

#include "user/controls/controls_internal.h"

namespace platform::user::controls {

// Registers a window class for each row of a fixed table and skips names that are already
// registered, so it can be called repeatedly. The two common-control entry points at the end lead
// to the same registration. The helpers between them serve the window procedures: they send
// notifications and colour requests to the parent and wrap small queries about font, text, focus
// and enabled state. They keep no state of their own.
void EnsureControlClasses() {
    struct ClassRow {
        const char* name;
        WNDPROC proc;
        UINT style;
        LPCSTR cursor;
    };
    static const ClassRow rows[] = {
        {"Static", StaticProc, 0, IDC_ARROW},
        {"Button", ButtonProc, 0, IDC_ARROW},
        {"Edit", EditProc, 0, IDC_IBEAM},
        {"ComboBox", ComboBoxProc, 0, IDC_ARROW},
        {kComboListClass, ComboListProc, CS_SAVEBITS, IDC_ARROW},
        {TRACKBAR_CLASSA, TrackbarProc, 0, IDC_ARROW},
        {UPDOWN_CLASSA, UpDownProc, 0, IDC_ARROW},
    };
    for (const ClassRow& row : rows) {
        WNDCLASSA existing;
        if (GetClassInfoA(nullptr, row.name, &existing)) continue;
        WNDCLASSA wc{};
        // CS_GLOBALCLASS lets windows created with another module's instance find the class, since
        // no instance is set here.
        wc.style = row.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = row.proc;
        wc.hCursor = LoadCursorA(nullptr, row.cursor);
        wc.lpszClassName = row.name;
        RegisterClassA(&wc);
    }
}

void NotifyParent(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    // SendMessage returns after the parent has handled the code, and the handler may destroy the
    // control meanwhile, so a caller that goes on must check IsWindow.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

HBRUSH ParentColours(HWND control, HDC dc, UINT ctlColorMessage) {
    HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    // The parent may also set text and background colours in the DC while answering, so callers
    // ask before drawing.
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, ctlColorMessage,
                                                      reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(control)));
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(DefWindowProcA(control, ctlColorMessage,
                                                        reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(control)));
    return brush;
}

HGDIOBJ SelectControlFont(HDC dc, HFONT font) {
    return SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
}

std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // The extra byte holds the terminator. "OK" gives n = 2, a buffer of 3 and a final size of 2.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return text;
}

bool HasFocus(HWND hwnd) {
    return GetFocus() == hwnd;
}

bool Enabled(HWND hwnd) {
    return IsWindowEnabled(hwnd) != FALSE;
}

}  // namespace platform::user::controls

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    // The size must match exactly; the requested class set is not consulted, so every call
    // registers the full table.
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    platform::user::controls::EnsureControlClasses();
    return TRUE;
}

void WINAPI InitCommonControls(void) {
    platform::user::controls::EnsureControlClasses();
}
