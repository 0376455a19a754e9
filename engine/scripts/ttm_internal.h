// Shared between the frame-script loader, page runner and opcode handlers; not for other layers.
#pragma once

#include "engine/scripts/ttm.h"

namespace ttm_internal {

// The sequence the page runner works for (the scratch record when none was given).
TtmSequence& Sequence();

// The entry whose rules an opcode follows: its table entry; for an opcode of the drawing family
// that the table does not list, the entry that moves it as a drawing and marks its rectangle;
// null for any other opcode.
const TtmOpcodeInfo* RulesOf(uint16_t opcode);

// Slot access that never leaves the tables: a slot number outside them reads as an empty slot,
// and writes to it go nowhere.
SpriteSheet* SheetInSlot(TtmScript* script, int slot);  // resolves the walking sheet reference
SpriteSheet** SheetSlot(TtmScript* script, int slot);   // null when out of range
Palette** PaletteSlot(TtmScript* script, int slot);
int16_t* FontSlot(TtmScript* script, int slot);
bool RegionInRange(int region);

// Releases the sheet a slot holds unless it is the shared walking sheet; the slot becomes empty.
void ReleaseSheetSlot(SpriteSheet** slot);
// Releases the palette a slot holds (the pending palette is cleared first when it is that one).
void ReleasePaletteSlot(Palette** slot);
// Releases the saved-region block of a region slot; its rectangle stays.
void ReleaseRegion(TtmScript* script, int region);

// The marker a sheet slot holds when it refers to the shared walking sheet.
SpriteSheet* WalkingSheetMarker();
bool IsWalkingSheetName(const char* name);

// Put the sequence's colours (foreground also as the text colour) / its clip rectangle in force
// in the drawing layer.
void ApplyColors(const TtmSequence& sequence);
void ApplyClip(const TtmSequence& sequence);

// Runs one page of a script (the nested call re-enters it).
void RunPage(TtmScript* script, int16_t page);

void PlaySoundThroughHook(int16_t n);
// MarkDrawn, seen by the mark observer first.
void Mark(int x, int y, int w, int h);

}  // namespace ttm_internal
