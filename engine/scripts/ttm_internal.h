// Shared between the frame-script loader, page runner and opcode handlers; not for other layers.
#pragma once

#include "engine/scripts/ttm.h"

namespace ttm_internal {

// The sequence the page runner works for (a scratch record when none was given).
TtmSequence& Sequence();
// The script of the page being run (null outside a run).
TtmScript* Script();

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

// Runs one page of the current script (the nested call re-enters it).
void RunPage(TtmScript* script, int16_t page);

void PlaySoundThroughHook(int16_t n);
// MarkDrawn, seen by the mark observer first.
void Mark(int x, int y, int w, int h);
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

constexpr int kMaxNesting = 8;  // nested calls deeper than this run nothing
// Nested calls one page may make in all, however deep; the calls after that run nothing. Without
// it a page calling itself a few times would run its pages exponentially often.
constexpr int kCallBudget = 64;
int& CallBudget();

}  // namespace ttm_internal
