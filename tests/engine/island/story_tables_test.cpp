// The scene table, the scene-script file table and the placement rule, walked as data.
#include "engine/island/story_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/base/random.h"

namespace {

constexpr int kLast = kSceneCount + 1;

// Ordinary scenes that an ordinary pick of `kind` in `slot` may return on an island with no
// placement planned yet, leaving out those that also carry `without`.
std::set<int> OrdinaryCandidates(uint32_t kind, int slot, uint32_t without = 0) {
    std::set<int> found;
    for (int number = 1; number <= kSceneCount; ++number) {
        const SceneEntry& entry = SceneTable[number];
        if ((entry.flags & kind) == 0 || (entry.flags & without) != 0) continue;
        if (entry.scene == 0 || entry.storyDay != 0 || entry.weight == 0) continue;
        if (slot < entry.firstSlot || slot >= entry.endSlot) continue;
        found.insert(number);
    }
    return found;
}

TEST(SceneTable, GuardEntriesFrameTheScenes) {
    const SceneEntry& guard = SceneTable[0];
    EXPECT_EQ(guard.group, 200);
    const SceneEntry& end = SceneTable[kLast];
    EXPECT_EQ(end.group, 0);
    for (const SceneEntry* entry : {&guard, &end}) {
        EXPECT_EQ(entry->weight, 0);
        EXPECT_EQ(entry->length, 0);
        EXPECT_EQ(entry->flags, 0u);
        EXPECT_EQ(entry->script, 0);
        EXPECT_EQ(entry->scene, 0);
        EXPECT_EQ(entry->startSpot | entry->startHeading | entry->endSpot | entry->endHeading, 0);
        EXPECT_EQ(entry->firstSlot | entry->endSlot | entry->storyDay, 0);
    }
    for (int number = 1; number <= kSceneCount; ++number) {
        EXPECT_GE(SceneTable[number].group, 201) << number;
        EXPECT_LE(SceneTable[number].group, 215) << number;
    }
}

TEST(SceneTable, EveryEntryIsPlayable) {
    for (int number = 1; number <= kSceneCount; ++number) {
        const SceneEntry& entry = SceneTable[number];
        SCOPED_TRACE(number);
        EXPECT_GT(entry.weight, 0);
        EXPECT_GT(entry.length, 0);
        EXPECT_NE(entry.scene, 0);  // a pick passes over scene 0
        EXPECT_LE(entry.startSpot, 6);
        EXPECT_LE(entry.endSpot, 6);
        EXPECT_LE(entry.startHeading, 7);
        EXPECT_LE(entry.endHeading, 7);
        EXPECT_LT(entry.firstSlot, entry.endSlot);
        EXPECT_LE(entry.endSlot, kIslandSlots);
        EXPECT_LE(entry.storyDay, kStoryDays);
        EXPECT_EQ(entry.flags & ~kSceneTableFlags, 0u);
        // An ordinary scene must have a place in a day; an episode is picked by its day alone.
        if (entry.storyDay == 0) {
            EXPECT_NE(entry.flags & (kSceneMayOpen | kSceneMayFill | kSceneMayClose), 0u);
        }
        if (entry.script == kIdleScript) {
            EXPECT_EQ(entry.group, 212);
            EXPECT_NE(entry.startSpot, 0);  // an idle scene stands at a given spot
        } else {
            EXPECT_GE(AdsFileIndex(entry.script), 0);
        }
    }
}

TEST(SceneTable, EachStoryDayHasOneEpisode) {
    int episodes[kStoryDays + 1] = {};
    for (int number = 1; number <= kSceneCount; ++number)
        if (SceneTable[number].storyDay != 0) ++episodes[SceneTable[number].storyDay];
    for (int day = 1; day <= kStoryDays; ++day) EXPECT_EQ(episodes[day], 1) << "story day " << day;
}

TEST(SceneTable, SpotChecksAgainstTheWrittenTable) {
    struct Case {
        int number;
        SceneEntry entry;
    } cases[] = {
        {1, {201, 30, 0, 0, 4, 7, 15, 0, 8, 0, 0x201, 101, 8}},
        {13, {204, 10, 0, 0, 0, 0, 45, 0, 16, 8, 0x34605, 106, 5}},
        {26, {207, 10, 5, 6, 0, 0, 12, 0, 16, 0, 0x200404, 104, 4}},
        {37, {209, 5, 0, 0, 0, 0, 30, 0, 16, 0, 0xA0205, 101, 11}},
        {53, {211, 10, 1, 6, 0, 0, 105, 12, 16, 0, 0x81204, 102, 6}},
        {67, {212, 1, 6, 7, 6, 7, 5, 0, 16, 0, 0xB, kIdleScript, 1}},
        {73, {213, 10, 0, 0, 0, 0, 20, 12, 16, 11, 0x2005, 105, 1}},
        {79, {215, 10, 2, 5, 0, 0, 105, 0, 16, 0, 0x101214, 110, 3}},
    };
    for (const Case& c : cases) {
        const SceneEntry& entry = SceneTable[c.number];
        SCOPED_TRACE(c.number);
        EXPECT_EQ(entry.group, c.entry.group);
        EXPECT_EQ(entry.weight, c.entry.weight);
        EXPECT_EQ(entry.startSpot, c.entry.startSpot);
        EXPECT_EQ(entry.startHeading, c.entry.startHeading);
        EXPECT_EQ(entry.endSpot, c.entry.endSpot);
        EXPECT_EQ(entry.endHeading, c.entry.endHeading);
        EXPECT_EQ(entry.length, c.entry.length);
        EXPECT_EQ(entry.firstSlot, c.entry.firstSlot);
        EXPECT_EQ(entry.endSlot, c.entry.endSlot);
        EXPECT_EQ(entry.storyDay, c.entry.storyDay);
        EXPECT_EQ(entry.flags, c.entry.flags);
        EXPECT_EQ(entry.script, c.entry.script);
        EXPECT_EQ(entry.scene, c.entry.scene);
    }
}

// Planning a day picks a closing scene again and again until it differs from the last day's
// closing scene, and while an episode fills the day the closing scene must not also open it.
// Two such scenes in every slot keep that loop finite; the opening and middle picks need one
// scene each that fits whatever placement the day has gathered.
TEST(SceneTable, EverySlotOffersTheScenesADayNeeds) {
    for (int slot = 0; slot < kIslandSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_GE(OrdinaryCandidates(kSceneMayClose, slot, kSceneMayOpen).size(), 2u);
        EXPECT_FALSE(OrdinaryCandidates(kSceneMayOpen, slot, kScenePlacementFlags).empty());
        EXPECT_FALSE(OrdinaryCandidates(kSceneMayFill, slot, kScenePlacementFlags).empty());
    }
}

TEST(AdsFileTable, NamesEveryScriptOnce) {
    std::set<int> numbers;
    std::set<std::string> names;
    for (const AdsFileEntry& file : AdsFileTable) {
        numbers.insert(file.number);
        names.insert(file.name);
        const size_t length = std::strlen(file.name);
        EXPECT_LE(length, 12u) << file.name;
        ASSERT_GT(length, 4u) << file.name;
        EXPECT_STREQ(file.name + length - 4, ".ADS");
    }
    EXPECT_EQ(numbers.size(), AdsFileTable.size());
    EXPECT_EQ(names.size(), AdsFileTable.size());
    // No file is carried that no scene plays.
    std::set<int> used;
    for (int number = 1; number <= kSceneCount; ++number)
        if (SceneTable[number].script != kIdleScript) used.insert(SceneTable[number].script);
    EXPECT_EQ(used, numbers);
}

TEST(AdsFileTable, IndexByNumber) {
    struct Case {
        int number;
        int index;
    } cases[] = {{101, 0}, {104, 2}, {111, 9}, {103, -1}, {100, -1}, {112, -1}, {0, -1}, {255, -1}};
    for (const Case& c : cases) EXPECT_EQ(AdsFileIndex(c.number), c.index) << c.number;
    EXPECT_STREQ(AdsFileTable[AdsFileIndex(109)].name, "TAVI.ADS");
}

// Where each placement demand puts the island: the two fixed positions are at the left (A) and
// the right (B); the quadrants also have an upper or lower half.
struct Place {
    uint32_t sceneFlag;
    uint8_t planBit;
    int side;  // -1 left, +1 right
    int half;  // -1 upper, +1 lower, 0 a fixed position (no half)
};

constexpr Place kPlaces[] = {
    {kSceneFixedA, kPlaceFixedA, -1, 0},        {kSceneFixedB, kPlaceFixedB, +1, 0},
    {kSceneUpperLeft, kPlaceUpperLeft, -1, -1}, {kSceneUpperRight, kPlaceUpperRight, +1, -1},
    {kSceneLowerLeft, kPlaceLowerLeft, -1, +1}, {kSceneLowerRight, kPlaceLowerRight, +1, +1},
};

TEST(SceneFits, OneDemandAgainstOnePlacement) {
    for (const Place& scene : kPlaces) {
        for (const Place& plan : kPlaces) {
            const bool apart = scene.side != plan.side ||
                               (scene.half != 0 && plan.half != 0 && scene.half != plan.half);
            EXPECT_EQ(SceneFitsPlacement(scene.sceneFlag, true, plan.planBit), apart ? 0 : 1)
                << std::hex << scene.sceneFlag << " on plan " << int(plan.planBit);
        }
    }
}

TEST(SceneFits, UndecidedAndEmptyPlansTakeAnything) {
    for (int number = 0; number <= kLast; ++number) {
        const uint32_t flags = SceneTable[number].flags;
        EXPECT_EQ(SceneFitsPlacement(flags, false, 0), 1) << number;
        EXPECT_EQ(SceneFitsPlacement(flags, true, 0), 1) << number;
        // Undecided means nothing was gathered, whatever the bits say.
        EXPECT_EQ(SceneFitsPlacement(flags, false, 63), 1) << number;
    }
    for (int plan = 0; plan < 64; ++plan)
        EXPECT_EQ(SceneFitsPlacement(kSceneMayOpen | kSceneCalmWater, true, plan), 1) << plan;
}

TEST(SceneFits, ScenesAskingForTwoQuadrants) {
    struct Case {
        uint32_t flags;
        uint8_t plan;
        int16_t fits;
    } cases[] = {
        // Both upper quadrants (entry 13): any upper placement, no lower one.
        {0x34605, kPlaceUpperLeft, 1},
        {0x34605, kPlaceUpperRight, 1},
        {0x34605, kPlaceLowerRight, 0},
        {0x34605, kPlaceFixedA, 1},
        // Both right quadrants (entry 37): the right side at any height, and position B.
        {0xA0205, kPlaceUpperRight | kPlaceLowerRight, 1},
        {0xA0205, kPlaceFixedB, 1},
        {0xA0205, kPlaceLowerLeft, 0},
        {0xA0205, kPlaceFixedA, 0},
        // Both left quadrants.
        {kSceneUpperLeft | kSceneLowerLeft, kPlaceLowerLeft, 1},
        {kSceneUpperLeft | kSceneLowerLeft, kPlaceUpperRight, 0},
        // A fixed position and a quadrant on the same side.
        {kSceneFixedB | kSceneCalmWater, kPlaceLowerRight, 1},  // entry 79
        {kSceneFixedB | kSceneCalmWater, kPlaceUpperLeft | kPlaceLowerRight, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneFitsPlacement(c.flags, true, c.plan), c.fits)
            << std::hex << c.flags << " on plan " << int(c.plan);
}

TEST(MergePlacement, FixedPositionsReplaceQuadrantsAdd) {
    struct Case {
        bool decided;
        uint8_t placement;
        uint32_t flags;
        bool decidedAfter;
        uint8_t placementAfter;
    } cases[] = {
        {false, 0, kSceneMayOpen | kSceneCalmWater, false, 0},  // asks nothing: still undecided
        {false, 63, kSceneMayFill, false, 63},
        {false, 63, kSceneUpperLeft, true, kPlaceUpperLeft},  // undecided counts as empty
        {true, kPlaceUpperLeft, kSceneLowerRight, true, kPlaceUpperLeft | kPlaceLowerRight},
        {true, kPlaceUpperLeft | kPlaceLowerLeft, kSceneFixedA, true, kPlaceFixedA},
        {true, kPlaceFixedA, kSceneFixedB | kSceneLowerRight, true,
         kPlaceFixedB | kPlaceLowerRight},
        {true, kPlaceUpperRight, kSceneFixedA | kSceneFixedB, true, kPlaceFixedA},
        {true, kPlaceFixedB, 0x101214, true, kPlaceFixedB},             // entry 79
        {false, 0, 0x34605, true, kPlaceUpperLeft | kPlaceUpperRight},  // entry 13
    };
    for (const Case& c : cases) {
        bool decided = c.decided;
        uint8_t placement = c.placement;
        MergePlacement(decided, placement, c.flags);
        EXPECT_EQ(decided, c.decidedAfter) << std::hex << c.flags;
        EXPECT_EQ(placement, c.placementAfter) << std::hex << c.flags;
    }
}

TEST(PickScene, EpisodePickComesUpNineTimesInTenEmpty) {
    RandomRestart();
    ScenePickState state;
    state.storyDay = 5;
    int found = 0;
    const int picks = 2000;
    for (int pick = 0; pick < picks; ++pick) {
        state.episodeDue = 3;
        // Slot 0 and a placement no episode fits: the episode pick looks at the story day only.
        state.placementDecided = true;
        state.placement = kPlaceFixedA | kPlaceFixedB | kPlaceUpperLeft | kPlaceLowerRight;
        const int16_t entry = PickSceneFrom(state, kPickEpisode, 0, 0);
        if (entry == 0) {
            ASSERT_EQ(state.episodeDue, 3) << pick;
            continue;
        }
        ++found;
        ASSERT_EQ(entry, 11) << pick;  // the one entry of story day 5, a night scene
        ASSERT_EQ(state.episodeDue, 5) << pick;
    }
    EXPECT_GT(found, picks / 10 - picks / 30);
    EXPECT_LT(found, picks / 10 + picks / 30);
}

// The entries an ordinary pick may return, worked out from the table here.
std::set<int> Candidates(const ScenePickState& state, uint32_t kind, int slot, int budget) {
    if (kind == kSceneMayClose) budget = 999;
    std::set<int> found;
    for (int number : OrdinaryCandidates(kind, slot)) {
        const SceneEntry& entry = SceneTable[number];
        if (entry.length / 2 >= budget) continue;
        if (!SceneFitsPlacement(entry.flags, state.placementDecided, state.placement)) continue;
        found.insert(number);
    }
    return found;
}

TEST(PickScene, OrdinaryPicksReturnEveryCandidateAndNothingElse) {
    struct Case {
        uint32_t kind;
        int16_t slot;
        int16_t budget;
        bool decided;
        uint8_t placement;
    } cases[] = {
        {kSceneMayOpen, 0, 300, false, 0},
        {kSceneMayOpen, 12, 300, false, 0},  // night: the day-only scenes drop out
        {kSceneMayFill, 5, 300, true, 0},
        {kSceneMayFill, 15, 8, true, 0},  // half a length of 15 is 7, below 8
        {kSceneMayFill, 3, 100, true, kPlaceFixedA | kPlaceLowerLeft},
        {kSceneMayClose, 8, 0, false, 0},  // the closing pick knows no budget
        {kSceneMayClose, 13, -40, true, kPlaceUpperRight},
        {kSceneMayOpen | kSceneMayFill, 11, 300, true, kPlaceFixedB},
    };
    RandomRestart();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " slot " << c.slot
                                        << " budget " << c.budget);
        ScenePickState state;
        state.storyDay = 4;
        state.episodeDue = 4;
        state.placementDecided = c.decided;
        state.placement = c.placement;
        const std::set<int> expected = Candidates(state, c.kind, c.slot, c.budget);
        ASSERT_GE(expected.size(), 2u);
        std::map<int, int> returned;
        for (int pick = 0; pick < 4000; ++pick) {
            const int16_t entry = PickSceneFrom(state, c.kind, c.slot, c.budget);
            ASSERT_NE(entry, 0);
            ++returned[entry];
        }
        std::set<int> marked;
        for (int number = 0; number < kSceneCount + 2; ++number)
            if (state.marks[number] & kSceneMarkCandidate) marked.insert(number);
        EXPECT_EQ(marked, expected);
        std::set<int> seen;
        for (const auto& [entry, count] : returned) seen.insert(entry);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(state.episodeDue, 4);  // only the episode pick moves it
    }
}

TEST(PickScene, WeightsSetTheOdds) {
    // In the early morning's opening pick entry 1 weighs 30, the visitors 10, the stands 1.
    RandomRestart();
    ScenePickState state;
    std::map<int, int> returned;
    const std::set<int> candidates = Candidates(state, kSceneMayOpen, 0, 300);
    int total = 0;
    for (int number : candidates) total += SceneTable[number].weight;
    const int picks = 20000;
    for (int pick = 0; pick < picks; ++pick)
        ++returned[PickSceneFrom(state, kSceneMayOpen, 0, 300)];
    for (int number : {1, 5, 39}) {
        const double expected = double(picks) * SceneTable[number].weight / total;
        EXPECT_NEAR(returned[number], expected, expected / 3 + 10) << number;
    }
}

TEST(PickScene, NoCandidateGivesNone) {
    RandomRestart();
    const uint16_t first = RandomWord();
    struct Case {
        uint32_t kind;
        int16_t budget;
    } cases[] = {{kSceneMayFill, 0}, {kSceneMayOpen, -5}, {kSceneMayFill, 2}, {0x100, 300}};
    for (const Case& c : cases) {
        RandomRestart();
        ScenePickState state;
        state.marks.fill(kSceneMarkCandidate | kSceneMarkQueued);
        EXPECT_EQ(PickSceneFrom(state, c.kind, 4, c.budget), 0) << c.kind << " " << c.budget;
        // Nothing drawn, every candidate mark gone, the queued marks kept.
        EXPECT_EQ(RandomWord(), first);
        for (int number = 1; number <= kSceneCount; ++number)
            ASSERT_EQ(state.marks[number], kSceneMarkQueued) << number;
    }
    // Idle scenes are 5 long: a budget of 3 lets them in (5 / 2 = 2), one of 2 does not.
    ScenePickState state;
    const int16_t entry = PickSceneFrom(state, kSceneMayFill, 4, 3);
    EXPECT_EQ(SceneTable[entry].script, kIdleScript);
}

}  // namespace
