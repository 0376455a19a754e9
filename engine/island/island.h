// The island stage: the sea or night sky, the island with its palm, shore and raft, the holiday
// decoration, and the small animations that need no script (breakers, waves, clouds). The story
// plans a day by resetting the island plan and merging every planned scene's flags into it, then
// builds the stage once and animates it every frame. Everything drawn on the island (the scenes
// through the frame-script offset, the walking islander) is moved by the island offset.
#pragma once

#include <cstdint>

#include "engine/graphics/sprite_sheet.h"
#include "engine/island/story_tables.h"

// ---- The plan ---------------------------------------------------------------------------------

// The scene flags and placement demand bits are the scene table's (story_tables.h); the island
// keeps its placement as those bits, or undecided before the first scene that asks anything.
constexpr int16_t kPlaceUndecided = -1;
constexpr int16_t kVariantUndecided = -1;

enum class IslandLocation : int16_t { Island = 0, Night = 1, None = 2 };

struct IslandPlan {
    int16_t placement = kPlaceUndecided;  // demand bits, or undecided
    int16_t variant = kVariantUndecided;  // 0 plain island, 1 with the extra shore and islet
    IslandLocation location = IslandLocation::Island;
    bool calm = false;           // no waves, breakers and raft stay as built
    bool raftShown = true;       //
    bool holidayAllowed = true;  // the decoration may be drawn
};

// ---- Positions --------------------------------------------------------------------------------

constexpr int16_t kIslandDefaultX = 289;
constexpr int16_t kIslandDefaultY = 279;
constexpr int16_t kFixedAX = 17, kFixedAY = 309;
constexpr int16_t kFixedBX = 289, kFixedBY = 299;

// An element of the island at its default position: first sprite of "BACKGRND.BMP" and the
// rectangle its overlap tests use.
struct IslandElement {
    int16_t sprite;
    int16_t x, y, w, h;
};

constexpr IslandElement kIslandBody = {0, 289, 279, 279, 51};
constexpr IslandElement kExtraShore = {1, 250, 303, 380, 69};
constexpr IslandElement kIslet = {2, 151, 328, 57, 30};
constexpr IslandElement kPalmCrown = {12, 366, 122, 148, 69};
constexpr IslandElement kPalmTrunk = {13, 443, 148, 22, 145};
constexpr IslandElement kForeShore = {14, 397, 279, 104, 38};
// Breakers 1 to 4 of each variant (variant 0 has three); each shows its first sprite + its phase.
constexpr int kBreakersPerVariant = 4;
constexpr IslandElement kBreakers[2][kBreakersPerVariant] = {
    {{3, 271, 306, 72, 29}, {6, 365, 319, 156, 25}, {9, 519, 303, 65, 32}, {-1, 0, 0, 0, 0}},
    {{30, 234, 323, 120, 48},
     {33, 368, 356, 171, 28},
     {36, 559, 323, 81, 48},
     {39, 130, 340, 97, 29}},
};
// The phase counter (0 a, 1 b, 2 c) each breaker follows.
constexpr int kBreakerPhase[kBreakersPerVariant] = {0, 1, 2, 0};
// Raft ("MRAFT.BMP" sprite stage - 1) per variant.
constexpr int16_t kRaftX[2] = {513, 530};
constexpr int16_t kRaftY[2] = {266, 281};
constexpr int kRaftStages = 5;
// Holiday decoration ("HOLIDAY.BMP") of holidays 1 to 4.
constexpr IslandElement kHolidayDecoration[4] = {
    {0, 411, 298, 40, 34}, {2, 405, 267, 56, 65}, {3, 362, 155, 152, 47}, {1, 334, 286, 128, 48}};

// ---- Effects ----------------------------------------------------------------------------------

constexpr int kCloudSlots = 15;
constexpr int kWaveSlots = 30;
// Cloud kinds 1 large, 2 medium, 3 small; their sprites and caps per day.
constexpr int kCloudKinds = 3;
constexpr int16_t kCloudSprite[kCloudKinds] = {17, 16, 15};
constexpr int16_t kCloudCap[kCloudKinds] = {2, 4, 8};
// Wave kinds 1 sparkle, 2 to 4 the sprite waves; caps.
constexpr int kWaveKinds = 4;
constexpr int16_t kWaveCap[kWaveKinds] = {30, 4, 2, 1};
constexpr int kWaveFrames = 7;
constexpr int16_t kWaveSprites[3][kWaveFrames] = {
    {18, 19, 20, 21, 20, 19, 18}, {22, 23, 24, 25, 24, 23, 22}, {26, 27, 28, 29, 28, 27, 26}};
constexpr uint8_t kSparkleColor = 15;
constexpr uint16_t kBreakerTicks = 4;
constexpr uint16_t kWaveTicks = 10;
// New waves start only while the engine keeps above this many frames per second.
constexpr int kWaveMinFramesPerSecond = 10;

struct IslandCloud {
    int16_t kind = 0;  // 0 free
    int16_t x = 0, y = 0;
    int16_t period = 0, countdown = 0;
};

struct IslandWave {
    int16_t kind = 0;  // 0 free, 1 sparkle, 2 to 4 sprite waves
    int16_t x = 0, y = 0;
    int16_t frame = 0;                  // index into the kind's frame sequence
    int16_t period = 0, countdown = 0;  // a sparkle's countdown is its life
};

struct IslandState {
    SpriteSheet* scenery = nullptr;  // "BACKGRND.BMP"
    SpriteSheet* raft = nullptr;     // "MRAFT.BMP"
    SpriteSheet* holiday = nullptr;  // "HOLIDAY.BMP", kept once loaded

    // Set by the story before the day is built.
    int16_t slot = 0;           // island half-hour slot 0 to 15 (12 and later are night)
    int16_t holidayNumber = 0;  // 0 none, 1 to 4

    IslandPlan plan;
    int16_t dx = 0, dy = 0;  // island position minus the default position

    int16_t phases[3] = {2, 2, 2};  // breaker phase counters a, b, c

    int16_t wind = 1;  // -1 drifting left, +1 right
    int16_t cloudSlots = 0;
    int16_t cloudCaps[kCloudKinds] = {};
    IslandCloud clouds[kCloudSlots];
    int16_t waveSlots = 0;
    int16_t waveCaps[kWaveKinds] = {};
    IslandWave waves[kWaveSlots];

    // The frame-rate figure: frames animated after the first one, and when the first one was.
    bool frameClockStarted = false;
    uint32_t frames = 0;
    uint32_t firstFrameMs = 0;
};
extern IslandState Island;

// Releases every sheet and puts the record back to its start values (for tests and shutdown).
void ResetIslandState();

// ---- Operations -------------------------------------------------------------------------------

// Loads "BACKGRND.BMP" and "MRAFT.BMP" (and "HOLIDAY.BMP" when a holiday is set). 1 when the
// first two loaded, else 0.
int IslandSetUp();
// Releases "BACKGRND.BMP" and "MRAFT.BMP"; the holiday sheet stays.
void IslandRelease();

void IslandPlanReset();
void IslandPlanMerge(uint32_t flags);

// Chooses the island position from the plan and the variant (draws random words unless the
// position is fixed) and sets the island offset.
void IslandPlace();

// Draws the day's stage into the background and composite surfaces and queues it for the screen.
void IslandBuild();
// One frame of stage animation; `full` once from IslandBuild.
void IslandAnimate(bool full);
// Draws the holiday decoration when `always` or when a screen update is pending over it.
void IslandHolidayRedraw(bool always);
// Sets the offset that the frame scripts add to their drawing.
void IslandFrameScriptOffset(bool shifted);
// Redraws, clipped to the sprite's rectangle at (x, y), the island elements that stand in front
// of it: the palm trunk for the islander (sea false), the island, shores, breakers and palm for a
// sea sprite.
void IslandRecover(const Sprite* sprite, int x, int y, bool sea);

// Whether a rectangle meets an element rectangle by the island's overlap rule (the right and
// bottom edges of the first touch the second).
bool IslandMeets(int x, int y, int w, int h, int px, int py, int pw, int ph);
// The frame-rate figure: frames x 10000 / ms since the first frame (ten times frames per second),
// 0 before a millisecond has passed.
uint32_t IslandFrameRateFigure(uint32_t nowMs);
