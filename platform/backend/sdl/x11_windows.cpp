/*
 * Measures and creates windows over one lazily opened X connection, and adds event selections on a
 * connection the caller passes in. Requests that name a caller's window run inside Checked, which
 * turns a refusal by the server into a false result through the shared flag g_failed. Xlib's error
 * handler is process-wide, so it is swapped in just for the length of one request.
 */
#include "backend/sdl/x11_windows.h"

#include <X11/Xlib.h>

namespace platform::sdl_internal {
namespace {

Display* g_display = nullptr;
bool g_failed = false;

Display* Connection() {
    if (!g_display) g_display = XOpenDisplay(nullptr);
    return g_display;
}

int NoteError(Display*, XErrorEvent*) {
    g_failed = true;
    return 0;
}

// Runs an X request on `display` and reports whether the server refused it (a window that does
// not exist), without the default handler ending the process.
template <typename Request>
bool Checked(Display* display, Request request) {
    // X reports errors asynchronously. This first sync hands errors of earlier requests to the
    // previous handler; the one after the request waits for its own errors while NoteError is
    // still installed.
    XSync(display, False);
    g_failed = false;
    auto previous = XSetErrorHandler(NoteError);
    bool ok = request();
    XSync(display, False);
    XSetErrorHandler(previous);
    return ok && !g_failed;
}

}  // namespace

bool X11WindowSize(uint64_t window, int* width, int* height) {
    Display* display = Connection();
    if (!display || window == 0) return false;
    XWindowAttributes attributes{};
    bool ok = Checked(display, [&] {
        return XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
    });
    if (!ok) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

uint64_t X11RootWindow() {
    Display* display = Connection();
    return display ? DefaultRootWindow(display) : 0;
}

uint64_t X11CreateChildWindow(uint64_t parent) {
    Display* display = Connection();
    int width = 0, height = 0;
    if (!display || !X11WindowSize(parent, &width, &height)) return 0;
    Window child = 0;
    bool ok = Checked(display, [&] {
        unsigned long black = BlackPixel(display, DefaultScreen(display));
        child =
            XCreateSimpleWindow(display, static_cast<Window>(parent), 0, 0,
                                static_cast<unsigned>(width > 0 ? width : 1),
                                static_cast<unsigned>(height > 0 ? height : 1), 0, black, black);
        if (child) XMapWindow(display, child);
        return child != 0;
    });
    // Xlib hands out the window id before the server has answered, so a nonzero child alone does
    // not prove that the window exists.
    return ok ? child : 0;
}

void X11SelectStructureAndExpose(void* display, uint64_t window) {
    Display* connection = static_cast<Display*>(display);
    if (!connection || window == 0) return;
    Checked(connection, [&] {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(connection, static_cast<Window>(window), &attributes))
            return false;
        // XSelectInput replaces this client's whole mask, so the new events are added to the
        // current one.
        long mask = attributes.your_event_mask | StructureNotifyMask | ExposureMask;
        mask &= ~(ButtonPressMask | ButtonReleaseMask);
        XSelectInput(connection, static_cast<Window>(window), mask);
        return true;
    });
}

}  // namespace platform::sdl_internal
