// Lookups over the story's fixed tables, and the placement rule between the scenes of one day.
#include "engine/island/story_tables.h"

namespace {

// A scene that asks for `has` (and not for `lacks`, when that is set) cannot share a day whose
// island is already held to any of `conflicts`. Left and right exclude each other, as do upper
// and lower; a scene asking for both halves of a side accepts either.
struct PlacementConflict {
    uint32_t has;
    uint32_t lacks;
    uint8_t conflicts;
};

constexpr PlacementConflict kPlacementConflicts[] = {
    {kSceneFixedA, 0, kPlaceFixedB | kPlaceUpperRight | kPlaceLowerRight},
    {kSceneFixedB, 0, kPlaceFixedA | kPlaceUpperLeft | kPlaceLowerLeft},
    {kSceneUpperLeft, kSceneUpperRight, kPlaceFixedB | kPlaceUpperRight | kPlaceLowerRight},
    {kSceneUpperLeft, kSceneLowerLeft, kPlaceLowerLeft | kPlaceLowerRight},
    {kSceneUpperRight, kSceneUpperLeft, kPlaceFixedA | kPlaceUpperLeft | kPlaceLowerLeft},
    {kSceneUpperRight, kSceneLowerRight, kPlaceLowerLeft | kPlaceLowerRight},
    {kSceneLowerLeft, kSceneLowerRight, kPlaceFixedB | kPlaceUpperRight | kPlaceLowerRight},
    {kSceneLowerLeft, kSceneUpperLeft, kPlaceUpperLeft | kPlaceUpperRight},
    {kSceneLowerRight, kSceneLowerLeft, kPlaceFixedA | kPlaceUpperLeft | kPlaceLowerLeft},
    {kSceneLowerRight, kSceneUpperRight, kPlaceUpperLeft | kPlaceUpperRight},
};

}  // namespace

int AdsFileIndex(int number) {
    for (int index = 0; index < kAdsFileCount; ++index)
        if (AdsFileTable[index].number == number) return index;
    return -1;
}

int16_t SceneFitsPlacement(uint32_t flags, bool decided, uint8_t placement) {
    if (!decided) return 1;
    for (const PlacementConflict& rule : kPlacementConflicts) {
        if ((flags & rule.has) == 0) continue;
        if (rule.lacks != 0 && (flags & rule.lacks) != 0) continue;
        if ((placement & rule.conflicts) != 0) return 0;
    }
    return 1;
}
