/*
 * Formats a trace call into a stack buffer and passes it to the sink in Base.traceSink, whose null
 * state is the off switch; a sink must copy a line it wants to keep.
 */
#include "engine/base/trace.h"

#include <winapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/base_state.h"

void TraceOut(const char* format, ...) {
    if (!Base.traceSink) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    Base.traceSink(line);
}

bool TraceEnabled() {
    return Base.traceSink != nullptr;
}

void SetTraceSink(TraceSink sink) {
    Base.traceSink = sink;
}

void TraceToStandardError(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

void TraceFromEnvironment() {
    char value[8] = {};
    const DWORD length = GetEnvironmentVariableA("TIDE_DEBUG", value, sizeof value);
    // An unset variable gives length 0 and "10" gives 2, so neither installs the sink.
    if (length == 1 && value[0] == '1') SetTraceSink(TraceToStandardError);
}
