// The islander as a puppet: a stranded sailor with a beard and a battered straw hat, a torn
// striped shirt, shorts and bare feet, built of spheres, ellipsoids and capsules on a jointed
// skeleton (hips, spine, neck, head; shoulders, elbows, hands; hips, knees, feet) and posed for
// every picture of the walking sheet.
#pragma once

#include <vector>

#include "content/common/pack_palette.h"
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

// Every joint of a pose, in his own frame (forward, his right, up; the origin on the ground under
// his hips). The walking sheet's stances are particular settings of it; the scenes pose him freely.
// Arm angles: swing 0 hangs the arm down, pi/2 holds it straight forward, pi straight up; spread
// lifts it out to his side; elbow bend folds the forearm forward and up from the upper arm.
struct BodyPose {
    double facing = kSouth;  // heading in eighths of a turn, fractions allowed
    double hipHeight = 24.6;
    double lean = 0;  // forward tilt of the body from the hips, radians; below 0 leans back
    double footAlong[2] = {0, 0};  // left, right: forward position of each ankle
    double footLift[2] = {0, 0};
    double footSide[2] = {-3.4, 3.4};
    double armSwing[2] = {0, 0};
    double armSpread[2] = {0.12, 0.12};
    double elbowBend[2] = {0.25, 0.25};
    double headTurn = 0;  // toward his right, radians
    double headNod = 0;   // chin down, radians; below 0 looks up
    bool sitting = false;  // on the sand, knees up, feet at footAlong
    bool eyesClosed = false;
    bool mouthOpen = false;
    bool hat = true;

    // One arm at once: swing, spread out to the side, elbow bend (side 0 left, 1 right).
    void SetArm(int side, double swing, double spread, double bend) {
        armSwing[side] = swing;
        armSpread[side] = spread;
        elbowBend[side] = bend;
    }
};

// Where the pose put his joints, in world coordinates before any placement of the figure: for
// the props he holds and the things he touches.
struct Joints {
    puppet::Vec3 hand[2];
    puppet::Vec3 elbow[2];
    puppet::Vec3 head;
    puppet::Vec3 forward;  // his facing, and his right, on the ground
    puppet::Vec3 right;
};

// How a person on this skeleton is dressed and built. A default Look is the islander himself
// (and draws exactly his pixels); other people of the pack change what they need.
struct Look {
    enum class Hair : int { kSailor, kBraid, kShort, kBald };
    enum class Hat : int { kStraw, kSouwester, kCap, kGoggles, kNone };
    enum class Top : int {
        kTornStripes,  // the islander's shirt: torn hem, a hole, ragged short sleeves
        kStripes,      // a whole striped shirt with short sleeves
        kPlain,        // a whole plain shirt with short sleeves
        kOilskin,      // a long coat to the knees with long sleeves
    };
    enum class Legs : int { kFrayedShorts, kShorts, kTrousers };

    puppet::Material skin = {content::kOlive, content::kOlive, content::kMaroon};
    Hair hair = Hair::kSailor;
    puppet::Material hairColor = {content::kGrey, content::kGrey, content::kGrey};
    bool beard = true;
    puppet::Material beardColor = {content::kWhite, content::kSilver, content::kSilver};
    Hat hat = Hat::kStraw;
    puppet::Material hatColor = {content::kYellow, content::kOlive, content::kOlive};
    puppet::Material hatBand = {content::kRed, content::kMaroon, content::kMaroon};
    Top top = Top::kTornStripes;
    puppet::Material topColor = {content::kWhite, content::kSilver, content::kGrey};
    puppet::Material stripeColor = {content::kBlue, content::kNavy, content::kNavy};
    Legs legs = Legs::kFrayedShorts;
    puppet::Material legsColor = {content::kRed, content::kMaroon, content::kMaroon};
    bool boots = false;
    puppet::Material bootColor = {content::kBlack, content::kBlack, content::kBlack};
    // Build: tall scales every length of the skeleton and of the pose (hip height, steps, bones;
    // the head keeps its size), broad every girth (shoulders, hips, the body's and limbs' widths).
    // Below 1 for a short or slim person.
    double tall = 1;
    double broad = 1;
};

// The pose of a sprite of the walking sheet.
BodyPose BodyOfSprite(const SpritePose& pose, double stepLength);

// The puppet in any pose.
puppet::Figure BuildIslanderFigure(const BodyPose& pose, Joints* joints = nullptr);
// Any person of the pack on the same skeleton, dressed and built as the look says.
puppet::Figure BuildPersonFigure(const BodyPose& pose, const Look& look,
                                 Joints* joints = nullptr);

// The view every picture of him is drawn with.
puppet::Camera IslanderCamera();

// The puppet in a pose. stepLength is the distance from one foot's print to the other's in a
// walking cycle (ground pixels), so that the planted foot keeps its place while the frames advance.
puppet::Figure BuildIslander(const SpritePose& pose, double stepLength);

}  // namespace islander
