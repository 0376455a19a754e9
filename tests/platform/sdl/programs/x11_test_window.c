/* Opens a plain X11 window for the tests of drawing into another program's window, as
 * XScreenSaver's or a preview host's: prints its id ("0x..."), keeps it mapped, and closes it on
 * SIGTERM. It selects key and button events itself, as the window's owner would.
 * Usage: x11_test_window X Y WIDTH HEIGHT */
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static volatile sig_atomic_t g_stop = 0;

static void Stop(int signal_number) {
    (void)signal_number;
    g_stop = 1;
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: x11_test_window X Y WIDTH HEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x11_test_window: no display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    Window window = XCreateWindow(display, RootWindow(display, screen), atoi(argv[1]),
                                  atoi(argv[2]), (unsigned)atoi(argv[3]), (unsigned)atoi(argv[4]),
                                  0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    printf("0x%lx\n", (unsigned long)window);
    fflush(stdout);
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    while (!g_stop) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        usleep(20000);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
