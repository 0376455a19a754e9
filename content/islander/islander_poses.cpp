#include "content/islander/islander_poses.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/common/pack_palette.h"

namespace islander {
namespace {

using puppet::Figure;
using puppet::Material;
using puppet::Part;
using puppet::Vec3;

constexpr double kPi = 3.14159265358979323846;

// Colours: the light comes from above and in front of him, so the lit tone faces the viewer.
// The islander's own colours are Look's defaults (islander_poses.h).

// Body measures in ground pixels; sprite 16 comes out about 70 pixels tall.
constexpr double kAnkleHeight = 2.4;
constexpr double kShin = 11.0;
constexpr double kThigh = 11.5;
constexpr double kHipWidth = 3.4;  // each hip joint from the middle
constexpr double kShoulderWidth = 7.4;
constexpr double kUpperArm = 8.6;
constexpr double kForearm = 7.8;
constexpr double kPelvisToShoulder = 16.0;
constexpr double kHeadRadius = 7.0;
// Everything above is drawn this much larger.
constexpr double kScale = 1.11;

// Groups keep the inner outline off the seams of one body part.
enum Group : int {
    kBodyGroup = 1,
    kHeadGroup,
    kHatGroup,
    kLeftArm,
    kRightArm,
    kLeftLeg,
    kRightLeg
};

// The character's own frame: forward, his right, up; origin on the ground under his hips.
struct Frame {
    Vec3 forward;
    Vec3 right;
    Vec3 origin;
    Vec3 operator()(double along, double side, double up) const {
        return origin + forward * along + right * side + Vec3{0, 0, up};
    }
};

Vec3 FacingOf(double heading) {
    const double angle = (-90.0 - 45.0 * heading) * kPi / 180.0;
    return {std::cos(angle), std::sin(angle), 0};
}

Part Ball(Vec3 centre, double radius, Material material, int group) {
    Part part;
    part.kind = Part::Kind::kEllipsoid;
    part.centre = centre;
    part.radii = {radius, radius, radius};
    part.material = material;
    part.group = group;
    return part;
}

Part Blob(const Frame& frame, Vec3 centre, Vec3 radii, Material material, int group) {
    Part part;
    part.kind = Part::Kind::kEllipsoid;
    part.centre = centre;
    part.axes[0] = frame.forward;
    part.axes[1] = frame.right;
    part.axes[2] = {0, 0, 1};
    part.radii = radii;
    part.material = material;
    part.group = group;
    return part;
}

Part Limb(Vec3 from, Vec3 to, double radius, Material material, int group) {
    Part part;
    part.kind = Part::Kind::kCapsule;
    part.a = from;
    part.b = to;
    part.radius = radius;
    part.material = material;
    part.group = group;
    return part;
}

// A ragged edge: a saw tooth of height 1 around an angle, `teeth` teeth to the circle.
double Ragged(double angle, int teeth) {
    const double turns = angle / (2 * kPi) * teeth;
    const double within = turns - std::floor(turns);
    return std::fabs(within * 2 - 1);
}

// The knee of a leg from hip to ankle: the thigh and the shin keep their lengths and the knee
// bends forward. An ankle out of reach is pulled in toward the hip.
Vec3 Knee(Vec3 hip, Vec3* ankle, Vec3 forward, double thigh, double shin) {
    Vec3 reach = *ankle - hip;
    double distance = puppet::Length(reach);
    const double longest = thigh + shin - 0.05;
    if (distance > longest) {
        reach = reach * (longest / distance);
        *ankle = hip + reach;
        distance = longest;
    }
    const Vec3 along = reach * (1.0 / distance);
    const double toKnee = (thigh * thigh - shin * shin + distance * distance) / (2 * distance);
    const double out = std::sqrt(std::max(0.0, thigh * thigh - toKnee * toKnee));
    Vec3 bend = forward - along * puppet::Dot(forward, along);
    bend = puppet::Normalized(bend);
    return hip + along * toKnee + bend * out;
}

}  // namespace

BodyPose BodyOfSprite(const SpritePose& pose, double stepLength) {
    BodyPose skeleton;
    skeleton.facing = pose.heading;
    switch (pose.stance) {
        case Stance::kStanding:
            break;
        case Stance::kStepping:
            // Half a step: the right foot a little ahead, the arms swinging a little against it.
            skeleton.hipHeight = 24.1;
            skeleton.footAlong[0] = -2.5;
            skeleton.footAlong[1] = 3.5;
            skeleton.armSwing[0] = 0.25;
            skeleton.armSwing[1] = -0.2;
            break;
        case Stance::kWalking: {
            const double phase =
                static_cast<double>(pose.cycleFrame) / pose.cycleLength + pose.phaseOffset;
            for (int side = 0; side < 2; side++) {
                // Each foot is planted for half the cycle, moving back under him as he goes on,
                // and swings forward, lifted, for the other half.
                double own = phase + (side == 0 ? 0.5 : 0.0);
                own -= std::floor(own);
                if (own < 0.5) {
                    skeleton.footAlong[side] = stepLength / 2 - stepLength * (own / 0.5);
                } else {
                    const double swing = (own - 0.5) / 0.5;
                    skeleton.footAlong[side] =
                        -stepLength / 2 + stepLength * (0.5 - 0.5 * std::cos(swing * kPi));
                    skeleton.footLift[side] = 4.0 * std::sin(swing * kPi);
                }
                skeleton.footSide[side] = side == 0 ? -2.8 : 2.8;
            }
            // Arms swing against the legs.
            const double swing = 0.32 * std::sin(2 * kPi * phase);
            skeleton.armSwing[0] = swing;
            skeleton.armSwing[1] = -swing;
            skeleton.elbowBend[0] = 0.3 + 0.6 * std::max(0.0, swing);
            skeleton.elbowBend[1] = 0.3 + 0.6 * std::max(0.0, -swing);
            skeleton.lean = 0.08;
            // The hips ride highest over the planted foot and drop at double support, as far as
            // the legs need to reach both prints.
            const double reach = kThigh + kShin - 0.6;
            double highest = 24.6;
            for (int side = 0; side < 2; side++) {
                const double along = skeleton.footAlong[side];
                const double lift = skeleton.footLift[side];
                if (lift > 0) continue;
                const double sideways = skeleton.footSide[side] * 0.2;
                highest = std::min(
                    highest, kAnkleHeight + std::sqrt(std::max(0.0, reach * reach - along * along -
                                                                        sideways * sideways)));
            }
            skeleton.hipHeight = highest - 0.8 * (1 - std::fabs(std::sin(2 * kPi * phase)));
            break;
        }
        case Stance::kSitting:
            // Sitting on the sand with his legs out in front, knees a little up, leaning back
            // on his arms.
            skeleton.sitting = true;
            skeleton.hipHeight = 5.5;
            skeleton.lean = -0.3;
            skeleton.footAlong[0] = 19.0;
            skeleton.footAlong[1] = 17.0;
            skeleton.footSide[0] = -4.2;
            skeleton.footSide[1] = 4.6;
            skeleton.armSwing[0] = skeleton.armSwing[1] = -0.55;
            skeleton.elbowBend[0] = skeleton.elbowBend[1] = 0.0;
            skeleton.armSpread[0] = skeleton.armSpread[1] = 0.3;
            break;
    }
    return skeleton;
}

namespace {

// The skeleton's lengths for a look's build.
struct Bones {
    double thigh, shin, upperArm, forearm, hipWidth, girth, tall;
};

Bones BonesOf(const Look& look) {
    return {kThigh * look.tall,   kShin * look.tall,     kUpperArm * look.tall,
            kForearm * look.tall, kHipWidth * look.broad, look.broad, look.tall};
}

// A leg from hip to knee to ankle, dressed: shorts or trousers over the skin, and a bare foot
// (heel behind the ankle, toes ahead, flat on the ground when planted) or a boot.
void DressLeg(Figure& figure, const Frame& frame, const Look& look, const Bones& bones, Vec3 hip,
              Vec3 knee, Vec3 ankle, int group) {
    const double g = bones.girth;
    if (look.legs == Look::Legs::kTrousers) {
        figure.parts.push_back(Limb(hip, knee, 3.4 * g, look.legsColor, group));
        figure.parts.push_back(Limb(knee, ankle, 3.0 * g, look.legsColor, group));
    } else {
        // Shorts to above the knee (the islander's frayed ones a little longer).
        const double hemAt = look.legs == Look::Legs::kFrayedShorts ? 0.62 : 0.5;
        figure.parts.push_back(Limb(hip, hip + (knee - hip) * hemAt, 3.9 * g, look.legsColor,
                                    group));
    }
    figure.parts.push_back(Limb(hip, knee, 3.0 * g, look.skin, group));
    figure.parts.push_back(Limb(knee, ankle, 2.6 * g, look.skin, group));
    const Vec3 heel = ankle + frame.forward * -1.2 + Vec3{0, 0, -0.9};
    const Vec3 toes = ankle + frame.forward * 4.2 + Vec3{0, 0, -0.9};
    if (look.boots) {
        // The sole sits where a bare foot's does.
        const Vec3 raise = {0, 0, 0.4};
        figure.parts.push_back(
            Limb(heel + raise, toes + frame.forward * 0.4 + raise, 2.2, look.bootColor, group));
        figure.parts.push_back(
            Limb(ankle, ankle + (knee - ankle) * 0.45, 3.2 * g, look.bootColor, group));
    } else {
        figure.parts.push_back(Limb(heel, toes, 1.8, look.skin, group));
    }
}

void AddLeg(Figure& figure, const Frame& frame, const BodyPose& skeleton, const Look& look,
            const Bones& bones, int side, Vec3 hip) {
    const int group = side == 0 ? kLeftLeg : kRightLeg;
    Vec3 ankle = frame(skeleton.footAlong[side], skeleton.footSide[side],
                       kAnkleHeight + skeleton.footLift[side]);
    const Vec3 knee = Knee(hip, &ankle, frame.forward, bones.thigh, bones.shin);
    DressLeg(figure, frame, look, bones, hip, knee, ankle, group);
}

void AddArm(Figure& figure, const Frame& frame, const BodyPose& skeleton, const Look& look,
            const Bones& bones, int side, Vec3 shoulder, const Vec3& bodyForward,
            Joints* joints) {
    const int group = side == 0 ? kLeftArm : kRightArm;
    const double outward = side == 0 ? -1.0 : 1.0;
    const double swing = skeleton.armSwing[side];
    const double spread = skeleton.armSpread[side];
    const double g = bones.girth;
    auto direction = [&](double angle) {
        return bodyForward * (std::sin(angle) * std::cos(spread)) +
               frame.right * (outward * std::sin(spread)) +
               Vec3{0, 0, -std::cos(angle) * std::cos(spread)};
    };
    const Vec3 elbow = shoulder + direction(swing) * bones.upperArm;
    const Vec3 hand = elbow + direction(swing + skeleton.elbowBend[side]) * bones.forearm;
    if (joints) {
        joints->hand[side] = hand;
        joints->elbow[side] = elbow;
    }
    Part sleeve = Limb(shoulder, shoulder + (elbow - shoulder) * 0.5, 3.3 * g, look.topColor,
                       group);
    if (look.top == Look::Top::kTornStripes) {
        // A short sleeve torn off above the elbow.
        const Vec3 top = shoulder;
        const Vec3 axis = elbow - shoulder;
        const auto shirt = std::make_shared<const Material>(look.topColor);
        sleeve.paint = [top, axis, frame, shirt](const puppet::Hit& hit) -> const Material* {
            const double along = puppet::Dot(hit.point - top, axis) / puppet::Dot(axis, axis);
            const double angle = std::atan2(puppet::Dot(hit.normal, frame.right),
                                            puppet::Dot(hit.normal, frame.forward));
            if (along > 0.32 + 0.16 * Ragged(angle, 5)) return nullptr;
            return shirt.get();
        };
    }
    if (look.top == Look::Top::kOilskin) {
        // Long sleeves to the wrist.
        figure.parts.push_back(Limb(shoulder, elbow, 3.1 * g, look.topColor, group));
        figure.parts.push_back(
            Limb(elbow, elbow + (hand - elbow) * 0.8, 2.9 * g, look.topColor, group));
    } else {
        figure.parts.push_back(sleeve);
    }
    figure.parts.push_back(Limb(shoulder, elbow, 2.4 * g, look.skin, group));
    figure.parts.push_back(Limb(elbow, hand, 2.2 * g, look.skin, group));
    figure.parts.push_back(Ball(hand, 2.6, look.skin, group));
}

// The battered straw hat: a crown dented at one side, a band, and a wide brim tilted down at
// the front with a piece torn out of it.
void AddStrawHat(Figure& figure, const Frame& face, Vec3 faceUp, Vec3 hatBase, const Look& look) {
    const auto hat = std::make_shared<const Material>(look.hatColor);
    Part brim = Blob(face, hatBase, {10.8, 10.8, 1.1}, look.hatColor, kHatGroup);
    {
        const Vec3 tiltForward = puppet::Normalized(face.forward + faceUp * -0.12);
        const Vec3 tiltUp = puppet::Normalized(puppet::Cross(tiltForward, face.right) * -1.0);
        brim.axes[0] = tiltForward;
        brim.axes[1] = face.right;
        brim.axes[2] = tiltUp;
        const Vec3 centre = hatBase, right = face.right, forward = tiltForward;
        brim.paint = [centre, right, forward, hat](const puppet::Hit& hit) -> const Material* {
            const Vec3 offset = hit.point - centre;
            const double across = puppet::Dot(offset, right);
            const double along = puppet::Dot(offset, forward);
            const double reach = std::sqrt(across * across + along * along);
            const double angle = std::atan2(across, along);
            // A bite out of the brim at his left front, and a frayed rim all round.
            if (reach > 7.0 && angle < -0.5 && angle > -1.2) return nullptr;
            if (reach > 9.9 - 0.9 * Ragged(angle, 14)) return nullptr;
            return hat.get();
        };
    }
    figure.parts.push_back(brim);
    Part band = Blob(face, hatBase + faceUp * 1.0, {6.1, 6.3, 1.4}, look.hatBand, kHatGroup);
    band.axes[2] = faceUp;
    figure.parts.push_back(band);
    Part crown = Blob(face, hatBase + faceUp * 2.6, {5.8, 6.0, 3.6}, look.hatColor, kHatGroup);
    crown.axes[2] = faceUp;
    {
        const Vec3 dent = hatBase + faceUp * 6.4 + face.right * 2.6;
        crown.paint = [dent, hat](const puppet::Hit& hit) -> const Material* {
            return puppet::Length(hit.point - dent) < 2.4 ? nullptr : hat.get();
        };
    }
    figure.parts.push_back(crown);
    // What shows through the dent: the inside of the crown, in shadow.
    Part inside = Blob(face, hatBase + faceUp * 2.4, {5.4, 5.6, 3.1},
                       Material{content::kMaroon, content::kMaroon, content::kMaroon}, kHatGroup);
    inside.axes[2] = faceUp;
    figure.parts.push_back(inside);
}

}  // namespace


SpritePose PoseOfSprite(int sprite) {
    SpritePose pose;
    auto walking = [&](int heading, int frame, int length) {
        pose.heading = heading;
        pose.stance = Stance::kWalking;
        pose.cycleFrame = frame;
        pose.cycleLength = length;
    };
    switch (sprite) {
        case 16:
            pose.heading = kSouth;
            break;
        case 17:
            pose.heading = kSouthEast;
            break;
        case 0:
            pose.heading = kEast;
            break;
        case 18:
            pose.heading = kNorthWest;
            break;
        case 15:
            pose.heading = kNorth;
            break;
        case 10:
            pose = {kSouth, Stance::kStepping};
            break;
        case 9:
            pose = {kSouthEast, Stance::kStepping};
            break;
        case 12:
            pose = {kNorth, Stance::kStepping};
            break;
        case 13:
            pose = {kSouthEast, Stance::kSitting};
            break;
        default: {
            const std::vector<int> cycle = CycleOf(sprite);
            const int place =
                static_cast<int>(std::find(cycle.begin(), cycle.end(), sprite) - cycle.begin());
            const int heading = sprite <= 8                    ? kEast
                                : sprite >= 30 || sprite == 14 ? kNorth
                                : sprite >= 24                 ? kSouthWest
                                                               : kNorthWest;
            walking(heading, place, static_cast<int>(cycle.size()));
        }
    }
    return pose;
}

std::vector<int> CycleOf(int sprite) {
    static const std::vector<std::vector<int>> kCycles = {
        {1, 2, 3, 4, 5, 6, 7, 8},  // east
        {11, 19, 20, 21, 22, 23},  // north-west
        {24, 25, 26, 27, 28, 29},  // south-west
        {30, 31, 32, 14},          // north, away from the viewer
    };
    for (const std::vector<int>& cycle : kCycles)
        if (std::find(cycle.begin(), cycle.end(), sprite) != cycle.end()) return cycle;
    return {};
}

puppet::Camera IslanderCamera() {
    puppet::Camera camera;
    camera.elevation = 14.0 * kPi / 180.0;
    camera.scale = kScale;
    // From above, in front: the same light whichever way the sheet is mirrored.
    camera.light = puppet::Normalized({0.0, -0.75, 0.66});
    camera.litFrom = 0.55;
    camera.midFrom = 0.05;
    camera.innerLineDepth = 4.5;
    camera.innerLineColor = content::kBlack;
    return camera;
}

Figure BuildIslander(const SpritePose& pose, double stepLength) {
    return BuildIslanderFigure(BodyOfSprite(pose, stepLength));
}

Figure BuildIslanderFigure(const BodyPose& skeleton, Joints* joints) {
    return BuildPersonFigure(skeleton, Look{}, joints);
}

Figure BuildPersonFigure(const BodyPose& pose, const Look& look, Joints* joints) {
    const Bones bones = BonesOf(look);
    const double g = bones.girth, t = bones.tall;
    // The pose's lengths grow and shrink with the build, so that a short person takes short steps.
    BodyPose skeleton = pose;
    skeleton.hipHeight *= t;
    for (int side = 0; side < 2; side++) {
        skeleton.footAlong[side] *= t;
        skeleton.footLift[side] *= t;
        skeleton.footSide[side] *= g;
    }
    Figure figure;
    Frame frame;
    frame.forward = FacingOf(skeleton.facing);
    frame.right = {frame.forward.y, -frame.forward.x, 0};
    frame.origin = {0, 0, 0};

    // Hips and legs.
    const Vec3 pelvis = frame(0, 0, skeleton.hipHeight);
    if (skeleton.sitting) {
        // Thighs forward to raised knees, shins down to the feet on the sand.
        for (int side = 0; side < 2; side++) {
            const int group = side == 0 ? kLeftLeg : kRightLeg;
            const double across = skeleton.footSide[side];
            const Vec3 hip = frame(0, across * 0.8, skeleton.hipHeight);
            const Vec3 knee =
                frame(skeleton.footAlong[side] * 0.55, across, skeleton.hipHeight + 5.0 * t);
            const Vec3 ankle = frame(skeleton.footAlong[side], across, kAnkleHeight);
            DressLeg(figure, frame, look, bones, hip, knee, ankle, group);
        }
    } else {
        for (int side = 0; side < 2; side++)
            AddLeg(figure, frame, skeleton, look, bones, side,
                   frame(0, side == 0 ? -bones.hipWidth : bones.hipWidth, skeleton.hipHeight));
    }
    figure.parts.push_back(Blob(frame, pelvis + Vec3{0, 0, 1.2 * t}, {4.6 * g, 6.8 * g, 4.4 * t},
                                look.legsColor, kBodyGroup));

    // The body leans forward from the hips.
    const Vec3 bodyUp = puppet::Normalized(frame.forward * std::sin(skeleton.lean) +
                                           Vec3{0, 0, std::cos(skeleton.lean)});
    const Vec3 bodyForward = puppet::Normalized(puppet::Cross(bodyUp, frame.right));
    Frame body = frame;
    body.forward = bodyForward;
    // Places on the body in the islander's measures, grown or shrunk with the build.
    auto onBody = [&](double along, double side, double up) {
        return pelvis + bodyForward * (along * g) + frame.right * (side * g) + bodyUp * (up * t);
    };

    const auto topColor = std::make_shared<const Material>(look.topColor);
    const auto stripeColor = std::make_shared<const Material>(look.stripeColor);
    if (look.top == Look::Top::kTornStripes) {
        // Belly under the shirt, seen through its tears.
        Part belly = Blob(body, onBody(0.3, 0, 8.6), {4.2 * g, 6.3 * g, 7.8 * t}, look.skin,
                          kBodyGroup);
        belly.axes[2] = bodyUp;
        figure.parts.push_back(belly);
    }
    // The shirt (the islander's striped one has its hem torn into points and a hole at his left
    // side).
    Part shirt =
        Blob(body, onBody(0, 0, 9.4), {5.1 * g, 7.3 * g, 8.9 * t}, look.topColor, kBodyGroup);
    shirt.axes[2] = bodyUp;
    {
        const Vec3 base = pelvis;
        const Vec3 up = bodyUp, forward = bodyForward, right = frame.right;
        const Vec3 hole = onBody(4.5, -3.0, 7.0);
        const Look::Top top = look.top;
        shirt.paint = [base, up, forward, right, hole, top, t, topColor,
                       stripeColor](const puppet::Hit& hit) -> const Material* {
            const Vec3 offset = hit.point - base;
            const double height = puppet::Dot(offset, up) / t;
            const double angle =
                std::atan2(puppet::Dot(offset, right), puppet::Dot(offset, forward));
            if (top == Look::Top::kTornStripes) {
                if (height < 2.8 + 2.4 * Ragged(angle + 0.3, 9)) return nullptr;
                if (puppet::Length(hit.point - hole) < 1.7) return nullptr;
            } else if (height < 2.0) {
                return nullptr;
            }
            if (top == Look::Top::kPlain || top == Look::Top::kOilskin) return topColor.get();
            const int band = static_cast<int>(std::floor((height - 2.0) / 2.5));
            return band % 2 == 1 && height < 15.0 ? stripeColor.get() : topColor.get();
        };
    }
    figure.parts.push_back(shirt);
    if (look.top == Look::Top::kOilskin && !skeleton.sitting) {
        // The coat's skirt hangs from the waist to the knees (sitting, it lies open under her).
        Part skirt = Blob(body, onBody(-0.3, 0, -1.5), {5.6 * g, 7.9 * g, 9.5 * t}, look.topColor,
                          kBodyGroup);
        skirt.axes[2] = bodyUp;
        const double hem = skeleton.hipHeight - 9.0 * t;
        skirt.paint = [hem, topColor](const puppet::Hit& hit) -> const Material* {
            return hit.point.z < hem ? nullptr : topColor.get();
        };
        figure.parts.push_back(skirt);
    }
    // Square shoulders.
    const Vec3 leftShoulder = onBody(-0.3, -kShoulderWidth, kPelvisToShoulder);
    const Vec3 rightShoulder = onBody(-0.3, kShoulderWidth, kPelvisToShoulder);
    figure.parts.push_back(Limb(onBody(-0.3, -kShoulderWidth + 2.5, kPelvisToShoulder - 0.8),
                                onBody(-0.3, kShoulderWidth - 2.5, kPelvisToShoulder - 0.8),
                                3.4 * g, look.topColor, kBodyGroup));
    AddArm(figure, frame, skeleton, look, bones, 0, leftShoulder, bodyForward, joints);
    AddArm(figure, frame, skeleton, look, bones, 1, rightShoulder, bodyForward, joints);

    // Neck and head (the head keeps its size whatever the build).
    const Vec3 neckTop = onBody(0.6, 0, kPelvisToShoulder + 3.0);
    figure.parts.push_back(
        Limb(onBody(0, 0, kPelvisToShoulder - 1.0), neckTop, 2.4 * g, look.skin, kHeadGroup));
    const Vec3 head = neckTop + bodyUp * (kHeadRadius - 0.6) + bodyForward * 0.6;
    figure.parts.push_back(Ball(head, kHeadRadius, look.skin, kHeadGroup));
    // The head turns on the neck and nods: the face's own frame.
    Frame face = frame;
    {
        const double c = std::cos(skeleton.headTurn), s = std::sin(skeleton.headTurn);
        const Vec3 turned = frame.forward * c + frame.right * s;
        face.right = {turned.y, -turned.x, 0};
        face.forward = puppet::Normalized(turned * std::cos(skeleton.headNod) +
                                          Vec3{0, 0, -std::sin(skeleton.headNod)});
    }
    const Vec3 faceUp = puppet::Normalized(puppet::Cross(face.right, face.forward));
    const auto hairColor = std::make_shared<const Material>(look.hairColor);
    if (look.hair == Look::Hair::kSailor) {
        // Hair at the back of the head and over the ears, combed into strands that read from
        // behind, with a ragged edge at the nape.
        Part hair = Blob(face, head + face.forward * -2.4 + faceUp * 0.6, {5.4, 7.2, 5.4},
                         look.hairColor, kHeadGroup);
        hair.axes[2] = faceUp;
        const Vec3 centre = head, forward = face.forward, right = face.right, up = faceUp;
        const auto strand = std::make_shared<const Material>(
            look.hairColor.lit == content::kGrey
                ? Material{content::kSilver, content::kGrey, content::kGrey}
                : Material{look.hairColor.mid, look.hairColor.dark, look.hairColor.dark});
        hair.paint = [centre, forward, right, up, hairColor,
                      strand](const puppet::Hit& hit) -> const Material* {
            const Vec3 offset = hit.point - centre;
            const double angle =
                std::atan2(puppet::Dot(offset, right), -puppet::Dot(offset, forward));
            const double height = puppet::Dot(offset, up);
            if (height < -1.8 - 1.6 * Ragged(angle, 9)) return nullptr;
            return static_cast<int>(std::floor(angle * 3.2 + 30)) % 3 == 0 ? hairColor.get()
                                                                            : strand.get();
        };
        figure.parts.push_back(hair);
    } else if (look.hair != Look::Hair::kBald) {
        // A cap of hair over the crown and the back of the head, with a fringe above the brow.
        Part hair = Blob(face, head + face.forward * -0.8 + faceUp * 0.9, {7.2, 7.5, 7.0},
                         look.hairColor, kHeadGroup);
        hair.axes[2] = faceUp;
        const Vec3 centre = head, forward = face.forward, up = faceUp;
        const bool longer = look.hair == Look::Hair::kBraid;
        hair.paint = [centre, forward, up, hairColor,
                      longer](const puppet::Hit& hit) -> const Material* {
            const Vec3 offset = hit.point - centre;
            const double along = puppet::Dot(offset, forward);
            const double height = puppet::Dot(offset, up);
            if (along > 1.0 && height < 3.0 + 0.6 * along - 1.0) return nullptr;  // the face
            if (height < (longer ? -4.5 : -2.5)) return nullptr;                  // the nape
            return hairColor.get();
        };
        figure.parts.push_back(hair);
        if (longer) {
            // A thick braid from the back of the head down between the shoulder blades, its
            // plaits swinging a little from side to side, tied with a red band.
            Vec3 at = head + face.forward * -6.2 + faceUp * -2.8;
            for (int plait = 0; plait < 6; plait++) {
                const Vec3 side = face.right * (plait % 2 == 0 ? 0.5 : -0.5);
                Part knot = Ball(at + side, 2.5 - 0.12 * plait, look.hairColor, kHeadGroup);
                knot.lineDepth = 0.8;
                figure.parts.push_back(knot);
                at = at + bodyUp * -2.5 + bodyForward * -0.35;
            }
            figure.parts.push_back(
                Ball(at + bodyUp * 0.8, 1.7, Material{content::kRed, content::kMaroon,
                                                      content::kMaroon}, kHeadGroup));
            figure.parts.push_back(Ball(at + bodyUp * -0.8, 1.8, look.hairColor, kHeadGroup));
        }
    }
    // Ears at the sides of the head, just in front of the hair.
    for (double side : {-1.0, 1.0}) {
        Part ear = Blob(face, head + face.right * (side * 7.0) + face.forward * 0.3 + faceUp * -0.4,
                        {1.5, 1.4, 2.3}, look.skin, kHeadGroup);
        ear.axes[2] = faceUp;
        ear.lineDepth = 0.8;
        figure.parts.push_back(ear);
    }
    figure.parts.push_back(Ball(head + face.forward * 6.9 + faceUp * -0.4, 1.7, look.skin,
                                kHeadGroup));  // nose
    if (look.beard) {
        // A beard from ear to ear over the chin and jaw, below the nose, lined against the shirt.
        Part beard = Blob(face, head + face.forward * 3.9 + faceUp * -5.0, {3.8, 5.4, 3.8},
                          look.beardColor, kHeadGroup);
        beard.axes[2] = faceUp;
        beard.lineDepth = 0.8;
        figure.parts.push_back(beard);
    }
    if (!skeleton.eyesClosed) {
        for (double side : {-2.6, 2.6})
            figure.marks.push_back(
                {head + face.forward * 6.4 + face.right * side + faceUp * 1.4, content::kBlack});
    }
    if (skeleton.mouthOpen) {
        // A dark mouth opening below the nose.
        Part mouth = Blob(face, head + face.forward * 6.3 + faceUp * -3.3, {1.2, 1.8, 1.5},
                          Material{content::kMaroon, content::kMaroon, content::kMaroon},
                          kHeadGroup);
        mouth.axes[2] = faceUp;
        figure.parts.push_back(mouth);
    }
    if (joints) {
        joints->head = head;
        joints->forward = frame.forward;
        joints->right = frame.right;
    }
    if (!skeleton.hat || look.hat == Look::Hat::kNone) return figure;
    const Vec3 hatBase = head + faceUp * 5.0;
    const auto hatColor = std::make_shared<const Material>(look.hatColor);
    switch (look.hat) {
        case Look::Hat::kStraw:
            AddStrawHat(figure, face, faceUp, hatBase, look);
            break;
        case Look::Hat::kSouwester: {
            // An oilskin rain hat: a round crown and a brim that slopes down to a long back.
            Part brim = Blob(face, hatBase + face.forward * -1.6 + faceUp * -0.6, {10.0, 9.6, 1.0},
                             look.hatColor, kHatGroup);
            const Vec3 tiltForward = puppet::Normalized(face.forward + faceUp * 0.22);
            brim.axes[0] = tiltForward;
            brim.axes[1] = face.right;
            brim.axes[2] = puppet::Normalized(puppet::Cross(tiltForward, face.right) * -1.0);
            figure.parts.push_back(brim);
            Part crown = Blob(face, hatBase + faceUp * 1.2, {6.6, 6.8, 4.6}, look.hatColor,
                              kHatGroup);
            crown.axes[2] = faceUp;
            figure.parts.push_back(crown);
            break;
        }
        case Look::Hat::kCap: {
            // A round cloth cap with a short peak over the eyes and a button on top.
            Part crown = Blob(face, hatBase + faceUp * -0.4, {7.4, 7.5, 4.0}, look.hatColor,
                              kHatGroup);
            crown.axes[2] = faceUp;
            figure.parts.push_back(crown);
            Part peak = Blob(face, hatBase + face.forward * 6.8 + faceUp * -1.6, {3.6, 5.0, 0.8},
                             look.hatColor, kHatGroup);
            peak.axes[2] = faceUp;
            figure.parts.push_back(peak);
            figure.parts.push_back(Ball(hatBase + faceUp * 3.6, 1.2, look.hatBand, kHatGroup));
            break;
        }
        case Look::Hat::kGoggles: {
            // Flying goggles pushed up on the forehead: a strap round the head and two round
            // glasses in their rims.
            Part strap = Blob(face, head + faceUp * 3.4, {6.5, 6.5, 1.1}, look.hatBand, kHatGroup);
            strap.axes[2] = faceUp;
            figure.parts.push_back(strap);
            for (double side : {-2.9, 2.9}) {
                const Vec3 at = head + face.forward * 6.4 + face.right * side + faceUp * 3.4;
                Part glass = Ball(at + face.forward * 0.9, 1.8,
                                  Material{content::kAqua, content::kTeal, content::kTeal},
                                  kHatGroup);
                glass.lineDepth = 0.5;
                figure.parts.push_back(glass);
                figure.parts.push_back(Ball(at, 2.4, look.hatColor, kHatGroup));
            }
            break;
        }
        case Look::Hat::kNone:
            break;
    }
    return figure;
}

}  // namespace islander
