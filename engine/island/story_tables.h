// The story's fixed data: the scene table from which each island day is planned, the
// scene-script files its entries name, and the placement rule that keeps the scenes of one day on
// an island that can stand where all of them need it.
#pragma once

#include <array>
#include <cstdint>

// Scene flag bits. The low ones say where in a day a scene may go; the rest are what the scene
// asks of the island while its day is planned.
inline constexpr uint32_t kSceneMayOpen = 0x1;
inline constexpr uint32_t kSceneMayFill = 0x2;
inline constexpr uint32_t kSceneMayClose = 0x4;
inline constexpr uint32_t kSceneRepeatable = 0x8;     // up to five times in a row
inline constexpr uint32_t kSceneNoHoliday = 0x10;     // no holiday decoration that day
inline constexpr uint32_t kSceneBareIsland = 0x200;   // island variant 0: no extra shore pieces
inline constexpr uint32_t kSceneShifted = 0x400;      // its frame scripts draw 272 pixels right
inline constexpr uint32_t kSceneNightIsland = 0x800;  // island location 1
inline constexpr uint32_t kSceneCalmWater = 0x1000;   // no waves
inline constexpr uint32_t kSceneNoIsland = 0x2000;    // island location 2: plain background
inline constexpr uint32_t kSceneNoRaft = 0x4000;
// Placement demands. The names D1 to D32 count these six flag bits from 0x10000 up (D1 upper
// left ... D16 fixed B, D32 fixed A). They are not the bits of the planned placement below, which
// number the same demands in another order: fixed A 1, fixed B 2, then the quadrants 4 to 32.
inline constexpr uint32_t kSceneUpperLeft = 0x10000;   // D1
inline constexpr uint32_t kSceneUpperRight = 0x20000;  // D2
inline constexpr uint32_t kSceneLowerLeft = 0x40000;   // D4
inline constexpr uint32_t kSceneLowerRight = 0x80000;  // D8
inline constexpr uint32_t kSceneFixedB = 0x100000;     // D16
inline constexpr uint32_t kSceneFixedA = 0x200000;     // D32
inline constexpr uint32_t kScenePlacementFlags = 0x3F0000;
// Working marks of the planner. They are never part of the table's data: the table is fixed, and
// the planner keeps them beside it, one word per entry.
inline constexpr uint32_t kSceneMarkCandidate = 0x40000000;
inline constexpr uint32_t kSceneMarkQueued = 0x80000000;
// Every bit a table entry may carry.
inline constexpr uint32_t kSceneTableFlags = kSceneMayOpen | kSceneMayFill | kSceneMayClose |
                                             kSceneRepeatable | kSceneNoHoliday | kSceneBareIsland |
                                             kSceneShifted | kSceneNightIsland | kSceneCalmWater |
                                             kSceneNoIsland | kSceneNoRaft | kScenePlacementFlags;

// The pick kinds: a flag to look for, or the episode pick.
inline constexpr uint32_t kPickEpisode = 0x80;

// One entry of the scene table. Spots are 1 to 6 and headings 0 to 7 (the walk's); a start spot
// of 0 lets the scene begin wherever the islander stands, an end spot of 0 leaves him at a random
// spot, an end heading of 0 facing a random way. Slots are island half hours, first <= slot < end.
struct SceneEntry {
    uint16_t group;  // 200 to 215: related entries (no rule reads it)
    uint8_t weight;  // chance weight in a pick
    uint8_t startSpot;
    uint8_t startHeading;
    uint8_t endSpot;
    uint8_t endHeading;
    uint8_t length;  // cost in day-budget units
    uint8_t firstSlot;
    uint8_t endSlot;
    uint8_t storyDay;  // 0 for ordinary scenes, else the story day whose episode this is
    uint32_t flags;
    uint8_t script;  // scene-script file number, or kIdleScript
    uint8_t scene;   // scene number within that script
};

// A scene with no script: the islander just stands for a while.
inline constexpr uint8_t kIdleScript = 255;

inline constexpr int kSceneCount = 79;
inline constexpr int kStoryDays = 11;
inline constexpr int kIslandSlots = 16;

// Entries 1 to 79 are the scenes. Entry 0 is a guard of group 200 with weight 0, so no pick can
// choose it; the last is the end entry, group 0.
inline constexpr std::array<SceneEntry, kSceneCount + 2> SceneTable = {{
    {200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},               // guard
    {201, 30, 0, 0, 4, 7, 15, 0, 8, 0, 0x201, 101, 8},       // 1 ACTIVITY 8
    {202, 10, 6, 2, 1, 2, 25, 0, 16, 0, 0x3, 102, 1},        // 2 BUILDING 1
    {202, 10, 5, 6, 4, 7, 15, 0, 12, 0, 0x203, 111, 2},      // 3 WALKSTUF 2
    {202, 10, 6, 2, 0, 0, 60, 0, 16, 0, 0x81204, 102, 2},    // 4 BUILDING 2
    {203, 10, 4, 0, 4, 2, 15, 0, 16, 0, 0x3, 110, 4},        // 5 VISITOR 4
    {203, 10, 4, 0, 4, 1, 10, 0, 16, 0, 0x3, 110, 6},        // 6 VISITOR 6
    {203, 10, 4, 0, 4, 1, 10, 0, 16, 0, 0x3, 110, 7},        // 7 VISITOR 7
    {203, 10, 5, 1, 0, 0, 60, 0, 16, 0, 0x10404, 110, 5},    // 8 VISITOR 5
    {204, 10, 5, 6, 0, 0, 45, 0, 16, 1, 0x80204, 106, 2},    // 9 NELA 2
    {204, 10, 6, 1, 0, 0, 60, 8, 16, 4, 0x80205, 106, 3},    // 10 NELA 3
    {204, 10, 5, 1, 0, 0, 30, 12, 16, 5, 0x81804, 106, 1},   // 11 NELA 1
    {204, 10, 5, 6, 0, 0, 35, 0, 16, 7, 0x80204, 106, 4},    // 12 NELA 4
    {204, 10, 0, 0, 0, 0, 45, 0, 16, 8, 0x34605, 106, 5},    // 13 NELA 5
    {205, 10, 5, 7, 5, 7, 10, 0, 16, 0, 0x3, 101, 4},        // 14 ACTIVITY 4
    {205, 10, 5, 7, 0, 0, 10, 0, 16, 0, 0x204, 101, 1},      // 15 ACTIVITY 1
    {206, 10, 4, 2, 4, 6, 25, 0, 12, 0, 0x3, 102, 5},        // 16 BUILDING 5
    {206, 10, 4, 2, 4, 6, 10, 0, 12, 0, 0x3, 102, 7},        // 17 BUILDING 7
    {206, 10, 4, 2, 4, 6, 25, 12, 16, 0, 0x3, 102, 9},       // 18 BUILDING 9
    {206, 10, 4, 2, 4, 6, 10, 12, 16, 0, 0x3, 102, 8},       // 19 BUILDING 8
    {207, 10, 4, 2, 4, 6, 25, 0, 16, 0, 0x3, 104, 1},        // 20 FISHING 1
    {207, 10, 4, 2, 4, 6, 25, 0, 16, 0, 0x3, 104, 2},        // 21 FISHING 2
    {207, 10, 5, 6, 5, 2, 25, 0, 16, 0, 0x403, 104, 7},      // 22 FISHING 7
    {207, 10, 5, 6, 5, 2, 20, 0, 16, 0, 0x403, 104, 8},      // 23 FISHING 8
    {207, 10, 4, 2, 0, 0, 15, 0, 16, 0, 0x100004, 104, 3},   // 24 FISHING 3
    {207, 10, 4, 2, 0, 0, 15, 0, 16, 0, 0x100004, 104, 6},   // 25 FISHING 6
    {207, 10, 5, 6, 0, 0, 12, 0, 16, 0, 0x200404, 104, 4},   // 26 FISHING 4
    {207, 10, 5, 6, 0, 0, 10, 0, 16, 0, 0x50204, 104, 5},    // 27 FISHING 5
    {208, 15, 5, 1, 6, 5, 30, 0, 12, 0, 0x203, 105, 4},      // 28 PAKKEL 4
    {208, 15, 5, 1, 6, 5, 30, 0, 12, 0, 0x203, 105, 5},      // 29 PAKKEL 5
    {208, 10, 4, 2, 5, 6, 60, 0, 16, 0, 0x3, 111, 3},        // 30 WALKSTUF 3
    {208, 10, 4, 2, 0, 0, 20, 0, 8, 0, 0x204, 107, 2},       // 31 MISCGAG 2
    {208, 10, 5, 1, 0, 0, 50, 0, 16, 0, 0x4, 101, 5},        // 32 ACTIVITY 5
    {208, 10, 4, 6, 0, 0, 15, 0, 16, 0, 0x4, 107, 1},        // 33 MISCGAG 1
    {209, 10, 4, 1, 6, 0, 15, 0, 16, 0, 0x3, 101, 7},        // 34 ACTIVITY 7
    {209, 10, 4, 1, 0, 0, 25, 0, 16, 0, 0x204, 101, 6},      // 35 ACTIVITY 6
    {209, 10, 4, 1, 0, 0, 25, 0, 16, 0, 0x4, 101, 10},       // 36 ACTIVITY 10
    {209, 5, 0, 0, 0, 0, 30, 0, 16, 0, 0xA0205, 101, 11},    // 37 ACTIVITY 11
    {209, 10, 4, 1, 0, 0, 25, 0, 16, 0, 0x4, 101, 12},       // 38 ACTIVITY 12
    {210, 1, 1, 1, 1, 1, 15, 0, 16, 0, 0x3, 108, 1},         // 39 STAND 1
    {210, 1, 1, 2, 1, 2, 15, 0, 16, 0, 0x3, 108, 2},         // 40 STAND 2
    {210, 1, 1, 3, 1, 3, 15, 0, 16, 0, 0x3, 108, 3},         // 41 STAND 3
    {210, 1, 2, 1, 2, 1, 15, 0, 16, 0, 0x3, 108, 4},         // 42 STAND 4
    {210, 1, 2, 0, 2, 0, 15, 0, 16, 0, 0x3, 108, 5},         // 43 STAND 5
    {210, 1, 2, 7, 2, 7, 15, 0, 16, 0, 0x3, 108, 6},         // 44 STAND 6
    {210, 1, 3, 5, 3, 5, 15, 0, 16, 0, 0x3, 108, 7},         // 45 STAND 7
    {210, 1, 3, 6, 3, 6, 15, 0, 16, 0, 0x3, 108, 8},         // 46 STAND 8
    {210, 1, 4, 3, 4, 3, 15, 0, 16, 0, 0x3, 108, 9},         // 47 STAND 9
    {210, 1, 4, 7, 4, 7, 15, 0, 16, 0, 0x3, 108, 10},        // 48 STAND 10
    {210, 1, 5, 3, 5, 3, 15, 0, 16, 0, 0x3, 108, 11},        // 49 STAND 11
    {210, 1, 6, 0, 6, 0, 15, 0, 16, 0, 0x3, 108, 12},        // 50 STAND 12
    {211, 10, 1, 6, 3, 6, 60, 0, 16, 0, 0x3, 102, 3},        // 51 BUILDING 3
    {211, 10, 1, 6, 0, 0, 105, 0, 12, 0, 0x81204, 102, 4},   // 52 BUILDING 4
    {211, 10, 1, 6, 0, 0, 105, 12, 16, 0, 0x81204, 102, 6},  // 53 BUILDING 6
    {212, 1, 1, 3, 1, 3, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 54
    {212, 1, 1, 2, 1, 2, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 55
    {212, 1, 1, 1, 1, 1, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 56
    {212, 1, 2, 1, 2, 1, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 57
    {212, 1, 2, 7, 2, 7, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 58
    {212, 1, 2, 0, 2, 0, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 59
    {212, 1, 3, 5, 3, 5, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 60
    {212, 1, 3, 6, 3, 6, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 61
    {212, 1, 3, 7, 3, 7, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 62
    {212, 1, 4, 5, 4, 5, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 63
    {212, 1, 5, 3, 5, 3, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 64
    {212, 1, 6, 1, 6, 1, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 65
    {212, 1, 6, 0, 6, 0, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 66
    {212, 1, 6, 7, 6, 7, 5, 0, 16, 0, 0xB, kIdleScript, 1},  // 67
    {213, 10, 5, 1, 6, 5, 30, 0, 16, 2, 0x3, 105, 2},        // 68 PAKKEL 2
    {213, 10, 0, 0, 0, 0, 35, 0, 16, 3, 0x2005, 109, 1},     // 69 TAVI 1
    {213, 10, 5, 1, 6, 5, 15, 0, 16, 6, 0x3, 105, 3},        // 70 PAKKEL 3
    {213, 10, 0, 0, 0, 0, 25, 12, 16, 9, 0x2005, 109, 2},    // 71 TAVI 2
    {213, 10, 0, 0, 0, 0, 15, 12, 16, 10, 0x2005, 105, 6},   // 72 PAKKEL 6
    {213, 10, 0, 0, 0, 0, 20, 12, 16, 11, 0x2005, 105, 1},   // 73 PAKKEL 1
    {214, 10, 1, 0, 1, 0, 15, 0, 16, 0, 0x3, 108, 15},       // 74 STAND 15
    {214, 10, 3, 0, 3, 0, 15, 0, 16, 0, 0x3, 108, 16},       // 75 STAND 16
    {215, 10, 5, 6, 0, 0, 20, 0, 12, 0, 0x100004, 101, 9},   // 76 ACTIVITY 9
    {215, 15, 1, 0, 1, 0, 25, 0, 16, 0, 0x100003, 110, 1},   // 77 VISITOR 1
    {215, 10, 1, 5, 0, 0, 60, 0, 16, 0, 0x100004, 111, 1},   // 78 WALKSTUF 1
    {215, 10, 2, 5, 0, 0, 105, 0, 16, 0, 0x101214, 110, 3},  // 79 VISITOR 3
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                 // end
}};

// A scene-script file the table names. The loaded script's handle is the planner's run-time
// state, kept beside this table in the same order.
struct AdsFileEntry {
    uint8_t number;
    const char* name;  // at most 12 characters
};

inline constexpr int kAdsFileCount = 10;

inline constexpr std::array<AdsFileEntry, kAdsFileCount> AdsFileTable = {{
    {101, "ACTIVITY.ADS"},
    {102, "BUILDING.ADS"},
    {104, "FISHING.ADS"},
    {105, "PAKKEL.ADS"},
    {106, "NELA.ADS"},
    {107, "MISCGAG.ADS"},
    {108, "STAND.ADS"},
    {109, "TAVI.ADS"},
    {110, "VISITOR.ADS"},
    {111, "WALKSTUF.ADS"},
}};

// The index in AdsFileTable of a file number, or -1 when the table has no such file.
int AdsFileIndex(int number);

// The island's placement demands planned so far, as bits: 1 fixed position A, 2 fixed position B,
// 4 upper left, 8 upper right, 16 lower left, 32 lower right. Before the first scene that asks
// anything the plan is undecided, and every scene fits it.
inline constexpr uint8_t kPlaceFixedA = 1;
inline constexpr uint8_t kPlaceFixedB = 2;
inline constexpr uint8_t kPlaceUpperLeft = 4;
inline constexpr uint8_t kPlaceUpperRight = 8;
inline constexpr uint8_t kPlaceLowerLeft = 16;
inline constexpr uint8_t kPlaceLowerRight = 32;

// 1 when a scene with these flags can share the day with the placement planned so far (always
// when the plan is undecided), else 0. SceneFits is this over the island's current plan.
int16_t SceneFitsPlacement(uint32_t flags, bool decided, uint8_t placement);

// Gathers a scene's placement demands into the plan: a fixed position replaces what was gathered
// (A before B when a scene names both), the quadrants add to it. A scene that asks nothing leaves
// an undecided plan undecided; the first that asks something decides it.
void MergePlacement(bool& decided, uint8_t& placement, uint32_t flags);

// What a scene pick reads and changes besides the table: the story day and the episode due
// ("NumDays" and "Introduction"), the island placement planned so far, and the planner's working
// marks, one word per table entry. PickScene is this over the engine's story state.
struct ScenePickState {
    int8_t storyDay = 0;
    int8_t episodeDue = 0;
    bool placementDecided = false;
    uint8_t placement = 0;
    std::array<uint32_t, kSceneCount + 2> marks{};
};

// Picks a table entry by weight among the candidates of `kind` in island slot `slot` under
// `budget`; 0 when there is none. An ordinary pick (kind one of the flags may-open, may-fill,
// may-close) takes the ordinary scenes of that kind whose slots hold `slot`, whose half length is
// below the budget and that fit the placement; the closing pick (may-close) has no budget. The
// episode pick (kPickEpisode) comes up empty nine times in ten and otherwise makes the story
// day's episode due and takes the entries of that story day, wherever the day and the island
// stand. Draws one random word to choose when there are candidates, and the episode pick one
// more before it. A pick that goes as far as the candidates leaves the candidate mark on exactly
// them.
int16_t PickSceneFrom(ScenePickState& state, uint32_t kind, int16_t slot, int16_t budget);
