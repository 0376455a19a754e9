// The islander's walk at run time: he stands, turns on the spot and walks the hand-drawn legs of
// walk_tables.h from spot to spot until he stands at the spot, facing the way, that the next
// scene asks for. One walking step a frame; he moves on at most once every kWalkStepTicks scene
// ticks and is drawn again where he is on the frames between. The walking sheet is loaded here and
// lent to the frame scripts, which draw him during the scenes.
#pragma once

#include <cstdint>

#include "engine/graphics/sprite_sheet.h"
#include "engine/island/walk_tables.h"

// A walking step moves him on at most once every this many scene ticks (64 ms).
constexpr uint16_t kWalkStepTicks = 4;
constexpr int16_t kWalkNoHeading = -1;

// What the walking step keeps between frames. Its step delay is the clock's WalkStepDelay, which
// the scene tick runs down.
struct WalkState {
    SpriteSheet* sheet = nullptr;  // "PAKKWALK.BMP", with its mirrored images

    int16_t spot = 1;  // 1 to 6
    int16_t heading = 0;
    int16_t targetSpot = 1;
    int16_t targetHeading = kWalkNoHeading;
    const WalkRoute* route = nullptr;     // the walk's row, chosen when it begins; null: standing
    const WalkLeg* leg = nullptr;         // the leg in progress; null: none
    const WalkFrame* legFrame = nullptr;  // the leg's next frame to draw
    int16_t legStartHeading = 0;
    int16_t legEndHeading = 0;
    int16_t legEndSpot = 0;
    const WalkFrame* drawFrame = nullptr;  // what the draw shows; null: nothing yet
};
extern WalkState Walk;

// Releases the sheet and puts the record and the step delay back to their start values (for
// tests and shutdown).
void ResetWalkState();

// Loads "PAKKWALK.BMP" with mirrored images and lends it to the frame scripts; he stands at spot 1
// facing heading 0, and spot 1 is the target. 1 when the sheet loaded, else 0.
int16_t WalkSetUp();
// Releases the sheet; the frame scripts see none from then on.
void WalkRelease();

// Sets the target spot (unless 0: any spot) and the target heading (unless -1: any; others are
// taken modulo 8). 1 when he already stands there facing that way, else 0.
int16_t WalkTarget(int16_t spot, int16_t heading);
// Forgets the walk in progress: no route, no leg, and the heading he faces is the one to keep.
void WalkRestart();
// Puts him at a spot facing a heading at once (a day's first scene, the end of each scene): the
// walk in progress is forgotten and the next draw shows him standing there.
void WalkPlace(int16_t spot, int16_t heading);

// One frame of walking: choose a route and a leg when a walk begins or a leg ends, turn one step
// toward the leg's (or at the target spot, the target's) heading, or show the leg's next frame;
// then draw him into the composite surface, with the island elements that stand in front of him
// redrawn over him, and queue his rectangle to be shown and erased again.
void WalkStep();
