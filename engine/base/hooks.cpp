/*
 * Forwards input pumping through one replaceable pointer in Base; null does nothing.
 */
#include "engine/base/hooks.h"

#include "engine/base/base_state.h"

void InputPump() {
    if (Base.inputPumpHook) Base.inputPumpHook();
}

void SetInputPumpHook(void (*hook)()) {
    Base.inputPumpHook = hook;
}
