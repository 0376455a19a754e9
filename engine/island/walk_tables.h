// The islander's walk as data: for each of the six spots a standing and a turning frame per
// heading, the 22 hand-drawn legs between spots, and the route table that says, for a walk from
// one spot to another, which legs he may take next at each spot and how likely each is. Beside
// the tables, the two decisions a walking step makes from them: which way to turn on the spot and
// which leg to take next. Drawing the frames is the walking step's business, not this file's.
#pragma once

#include <cstdint>
#include <span>

constexpr int16_t kWalkSpotCount = 6;     // spots 1 to 6; 0 in the scene table means any spot
constexpr int16_t kWalkHeadingCount = 8;  // headings 0 to 7 in order around the circle
constexpr uint16_t kWalkMirrored = 0x8000;
constexpr uint16_t kWalkSpriteMask = 0x7FFF;

// One picture of the islander: a sprite of the walking sheet at a scene position that holds for
// the island at its default place (the island offset is added when it is drawn).
struct WalkFrame {
    uint16_t sprite;  // sprite number, with kWalkMirrored when the mirrored image is drawn
    int16_t x;
    int16_t y;

    constexpr uint16_t SpriteNumber() const { return sprite & kWalkSpriteMask; }
    constexpr bool IsMirrored() const { return (sprite & kWalkMirrored) != 0; }
    // A frame list ends with a record whose three words are 0.
    constexpr bool IsEnd() const { return sprite == 0 && x == 0 && y == 0; }
};

constexpr WalkFrame kWalkEndFrame = {0, 0, 0};

constexpr uint16_t Mirrored(uint16_t sprite) {
    return static_cast<uint16_t>(sprite | kWalkMirrored);
}

// What the islander looks like at a spot, one frame per heading, heading 0 first.
struct WalkSpotFrames {
    WalkFrame standing[kWalkHeadingCount];
    WalkFrame turning[kWalkHeadingCount];  // shown while he turns on the spot toward a leg
};

struct WalkLeg {
    int16_t number;        // the leg's number in the route table
    int16_t startHeading;  // he faces this way before the leg's first frame
    int16_t endHeading;    // and this way, at endSpot, after its last frame
    int16_t endSpot;
    int16_t frameCount;  // frames before the end record
    const WalkFrame* frames;
};

struct WalkChoice {
    int16_t leg;
    int16_t percent;
};

// One row of the route table: a walk from `start` to `destination`. For every spot where he may
// stand during that walk, the legs he may take next; the list at the destination is empty.
struct WalkRoute {
    int16_t start;
    int16_t destination;
    std::span<const WalkChoice> choicesAt[kWalkSpotCount];  // index spot - 1

    std::span<const WalkChoice> ChoicesAt(int16_t spot) const {
        return spot >= 1 && spot <= kWalkSpotCount ? choicesAt[spot - 1]
                                                   : std::span<const WalkChoice>();
    }
};

// Spots 1 to 6 in order.
std::span<const WalkSpotFrames> WalkSpotTable();
std::span<const WalkLeg> WalkLegTable();
// One row per pair of different spots, 30 in all.
std::span<const WalkRoute> WalkRouteTable();

// The standing or turning frame of a spot (1 to 6) for a heading (taken modulo 8); null for a
// spot outside 1 to 6.
const WalkFrame* WalkStandingFrame(int16_t spot, int16_t heading);
const WalkFrame* WalkTurningFrame(int16_t spot, int16_t heading);
// The leg with that number, or null.
const WalkLeg* WalkFindLeg(int16_t number);
// The row for a walk from `start` to `destination`; null when either is 0 (any spot will do),
// outside 1 to 6, or when they are the same spot (there is nowhere to walk).
const WalkRoute* WalkFindRoute(int16_t start, int16_t destination);

// One turning step from `heading` toward `startHeading`: -1 or +1, 0 when he already faces it.
// He turns the short way round; when the two are opposite (4 apart) the low bit of one
// RandomWord decides (1: -1). Only that case draws a word.
int16_t WalkTurnDirection(int16_t heading, int16_t startHeading);
// The heading after that step, 0 to 7.
int16_t WalkTurnStep(int16_t heading, int16_t startHeading);

// The entry of `choices` that a draw r (0 to 99) takes: r less each percentage in turn, the
// first at which it drops to 0 or below. -1 when the list runs out first (percentages summing to
// less than r). Entries past a running sum of 100 are never taken.
int16_t WalkChoiceFor(std::span<const WalkChoice> choices, int16_t r);

// The next leg at `spot` on `route`, by one draw r := RandomWord mod 100. Null (and no draw) at
// the route's destination. A spot that the route has no list for, which a walk along the route
// never reaches, takes its legs from the row (spot, destination), so that a walking step never
// waits for a leg that cannot come.
const WalkLeg* WalkChooseLeg(const WalkRoute& route, int16_t spot);
