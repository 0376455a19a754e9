// The walking step over the walk's tables, and the drawing of the islander.
#include "engine/island/walk.h"

#include "engine/base/clock.h"
#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/island/island.h"
#include "engine/scripts/ttm.h"

WalkState Walk;

namespace walk_internal {
namespace {

// Headings go round the circle; a heading from outside 0 to 7 is the one it comes to.
int16_t OnCircle(int16_t heading) {
    return static_cast<int16_t>(((heading % kWalkHeadingCount) + kWalkHeadingCount) %
                                kWalkHeadingCount);
}

// He has arrived where the route leads, or where he is now asked to go: the route is done. The
// second case only arises when the target moved while he was on his way; without it he would
// wait at the old destination for a leg that the route does not offer there.
bool RouteDone() {
    return Walk.spot == Walk.targetSpot || Walk.spot == Walk.route->destination;
}

// Chooses the route when a walk begins and the next leg when he stands at a spot on the way.
// False when no leg can be had here (the step then draws nothing).
bool ChooseLeg() {
    if (Walk.route != nullptr && Walk.leg == nullptr && RouteDone()) Walk.route = nullptr;
    if (Walk.route == nullptr && Walk.spot != Walk.targetSpot) {
        Walk.route = WalkFindRoute(Walk.spot, Walk.targetSpot);
    }
    if (Walk.route == nullptr || Walk.leg != nullptr) return true;
    const WalkLeg* leg = WalkChooseLeg(*Walk.route, Walk.spot);
    if (leg == nullptr) return false;
    Walk.leg = leg;
    Walk.legFrame = leg->frames;
    Walk.legStartHeading = leg->startHeading;
    Walk.legEndHeading = leg->endHeading;
    Walk.legEndSpot = leg->endSpot;
    TraceOut("walk: leg %d from spot %d to spot %d (toward %d)", leg->number, Walk.spot,
             leg->endSpot, Walk.route->destination);
    return true;
}

// At the target spot, the target heading becomes the heading to turn to; once he faces it he
// stands, and the target heading is done.
void FaceTarget() {
    if (Walk.targetHeading == kWalkNoHeading || Walk.spot != Walk.targetSpot ||
        Walk.heading != Walk.legStartHeading)
        return;
    if (Walk.legStartHeading != Walk.targetHeading) {
        Walk.legStartHeading = Walk.targetHeading;
        return;
    }
    Walk.drawFrame = WalkStandingFrame(Walk.spot, Walk.heading);
    Walk.targetHeading = kWalkNoHeading;
}

void Turn() {
    if (Walk.heading == Walk.legStartHeading) return;
    Walk.heading = WalkTurnStep(Walk.heading, Walk.legStartHeading);
    Walk.drawFrame = Walk.spot == Walk.targetSpot ? WalkStandingFrame(Walk.spot, Walk.heading)
                                                  : WalkTurningFrame(Walk.spot, Walk.heading);
}

void WalkOn() {
    if (Walk.leg == nullptr || Walk.heading != Walk.legStartHeading) return;
    Walk.drawFrame = Walk.legFrame;
    ++Walk.legFrame;
    if (!Walk.legFrame->IsEnd()) return;
    Walk.heading = Walk.legEndHeading;
    Walk.spot = Walk.legEndSpot;
    Walk.leg = nullptr;
    Walk.legFrame = nullptr;
    // He now faces the way the leg left him, and that is the heading to keep: a target heading
    // is then reached by turning from here, not by turning back to the way the leg began first.
    Walk.legStartHeading = Walk.heading;
    if (Walk.spot == Walk.targetSpot) Walk.route = nullptr;
}

void DrawIslander() {
    const WalkFrame* frame = Walk.drawFrame;
    if (frame == nullptr) return;
    if (const Sprite* sprite = SheetSprite(Walk.sheet, frame->SpriteNumber())) {
        const int x = frame->x + Island.dx;
        const int y = frame->y + Island.dy;
        const Surface target = Draw.target;
        Draw.target = Surface::Composite;
        SpriteDraw(sprite, x, y, frame->IsMirrored() ? kFlipMirrored : 0);
        IslandRecover(sprite, x, y, false);
        Draw.target = target;
        // Shown now and once more next frame, so that the place he leaves reaches the screen
        // again; the composite surface gets its background back right after the show. The
        // frame scripts' permanent drawing does not apply: he is drawn anew every frame.
        QueueUpdate(x, y, sprite->width, sprite->height, Surface::Composite, Surface::Front, 0);
        QueueUpdate(x, y, sprite->width, sprite->height, Surface::Composite, Surface::Front, 1);
        QueueUpdate(x, y, sprite->width, sprite->height, Surface::Background, Surface::Composite,
                    0);
    }
    WalkStepDelay = kWalkStepTicks;
}

}  // namespace
}  // namespace walk_internal

using namespace walk_internal;

void ResetWalkState() {
    WalkRelease();
    Walk = WalkState{};
    WalkStepDelay = 0;
}

int16_t WalkSetUp() {
    if (Walk.sheet == nullptr) Walk.sheet = SheetLoad("PAKKWALK.BMP", true);
    TtmSetWalkingSheet(Walk.sheet);
    Walk.spot = 1;
    Walk.targetSpot = 1;
    Walk.heading = 0;
    return Walk.sheet != nullptr ? 1 : 0;
}

void WalkRelease() {
    if (TtmWalkingSheet() == Walk.sheet) TtmSetWalkingSheet(nullptr);
    SheetRelease(Walk.sheet);
    Walk.sheet = nullptr;
}

int16_t WalkTarget(int16_t spot, int16_t heading) {
    if (spot != 0) Walk.targetSpot = spot;
    if (heading != kWalkNoHeading) {
        heading = OnCircle(heading);
        Walk.targetHeading = heading;
    }
    const bool atSpot = spot == 0 || spot == Walk.spot;
    const bool facing = heading == kWalkNoHeading || heading == Walk.heading;
    return atSpot && facing ? 1 : 0;
}

void WalkRestart() {
    Walk.route = nullptr;
    Walk.leg = nullptr;
    Walk.legFrame = nullptr;
    Walk.legStartHeading = Walk.heading;
}

void WalkPlace(int16_t spot, int16_t heading) {
    Walk.spot = spot;
    Walk.heading = OnCircle(heading);
    WalkRestart();
    // Without this the next draw would show him where the previous walk left him, not here.
    Walk.drawFrame = WalkStandingFrame(spot, Walk.heading);
}

void WalkStep() {
    if (WalkStepDelay == 0) {
        if (!ChooseLeg()) return;
        FaceTarget();
        Turn();
        WalkOn();
    }
    DrawIslander();
}
