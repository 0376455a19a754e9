// Screens: full-size pictures without transparency, unpacked band by band through a small buffer
// and drawn into Draw.target at (0, 0) under the current colour table.
#pragma once

#include "engine/archive/resource_stream.h"

constexpr int kScreenDefaultWidth = 320;
constexpr int kScreenDefaultHeight = 400;
constexpr int kScreenBandRows = 64;

// 1 when drawn, 0 when not (resource missing, no "SCR:BIN:", no buffer for even one row).
int ScreenLoad(const char* name);
// The same from an open resource, which is left open.
int ScreenLoad(ResStream stream);

// The band heights of the last ScreenLoad, for tests (at most 64 entries are kept).
int ScreenLastBandCount();
int ScreenLastBandRows(int band);
