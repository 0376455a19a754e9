// glimra's frame: the program entry and its four modes, the full-screen saver window, the rules
// that end it (keys, buttons, a mouse movement of 4 pixels, losing the activation, the system's
// password check), the frame timer, and the change-password mode.
#pragma once

#include <winapi.h>

// Both the class and the name of the saver window; a window of that class and name means a copy
// of the saver is running already.
constexpr const char* kViewerName = "Glimra Viewer";
constexpr int kInvisibleCursor = 105;
constexpr int kProgramIcon = 106;
constexpr int kConfigDialog = 101;
constexpr int kProductNameString = 1;

// Program-wide state, alive for the whole run.
struct GlimraState {
    HINSTANCE moduleInstance = nullptr;
    RECT screenRect{};
    // The cursor position of the first mouse-move (or deactivation) message; never moved after.
    POINT startPoint{};
    bool haveStartPoint = false;
};
extern GlimraState Glimra;

// Puts the program's state (and the rain's, the messages' and the settings') back to a fresh
// start, as a new process has it.
void ResetGlimraState();

// The mode switch of a command line: "/s", "-S", "s", "/c:1234", "/p 1234", ...
struct CommandLine {
    char mode = 0;             // the mode letter in lower case; 0 for an empty line
    unsigned long window = 0;  // the number after it, 0 when there is none
};
CommandLine ParseCommandLine(const char* text);

// The program: start-up, then the mode the command line asks for. Returns the exit code.
int GlimraMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// True when the saver may close: on the NT family at once (the system locks the desktop itself),
// otherwise as the system's screen-saver password check answers.
bool VerifyPasswordOnClose(HWND window);
// The change-password mode: 1 when the system's password-change service was found and called.
int ChangeSaverPassword(HWND owner);
