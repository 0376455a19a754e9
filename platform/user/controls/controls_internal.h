// What the standard controls share inside the layer: their registration, the parent
// notifications, the colours asked of the parent and the font each control draws with.
#pragma once

#include <string>

#include "win_gdi.h"
#include "win_user.h"

namespace platform::user::controls {

// Registers the layer's own control classes (Static, Button, Edit, ComboBox, the drop-down list,
// the trackbar and the up-down control) when they are not registered yet. The window manager's
// reset drops every class, so this runs again before the first control of a run.
void EnsureControlClasses();

// Answers WM_PAINT: paint draws the whole control into the paint DC (the controls draw every
// pixel themselves, so their WM_ERASEBKGND does nothing).
inline LRESULT PaintControl(HWND hwnd, void (*paint)(HWND, HDC)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) paint(hwnd, dc);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr const char* kComboListClass = "ComboLBox";

// WM_COMMAND (id, code) to the control's parent.
void NotifyParent(HWND control, UINT code);
// Asks the parent for the control's colours (WM_CTLCOLOR*) with the DC; the parent's brush, or
// the system's default for the kind when the parent gives none.
HBRUSH ParentColours(HWND control, HDC dc, UINT ctlColorMessage);
// Selects the control's font into the DC (the system font when it has none); returns the
// previous font for the caller to put back.
HGDIOBJ SelectControlFont(HDC dc, HFONT font);
// The text with '&' prefixes, as Windows texts carry their mnemonic.
std::string WindowText(HWND hwnd);
// Whether the control has the focus now.
bool HasFocus(HWND hwnd);
bool Enabled(HWND hwnd);

}  // namespace platform::user::controls

namespace platform::user::dialogs {

// A control got the focus: in a dialog, the default push button follows a push button that
// has the focus, and returns to the dialog's default when the focus leaves push buttons.
void NoteControlFocus(HWND control);
bool IsDialogWindow(HWND hwnd);

}  // namespace platform::user::dialogs
