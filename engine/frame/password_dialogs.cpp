// The password prompt that guards the running saver (PASSWORDDIALOG) and the dialog that sets,
// changes or clears the password (CHANGEPASSWORDDIALOG).
#include "engine/base/settings.h"
#include "engine/frame/dialogs.h"
#include "engine/frame/frame.h"

namespace {

// Every text is read with room for 39 characters.
constexpr int kTextBuffer = kPasswordMaxChars + 1;

void LimitField(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kPasswordMaxChars, 0);
}

void ReadField(HWND dialog, int id, char* text) {
    text[0] = '\0';
    GetDlgItemTextA(dialog, id, text, kTextBuffer);
}

bool PasswordStored() {
    return Settings.password[0] != '\0';
}

// The change dialog's four enable states, worked out from nothing each time.
struct EnableStates {
    bool old = false;     // 201 and its label 203
    bool fresh = false;   // 202 and 204
    bool verify = false;  // 205 and 206
    bool ok = false;      // button 1
};

void Apply(HWND dialog, const EnableStates& states) {
    EnableWindow(GetDlgItem(dialog, kIdOldPassword), states.old);
    EnableWindow(GetDlgItem(dialog, kIdOldLabel), states.old);
    EnableWindow(GetDlgItem(dialog, kIdNewPassword), states.fresh);
    EnableWindow(GetDlgItem(dialog, kIdNewLabel), states.fresh);
    EnableWindow(GetDlgItem(dialog, kIdVerifyPassword), states.verify);
    EnableWindow(GetDlgItem(dialog, kIdVerifyLabel), states.verify);
    EnableWindow(GetDlgItem(dialog, IDOK), states.ok);
}

// The new and verify fields agree: both the same without regard to case, or the new one empty
// (which removes the password).
bool NewPasswordAgreed(const char* fresh, const char* verify) {
    return fresh[0] == '\0' || lstrcmpiA(fresh, verify) == 0;
}

}  // namespace

INT_PTR CALLBACK PASSWORDDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            RECT r;
            GetWindowRect(dialog, &r);
            const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
            const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
            SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            LimitField(dialog, kIdPromptField);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
                case kIdPromptField:
                    if (HIWORD(wParam) != EN_UPDATE) return FALSE;
                    // Kept after the prompt: Enter without typing tries the same text again.
                    ReadField(dialog, kIdPromptField, Frame.typedPassword);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

INT_PTR CALLBACK CHANGEPASSWORDDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    EnableStates states;
    if (message == WM_INITDIALOG) {
        LimitField(dialog, kIdOldPassword);
        LimitField(dialog, kIdNewPassword);
        LimitField(dialog, kIdVerifyPassword);
        if (PasswordStored()) {
            states.old = true;
        } else {
            states.fresh = true;
            states.ok = true;
        }
        Apply(dialog, states);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;

    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    char old[kTextBuffer], fresh[kTextBuffer], verify[kTextBuffer];
    if (id == kIdOldPassword && code == EN_UPDATE) {
        ReadField(dialog, kIdOldPassword, old);
        states.old = true;
        // The new field unlocks as soon as the old password is right.
        states.fresh = PasswordMatches(old);
        Apply(dialog, states);
    } else if ((id == kIdNewPassword || id == kIdVerifyPassword) &&
               (code == EN_UPDATE || code == EN_SETFOCUS)) {
        ReadField(dialog, kIdNewPassword, fresh);
        ReadField(dialog, kIdVerifyPassword, verify);
        states.fresh = true;
        states.verify = fresh[0] != '\0';
        states.ok = NewPasswordAgreed(fresh, verify);
        Apply(dialog, states);
    } else if (id == IDOK) {
        ReadField(dialog, kIdOldPassword, old);
        if (PasswordStored() && !PasswordMatches(old)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        ReadField(dialog, kIdNewPassword, fresh);
        ReadField(dialog, kIdVerifyPassword, verify);
        // Enter reaches here even while OK is off: a new password that the second field does
        // not repeat is not taken, or one mistyped key would lock the user out.
        if (!NewPasswordAgreed(fresh, verify)) return TRUE;
        ScramblePassword(fresh);
        EndDialog(dialog, 0);
    } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
    }
    return TRUE;
}
