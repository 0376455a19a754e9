// The configuration dialog's spin buttons, painted by the program itself.
#pragma once

#include <winapi.h>

// Paints one spin button into a context: `rect` is the item rectangle, `selected` the pressed
// look, `focused` the focus look, `down` the arrow that points down.
void DrawArrowButtonInto(HDC dc, const RECT& rect, bool selected, bool focused, bool down);
