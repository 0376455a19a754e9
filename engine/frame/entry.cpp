// Program entry: command line, previous instance, class and window, the message loop and the
// error box.
#include <cstdio>

#include "engine/archive/resource_stream.h"
#include "engine/base/hooks.h"
#include "engine/base/trace.h"
#include "engine/frame/frame.h"

SaverMode ParseSaverCommandLine(const char* commandLine) {
    const char* p = commandLine ? commandLine : "";
    if (*p == '-' || *p == '/') ++p;
    if (*p == 'c' || *p == 'C') return SaverMode::Configure;
    if (*p == 's' || *p == 'S') return SaverMode::Run;
    return SaverMode::ConfigureThenRun;
}

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kAppIconId));
    wc.hCursor = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSaverClassName;
    return RegisterClassA(&wc) != 0;
}

HWND CreateSaverWindow(HINSTANCE instance) {
    HWND hwnd = CreateWindowExA(0, kSaverClassName, kSaverClassName, WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, instance, nullptr);
    Frame.mainWindow = hwnd;
    return hwnd;
}

void ShowPendingError() {
    if (!PendingError.stringId) return;
    char text[256] = "";  // stays empty when the string is missing
    LoadStringA(Frame.instance, PendingError.stringId, text, sizeof text);
    UINT style = PendingError.style | MB_TASKMODAL;
    MessageBeep(style);
    MessageBoxA(GetActiveWindow(), text, "Tidelark", style);
}

int WINAPI TidePlayMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                        int showCommand) {
    // TIDE_DEBUG=1 sends the engine's trace to standard error for this run.
    TraceFromEnvironment();
    Frame.instance = instance;
    if (previousInstance) {
        // One saver at a time: the copy already running goes on, this one ends at once.
        std::fprintf(stderr, "tideplay: another copy is already running; this one ends\n");
        return 1;
    }
    SetInputPumpHook(FrameInputPump);
    SetDataFileLostHook(FrameDataFileLost);

    switch (ParseSaverCommandLine(commandLine)) {
        case SaverMode::Configure:
            RunConfigurationDialog();
            return 0;
        case SaverMode::ConfigureThenRun:
            RunConfigurationDialog();
            break;
        case SaverMode::Run:
            break;
    }

    if (!RegisterSaverClass(instance)) return 1;
    HWND hwnd = CreateSaverWindow(instance);
    if (!hwnd) return 1;
    // The start-up work runs when this arrives, after the window has been created and sized.
    PostMessageA(hwnd, WM_USER, 0, 0);

    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    ShowPendingError();
    return static_cast<int>(msg.wParam);
}
