// Where each picture of the walking sheet must put the islander's feet, read from the walk tables.
// The tables place every frame by its top left corner, so the sheet decides where inside each
// sprite his feet are: they must land on the ground at the spot he stands on, whatever the pose,
// and move on smoothly along every leg. This file finds those feet positions by least squares over
// every use of every sprite (standing, turning and walking frames) and reports how well the tables
// can be met.
#pragma once

#include <string>
#include <vector>

namespace islander {

// The walking sheet has sprites 0 to 32.
constexpr int kWalkSpriteCount = 33;
// Sprite 16 (standing, facing the viewer) is this many rows down to its feet: about 70 pixels tall.
constexpr int kStandingFeetRow = 69;
// Where his feet are across sprite 16, from its left edge.
constexpr int kStandingAnchor = 16;

// What the tables ask of one sprite. The anchor is the point between his feet, as a column
// boundary from the sprite's left edge; drawn mirrored, the same point lies mirroredAnchor columns
// from the left edge (width - anchor when the picture is the same).
struct SpriteTarget {
    bool used = false;           // any table draws it
    bool drawnPlain = false;     // drawn as it is somewhere
    bool drawnMirrored = false;  // drawn mirrored somewhere
    double feetRow = 0;          // the row his feet should rest on
    double anchor = 0;           // valid when drawnPlain
    double mirroredAnchor = 0;   // valid when drawnMirrored
};

// The ground at each spot (1 to 6, index spot - 1) in scene coordinates for the island at its
// default place: where sprite 16's feet are.
struct SpotGround {
    int x;
    int y;
};

std::vector<SpotGround> SpotGrounds();

// The targets of all 33 sprites, solved from the stand, turn and leg tables.
std::vector<SpriteTarget> SolveSpriteTargets();

// A readable account of where the feet of every standing, turning and walking frame land for
// chosen feet rows and anchors (one per sprite; mirroredAnchors for mirrored draws): per spot, the
// level of each pose against the spot's ground, and per leg the feet path.
struct FeetPlacement {
    std::vector<int> feetRow;
    std::vector<int> anchor;
    std::vector<int> mirroredAnchor;
};
std::string DescribeFeet(const FeetPlacement& placement);

// How far the feet move on the screen, on average, from one frame of a walking cycle to the next
// along the legs that use it (both frames of the cycle; mirrored frames count alike): the mean
// horizontal and vertical distance, with the solved anchors and feet rows.
struct ScreenStep {
    double across = 0;
    double down = 0;
};
ScreenStep CycleStep(const std::vector<int>& cycleSprites,
                     const std::vector<SpriteTarget>& targets);

}  // namespace islander
