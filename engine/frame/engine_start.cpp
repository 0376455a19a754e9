// The start-up of the engine's subsystems, run by the frame on the first WM_USER. The subsystems
// are wired up here as they arrive; for now the start only marks the frame started.
#include "engine/frame/frame.h"

void EngineStart() {
    Frame.started = true;
}
