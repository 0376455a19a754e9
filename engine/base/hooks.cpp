#include "engine/base/hooks.h"

namespace {
void (*g_inputPumpHook)() = nullptr;
}  // namespace

void InputPump() {
    if (g_inputPumpHook) g_inputPumpHook();
}

void SetInputPumpHook(void (*hook)()) {
    g_inputPumpHook = hook;
}
