// SCREENSAVERPROC, the window procedure of the saver window.
#include "engine/base/settings.h"
#include "engine/frame/frame.h"
#include "engine/graphics/surfaces.h"
#include "engine/graphics/update_rects.h"

namespace {

// Painting, starting, frame steps and shutdown pass through here first, so that Frame and the
// surfaces name the same window before any work that may draw.
void UseAsDrawWindow(HWND hwnd) {
    Frame.drawWindow = hwnd;
    SurfacesSetDrawWindow(hwnd);
}

// Queues the copy of a window rectangle, moved into scene coordinates, from the composite
// surface to the front surface.
void QueueWindowRect(const RECT& r) {
    // In an 800 x 600 window the shift is (-80, -60), so window point (80, 60) becomes scene point
    // (0, 0).
    RECT s = WindowToScene(r);
    QueueUpdate(s.left, s.top, s.right - s.left, s.bottom - s.top, Surface::Composite,
                Surface::Front, 0);
}

}  // namespace

// Cases that break go on to SaverDefaultProc, which ends the saver on input and posts the quit
// message on WM_DESTROY; cases that return keep the message from it.
LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            ReadSettings();
            SetTimer(hwnd, kFrameTimerId, kFrameTimerMs, nullptr);
            break;
        case WM_SIZE:
            if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
                Frame.windowWidth = static_cast<int16_t>(LOWORD(lParam));
                Frame.windowHeight = static_cast<int16_t>(HIWORD(lParam));
                SurfacesSetWindowSize(Frame.windowWidth, Frame.windowHeight);
                InvalidateRect(hwnd, nullptr, TRUE);
                // Sends the paint at once instead of leaving it queued, so the resized window is
                // redrawn before WM_SIZE returns.
                UpdateWindow(hwnd);
            }
            break;
        case WM_PAINT: {
            UseAsDrawWindow(hwnd);
            PAINTSTRUCT ps;
            if (BeginPaint(hwnd, &ps)) {
                QueueWindowRect(ps.rcPaint);
                EndPaint(hwnd, &ps);
            }
            break;
        }
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            QueueWindowRect(client);
            // Nonzero tells BeginPaint that the background is already erased.
            return 1;
        }
        case WM_USER:
            if (!Frame.started) {
                UseAsDrawWindow(hwnd);
                EngineStart();
            }
            return 0;
        case WM_TIMER:
            // The password prompt can run its own message loop while FrameInputPump is
            // dispatching; timer messages arriving then must not start a frame step inside that
            // dispatch.
            if (!Frame.pumpActive) {
                UseAsDrawWindow(hwnd);
                RunLoopStep();
            }
            break;
        case WM_DESTROY:
            UseAsDrawWindow(hwnd);
            KillTimer(hwnd, kFrameTimerId);
            if (ShutdownHook) {
                void (*hook)() = ShutdownHook;
                // Cleared before the call, so the hook cannot run a second time even if it leads
                // back here.
                ShutdownHook = nullptr;
                hook();
            }
            // Written after the hook, so settings the hook changes are saved too.
            WriteSettings();
            break;
        case WM_SYSCOMMAND:
            // A running saver ignores requests to start a saver.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 1;
            break;
    }
    return SaverDefaultProc(hwnd, message, wParam, lParam);
}
