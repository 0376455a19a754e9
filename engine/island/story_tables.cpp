// Lookups over the story's fixed tables, and the placement rule between the scenes of one day.
#include "engine/island/story_tables.h"

#include "engine/base/random.h"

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

// The closing and episode picks must always find their scene, whatever the day's length left.
constexpr int16_t kUnlimitedBudget = 999;

}  // namespace

int AdsFileIndex(int number) {
    for (int index = 0; index < kAdsFileCount; ++index)
        if (AdsFileTable[index].number == number) return index;
    return -1;
}

void MergePlacement(bool& decided, uint8_t& placement, uint32_t flags) {
    if ((flags & kScenePlacementFlags) == 0) return;
    if (!decided) {
        decided = true;
        placement = 0;
    }
    if (flags & kSceneFixedA)
        placement = kPlaceFixedA;
    else if (flags & kSceneFixedB)
        placement = kPlaceFixedB;
    if (flags & kSceneUpperLeft) placement |= kPlaceUpperLeft;
    if (flags & kSceneUpperRight) placement |= kPlaceUpperRight;
    if (flags & kSceneLowerLeft) placement |= kPlaceLowerLeft;
    if (flags & kSceneLowerRight) placement |= kPlaceLowerRight;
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

int16_t PickSceneFrom(ScenePickState& state, uint32_t kind, int16_t slot, int16_t budget) {
    if (kind == kSceneMayClose) budget = kUnlimitedBudget;
    if (kind == kPickEpisode) {
        if (RandomWord() % 10 != 0) return 0;
        state.episodeDue = state.storyDay;
        budget = kUnlimitedBudget;
    }
    int32_t weights = 0;
    for (int number = 1; number <= kSceneCount; ++number) {
        const SceneEntry& entry = SceneTable[number];
        state.marks[number] &= ~kSceneMarkCandidate;
        bool candidate = false;
        if (kind == kPickEpisode) {
            candidate = entry.storyDay == state.episodeDue;
        } else {
            candidate = (entry.flags & kind) != 0 && entry.scene != 0 && entry.firstSlot <= slot &&
                        slot < entry.endSlot && entry.storyDay == 0 && entry.length / 2 < budget &&
                        SceneFitsPlacement(entry.flags, state.placementDecided, state.placement);
        }
        if (!candidate) continue;
        state.marks[number] |= kSceneMarkCandidate;
        weights += entry.weight;
    }
    if (weights == 0) return 0;
    int32_t left = RandomWord() % weights + 1;
    for (int number = 1; number <= kSceneCount; ++number) {
        if ((state.marks[number] & kSceneMarkCandidate) == 0) continue;
        left -= SceneTable[number].weight;
        if (left <= 0) return static_cast<int16_t>(number);
    }
    return 0;
}
