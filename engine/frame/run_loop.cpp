// The run loop: one step per timer message.
#include "engine/base/clock.h"
#include "engine/frame/frame.h"

void RunLoopStep() {
    TickRun();
    if (FrameHook) FrameHook();
    // The time between frames keeps the scene clock exact; the next timer message or any input
    // ends the wait.
    MSG msg;
    do {
        TickRun();
    } while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}
