// A glyph sheet of the program's geometry drawn here from simple strokes, for a tracer built
// without the program's own sheet: 26 glyphs in five bands of 14 x 14 tiles, 8 bits per pixel.
#pragma once

#include <vector>

// The packed bitmap (header, 256 colours, bottom-up rows) as a bitmap resource holds it.
std::vector<unsigned char> MakeStandInSheet();
