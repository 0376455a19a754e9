// The engine's one trace. Every layer writes lines to it; a sink decides where they go. With no
// sink (the default) tracing is off and costs one test. The programs switch it on to standard
// error with TIDE_DEBUG=1 (TraceFromEnvironment); tools and tests install their own sink.
#pragma once

// Receives one line, without its newline.
using TraceSink = void (*)(const char* line);

// printf-style; one call is one line (a trailing newline is dropped). Lines over 255 characters
// are cut.
void TraceOut(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when a sink is installed: callers with costly arguments test it first.
bool TraceEnabled();

// nullptr switches the trace off.
void SetTraceSink(TraceSink sink);

// The sink that writes each line to standard error.
void TraceToStandardError(const char* line);

// Installs TraceToStandardError when the environment variable TIDE_DEBUG is "1".
void TraceFromEnvironment();
