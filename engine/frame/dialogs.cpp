// How the frame shows the dialogs: the configuration dialog at the start (modal, no owner), and
// the password prompt for the end request (modal over the saver window).
#include "engine/frame/dialogs.h"

#include "engine/frame/frame.h"

void RunConfigurationDialog() {
    DialogBoxParamA(Frame.instance, kConfigureTemplate, nullptr, SCREENSAVERCONFIGUREDIALOG, 0);
}

bool PasswordPrompt() {
    // Owned by the saver window, which is disabled while the prompt is open: a click on the saver
    // would otherwise bring the full-screen window over the prompt and take the keyboard with
    // it, and the user could no longer answer.
    HWND owner = Frame.mainWindow && IsWindow(Frame.mainWindow) ? Frame.mainWindow : nullptr;
    const INT_PTR result =
        DialogBoxParamA(Frame.instance, kPromptTemplate, owner, PASSWORDDIALOG, 0);
    // -1: the prompt could not be shown. Taking that for an answer would try the text typed at
    // an earlier prompt without asking.
    if (result == 0 || result == -1) return false;
    return PasswordMatches(Frame.typedPassword);
}

INT_PTR CALLBACK ADSCONTROLDIALOG(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
