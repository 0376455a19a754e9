// The engine's frame: program entry and command line, the one full-screen saver window and its
// window procedure, the default screen-saver handling of input (what ends the saver), the end
// request, the run loop driven by window timer 1, and the error box of a failed start.
#pragma once

#include <winapi.h>

#include <cstdint>

// The class name and window title of the saver window.
inline constexpr const char* kSaverClassName = "ScreenSaver.Tidelark";
inline constexpr UINT_PTR kFrameTimerId = 1;
inline constexpr UINT kFrameTimerMs = 50;
inline constexpr int kAppIconId = 100;
// String resources of the error box.
inline constexpr uint16_t kStringMissingData = 1001;
inline constexpr uint16_t kStringNoMemory = 1002;
// A mouse move ends the saver when |dx| + |dy| from the recorded origin is more than this.
inline constexpr int kMouseJitter = 3;
// Free memory the start asks for: below the first the saver does not run; below the second it
// runs without mirrored sprite copies.
inline constexpr uint32_t kMemoryToRun = 2500000;
inline constexpr uint32_t kMemoryToFlip = 3250000;
// The saved drive and folder: at most 80 characters.
inline constexpr int kSavedFolderSize = 80;

// The error shown after the message loop: a string resource id and a message-box style.
struct PendingErrorRecord {
    uint16_t stringId = 0;  // 0: no error
    uint16_t style = 0;
};

// Process-wide state of the frame.
struct FrameState {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;    // the saver window; none until created
    HWND drawWindow = nullptr;    // the window the drawing layer draws into
    bool mouseOriginSet = false;  // a cursor position was recorded since the last end request
    POINT mouseOrigin{0, 0};      // screen coordinates
    bool pumpActive = false;      // InputPump is dispatching
    bool started = false;         // the start-up on the first WM_USER has begun
    int16_t windowWidth = 0;      // client size from the last restored or maximised WM_SIZE
    int16_t windowHeight = 0;
    int16_t sceneWidth = 0;  // set by the start-up
    int16_t sceneHeight = 0;
    bool endGuard = false;  // EndSaverRequest is running
    // What was last typed into the password prompt; kept from one prompt to the next.
    char typedPassword[40] = "";
    PendingErrorRecord pendingError;
    void (*frameHook)() = nullptr;
    void (*shutdownHook)() = nullptr;
};
extern FrameState Frame;

// The names the other layers use for three of the frame's fields: the pending error, and the
// routines run once per timer step once start-up has succeeded and by the window's destruction.
extern PendingErrorRecord& PendingError;
extern void (*&FrameHook)();
extern void (*&ShutdownHook)();

// Program entry (WinMain of tideplay calls it). Returns the exit code.
int WINAPI TidePlayMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                        int showCommand);

// What the command line asks for: the first character, after one optional '-' or '/'.
enum class SaverMode { Configure, Run, ConfigureThenRun };
SaverMode ParseSaverCommandLine(const char* commandLine);

// The steps of the entry, for tests that drive the window without a message loop.
bool RegisterSaverClass(HINSTANCE instance);
HWND CreateSaverWindow(HINSTANCE instance);
// Shows the error box when PendingError is set (beep first, then the box).
void ShowPendingError();

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SaverDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Asks for the password when one is set; when the user may leave, closes the saver window and
// ends the process. Calls made while one runs are ignored.
void EndSaverRequest();
// The input pump installed for the lower layers (SetInputPumpHook): handles the first pending
// key message, or else the first pending mouse message.
void FrameInputPump();
// The archive's data-file-lost hook (SetDataFileLostHook): while the saver window exists, ends
// the saver with the missing-data message. The window is closed through the message queue.
void FrameDataFileLost(const char* dataFileName);
// One step of the run loop on WM_TIMER.
void RunLoopStep();

// The configuration dialog (shown with no owner); returns when it closes.
void RunConfigurationDialog();
// The password prompt: true when the typed password matches the stored one.
bool PasswordPrompt();
// The start-up of the engine's subsystems on the first WM_USER: checks the free memory, marks
// the frame started and runs EngineStartup; a failure leaves the error pending and destroys the
// window.
void EngineStart();
// Saves the current drive and folder, makes SourceDir current and sets up every subsystem in
// turn, showing the title screen while the rest loads. 1 on success, 0 on failure (a failure
// after the surfaces were made has already run EngineShutdown).
int EngineStartup();
// The shutdown hook: releases every subsystem (each step does nothing for a part not set up, so
// running it twice is harmless) and makes the saved drive and folder current again.
void EngineShutdown();
// The drive and folder saved by the last start-up, empty once shutdown has restored it.
const char* EngineSavedFolder();
// Tests of the frame alone: when set, the first WM_USER runs this instead of the engine's
// start-up. Null restores the real start-up. ResetFrameState leaves it alone.
void SetEngineStartForTests(void (*start)());

// The scene (640 x 480) is centred in the window: window rectangle to scene rectangle.
RECT WindowToScene(const RECT& windowRect);

// Puts the frame back to its state at program start (for tests running the engine in-process):
// every field of Frame, the pending error and both hooks. Touches no other layer.
void ResetFrameState();
