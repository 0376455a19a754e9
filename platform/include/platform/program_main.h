// The platform's program entry, called by main() of the platform_main library: it builds the
// Windows-style command line from argv, chooses the device, applies the previous-instance rule
// and calls the program's WinMain.
//
// The device: the SDL device when there is a display (DISPLAY is set), the headless device
// otherwise; when the display cannot be opened the run says so and goes on headless.
//
// Options taken from the command line before the program sees it (one dash or two):
//   --root             draw into the root window (XScreenSaver)
//   --window-id N      draw into the X11 window N, hex 0x... or decimal (XScreenSaver)
//   --screen WxH       the display mode the program starts in (shown scaled to the monitor);
//   --screen native    the monitor's own mode, whatever mode the user's programs share
// XSCREENSAVER_WINDOW in the environment names the window as --window-id does (the option
// wins); a value that is not a number is ignored with a message. Drawing into a window, the
// program gets no input (the window's owner decides when it ends), runs the saver ("/s") when
// nothing else is left on its command line, and ends within a second of SIGTERM. "/p N" (the
// screen-saver preview, any case, "-" or "/", ":" or a space before the number) draws the saver
// into a child of window N when N names a window of the display; otherwise the program sees
// the request as it is.
//
// Environment of the run:
//   TIDE_DEVICE        "headless" or "sdl"; unset: chosen by the display as above
//   TIDE_SCREEN        WIDTHxHEIGHT: the headless device's screen (default 640x480); on the SDL
//                      device the display mode the program starts in, as --screen
//   TIDE_WINDOW        1: the SDL device shows the screen in a window of its own instead of
//                      full screen
//   TIDE_SDL_SCALER    device: the SDL device scales the screen itself even where the X server
//                      could
//   TIDE_HEADLESS_MS   virtual milliseconds to run before a key (space) is pressed (default 5000);
//                      a program that has not ended 10 s of virtual time later is stopped
//   TIDE_CAPTURE       a PNG file: the screen is written there just before the key; when it
//                      cannot be written the run says so and ends with exit code 1 (or the
//                      program's own code, if that is not 0); a "%p" in it stands for the
//                      program's name without its extension ("tideplay")
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The Windows command line of the arguments after the program name: joined by blanks, an
// argument with blanks or quotes (or an empty one) in quotes, inner quotes escaped.
std::string BuildCommandLine(int argc, const char* const* argv);

// A window id as XScreenSaver writes it: "0x" and hex digits, or decimal; not 0, at most 32 bits.
bool ReadWindowId(const char* text, uint64_t* id);

struct HostOptions {
    uint64_t windowId = 0;  // --window-id or XSCREENSAVER_WINDOW
    bool root = false;
    uint64_t previewParent = 0;  // the N of "/p N"
    bool screenGiven = false;
    int screenWidth = 0, screenHeight = 0;  // 0 x 0 with screenGiven: native
    std::vector<std::string> arguments;     // what the program's command line is made of
    std::vector<std::string> messages;      // about options that were ignored
};
// The options above out of argv (argv[0] is the program) and the XSCREENSAVER_WINDOW value
// (NULL when unset).
HostOptions ReadHostOptions(int argc, const char* const* argv, const char* saverWindow);

int RunProgramMain(int argc, char** argv);

}  // namespace platform
