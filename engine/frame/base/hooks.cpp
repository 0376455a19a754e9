/*
 * Keeps an input-pump callback and a trace switch; until their setters are used, InputPump and
 * TraceOut do nothing.
 */
#include "engine/frame/base/hooks.h"

#include <cstdarg>
#include <cstdio>

namespace {
void (*g_inputPumpHook)() = nullptr;
bool g_traceEnabled = false;
}  // namespace

void InputPump() {
    if (g_inputPumpHook) g_inputPumpHook();
}

void SetInputPumpHook(void (*hook)()) {
    g_inputPumpHook = hook;
}

void TraceOut(const char* format, ...) {
    if (!g_traceEnabled) return;
    va_list args;
    va_start(args, format);
    // The text goes out as formatted, with no newline added.
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void SetTraceEnabled(bool on) {
    g_traceEnabled = on;
}
