// System metrics, parameters and colours, message boxes and beeps, the program's module handle
// and rectangle helpers.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "user/user_internal.h"
#include "win_gdi.h"

namespace platform::user {
namespace {

// Answers a program's questions about its system, largely with fixed values of one classic
// desktop, and does rectangle arithmetic. Screen sizes, message boxes and beeps go to the current
// device, so one must be in place before they are asked for. The screen saver flag lives in the
// shared user state, while the program's name is a static string of its own: it begins as
// "program", is replaced through SetProgramName and is compared when a module handle is asked for
// by name. The rectangle helpers keep no state.
std::string& NameStore() {
    static std::string name = "program";
    return name;
}

}  // namespace

// A plain number cast to a handle, the same at every call; it is not the address of a loaded image
// and must not be read through.
HINSTANCE ProgramInstance() {
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}

void SetProgramName(const std::string& name) {
    NameStore() = name;
}

// Returns a reference to the stored string, so a caller that keeps it sees a later SetProgramName.
const std::string& ProgramName() {
    return NameStore();
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;
using platform::CurrentDevice;

int WINAPI GetSystemMetrics(int index) {
    // Fetched at each call, so the sizes below follow the device's present screen.
    platform::PixelBuffer& screen = CurrentDevice().Screen();
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
        case SM_CXFULLSCREEN:
            return screen.width;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return screen.height;
        case SM_CYFULLSCREEN:
            // The screen less the 19-pixel caption: a height of 480 gives 461.
            return screen.height - 19;
        case SM_CXMAXIMIZED:
            // A maximised window extends past the screen by its 4-pixel frame on both sides: 640
            // gives 648.
            return screen.width + 8;
        case SM_CYMAXIMIZED:
            return screen.height + 8;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 16;
        case SM_CYCAPTION:
        case SM_CYMENU:
            return 19;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 18;
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return 112;
        case SM_CYMIN:
        case SM_CYMINTRACK:
            // The same as one 19-pixel caption and two 4-pixel frames.
            return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_MOUSEPRESENT:
        case SM_CMONITORS:
            return 1;
    }
    // An index not listed gives 0, which is also what Win32 returns on failure.
    return 0;
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni) {
    State& s = UserState();
    switch (action) {
        case SPI_SETSCREENSAVERRUNNING: {
            // Read before the flag changes, since the caller may want the old value; a null
            // pvParam means it does not.
            BOOL previous = s.screenSaverRunning;
            s.screenSaverRunning = uiParam != 0;
            // Counts every such call, including one that leaves the flag as it was.
            s.screenSaverRunningCalls++;
            if (pvParam) *static_cast<BOOL*>(pvParam) = previous;
            return TRUE;
        }
        case SPI_GETSCREENSAVERRUNNING:
            if (!pvParam) return FALSE;
            *static_cast<BOOL*>(pvParam) = s.screenSaverRunning;
            return TRUE;
        case SPI_GETSCREENSAVEACTIVE:
            if (!pvParam) return FALSE;
            *static_cast<BOOL*>(pvParam) = TRUE;
            return TRUE;
        case SPI_GETSCREENSAVETIMEOUT:
            if (!pvParam) return FALSE;
            *static_cast<int*>(pvParam) = 600;
            return TRUE;
        case SPI_SETSCREENSAVEACTIVE:
        case SPI_SETSCREENSAVETIMEOUT:
            // Accepted without being stored: the queries above go on answering TRUE and 600
            // seconds.
            return TRUE;
    }
    return FALSE;
}

// The classic grey scheme.
DWORD WINAPI GetSysColor(int index) {
    // The COLOR_ constants index this table directly, so the entries must stay in their numeric
    // order.
    static const COLORREF colours[] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(0, 128, 128),    // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
        RGB(192, 192, 192),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(128, 128, 128),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(0, 0, 0),        // COLOR_3DDKSHADOW
        RGB(223, 223, 223),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
    };
    // The 0 for an index outside the table is also the value of black, so the result alone does
    // not show that the index was wrong.
    if (index < 0 || index >= static_cast<int>(sizeof colours / sizeof colours[0])) return 0;
    return colours[index];
}

HBRUSH WINAPI GetSysColorBrush(int index) {
    static HBRUSH brushes[COLOR_INFOBK + 1] = {};
    if (index < 0 || index > COLOR_INFOBK) return nullptr;
    // Made on first request and then kept. Callers share the handle and must not delete it, or
    // later calls would hand out a dead one.
    if (!brushes[index]) brushes[index] = CreateSolidBrush(GetSysColor(index));
    return brushes[index];
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A null caption becomes "Error", as in Win32, while an empty one stays empty.
    return CurrentDevice().ShowMessageBox(owner, text ? text : "", caption ? caption : "Error",
                                          type);
}

BOOL WINAPI MessageBeep(UINT type) {
    CurrentDevice().Beep(type);
    return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) return ProgramInstance();
    std::string want;
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (const char* p = moduleName; *p; ++p)
        want.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    size_t slash = want.find_last_of("/\\");
    if (slash != std::string::npos) want = want.substr(slash + 1);
    if (want.size() > 4 && want.compare(want.size() - 4, 4, ".exe") == 0)
        want.resize(want.size() - 4);
    std::string have;
    for (char c : ProgramName())
        have.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return want == have ? ProgramInstance() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Rectangles

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) {
    // A null rect is left to SetRect, which answers FALSE.
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* rect) {
    // A width or height of zero or less counts as empty, and so does a null pointer.
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b) return FALSE;
    // Compares edges, not areas: two empty rectangles at different places are not equal.
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL WINAPI PtInRect(const RECT* rect, POINT p) {
    // The left and top edges are inside, the right and bottom ones outside: {0, 0, 10, 10} holds
    // (9, 9) but not (10, 9). Rectangles that share an edge therefore do not both hold a point on
    // it.
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    // Each side moves, so the width changes by twice dx: {0, 0, 10, 10} with -2 and -2 becomes {2,
    // 2, 8, 8}. Nothing stops a large negative value from crossing the edges, which leaves an
    // empty rectangle.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Built in a local first, so dst may be the same rectangle as a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch do not overlap: {0, 0, 10, 10} and {10, 0, 20, 10} give left and
    // right both 10. The caller then gets a cleared dst along with FALSE.
    if (r.left >= r.right || r.top >= r.bottom) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Empty rectangles are left out, or their corners would stretch the result: {0, 0, 0, 0} with
    // {50, 50, 60, 60} gives {50, 50, 60, 60}, not {0, 0, 60, 60}.
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}
