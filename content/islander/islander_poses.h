// The islander as a puppet: a stranded sailor with a beard and a battered straw hat, a torn
// striped shirt, shorts and bare feet, built of spheres, ellipsoids and capsules on a jointed
// skeleton (hips, spine, neck, head; shoulders, elbows, hands; hips, knees, feet) and posed for
// every picture of the walking sheet.
#pragma once

#include <vector>

#include "content/islander/puppet.h"

namespace islander {

// Headings as the walk counts them: 0 south (toward the viewer), then clockwise seen from above.
enum Heading : int {
    kSouth = 0,
    kSouthWest = 1,
    kWest = 2,
    kNorthWest = 3,
    kNorth = 4,
    kNorthEast = 5,
    kEast = 6,
    kSouthEast = 7,
};

enum class Stance : int {
    kStanding,  // both feet together, arms at his sides
    kStepping,  // the half step he takes while turning on the spot
    kWalking,   // one frame of a walking cycle
    kSitting,   // sitting on the sand, arms on his knees
};

struct SpritePose {
    int heading = kSouth;
    Stance stance = Stance::kStanding;
    int cycleFrame = 0;
    int cycleLength = 1;
    // Where in his stride the cycle's first frame falls (0 to 1; at 0 his right foot comes down
    // in front).
    double phaseOffset = 0;
};

// What each sprite of the walking sheet shows (0 to 32).
SpritePose PoseOfSprite(int sprite);
// The sprites of the walking cycle a walking sprite belongs to, in the order they are played
// (empty for a sprite that is not part of one).
std::vector<int> CycleOf(int sprite);

// The view every picture of him is drawn with.
puppet::Camera IslanderCamera();

// The puppet in a pose. stepLength is the distance from one foot's print to the other's in a
// walking cycle (ground pixels), so that the planted foot keeps its place while the frames advance.
puppet::Figure BuildIslander(const SpritePose& pose, double stepLength);

}  // namespace islander
