// Shared between the scene-script loader, opcode handlers and interpreter; not for other layers.
#pragma once

#include "engine/scripts/ads.h"

namespace ads_internal {

AdsScript* Current();  // the current script, or null

// The frame-script layer owns the current lists. When something there emptied or replaced them
// (TtmSystemShutdown before AdsUnloadAll at shutdown, say), the current script takes them over
// and forgets its sequence sets instead of keeping stale pointers.
void AdoptCurrentLists();

// Words of the program; positions are word indices. Every read past the end gives the end word,
// so no walk can leave the program.
uint32_t WordCount(const AdsScript* script);
uint16_t WordAt(const AdsScript* script, uint32_t index);
uint32_t IndexOf(const AdsScript* script, const uint8_t* pointer);
const uint8_t* PointerOf(const AdsScript* script, uint32_t index);

// The scene with that number among the indexed ones, or null.
AdsScene* FindScene(AdsScript* script, int16_t number);
// The first sequence of the script with key (ttm, tag), or null. LookUp counts a look-up.
TtmSequence* FindSequence(const AdsScript* script, int16_t ttm, int16_t tag);
TtmSequence* LookUp(AdsScript* script, int16_t ttm, int16_t tag);

// Builds the scene index, the sequence sets and rerun points, and resets every sequence (first
// selection).
void BuildIndex(AdsScript* script);

}  // namespace ads_internal
