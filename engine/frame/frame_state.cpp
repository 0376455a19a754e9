// The frame's process-wide state.
#include "engine/frame/frame.h"

FrameState Frame;
PendingErrorRecord& PendingError = Frame.pendingError;
void (*&FrameHook)() = Frame.frameHook;
void (*&ShutdownHook)() = Frame.shutdownHook;

RECT WindowToScene(const RECT& r) {
    // Halves in signed division, rounding toward zero, as the scene is centred.
    int dx = (640 - Frame.windowWidth) / 2;
    int dy = (480 - Frame.windowHeight) / 2;
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void ResetFrameState() {
    Frame = FrameState{};
}
