// The X11 windows of other programs that the SDL device draws into: XScreenSaver's window or
// root window, and a child of a host's preview window. Uses a connection of its own, kept open
// for the life of the process (a child window made here lives as long as it).
#pragma once

#include <cstdint>

namespace platform::sdl_internal {

// Whether `window` names a window of the display; then its size in pixels.
bool X11WindowSize(uint64_t window, int* width, int* height);
// The root window of the default screen, 0 without a display.
uint64_t X11RootWindow();
// A new child window that fills `parent`, mapped; 0 when it cannot be made.
uint64_t X11CreateChildWindow(uint64_t parent);
// On the connection `display` (SDL's), adds structure and expose events to what that connection
// selects on `window`. Button presses are never selected: only one client may have them and the
// window's owner keeps them.
void X11SelectStructureAndExpose(void* display, uint64_t window);

}  // namespace platform::sdl_internal
