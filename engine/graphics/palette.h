// Palettes: the 16 colours of a "PAL:" resource, scaled from 6 to 8 bits. Applying one copies its
// colours into the current colour table (surfaces.h); what is already drawn or already turned into
// a bitmap keeps its colours.
#pragma once

#include <cstdint>

#include "engine/archive/resource_stream.h"
#include "engine/graphics/surfaces.h"

constexpr int kPaletteSlots = 9;
constexpr int kPaletteEntries = 16;

struct Palette {
    ColorEntry colors[kPaletteEntries];
};

// 6-bit intensity to 8 bits: 4 x v, and 63 becomes 255.
uint8_t PaletteScale6To8(uint8_t v);

// Loads the palette of the named resource into a free slot (of 9); null when none is free, the
// resource or its "PAL:VGA:" chunk is missing, or no memory.
Palette* PaletteLoad(const char* name);
// The same from an open resource, which is left open.
Palette* PaletteLoad(ResStream stream);
// Copies the palette into the current colour table and remembers it as applied; returns it. The
// very first call replaces the built-in colours with an all-black table, whatever its argument.
// Null, or a palette that is not loaded, changes nothing and returns null.
Palette* PaletteApply(Palette* palette);
// Releases a loaded palette; the current colour table keeps its colours.
void PaletteFree(Palette* palette);

Palette* AppliedPalette();
// Back to the state before any palette: slots freed, the built-in colours current again. For
// shutdown, tests and tools.
void PaletteReset();
