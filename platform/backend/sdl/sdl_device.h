// The SDL device: the screen the programs draw into, shown on a real display.
//
// Three ways to show it:
//   - on the desktop (the default): each visible top-level window is a borderless SDL window at
//     its place; a window that covers the whole screen makes the device cover every monitor
//     instead, the screen scaled onto the primary one with its aspect kept, black on the others;
//   - in a window of its own (`windowed`), the whole screen scaled into it, for trying a program
//     out;
//   - in another program's X11 window (`foreignWindow`: XScreenSaver's window, or a child of a
//     preview window), the whole screen scaled into it. Input is then left to the window's owner:
//     keys, buttons, moves and focus changes are not delivered.
// Everything runs on the program's thread: the device presents what changed whenever the program
// is about to wait, and reads SDL's events while it polls for input. On X11 the X server scales
// the picture (the Render extension); elsewhere, or with TIDE_SDL_SCALER=device, the device
// scales it itself into SDL's window surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "user/device.h"

namespace platform {

struct SdlDeviceOptions {
    uint64_t foreignWindow = 0;  // an X11 window id to draw into
    bool windowed = false;
    // The screen size the programs see at start (a display mode of this process); 0: the
    // monitor's (or the foreign window's) own size.
    int screenWidth = 0, screenHeight = 0;
    std::string title = "program";
};

// The device, or null with *error when SDL cannot show anything (no display it can open, or a
// foreign window it cannot use).
std::unique_ptr<Device> OpenSdlDevice(const SdlDeviceOptions& options, std::string* error);

}  // namespace platform
