// glimra's frame: start-up, the command line and its modes, the saver window and what ends it.
#include "rain/program/glimra.h"

#include <cstdio>
#include <cstdlib>

#include "rain/messages.h"
#include "rain/program/config_dialog.h"
#include "rain/rain_columns.h"
#include "rain/rain_draw.h"
#include "rain/rain_random.h"
#include "rain/settings_store.h"

// Starts the program, sizes the rain grid from the screen, loads the settings and runs the mode
// named by the command line: the saver, the password change or the configuration dialog. In saver
// mode the window procedure holds the drawing objects from WM_CREATE to WM_DESTROY and draws a
// frame on each timer message. Keys, clicks and enough mouse movement only post WM_CLOSE, so that
// the password check there decides whether the window goes. Destroying the window posts the quit
// message that ends RunSaver's loop. Glimra.moduleInstance must be set before a window or dialog
// is created.
GlimraState Glimra;

namespace {

// The bitmap the glyph surface held before the glyph sheet went in.
HGDIOBJ g_previousGlyphBitmap = nullptr;

// The system's screen-saver password services, looked up by name when they are needed.
using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);
using PwdChangePasswordProc = DWORD(WINAPI*)(LPCSTR, HWND, UINT, UINT);

// An entry point looked up by name, as the type it really has.
template <typename Proc>
Proc EntryPoint(HMODULE library, const char* name) {
    // The step through a plain function pointer avoids compiler warnings about casting between
    // unlike function types. A name that is not found gives null, which both callers test.
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)(void)>(GetProcAddress(library, name)));
}

// A movement of more than 3 pixels (sum of both directions) from the first recorded point ends
// the saver; the point is kept, so that slow drift adds up.
void MovementTest(HWND window) {
    POINT now{};
    // The first call only records the position, because a mouse-move message can arrive when the
    // window appears under a resting cursor.
    if (!Glimra.haveStartPoint) {
        GetCursorPos(&Glimra.startPoint);
        Glimra.haveStartPoint = true;
        return;
    }
    GetCursorPos(&now);
    const long moved =
        std::labs(now.x - Glimra.startPoint.x) + std::labs(now.y - Glimra.startPoint.y);
    // Two pixels right and one down make 3 and the saver stays; two right and two down make 4 and
    // it closes.
    if (moved > 3) PostMessageA(window, WM_CLOSE, 0, 0);
}

// Moves the cursor one pixel after a click, so that the system sees the input; in the
// bottom-right corner, where it cannot go right and down, it goes up and left instead.
void NudgeCursor() {
    POINT at{};
    GetCursorPos(&at);
    SetCursorPos(at.x + 1, at.y + 1);
    POINT back{};
    GetCursorPos(&back);
    // Both coordinates must have been held back, which happens only in the corner. From (100, 100)
    // the test move succeeds and the cursor ends at (101, 99).
    if (back.x != at.x + 1 && back.y != at.y + 1)
        SetCursorPos(at.x - 1, at.y - 1);
    else
        SetCursorPos(at.x + 1, at.y - 1);
}

// Tells the system that a saver is running, creates the window, pumps messages until it is
// destroyed, and then withdraws the notice.
int RunSaver() {
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.hInstance = Glimra.moduleInstance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(Glimra.moduleInstance, MAKEINTRESOURCEA(kInvisibleCursor));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kViewerName;
    RegisterClassExA(&windowClass);

    // The canvas outlives the window on both sides, since the frames drawn in it call
    // AdvanceMessages.
    CreateMessageCanvas();
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kViewerName, kViewerName, WS_POPUP | WS_VISIBLE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, Glimra.moduleInstance, nullptr);
    // A popup window created with CW_USEDEFAULT has no size of its own. Maximizing gives it one,
    // and the WM_SIZE that follows passes it to ResizeRain.
    ShowWindow(window, SW_SHOWMAXIMIZED);
    UpdateWindow(window);

    MSG message;
    // GetMessageA returns 0 for the quit message and -1 for an error; the test ends the loop on
    // both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    DestroyMessageCanvas();
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    return 0;
}

}  // namespace

void ResetGlimraState() {
    Glimra = GlimraState{};
    g_previousGlyphBitmap = nullptr;
    RainDraw = RainDrawState{};
    ResetRainGrid(0, 0, 32);
    RainRandomState = RandomRegister{};
    ResetMessageState();
    ResetRainSettings();
}

// Skips one switch character, takes one letter, then an optional colon, blanks and decimal digits.
// "/c:1234" gives 'c' and 1234, "-S" gives 's' and 0. A null or empty text, or a lone "/", keeps
// mode 0, which GlimraMain answers with the dialog.
CommandLine ParseCommandLine(const char* text) {
    CommandLine parsed;
    if (!text) return parsed;
    const char* at = text;
    if (*at == '-' || *at == '/') ++at;
    if (*at == '\0') return parsed;
    char letter = *at;
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    parsed.mode = letter;
    ++at;
    if (*at == ':') ++at;
    while (*at == ' ' || *at == '\t') ++at;
    unsigned long number = 0;
    while (*at >= '0' && *at <= '9') {
        // Keeps the low 32 bits whatever the width of unsigned long, so 4294967297 becomes 1.
        number = (number * 10 + static_cast<unsigned long>(*at - '0')) & 0xFFFFFFFFul;
        ++at;
    }
    parsed.window = number;
    return parsed;
}

bool VerifyPasswordOnClose(HWND window) {
    // The top bit of GetVersion is clear on the NT family and set on the Windows 95 line.
    if ((GetVersion() & 0x80000000u) == 0) return true;
    HMODULE library = LoadLibraryA("PASSWORD.CPL");
    // Without the library or its entry point nobody can check the password, so the answer is no
    // and the saver stays open.
    if (!library) return false;
    auto verify = EntryPoint<VerifyScreenSavePwdProc>(library, "VerifyScreenSavePwd");
    if (!verify) {
        FreeLibrary(library);
        return false;
    }
    // The answer is fetched before the library is released, because the function pointer is no
    // longer valid afterwards.
    const BOOL allowed = verify(window);
    FreeLibrary(library);
    return allowed != FALSE;
}

int ChangeSaverPassword(HWND owner) {
    HMODULE library = LoadLibraryA("MPR.DLL");
    if (!library) return 0;
    auto change = EntryPoint<PwdChangePasswordProc>(library, "PwdChangePasswordA");
    if (!change) {
        FreeLibrary(library);
        return 0;
    }
    // The service's own result is not looked at, so the 1 returned below does not tell whether the
    // password was changed.
    change("SCRSAVE", owner, 0, 0);
    FreeLibrary(library);
    return 1;
}

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            HDC dc = GetDC(window);
            RainDraw.glyphSurface = CreateCompatibleDC(dc);
            LoadGlyphSheet(dc);
            // The bitmap that was in the surface is kept, so that WM_DESTROY can put it back
            // before deleting the glyph sheet.
            g_previousGlyphBitmap = SelectObject(RainDraw.glyphSurface, RainDraw.glyphBitmap);
            ReleaseDC(window, dc);
            RainDraw.overlay = AdvanceMessages;
            InitColumns(window, RainSettings.decodeSpeed);
            SetCursor(nullptr);
            return 0;
        }
        case WM_SIZE:
            ResizeRain(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_TIMER:
            DrawFrame(window);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Posting WM_CLOSE instead of destroying the window sends every way out through the
            // password check.
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            NudgeCursor();
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        case WM_MOUSEMOVE:
            MovementTest(window);
            break;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
            // A wParam of 0 means the window is losing the activation. That alone does not close
            // the saver; the cursor must also have moved far enough from the recorded point.
            if (wParam == 0) MovementTest(window);
            break;
        case WM_CLOSE:
            // Returns without DefWindowProcA, which would destroy the window even after a refused
            // password. After a refusal the rain just goes on.
            if (VerifyPasswordOnClose(window)) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // The timer stops before the surfaces are freed, and the old bitmap goes back in
            // before the glyph bitmap is deleted, as a selected bitmap cannot be.
            KillTimer(window, kFrameTimer);
            if (RainDraw.glyphSurface) SelectObject(RainDraw.glyphSurface, g_previousGlyphBitmap);
            DeleteDC(RainDraw.glyphSurface);
            DeleteObject(RainDraw.glyphBitmap);
            DeleteObject(RainDraw.palette);
            RainDraw.glyphSurface = nullptr;
            RainDraw.glyphBitmap = nullptr;
            RainDraw.palette = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int GlimraMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    Glimra.moduleInstance = instance;
    // One saver at a time, whatever this copy was asked to do.
    if (FindWindowExA(nullptr, nullptr, kViewerName, kViewerName)) return 0;

    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    SetRect(&Glimra.screenRect, 0, 0, width, height);
    // One more row than fits, so that a partly shown bottom row has cells too.
    ResetRainGrid(width / cellWidth, height / cellHeight + 1, RainSettings.density);

    LoadRainSettings();
    // The grid was set up before the settings were loaded, so the loaded density has to be copied
    // in afterwards.
    Rain.density = RainSettings.density;

    const char* text = commandLine ? commandLine : "";
    const CommandLine parsed = ParseCommandLine(text);
    OutputDebugStringA("Glimra Screen Saver 1.2\n");
    OutputDebugStringA(text);
    char line[64];
    std::snprintf(line, sizeof line, "**** %c %u\n", parsed.mode,
                  static_cast<unsigned>(parsed.window));
    OutputDebugStringA(line);

    switch (parsed.mode) {
        case 's':
            return RunSaver();
        // This mode ends at once without drawing anything.
        case 'p':
            return 0;
        case 'a':
            return ChangeSaverPassword(
                reinterpret_cast<HWND>(static_cast<uintptr_t>(parsed.window)));
        // Takes 'c', an empty command line and any unknown letter. Without a window number the
        // dialog belongs to whatever window is in front.
        default: {
            HWND owner = parsed.window
                             ? reinterpret_cast<HWND>(static_cast<uintptr_t>(parsed.window))
                             : GetForegroundWindow();
            RunConfigDialog(owner);
            return 0;
        }
    }
}
