// What ends the saver: SaverDefaultProc, the end request and the input pump.
#include <cstdlib>

#include "engine/base/settings.h"
#include "engine/frame/frame.h"

namespace {

bool PasswordSet() {
    return Settings.password[0] != '\0';
}

}  // namespace

LRESULT CALLBACK SaverDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        case WM_SETCURSOR:
            SetCursor(nullptr);  // no cursor over the saver
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            EndSaverRequest();
            break;
        case WM_MOUSEMOVE: {
            // The position is asked from the system, not taken from the message.
            POINT now;
            GetCursorPos(&now);
            if (!Frame.mouseOriginSet) {
                Frame.mouseOrigin = now;
                Frame.mouseOriginSet = true;
            } else if (std::abs(now.x - Frame.mouseOrigin.x) +
                           std::abs(now.y - Frame.mouseOrigin.y) >
                       kMouseJitter) {
                EndSaverRequest();
                Frame.mouseOriginSet = false;
            }
            break;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE && !PasswordSet()) EndSaverRequest();
            break;
        case WM_ACTIVATEAPP:
            if (wParam == 0 && !PasswordSet()) EndSaverRequest();
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void EndSaverRequest() {
    // The password prompt's own message loop can deliver more input while it is open.
    if (Frame.endGuard) return;
    Frame.endGuard = true;
    struct ClearGuard {
        ~ClearGuard() { Frame.endGuard = false; }
    } clearGuard;

    bool allowed = !PasswordSet();
    if (!allowed) allowed = PasswordPrompt();
    if (allowed) {
        LRESULT result = SendMessageA(Frame.mainWindow, WM_CLOSE, 0, 0);
        // The process ends only once the window is really gone. When the request came from the
        // window's own destruction (it loses the activation first), ending here would skip
        // WM_DESTROY and lose the settings; the message loop ends the program instead.
        if (!PendingError.stringId && !IsWindow(Frame.mainWindow))
            ExitProcess(static_cast<UINT>(result));
    } else {
        MessageBeep(MB_ICONEXCLAMATION);
    }
    // The origin counts from the last end request: whatever moved the cursor meanwhile (the
    // prompt, most of all) is not a move of its own.
    Frame.mouseOriginSet = false;
}

void FrameInputPump() {
    Frame.pumpActive = true;
    MSG msg;
    bool got = PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) ||
               PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE);
    if (got) {
        if (msg.message == WM_QUIT) {
            // A peek returns a pending quit whatever its range; it belongs to the message loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    Frame.pumpActive = false;
}

void FrameDataFileLost(const char*) {
    // Only a running saver ends; the configuration dialog has no window to close.
    if (!Frame.mainWindow || !IsWindow(Frame.mainWindow)) return;
    if (!PendingError.stringId)
        PendingError = PendingErrorRecord{kStringMissingData, MB_ICONEXCLAMATION};
    // The read that noticed the loss is still on the stack: destroying the window here would run
    // the shutdown under it. The close comes through the message loop once that work returns,
    // and the loop then shows the error box.
    PostMessageA(Frame.mainWindow, WM_CLOSE, 0, 0);
}
