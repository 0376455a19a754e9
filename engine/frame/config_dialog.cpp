// SCREENSAVERCONFIGUREDIALOG: the start of day with two spin buttons, the background and sound
// switches, and the way into the change-password dialog. The settings are read when it opens
// and written only by OK.
#include "engine/base/settings.h"
#include "engine/frame/dialogs.h"
#include "engine/frame/frame.h"

namespace {

UINT CheckState(bool on) {
    return on ? BST_CHECKED : BST_UNCHECKED;
}

bool PasswordStored() {
    return Settings.password[0] != '\0';
}

}  // namespace

void SetStartTimeText(HWND dialog, int value) {
    const StartTimeStep step = NormaliseStartTime(value);
    if (step.wrapped) MessageBeep(0);
    Settings.startTime = step.value;
    char text[16];
    StartTimeText(step.hours, step.minutes, text, sizeof text);
    SetDlgItemTextA(dialog, kIdStartTimeText, text);
}

void DrawArrowButton(const DRAWITEMSTRUCT* item, bool down) {
    if (!item) return;
    DrawArrowButtonInto(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) != 0,
                        (item->itemState & ODS_FOCUS) != 0, down);
}

INT_PTR CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ReadSettings();
            CheckDlgButton(dialog, kIdBackground, CheckState(Settings.background != 0));
            CheckDlgButton(dialog, kIdPasswordBox, CheckState(PasswordStored()));
            CheckDlgButton(dialog, kIdSounds, CheckState(Settings.sounds != 0));
            SetStartTimeText(dialog, Settings.startTime);
            return TRUE;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            DrawArrowButton(item, item && item->CtlID == static_cast<UINT>(kIdArrowDown));
            return TRUE;
        }
        case WM_COMMAND:
            break;
        default:
            return FALSE;
    }

    int id = LOWORD(wParam);
    if (id == IDOK) {
        // Enter: only OK and Cancel act on it; on any other control it does nothing.
        const int focus = GetDlgCtrlID(GetFocus());
        if (focus != kIdConfigOk && focus != kIdConfigCancel) return FALSE;
        id = focus;
    }
    switch (id) {
        case kIdArrowUp:
            SetStartTimeText(dialog, Settings.startTime + kStartTimeStep);
            break;
        case kIdArrowDown:
            SetStartTimeText(dialog, Settings.startTime - kStartTimeStep);
            break;
        case kIdPasswordBox:
            // Owned by this dialog, which is disabled meanwhile: OK or Cancel here must not end
            // the configuration under an open change dialog.
            DialogBoxParamA(Frame.instance, kChangePasswordTemplate, dialog, CHANGEPASSWORDDIALOG,
                            0);
            // The box shows whether a password is stored, whatever the dialog did.
            CheckDlgButton(dialog, kIdPasswordBox, CheckState(PasswordStored()));
            break;
        case kIdBackground:
        case kIdSounds:
            Settings.background = IsDlgButtonChecked(dialog, kIdBackground) == BST_CHECKED;
            Settings.sounds = IsDlgButtonChecked(dialog, kIdSounds) == BST_CHECKED;
            break;
        case kIdConfigOk:
            WriteSettings();
            EndDialog(dialog, 0);
            break;
        case kIdConfigCancel:
        case IDCANCEL:
            EndDialog(dialog, 0);
            break;
    }
    return TRUE;
}
