// Driving programs on the headless device, in-process, from tests and tools.
//
// The headless device has one screen in memory, takes its keyboard and mouse input from the
// calls below, and runs the platform's clock in virtual time: whenever the program would wait
// (GetMessageA / WaitMessage with nothing to retrieve) the clock jumps to the next due timer or
// scripted event, and a PeekMessageA that finds nothing lets one millisecond pass. An hour of a
// 50 ms animation therefore runs in a few seconds.
//
// Typical use:
//   platform::headless::Start({.width = 640, .height = 480});
//   platform::headless::After(200, [] { platform::headless::KeyPress(VK_SPACE); });
//   auto result = platform::headless::RunWinMain(TidePlayMain, "/s", 5000);
//   EXPECT_EQ(result.reason, platform::headless::EndReason::Exited);
//   platform::headless::Stop();
#pragma once

#include <winapi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::headless {

struct Options {
    int width = 640;  // screen size in pixels
    int height = 480;
    bool virtualClock = true;  // false: real time (waits really wait)
    // Name of the program for the previous-instance rule (its lock file in the runtime folder).
    std::string programName = "program";
};

// Resets everything of the user layer (windows, classes, queues, timers, cursor, focus and
// activation, scripted events, records) and starts the headless device as the current device.
void Start(const Options& options = {});
// Drops every window without sending messages, as the end of a process would, releases the
// instance lock, clears the records and puts the clock back to real time. Safe to call twice.
void Stop();
bool IsStarted();

// ---------------------------------------------------------------------------------------------
// Time and the message loop

uint64_t Now();  // the platform clock in milliseconds
// Moves the clock forward without running anything (timers become due).
void Advance(uint64_t ms);

// Runs a message loop on the calling thread (get, translate, dispatch) for `ms` of virtual
// time, or until WM_QUIT is retrieved. Scripted events due meanwhile run at their time.
struct LoopResult {
    bool quit = false;  // WM_QUIT was retrieved
    int exitCode = 0;   // its wParam
};
LoopResult RunFor(uint64_t ms);
// Retrieves and dispatches everything that is ready now (no time passes).
LoopResult Pump();

// Runs `action` at virtual time `atMs` (absolute) or after `delayMs`, from inside whatever wait
// or peek of the program's message loop reaches that time. Actions may inject input, capture
// the screen, inspect windows or post messages.
void At(uint64_t atMs, std::function<void()> action);
void After(uint64_t delayMs, std::function<void()> action);

// ---------------------------------------------------------------------------------------------
// Running a whole program

enum class EndReason {
    Returned,   // the entry returned: exitCode is its result
    Exited,     // the program called ExitProcess: exitCode is its argument
    TimeLimit,  // still running when `limitMs` of virtual time had passed
    Idle,       // it waited with no timer, no window input and no scripted event left
};
struct ProgramResult {
    EndReason reason = EndReason::Returned;
    int exitCode = 0;
    uint64_t endMs = 0;  // clock reading when it ended, relative to the start of the run
};

// Calls `entry` and ends the run after `limitMs` of virtual time. Windows left by the program are
// dropped as at the end of a process (no messages), its timers too.
ProgramResult RunProgram(const std::function<int()>& entry, uint64_t limitMs);
// As the platform's main() does: takes the instance lock of Options::programName (the previous
// instance handle is non-NULL when another copy holds it), calls the program's entry (its
// WinMain, or the routine WinMain calls) with the command line and SW_SHOWNORMAL, and releases
// the lock at the end.
using WinMainRoutine = int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int);
ProgramResult RunWinMain(WinMainRoutine entry, const char* commandLine, uint64_t limitMs);
// Takes or releases the instance lock of `programName` for a pretend copy running elsewhere;
// false when it is taken already. throughFile: take the lock file in the per-user runtime folder
// that separate processes see (as the platform's main() does) instead of the in-process lock.
bool HoldInstanceLock(const char* programName, bool throughFile = false);
void ReleaseInstanceLock(const char* programName);

// ---------------------------------------------------------------------------------------------
// Input (delivered as hardware input: to the focus window, the window under the cursor, or the
// window that has the capture)

void KeyDown(int virtualKey);
void KeyUp(int virtualKey);
void KeyPress(int virtualKey);  // down then up
// Types the text: a key press for each character (letters, digits, space and common signs),
// with shift where the character needs it.
void TypeText(const char* text);
void MouseMove(int x, int y);  // screen coordinates
enum class Button { Left, Right, Middle };
void MouseDown(Button button);
void MouseUp(Button button);
void Click(Button button);
// Another program takes the activation (the program's windows get WM_NCACTIVATE FALSE,
// WM_ACTIVATE WA_INACTIVE, WM_ACTIVATEAPP FALSE and WM_KILLFOCUS), or the user switches back.
void DeactivateApp();
void ActivateApp(HWND hwnd);

// ---------------------------------------------------------------------------------------------
// Screen

int ScreenWidth();
int ScreenHeight();
uint32_t ScreenPixel(int x, int y);  // 0x00RRGGBB; 0 outside the screen
const uint32_t* ScreenPixels();      // row-major, ScreenWidth() pixels a row
bool CaptureScreen(const char* pngPath);
bool CaptureBitmap(HBITMAP bitmap, const char* pngPath);
bool CursorVisible();  // ShowCursor counter >= 0 and a cursor set

// ---------------------------------------------------------------------------------------------
// What the program did

struct SoundPlay {
    uint64_t timeMs = 0;  // clock reading at the call
    UINT flags = 0;
    size_t bytes = 0;   // size of the wave image (or the file)
    uint64_t hash = 0;  // FNV-1a of those bytes
    std::vector<uint8_t> data;
    std::string fileName;     // without SND_MEMORY
    uint64_t durationMs = 0;  // from the wave header
    bool cutOff = false;      // a later sound (or a stop) ended it before its end
};
const std::vector<SoundPlay>& Sounds();
// Drops the records of the sounds played so far but the last, so that a run of days or weeks
// keeps its memory.
void ForgetSounds();

struct MessageBoxShown {
    uint64_t timeMs = 0;
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;
};
const std::vector<MessageBoxShown>& MessageBoxes();
// The next message boxes answer these (in order); afterwards IDOK (IDYES / IDRETRY for boxes
// without an OK button).
void AnswerMessageBoxes(std::vector<int> answers);

struct BeepSounded {
    uint64_t timeMs = 0;
    UINT type = 0;
};
const std::vector<BeepSounded>& Beeps();

// The last SPI_SETSCREENSAVERRUNNING value and how often it was set.
bool ScreenSaverRunning();
int ScreenSaverRunningCalls();

struct WindowInfo {
    HWND hwnd = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // screen coordinates
    bool visible = false;
};
// Every window created since Start (destroyed ones included, with their last state).
std::vector<WindowInfo> CreatedWindows();
// The top-level windows that exist now, in creation order.
std::vector<WindowInfo> TopLevelWindows();

// Sees every message delivered to a window procedure (sent or dispatched), before the procedure.
void SetMessageObserver(std::function<void(HWND, UINT, WPARAM, LPARAM)> observer);

}  // namespace platform::headless
