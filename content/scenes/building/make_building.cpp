// make_building MEMBERS_DIR: writes the building scenes' sheets.
//   BLDMAN.BMP   the islander at work, posed facing west (the scripts mirror him to face east):
//                stooping, crouched hammering, pounding, patting, sawing, rubbing sticks,
//                warming his hands, blowing, yawning, stamping, wiping his brow, admiring,
//                shrugging, sighing, hopping with a sore thumb; sitting, lying and falling.
//   BLDCARRY.BMP his walking frames with a log on his shoulder, with a lantern held up and with
//                a bundle of poles on his shoulder, one per frame of the walking sheet's east and
//                north-east cycles.
//   BLDPROP.BMP  the props: wood, the lean-to, the sand castle, the wave, the
//                stake, fires, smoke, sparks, the lantern's glow, splashes; ash, a match, and
//                the logs and the lantern sinking.
// make_building --manifest: prints every sprite's sheet, number, name, size and, for the
// islander, the ground point inside it, for whoever writes the scripts to place them.
//
// Every picture of him has its ground point (the column between his feet, the row under his
// soles) at a fixed place of its box (drawn facing west, with more room ahead of him than
// behind; mirrored, the point lies as far from the right edge), so that a script puts a pose
// where he stands by subtracting that point from the ground; every prop has its ground point at
// the middle of its bottom row.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/common/canvas.h"
#include "content/islander/islander_poses.h"
#include "content/islander/islander_sheet.h"

namespace {

using archive_tools::IndexedPicture;
using islander::BodyPose;
using islander::Joints;
using puppet::Figure;
using puppet::Material;
using puppet::Part;
using puppet::Vec3;
using namespace content;

constexpr double kPi = 3.14159265358979;

struct Sprite {
    std::string name;
    IndexedPicture picture;
    int groundX = 0, groundY = 0;
};

// The box every standing work pose is drawn in, and its ground point.
// Big enough for all of them, so that no pose is cut at its edges: kneeling to blow and sitting
// reach a few rows below his soles, sawing reaches far ahead.
constexpr int kManWidth = 80, kManHeight = 96, kManGroundX = 48, kManGroundY = 87;
// Lying and falling poses need width more than height; his feet are the ground point, his head
// lies to the east of them.
constexpr int kLowWidth = 80, kLowHeight = 80, kLowGroundX = 4, kLowGroundY = 62;
constexpr int kToppleWidth = 64, kToppleGroundX = 3;
constexpr int kCarryWidth = 64, kCarryHeight = 84, kCarryGroundX = 32, kCarryGroundY = 81;

constexpr Material kWood = {kYellow, kOlive, kMaroon};
constexpr Material kDarkWood = {kOlive, kMaroon, kMaroon};
constexpr Material kIron = {kWhite, kSilver, kGrey};
constexpr Material kStone = {kSilver, kGrey, kGrey};
constexpr Material kHammerHead = {kSilver, kGrey, kBlack};
constexpr Material kBrass = {kYellow, kYellow, kOlive};
constexpr Material kFlame = {kWhite, kYellow, kYellow};

Part Capsule(Vec3 a, Vec3 b, double radius, Material material) {
    Part part;
    part.kind = Part::Kind::kCapsule;
    part.a = a;
    part.b = b;
    part.radius = radius;
    part.material = material;
    part.group = 40;
    return part;
}

Part Ball(Vec3 centre, double radius, Material material) {
    Part part;
    part.kind = Part::Kind::kEllipsoid;
    part.centre = centre;
    part.radii = {radius, radius, radius};
    part.material = material;
    part.group = 41;
    return part;
}

// What he holds: added to the figure at his hand, pointing where the pose's forearm points.
enum class Held { kNothing, kHammer, kStone, kSaw, kSticks, kLog, kLantern };

void AddHeld(Figure& figure, const Joints& joints, int side, Held held) {
    const Vec3 hand = joints.hand[side];
    Vec3 along = puppet::Normalized(hand - joints.elbow[side]);
    switch (held) {
        case Held::kNothing:
            break;
        case Held::kHammer: {
            // The handle runs on from the forearm; the head across its end. Dark wood and a
            // grey head, big enough to read against his skin and the sand at 1 x.
            const Vec3 end = hand + along * 9.5;
            figure.parts.push_back(Capsule(hand - along * 1.5, end, 1.1, kDarkWood));
            const Vec3 across = puppet::Normalized(puppet::Cross(along, joints.right));
            figure.parts.push_back(Capsule(end - across * 3.4, end + across * 2.8, 2.1, kHammerHead));
            break;
        }
        case Held::kStone:
            figure.parts.push_back(Ball(hand + along * 2.5, 3.3, kStone));
            break;
        case Held::kSaw: {
            // A blade pointing forward and well down, so that it bites into the log at his feet.
            const Vec3 tip = hand + puppet::Normalized(joints.forward * 1.0 + Vec3{0, 0, -0.75}) * 14.0;
            figure.parts.push_back(Capsule(hand, tip, 1.2, kIron));
            figure.parts.push_back(Capsule(hand + Vec3{0, 0, 1.0}, hand - along * 2.0, 1.3, kDarkWood));
            break;
        }
        case Held::kSticks: {
            const Vec3 side_ = joints.right * (side == 0 ? -1.0 : 1.0);
            figure.parts.push_back(Capsule(hand - side_ * 1.0, hand + along * 6.0, 0.8, kWood));
            break;
        }
        case Held::kLog:
            break;
        case Held::kLantern: {
            // Hung from the raised hand by its bail.
            const Vec3 top = hand + Vec3{0, 0, -2.0};
            figure.parts.push_back(Capsule(top, top + Vec3{0, 0, -5.0}, 2.2, kFlame));
            figure.parts.push_back(Capsule(top + Vec3{0, 0, 0.5}, top + Vec3{0, 0, 0.2}, 2.6, kBrass));
            figure.parts.push_back(Capsule(top + Vec3{0, 0, -5.8}, top + Vec3{0, 0, -6.0}, 2.6, kBrass));
            break;
        }
    }
}

IndexedPicture Render(const Figure& figure, int width, int height, int gx, int gy,
                      const std::string& name, std::string* error) {
    bool cut = false;
    IndexedPicture picture = islander::RenderPosed(figure, width, height, gx, gy, &cut);
    if (cut) {
        // Say how much room it needs around the ground point, so the box can be made to fit.
        const int big = 256;
        const IndexedPicture loose = islander::RenderPosed(figure, big, big, big / 2, big / 2);
        int left = big, right = -1, top = big, bottom = -1;
        for (int y = 0; y < big; y++)
            for (int x = 0; x < big; x++)
                if (loose.at(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        *error += name + " does not fit its box (it takes columns " + std::to_string(left - big / 2) +
                  " to " + std::to_string(right - big / 2) + " and rows " + std::to_string(top - big / 2) +
                  " to " + std::to_string(bottom - big / 2) + " of its ground point); ";
    }
    return picture;
}

struct WorkPose {
    const char* name;
    std::function<void(BodyPose&)> pose;
    Held held = Held::kNothing;
    int heldSide = 1;
    // Lying and falling: the figure tipped about the axis along his facing's right.
    double tip = 0;
    double sink = 0;  // how far below the water's surface he is cut
    double lift = 0;  // a hop's height
};

BodyPose Crouched() {
    BodyPose p;
    p.facing = islander::kWest;
    p.hipHeight = 13.0;
    p.lean = 0.55;
    p.footAlong[0] = -3.0;
    p.footAlong[1] = 3.5;
    return p;
}

std::vector<WorkPose> WorkPoses() {
    auto west = [](BodyPose& p) { p.facing = islander::kWest; };
    std::vector<WorkPose> poses;
    // Bending from the hips to the ground: picking up and putting down.
    poses.push_back({"stoop", [&](BodyPose& p) {
        west(p);
        p.hipHeight = 22.0;
        p.lean = 1.05;
        p.footAlong[0] = -2.0;
        p.footAlong[1] = 2.5;
        p.armSwing[0] = p.armSwing[1] = 0.55;
        p.elbowBend[0] = p.elbowBend[1] = 0.2;
        p.headNod = -0.3;
    }});
    // Crouched, hands reaching to the ground (patting sand, lashing, laying a stick): up, down.
    poses.push_back({"crouch hands up", [](BodyPose& p) {
        p = Crouched();
        p.armSwing[0] = p.armSwing[1] = 0.9;
        p.elbowBend[0] = p.elbowBend[1] = 0.6;
    }});
    poses.push_back({"crouch hands down", [](BodyPose& p) {
        p = Crouched();
        p.armSwing[0] = p.armSwing[1] = 0.55;
        p.elbowBend[0] = p.elbowBend[1] = 0.1;
    }});
    // Crouched with a hammer: raised over his shoulder, and struck down.
    poses.push_back({"hammer up", [](BodyPose& p) {
        p = Crouched();
        p.armSwing[1] = 2.5;
        p.elbowBend[1] = 1.3;
        p.armSwing[0] = 0.7;
    }, Held::kHammer});
    poses.push_back({"hammer down", [](BodyPose& p) {
        p = Crouched();
        p.armSwing[1] = 0.85;
        p.elbowBend[1] = 0.3;
        p.armSwing[0] = 0.7;
    }, Held::kHammer});
    // Standing, pounding a stake with a stone held in both hands: up and down.
    // The stone held up in front of his hat, where it shows against the sky (straight up, his
    // head hid it).
    poses.push_back({"pound up", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.lean = 0.1;
        p.armSwing[0] = p.armSwing[1] = 1.75;
        p.elbowBend[0] = p.elbowBend[1] = 0.5;
        p.armSpread[0] = p.armSpread[1] = 0.05;
        p.headNod = -0.2;
    }, Held::kStone});
    poses.push_back({"pound down", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.lean = 0.45;
        p.armSwing[0] = p.armSwing[1] = 1.1;
        p.elbowBend[0] = p.elbowBend[1] = 0.1;
        p.armSpread[0] = p.armSpread[1] = 0.05;
        p.headNod = 0.3;
    }, Held::kStone});
    // Sawing a log at his feet: the arm pushed forward, and drawn back.
    poses.push_back({"saw forth", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.hipHeight = 21.0;
        p.lean = 0.75;
        p.footAlong[0] = 4.0;
        p.footAlong[1] = -4.0;
        p.armSwing[1] = 1.2;
        p.elbowBend[1] = 0.1;
        p.armSwing[0] = 0.9;
        p.elbowBend[0] = 0.3;
    }, Held::kSaw});
    poses.push_back({"saw back", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.hipHeight = 21.0;
        p.lean = 0.75;
        p.footAlong[0] = 4.0;
        p.footAlong[1] = -4.0;
        p.armSwing[1] = 0.35;
        p.elbowBend[1] = 1.2;
        p.armSwing[0] = 0.9;
        p.elbowBend[0] = 0.3;
    }, Held::kSaw});
    // Crouched, rubbing a stick between his palms: hands apart one way and the other.
    poses.push_back({"rub a", [](BodyPose& p) {
        p = Crouched();
        p.armSwing[0] = 1.0;
        p.armSwing[1] = 0.75;
        p.elbowBend[0] = p.elbowBend[1] = 0.5;
        p.armSpread[0] = p.armSpread[1] = 0.0;
    }, Held::kSticks, 0});
    poses.push_back({"rub b", [](BodyPose& p) {
        p = Crouched();
        p.armSwing[0] = 0.75;
        p.armSwing[1] = 1.0;
        p.elbowBend[0] = p.elbowBend[1] = 0.5;
        p.armSpread[0] = p.armSpread[1] = 0.0;
    }, Held::kSticks, 0});
    // Crouched, both palms held out to the fire.
    poses.push_back({"warm", [](BodyPose& p) {
        p = Crouched();
        p.lean = 0.35;
        p.armSwing[0] = p.armSwing[1] = 1.35;
        p.elbowBend[0] = p.elbowBend[1] = 0.5;
    }});
    // Down on his knees, blowing on embers, cheeks out.
    poses.push_back({"blow", [](BodyPose& p) {
        p = Crouched();
        p.hipHeight = 11.0;
        p.lean = 0.95;
        p.armSwing[0] = p.armSwing[1] = 0.4;
        p.elbowBend[0] = p.elbowBend[1] = 0.3;
        p.mouthOpen = true;
    }});
    // A big yawn, arms stretched up; turned half toward the viewer so the arms show.
    poses.push_back({"yawn", [](BodyPose& p) {
        p.facing = islander::kSouthWest;
        p.lean = -0.15;
        p.armSwing[0] = p.armSwing[1] = 2.7;
        p.elbowBend[0] = p.elbowBend[1] = 0.5;
        p.armSpread[0] = p.armSpread[1] = 0.35;
        p.headNod = -0.4;
        p.mouthOpen = true;
        p.eyesClosed = true;
    }});
    // Stamping or kicking: the right foot raised in front, and put down hard.
    poses.push_back({"stamp up", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.hipHeight = 24.0;
        p.footAlong[1] = 5.0;
        p.footLift[1] = 7.0;
        p.armSwing[0] = 0.5;
        p.armSwing[1] = -0.4;
        p.armSpread[0] = p.armSpread[1] = 0.5;
        p.headNod = 0.4;
    }});
    poses.push_back({"stamp down", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.hipHeight = 23.0;
        p.footAlong[1] = 5.0;
        p.lean = 0.2;
        p.armSpread[0] = p.armSpread[1] = 0.6;
        p.headNod = 0.4;
    }});
    // Wiping his brow with his forearm.
    poses.push_back({"wipe", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.armSwing[1] = 2.0;
        p.elbowBend[1] = 2.0;
        p.armSpread[1] = 0.5;
        p.headNod = -0.2;
        p.eyesClosed = true;
    }});
    // Hands on his hips, chin up: pleased with his work; turned half toward the viewer, as in
    // profile the elbows hide behind him.
    poses.push_back({"admire", [](BodyPose& p) {
        p.facing = islander::kSouthWest;
        p.lean = -0.1;
        p.armSwing[0] = p.armSwing[1] = -0.1;
        p.armSpread[0] = p.armSpread[1] = 0.75;
        p.elbowBend[0] = p.elbowBend[1] = 1.9;
        p.headNod = -0.3;
    }});
    // A shrug: forearms out, palms up.
    poses.push_back({"shrug", [](BodyPose& p) {
        p.facing = islander::kSouthWest;
        p.armSwing[0] = p.armSwing[1] = 0.2;
        p.armSpread[0] = p.armSpread[1] = 0.55;
        p.elbowBend[0] = p.elbowBend[1] = 1.5;
        p.headTurn = 0.3;
        p.mouthOpen = true;
    }});
    // A sigh, head hung.
    poses.push_back({"sigh", [](BodyPose& p) {
        p.facing = islander::kWest;
        p.lean = 0.15;
        p.headNod = 0.6;
        p.armSwing[0] = p.armSwing[1] = 0.1;
    }});
    // Hopping about holding his hurt thumb: on one foot, and up in the air.
    poses.push_back({"thumb hop low", [](BodyPose& p) {
        p.facing = islander::kSouthWest;
        p.footAlong[0] = -3.0;
        p.footLift[0] = 6.0;
        p.armSwing[0] = p.armSwing[1] = 0.9;
        p.elbowBend[0] = p.elbowBend[1] = 1.5;
        p.armSpread[0] = p.armSpread[1] = 0.0;
        p.mouthOpen = true;
        p.eyesClosed = true;
    }});
    poses.push_back({"thumb hop high", [](BodyPose& p) {
        p.facing = islander::kSouthWest;
        p.footAlong[0] = -3.0;
        p.footLift[0] = 6.0;
        p.footLift[1] = 1.0;
        p.armSwing[0] = p.armSwing[1] = 1.1;
        p.elbowBend[0] = p.elbowBend[1] = 1.6;
        p.armSpread[0] = p.armSpread[1] = 0.0;
        p.mouthOpen = true;
        p.eyesClosed = true;
        p.headNod = -0.3;
    }, Held::kNothing, 1, 0, 0, 6.0});
    // Sitting, facing the viewer half west; awake and asleep with his chin on his chest.
    poses.push_back({"sit", [](BodyPose& p) {
        p = islander::BodyOfSprite({islander::kSouthWest, islander::Stance::kSitting}, 0);
    }});
    poses.push_back({"sit asleep", [](BodyPose& p) {
        p = islander::BodyOfSprite({islander::kSouthWest, islander::Stance::kSitting}, 0);
        p.eyesClosed = true;
        p.headNod = 0.55;
        p.lean = -0.15;
    }});
    return poses;
}

// Low poses: lying on his back, and tipping over into the water.
std::vector<WorkPose> LowPoses() {
    // Tipped toward the east, so the ground point (his feet) is near the box's left edge.
    std::vector<WorkPose> poses;
    poses.push_back({"lie", [](BodyPose& p) {
        p.facing = islander::kSouth;
        p.armSwing[0] = p.armSwing[1] = 2.9;
        p.elbowBend[0] = p.elbowBend[1] = 1.6;
        p.armSpread[0] = p.armSpread[1] = 0.5;
        p.headNod = -0.4;
    }, Held::kNothing, 1, kPi / 2});
    poses.push_back({"lie asleep", [](BodyPose& p) {
        p.facing = islander::kSouth;
        p.armSwing[0] = p.armSwing[1] = 2.9;
        p.elbowBend[0] = p.elbowBend[1] = 1.6;
        p.armSpread[0] = p.armSpread[1] = 0.5;
        p.eyesClosed = true;
        p.mouthOpen = true;
    }, Held::kNothing, 1, kPi / 2});
    // Tipping east off the raft, arms flung up; then half under water.
    poses.push_back({"topple", [](BodyPose& p) {
        p.facing = islander::kSouth;
        p.armSwing[0] = p.armSwing[1] = 2.4;
        p.armSpread[0] = p.armSpread[1] = 0.6;
        p.footLift[1] = 5.0;
        p.mouthOpen = true;
    }, Held::kNothing, 1, 0.7});
    return poses;
}

Figure Posed(const WorkPose& work) {
    BodyPose pose;
    work.pose(pose);
    Joints joints;
    Figure figure = islander::BuildIslanderFigure(pose, &joints);
    AddHeld(figure, joints, work.heldSide, work.held);
    if (work.tip != 0) {
        // Turned about the south-north axis through the ground point: he falls toward the east.
        figure.placement.pivot = {0, 0, 0};
        figure.placement.axis = {0, 1, 0};
        figure.placement.angle = work.tip;
        figure.placement.shift = {0, 0, work.tip > 1.4 ? 4.0 : 0.0};
        if (work.sink > 0) {
            figure.placement.shift = {6.0, 0, -work.sink};
            figure.cutBelow = true;
            figure.cutHeight = 0;
        }
    }
    if (work.lift > 0) figure.placement.shift = {0, 0, work.lift};
    return figure;
}

// The walking sheet's own cycles, read from its report: each cycle's step and phase.
struct Cycle {
    double step = 0, phase = 0;
};
bool CycleOfSprite(const std::string& report, int first, Cycle* cycle) {
    char key[40];
    std::snprintf(key, sizeof key, " sprite %d's cycle ", first);
    const size_t at = report.find(key);
    if (at == std::string::npos) return false;
    double table = 0;
    return std::sscanf(report.c_str() + at + std::strlen(key), "%lf, %lf, %lf", &table,
                       &cycle->step, &cycle->phase) == 3;
}

// He walks with a load: the walking pose of a sheet sprite, its right arm raised to steady a log
// or a bundle of poles on his right shoulder, or held up with the lantern.
enum class Load { kLog, kLantern, kPoles };

Figure Carrying(int sprite, const Cycle& cycle, Load load) {
    islander::SpritePose sp = islander::PoseOfSprite(sprite);
    sp.phaseOffset = cycle.phase;
    BodyPose pose = islander::BodyOfSprite(sp, cycle.step);
    Joints joints;
    if (load == Load::kLantern) {
        pose.armSwing[1] = 1.25;
        pose.elbowBend[1] = 0.35;
    } else {
        pose.armSwing[1] = 2.2;
        pose.elbowBend[1] = 2.4;
        pose.armSpread[1] = 0.2;
        pose.lean = 0.12;
    }
    Figure figure = islander::BuildIslanderFigure(pose, &joints);
    const Vec3 shoulderTop = joints.head + joints.right * 6.0 + Vec3{0, 0, -4.0};
    switch (load) {
        case Load::kLantern:
            AddHeld(figure, joints, 1, Held::kLantern);
            break;
        case Load::kLog:
            // The log lies along his way on top of his right shoulder.
            figure.parts.push_back(Capsule(shoulderTop - joints.forward * 15.0,
                                           shoulderTop + joints.forward * 13.0, 2.6, kWood));
            break;
        case Load::kPoles:
            // Three long thin poles, fanned a little, so that they read as a bundle and not as
            // the one fat log: longer than the log, and reaching well behind him.
            // Their ends spread apart behind him and close together where his hand holds them,
            // with a gap between them wider than their outlines.
            for (int k = 0; k < 3; k++) {
                const Vec3 back = Vec3{0, 0, 3.2 * (k - 1)};
                const Vec3 front = Vec3{0, 0, 1.3 * (k - 1)};
                figure.parts.push_back(Capsule(shoulderTop + back - joints.forward * (24.0 - 3 * k),
                                               shoulderTop + front + joints.forward * (16.0 + 2 * k),
                                               0.7, k == 1 ? kDarkWood : kWood));
            }
            break;
    }
    return figure;
}

// ---- props, drawn with Cairo on a canvas whose bottom middle is their ground point ----

IndexedPicture Finish(const Canvas& canvas) {
    IndexedPicture picture = SnapToPalette(canvas, 128);
    AddOutline(picture);
    return PadWidthTo8(picture);
}

using Draw = std::function<void(Canvas&, cairo_t*)>;
Sprite Prop(const std::string& name, int width, int height, const Draw& draw) {
    Canvas canvas(width, height);
    draw(canvas, canvas.cr());
    Sprite sprite{name, Finish(canvas), width / 2, height - 1};
    return sprite;
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// A log seen from the side, lying from x0 to x1 with its middle at row y: bark, a light top
// and its cut end.
void LogShape(Canvas& c, double x0, double x1, double y, double r) {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, x0, y - r, x1 - x0, 2 * r);
    c.Fill(kOlive);
    cairo_rectangle(cr, x0, y - r, x1 - x0, r * 0.6);
    c.Fill(kYellow);
    cairo_rectangle(cr, x0, y + r * 0.4, x1 - x0, r * 0.6);
    c.Fill(kMaroon);
    Ellipse(cr, x1, y, r * 0.55, r);
    c.Fill(kYellow);
}

// The fire's sticks leaning together, their feet on row 'base': up to four thick strokes, each
// with a lighter stripe along it (fewer while he stacks them).
void Tepee(Canvas& c, double base, uint8_t wood, uint8_t light, int count = 4) {
    cairo_t* cr = c.cr();
    const double feet[4] = {3, 21, 8.5, 15.5};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 0; k < count; k++) {
        cairo_move_to(cr, feet[k], base - 1.5);
        const double lean = (feet[k] - 12) * 0.08;
        cairo_line_to(cr, 12 + lean, base - 14);
        cairo_set_line_width(cr, 3.4);
        c.SetColor(wood);
        cairo_stroke(cr);
        cairo_move_to(cr, feet[k] - 0.8, base - 2);
        cairo_line_to(cr, 12 + lean - 0.8, base - 13);
        cairo_set_line_width(cr, 1.0);
        c.SetColor(light);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

std::vector<Sprite> Props() {
    std::vector<Sprite> props;
    // Wood lying on the sand: a driftwood log, and a log sawn in two, the halves side by side.
    props.push_back(Prop("log", 48, 10, [](Canvas& c, cairo_t*) { LogShape(c, 4, 42, 5, 3.4); }));
    props.push_back(Prop("log halves", 48, 10, [](Canvas& c, cairo_t*) {
        LogShape(c, 3, 21, 5, 3.4);
        LogShape(c, 25, 43, 5, 3.4);
    }));
    // The log tipping over the shore's edge as it rolls into the sea.
    props.push_back(Prop("log tipping", 48, 20, [](Canvas& c, cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 24, 11);
        cairo_rotate(cr, -0.35);
        LogShape(c, -19, 19, 0, 3.4);
        cairo_restore(cr);
    }));
    // Splashes: a burst and the rings it leaves.
    props.push_back(Prop("splash", 40, 24, [](Canvas& c, cairo_t* cr) {
        for (int k = -3; k <= 3; k++) {
            cairo_move_to(cr, 20 + k * 2.0, 22);
            cairo_line_to(cr, 20 + k * 5.0, 22 - 18 + std::abs(k) * 3.0);
            cairo_line_to(cr, 20 + k * 5.0 + 2.5, 22 - 17 + std::abs(k) * 3.0);
            cairo_close_path(cr);
            c.Fill(k % 2 ? kAqua : kWhite);
        }
        Ellipse(cr, 20, 21, 16, 2.5);
        c.Fill(kWhite);
    }));
    props.push_back(Prop("rings", 48, 10, [](Canvas& c, cairo_t* cr) {
        cairo_set_line_width(cr, 1.0);
        Ellipse(cr, 24, 5, 20, 3.5);
        c.SetColor(kWhite);
        cairo_stroke(cr);
        Ellipse(cr, 24, 5, 10, 1.8);
        c.SetColor(kAqua);
        cairo_stroke(cr);
    }));
    // The lean-to: two forked poles, the ridge pole, leaves half on, all on, blown flat.
    auto leanTo = [](int stage) {
        return [stage](Canvas& c, cairo_t* cr) {
            cairo_set_line_width(cr, 2.2);
            c.SetColor(kOlive);
            if (stage < 4) {
                cairo_move_to(cr, 6, 46);
                cairo_line_to(cr, 10, 12);
                cairo_move_to(cr, 36, 46);
                cairo_line_to(cr, 32, 12);
                cairo_stroke(cr);
            }
            if (stage >= 1 && stage < 4) {
                cairo_move_to(cr, 6, 13);
                cairo_line_to(cr, 36, 13);
                cairo_set_line_width(cr, 2.6);
                c.SetColor(kMaroon);
                cairo_stroke(cr);
            }
            const int leaves = stage == 2 ? 2 : stage == 3 ? 5 : 0;
            for (int k = 0; k < leaves; k++) {
                const double x = 4 + k * 7.5;
                cairo_move_to(cr, x, 12);
                cairo_curve_to(cr, x - 6, 26, x - 3, 40, x + 1, 47);
                cairo_curve_to(cr, x + 8, 38, x + 8, 24, x + 5, 12);
                cairo_close_path(cr);
                c.Fill(k % 2 ? kGreen : kLime);
            }
            if (stage == 4) {
                // Flat on the sand: poles across and leaves in a heap.
                cairo_set_line_width(cr, 2.2);
                c.SetColor(kOlive);
                cairo_move_to(cr, 2, 44);
                cairo_line_to(cr, 40, 40);
                cairo_move_to(cr, 4, 40);
                cairo_line_to(cr, 38, 46);
                cairo_stroke(cr);
                for (int k = 0; k < 4; k++) {
                    Ellipse(cr, 8 + k * 8.5, 42 + (k % 2), 6, 2.5);
                    c.Fill(k % 2 ? kGreen : kLime);
                }
            }
        };
    };
    props.push_back(Prop("lean-to poles", 48, 48, leanTo(0)));
    props.push_back(Prop("lean-to frame", 48, 48, leanTo(1)));
    props.push_back(Prop("lean-to half", 48, 48, leanTo(2)));
    props.push_back(Prop("lean-to", 48, 48, leanTo(3)));
    props.push_back(Prop("lean-to flat", 48, 48, leanTo(4)));
    // The sand castle: a mound, one tower, three towers, the shell on top; melting twice.
    auto castle = [](int stage) {
        return [stage](Canvas& c, cairo_t* cr) {
            // Wet sand, darker than the dry beach it stands on, lit from the left, so it reads
            // by its colour and not by its outline alone.
            const double melt = stage >= 4 ? (stage - 3) * 0.4 : 0;
            Ellipse(cr, 16, 22, 14, 4 + 2 * (1 - melt));
            c.Fill(kOlive);
            Ellipse(cr, 12, 21, 8, 2 + (1 - melt));
            c.Fill(kYellow);
            auto tower = [&](double x, double top, double w) {
                top = top + (22 - top) * melt;
                cairo_rectangle(cr, x - w / 2, top, w, 22 - top);
                c.Fill(kOlive);
                cairo_rectangle(cr, x - w / 2, top, 1.5, 22 - top);
                c.Fill(kYellow);
                cairo_rectangle(cr, x + w / 2 - 1.5, top, 1.5, 22 - top);
                c.Fill(kMaroon);
                if (melt == 0) {
                    for (int k = 0; k < 3; k += 2) {
                        cairo_rectangle(cr, x - w / 2 + k * w / 3, top - 2, w / 3, 2);
                        c.Fill(kOlive);
                    }
                    // A dark doorway or window slit.
                    cairo_rectangle(cr, x - 0.75, top + (22 - top) * 0.45, 1.5, 3);
                    c.Fill(kMaroon);
                }
            };
            if (stage >= 1) tower(16, 6, 7);
            if (stage >= 2) {
                tower(7, 11, 5);
                tower(25, 11, 5);
            }
            if (stage == 3) {
                Ellipse(cr, 16, 3, 2.5, 2);
                c.Fill(kPink);
            }
        };
    };
    props.push_back(Prop("castle mound", 32, 28, castle(0)));
    props.push_back(Prop("castle tower", 32, 28, castle(1)));
    props.push_back(Prop("castle three", 32, 28, castle(2)));
    props.push_back(Prop("castle shell", 32, 28, castle(3)));
    props.push_back(Prop("castle melting", 32, 28, castle(4)));
    props.push_back(Prop("castle melted", 32, 28, castle(5)));
    // The bucket, upright.
    props.push_back(Prop("bucket", 16, 14, [](Canvas& c, cairo_t* cr) {
        cairo_move_to(cr, 2, 3);
        cairo_line_to(cr, 14, 3);
        cairo_line_to(cr, 12, 12);
        cairo_line_to(cr, 4, 12);
        cairo_close_path(cr);
        c.Fill(kRed);
        Ellipse(cr, 8, 3, 6, 1.5);
        c.Fill(kMaroon);
    }));
    // A small wave sliding up the sand: rising, breaking over, running back.
    auto wave = [](double height, double foam) {
        return [height, foam](Canvas& c, cairo_t* cr) {
            cairo_move_to(cr, 2, 15);
            cairo_curve_to(cr, 12, 15 - height, 30, 15 - height, 46, 15);
            cairo_close_path(cr);
            c.Fill(kAqua);
            cairo_move_to(cr, 6, 15 - height * 0.5);
            cairo_curve_to(cr, 16, 15 - height * (0.6 + foam), 30, 15 - height * 0.8, 42, 14);
            cairo_set_line_width(cr, 2);
            c.SetColor(kWhite);
            cairo_stroke(cr);
        };
    };
    props.push_back(Prop("wave rising", 48, 16, wave(6, 0)));
    props.push_back(Prop("wave over", 48, 16, wave(11, 0.5)));
    props.push_back(Prop("wave back", 48, 16, wave(3, 0)));
    // The driftwood stake: standing tall, driven in, leaning.
    auto stake = [](double above, double angle) {
        return [above, angle](Canvas& c, cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, 8, 31);
            cairo_rotate(cr, angle);
            cairo_rectangle(cr, -2, -above, 4, above);
            c.Fill(kOlive);
            cairo_rectangle(cr, -2, -above, 1.5, above);
            c.Fill(kYellow);
            cairo_restore(cr);
        };
    };
    props.push_back(Prop("stake tall", 16, 32, stake(26, 0)));
    props.push_back(Prop("stake half", 16, 32, stake(19, 0)));
    props.push_back(Prop("stake low", 16, 32, stake(13, 0)));
    props.push_back(Prop("stake leaning", 16, 32, stake(13, 0.45)));
    // Sticks for the fire: a small tepee of four thick sticks, lit on their left sides, so that
    // the outline shows each stick and the stack reads at 1 x; a few embers glowing in the
    // dark, dim and bright.
    props.push_back(Prop("sticks", 24, 18, [](Canvas& c, cairo_t*) { Tepee(c, 17, kOlive, kYellow); }));
    auto embers = [](bool bright) {
        return [bright](Canvas& c, cairo_t* cr) {
            Ellipse(cr, 12, 6, 10, 3);
            c.Fill(kGrey);
            for (int k = 0; k < 5; k++) {
                Ellipse(cr, 5 + k * 3.5, 5 + (k % 2), 1.6, 1.2);
                c.Fill(bright ? (k % 2 ? kYellow : kRed) : (k % 2 ? kRed : kMaroon));
            }
        };
    };
    props.push_back(Prop("embers dim", 24, 9, embers(false)));
    props.push_back(Prop("embers bright", 24, 9, embers(true)));
    // Sparks flying up from the embers, two moments.
    auto sparks = [](double rise) {
        return [rise](Canvas& c, cairo_t* cr) {
            const double xs[5] = {6, 11, 14, 18, 9};
            for (int k = 0; k < 5; k++) {
                const double y = 26 - rise - k * 4.0;
                if (y < 1) continue;
                cairo_rectangle(cr, xs[k] + (k % 2 ? rise * 0.2 : -rise * 0.1), y, 2, 2);
                c.Fill(k % 2 ? kYellow : kWhite);
            }
        };
    };
    props.push_back(Prop("sparks low", 24, 28, sparks(0)));
    props.push_back(Prop("sparks high", 24, 28, sparks(8)));
    // Smoke: a thin wisp and a fuller curl.
    auto smoke = [](double size) {
        return [size](Canvas& c, cairo_t* cr) {
            for (int k = 0; k < 4; k++) {
                Ellipse(cr, 12 + (k % 2 ? 3 : -2) * size, 28 - k * 6.5, 2 + size * (1 + k * 0.6),
                        2 + size * 0.8);
                c.Fill(k % 2 ? kSilver : kGrey);
            }
        };
    };
    props.push_back(Prop("smoke thin", 24, 32, smoke(0.4)));
    props.push_back(Prop("smoke full", 24, 32, smoke(1.2)));
    // The fire: three flickers over the sticks.
    auto fire = [](int phase) {
        return [phase](Canvas& c, cairo_t* cr) {
            // The same sticks as the stack, charred.
            Tepee(c, 29, kMaroon, kOlive);
            const double lean = (phase - 1) * 2.5;
            const double tall = 18 + (phase == 1 ? 4 : 0);
            cairo_move_to(cr, 4, 25);
            cairo_curve_to(cr, 2, 14, 12 + lean, 14, 12 + lean, 25 - tall);
            cairo_curve_to(cr, 14 + lean, 12, 22, 14, 20, 25);
            cairo_close_path(cr);
            c.Fill(kRed);
            cairo_move_to(cr, 8, 25);
            cairo_curve_to(cr, 7, 18, 12 + lean, 17, 12 + lean * 0.7, 28 - tall);
            cairo_curve_to(cr, 15, 17, 17, 19, 16, 25);
            cairo_close_path(cr);
            c.Fill(kYellow);
            Ellipse(cr, 12, 23, 2.5, 2);
            c.Fill(kWhite);
        };
    };
    props.push_back(Prop("fire a", 24, 30, fire(0)));
    props.push_back(Prop("fire b", 24, 30, fire(1)));
    props.push_back(Prop("fire c", 24, 30, fire(2)));
    // The lantern standing, and its glow on the deck in two strengths.
    // A dark frame round the lit glass, so that it shows on the yellow sand as well as on the
    // logs and the night sea.
    props.push_back(Prop("lantern", 16, 16, [](Canvas& c, cairo_t* cr) {
        cairo_rectangle(cr, 3, 5, 10, 9);
        c.Fill(kMaroon);
        cairo_rectangle(cr, 5, 6, 6, 7);
        c.Fill(kYellow);
        cairo_rectangle(cr, 7, 8, 2, 3);
        c.Fill(kWhite);
        cairo_rectangle(cr, 3, 13, 10, 2);
        c.Fill(kOlive);
        cairo_rectangle(cr, 4, 3, 8, 2);
        c.Fill(kOlive);
        cairo_set_line_width(cr, 1);
        c.SetColor(kSilver);
        cairo_arc(cr, 8, 3, 3, kPi, 2 * kPi);
        cairo_stroke(cr);
    }));
    auto glow = [](double r) {
        return [r](Canvas& c, cairo_t* cr) {
            // Light on the deck: a dotted pool, so the wood shows through.
            for (int y = 0; y < c.height(); y++)
                for (int x = (y % 2); x < c.width(); x += 2) {
                    const double dx = (x - c.width() / 2.0) / r, dy = (y - c.height() + 4.0) / (r * 0.35);
                    if (dx * dx + dy * dy < 1) {
                        cairo_rectangle(cr, x, y, 1, 1);
                        c.Fill(dx * dx + dy * dy < 0.3 ? kWhite : kYellow);
                    }
                }
        };
    };
    props.push_back(Prop("glow small", 48, 14, glow(18)));
    props.push_back(Prop("glow large", 48, 14, glow(23)));
    // A log lashed alongside the raft, its two turns of rope.
    props.push_back(Prop("lashed log", 48, 12, [](Canvas& c, cairo_t* cr) {
        LogShape(c, 3, 43, 6, 3.4);
        for (int k = 0; k < 2; k++) {
            cairo_rectangle(cr, 12 + k * 20, 1, 2, 10);
            c.Fill(kWhite);
        }
    }));
    // Sawdust falling from the cut.
    props.push_back(Prop("sawdust", 8, 8, [](Canvas& c, cairo_t* cr) {
        cairo_rectangle(cr, 2, 1, 1, 1);
        cairo_rectangle(cr, 4, 4, 1, 1);
        cairo_rectangle(cr, 2, 6, 2, 1);
        c.Fill(kYellow);
    }));
    // His sleep: a small Z and a bigger one.
    props.push_back(Prop("z", 16, 16, [](Canvas& c, cairo_t* cr) {
        cairo_set_line_width(cr, 1.6);
        c.SetColor(kWhite);
        cairo_move_to(cr, 3, 5);
        cairo_line_to(cr, 9, 5);
        cairo_line_to(cr, 3, 11);
        cairo_line_to(cr, 9, 11);
        cairo_stroke(cr);
    }));
    // Added after the first scenes were written, so that their sprites keep their numbers.
    // The embers' hollow as he scrapes the sand off it: cold grey ash, then one dull glint.
    auto ash = [](int glints) {
        return [glints](Canvas& c, cairo_t* cr) {
            Ellipse(cr, 12, 6, 11, 3.2);
            c.Fill(kOlive);
            Ellipse(cr, 12, 6, 8.5, 2.2);
            c.Fill(kGrey);
            for (int k = 0; k < 3; k++) {
                Ellipse(cr, 7 + k * 5, 6 + (k % 2) * 0.6, 1.2, 0.8);
                c.Fill(k < glints ? kMaroon : kSilver);
            }
        };
    };
    props.push_back(Prop("ash", 24, 9, ash(0)));
    props.push_back(Prop("ash glint", 24, 9, ash(2)));
    // The last of the smoke, a small wisp thinning away.
    props.push_back(Prop("smoke wisp", 16, 16, [](Canvas& c, cairo_t* cr) {
        Ellipse(cr, 7, 12, 2.2, 1.8);
        c.Fill(kGrey);
        Ellipse(cr, 9, 6, 1.6, 1.4);
        c.Fill(kSilver);
    }));
    // A match struck in his fingers: a flare, and the small flame after it.
    props.push_back(Prop("match flare", 16, 16, [](Canvas& c, cairo_t* cr) {
        for (int k = 0; k < 8; k++) {
            const double a = k * kPi / 4;
            cairo_move_to(cr, 8, 8);
            cairo_line_to(cr, 8 + std::cos(a) * 7, 8 + std::sin(a) * 7);
        }
        cairo_set_line_width(cr, 1.4);
        c.SetColor(kYellow);
        cairo_stroke(cr);
        Ellipse(cr, 8, 8, 3, 3);
        c.Fill(kWhite);
    }));
    props.push_back(Prop("match flame", 8, 10, [](Canvas& c, cairo_t* cr) {
        cairo_move_to(cr, 4, 1);
        cairo_curve_to(cr, 7, 5, 6, 8, 4, 8);
        cairo_curve_to(cr, 2, 8, 1, 5, 4, 1);
        c.Fill(kYellow);
        cairo_rectangle(cr, 3.5, 7, 1, 3);
        c.Fill(kWhite);
    }));
    // A lashed log come loose and sinking: half under, then a last sliver; the water's edge
    // runs across it as a white line.
    auto sinking = [](double above) {
        return [above](Canvas& c, cairo_t* cr) {
            // Cut at the water, so that the sea shows through below it by day and by night.
            cairo_save(cr);
            cairo_rectangle(cr, 0, 0, 48, 10);
            cairo_clip(cr);
            LogShape(c, 3, 43, 10 - above + 3.4, 3.4);
            cairo_restore(cr);
            cairo_rectangle(cr, 1, 10, 46, 1);
            c.Fill(kWhite);
        };
    };
    props.push_back(Prop("lashed log low", 48, 12, sinking(4)));
    props.push_back(Prop("lashed log under", 48, 12, sinking(1.5)));
    // The lantern tipped into the water: half under, then its top only, the glow gone.
    auto lanternSinking = [](double above) {
        return [above](Canvas& c, cairo_t* cr) {
            const double top = 15 - above;
            cairo_rectangle(cr, 4, top, 8, 15 - top);
            c.Fill(kOlive);
            cairo_rectangle(cr, 6, top + 1.5, 4, 15 - top - 1.5);
            c.Fill(kYellow);
            cairo_rectangle(cr, 4, top - 1, 8, 1.5);
            c.Fill(kOlive);
            cairo_rectangle(cr, 0, 14, 16, 1);
            c.Fill(kWhite);
        };
    };
    props.push_back(Prop("lantern low", 16, 16, lanternSinking(7)));
    props.push_back(Prop("lantern under", 16, 16, lanternSinking(3)));
    // A bundle of thin poles lying on the sand, as the sea brings it, spread a little at one end.
    props.push_back(Prop("pole bundle", 56, 10, [](Canvas& c, cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int k = 0; k < 3; k++) {
            cairo_move_to(cr, 3, 3.5 + k * 2.2);
            cairo_line_to(cr, 53, 5 + k * 1.2);
            cairo_set_line_width(cr, 1.8);
            c.SetColor(k == 1 ? kOlive : kYellow);
            cairo_stroke(cr);
        }
    }));
    // The driftwood stake lying on the sand, as the sea brings it.
    props.push_back(Prop("stake lying", 32, 8, [](Canvas& c, cairo_t* cr) {
        cairo_rectangle(cr, 3, 3, 26, 4);
        c.Fill(kOlive);
        cairo_rectangle(cr, 3, 3, 26, 1.5);
        c.Fill(kYellow);
    }));
    // A palm leaf dropping from the palm's crown for the lean-to's roof, and lying on the sand.
    auto leaf = [](double tilt) {
        return [tilt](Canvas& c, cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, 10, 5);
            cairo_rotate(cr, tilt);
            Ellipse(cr, 0, 0, 8, 2.6);
            c.Fill(kGreen);
            Ellipse(cr, -1, -0.6, 5, 1.2);
            c.Fill(kLime);
            cairo_restore(cr);
        };
    };
    props.push_back(Prop("leaf falling", 20, 10, leaf(0.5)));
    props.push_back(Prop("leaf flat", 20, 10, leaf(0)));
    // The fire's sticks while he stacks them: two leaning together, then three.
    props.push_back(Prop("sticks two", 24, 18, [](Canvas& c, cairo_t*) { Tepee(c, 17, kOlive, kYellow, 2); }));
    props.push_back(Prop("sticks three", 24, 18, [](Canvas& c, cairo_t*) { Tepee(c, 17, kOlive, kYellow, 3); }));
    return props;
}

bool WriteSheet(const std::string& dir, const char* name, const std::vector<Sprite>& sprites) {
    std::vector<IndexedPicture> pictures;
    for (const Sprite& s : sprites) pictures.push_back(s.picture);
    std::string error;
    if (!content::WriteSheetMember(dir, name, pictures, &error)) {
        std::fprintf(stderr, "make_building: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool manifest = argc == 2 && std::strcmp(argv[1], "--manifest") == 0;
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_building MEMBERS_DIR | --manifest\n"
                     "Draws BLDMAN.BMP, BLDCARRY.BMP and BLDPROP.BMP into MEMBERS_DIR, or lists "
                     "their sprites.\n");
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    std::vector<Sprite> man;
    for (const WorkPose& work : WorkPoses())
        man.push_back({work.name,
                       Render(Posed(work), kManWidth, kManHeight, kManGroundX, kManGroundY,
                              work.name, &error),
                       kManGroundX, kManGroundY});
    for (const WorkPose& work : LowPoses()) {
        // Toppling, he is drawn at the raft's far end, near the scene's right edge when the
        // island stands far right: its box is kept as narrow as the pose.
        const bool topple = std::strcmp(work.name, "topple") == 0;
        const int width = topple ? kToppleWidth : kLowWidth;
        const int gx = topple ? kToppleGroundX : kLowGroundX;
        man.push_back({work.name,
                       Render(Posed(work), width, kLowHeight, gx, kLowGroundY, work.name, &error),
                       gx, kLowGroundY});
    }

    const islander::IslanderSheet walking = islander::BuildIslanderSheet();
    std::vector<Sprite> carry;
    // The poles come last, so that the log and lantern frames keep their numbers.
    const std::pair<Load, const char*> loads[] = {
        {Load::kLog, "log "}, {Load::kLantern, "lantern "}, {Load::kPoles, "poles "}};
    for (const auto& [load, label] : loads) {
        for (int first : {1, 11}) {
            Cycle cycle;
            if (!CycleOfSprite(walking.report, first, &cycle)) {
                std::fprintf(stderr, "make_building: no cycle of sprite %d\n", first);
                return 1;
            }
            for (int sprite : islander::CycleOf(first)) {
                const std::string name = label + std::to_string(sprite);
                carry.push_back({name,
                                 Render(Carrying(sprite, cycle, load), kCarryWidth,
                                        kCarryHeight, kCarryGroundX, kCarryGroundY, name, &error),
                                 kCarryGroundX, kCarryGroundY});
            }
        }
    }
    if (!error.empty()) {
        std::fprintf(stderr, "make_building: %s\n", error.c_str());
        return 1;
    }
    const std::vector<Sprite> props = Props();

    if (manifest) {
        auto list = [](const char* sheet, const std::vector<Sprite>& sprites) {
            for (size_t k = 0; k < sprites.size(); k++)
                std::printf("%s\t%zu\t%s\t%d\t%d\t%d\t%d\n", sheet, k, sprites[k].name.c_str(),
                            sprites[k].picture.width, sprites[k].picture.height,
                            sprites[k].groundX, sprites[k].groundY);
        };
        list("BLDMAN", man);
        list("BLDCARRY", carry);
        list("BLDPROP", props);
        // The walking sheet's sprites, where their feet are, plain: for placing our frames on the
        // ground points of its legs.
        for (size_t k = 0; k < walking.sprites.size(); k++)
            std::printf("PAKKWALK\t%zu\tsprite\t%d\t%d\t%d\t%d\n", k, walking.sprites[k].width,
                        walking.sprites[k].height, walking.anchor[k], walking.feetRow[k]);
        return 0;
    }
    const std::string dir = argv[1];
    return WriteSheet(dir, "BLDMAN.BMP", man) && WriteSheet(dir, "BLDCARRY.BMP", carry) &&
                   WriteSheet(dir, "BLDPROP.BMP", props)
               ? 0
               : 1;
}
