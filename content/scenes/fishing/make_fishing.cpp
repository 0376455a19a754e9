// Draws the fishing scenes' sheets:
//   make_fishing MEMBERS_FOLDER   writes FSHMAN.BMP (the islander fishing, with his rod) and
//                                 FSHPROP.BMP (float, rings, fish, boot, splashes, gull)
//   make_fishing --report         prints, for every sprite of FSHMAN.BMP, where his ground point,
//                                 his rod's tip and his hands fall in the sprite, which is what
//                                 the frame scripts need to place him and to draw the line,
//                                 then the size of every sprite of FSHPROP.BMP
//
// He fishes from the back shore: facing north-east at spot 4 (the sea behind the island, clear
// of the raft) and north at spot 5 (clear of the palm's trunk). His rod folds up like a
// telescope, so that it can come out of his hand and go back into it instead of popping in and
// out between the walking sheet's frames and these.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/islander/islander_poses.h"
#include "content/islander/islander_sheet.h"

namespace {

using archive_tools::IndexedPicture;
using puppet::Vec3;
using namespace content;

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// His poses.

struct Rod {
    bool held = false;
    double elevation = 0.8;  // above the horizontal, along his facing; past pi/2 it points back
    double length = 30;
    double bend = 0;  // how far the outer half droops toward where it points (a fish pulling)
    double aside = 0;  // leaning out to his right, so that a rod pointing away reads from behind
    // The lean used when he faces north, seen from behind: to his left, clear of the palm, unless
    // his left arm is up (a catch held high, a fist), when his body would hide a rod on that
    // side and it leans out to his right instead.
    double asideFromBehind = -1.1;
};

struct Pose {
    const char* name;
    islander::BodyPose body;
    Rod rod;
    double tipForward = 0;  // the whole figure tipped forward about his feet (radians)
    double lift = 0;        // and raised off the ground (a dive)
    double cutHeight = -1;  // nothing below this height drawn (grass or water hides it)
};

// Arms held forward with both hands on the rod, the pose of a man waiting for a bite.
islander::BodyPose Holding(double facing) {
    islander::BodyPose b;
    b.facing = facing;
    b.armSwing[0] = 0.95;
    b.armSwing[1] = 1.05;
    b.armSpread[0] = -0.05;
    b.armSpread[1] = 0.05;
    b.elbowBend[0] = 0.7;
    b.elbowBend[1] = 0.6;
    return b;
}

std::vector<Pose> Poses(double facing) {
    std::vector<Pose> p;
    auto hold = [&](const char* name, double elevation, double length, double bend = 0) {
        Pose pose{name, Holding(facing), {true, elevation, length, bend}};
        p.push_back(pose);
        return &p.back();
    };
    hold("rod folded", 0.5, 5);
    hold("rod half out", 0.7, 16);
    hold("waiting", 0.8, 30);
    {
        Pose* windup = hold("wind-up", 2.2, 30);
        windup->body.armSwing[0] = windup->body.armSwing[1] = 2.5;
        windup->body.elbowBend[0] = windup->body.elbowBend[1] = 0.9;
        windup->body.lean = -0.12;
        windup->body.footAlong[0] = 4;
    }
    {
        Pose* cast = hold("cast", 0.35, 30);
        cast->body.armSwing[0] = cast->body.armSwing[1] = 1.45;
        cast->body.elbowBend[0] = cast->body.elbowBend[1] = 0.15;
        cast->body.lean = 0.18;
        cast->body.footAlong[0] = 5;
    }
    {
        Pose* strike = hold("strike", 1.35, 30, 0.35);
        strike->body.armSwing[0] = strike->body.armSwing[1] = 2.1;
        strike->body.elbowBend[0] = strike->body.elbowBend[1] = 0.5;
        strike->body.lean = -0.2;
        strike->body.footAlong[1] = -4;
    }
    {
        Pose* reel = hold("reeling, hand up", 0.9, 30, 0.2);
        reel->body.armSwing[0] = 1.5;
        reel->body.elbowBend[0] = 1.2;
    }
    {
        Pose* reel = hold("reeling, hand down", 0.9, 30, 0.25);
        reel->body.armSwing[0] = 0.6;
        reel->body.elbowBend[0] = 1.5;
    }
    {
        Pose* haul = hold("hauling", 1.1, 30, 0.7);
        haul->body.lean = -0.38;
        haul->body.footAlong[0] = 6;
        haul->body.footAlong[1] = -3;
        haul->body.armSwing[0] = haul->body.armSwing[1] = 1.3;
        haul->body.elbowBend[0] = haul->body.elbowBend[1] = 0.2;
        haul->body.headNod = -0.2;
    }
    {
        Pose* haul = hold("hauling hard", 1.2, 30, 0.9);
        haul->body.lean = -0.5;
        haul->body.footAlong[0] = 8;
        haul->body.footAlong[1] = -2;
        haul->body.hipHeight = 22.5;
        haul->body.armSwing[0] = haul->body.armSwing[1] = 1.4;
        haul->body.elbowBend[0] = haul->body.elbowBend[1] = 0.1;
        haul->body.mouthOpen = true;
    }
    {
        // The catch held up at arm's length in his left hand, the rod low in his right.
        Pose* up = hold("holding up", 0.25, 30);
        up->body.armSwing[0] = 1.9;
        up->body.armSpread[0] = 1.1;
        up->body.elbowBend[0] = 0.5;
        up->body.armSwing[1] = 0.5;
        up->body.headNod = -0.3;
        up->body.mouthOpen = true;
        up->rod.asideFromBehind = 1.2;
    }
    {
        // His left fist up at the sky, the rod kept low in his right hand.
        Pose* fist = hold("fist up", 0.2, 30);
        fist->body.armSwing[0] = 2.9;
        fist->body.armSpread[0] = 0.5;
        fist->body.elbowBend[0] = 0.9;
        fist->body.armSwing[1] = 0.4;
        fist->body.headNod = -0.45;
        fist->body.mouthOpen = true;
        fist->rod.asideFromBehind = 1.2;
    }
    {
        Pose* fist = hold("fist shaken", 0.2, 30);
        fist->body.armSwing[0] = 2.5;
        fist->body.armSpread[0] = 0.7;
        fist->body.elbowBend[0] = 1.4;
        fist->body.armSwing[1] = 0.4;
        fist->body.headNod = -0.45;
        fist->body.mouthOpen = true;
        fist->rod.asideFromBehind = 1.2;
    }
    {
        Pose* yawn = hold("yawning", 0.7, 30);
        yawn->body.armSwing[0] = 2.6;
        yawn->body.armSpread[0] = 0.85;
        yawn->body.elbowBend[0] = 0.3;
        yawn->body.headNod = -0.35;
        yawn->body.eyesClosed = true;
        yawn->body.mouthOpen = true;
    }
    {
        // Startled: arms flung up, leaning away, the rod still in his right hand.
        Pose* start = hold("startled", 1.6, 30);
        start->body.armSwing[0] = start->body.armSwing[1] = 2.7;
        start->body.armSpread[0] = start->body.armSpread[1] = 0.45;
        start->body.elbowBend[0] = start->body.elbowBend[1] = 0.3;
        start->body.lean = -0.3;
        start->body.footAlong[1] = -5;
        start->body.mouthOpen = true;
    }
    {
        // Tipped head first toward the water, arms out ahead, rod and all.
        Pose* pulled = hold("pulled over", 0.3, 30, 0.4);
        pulled->body.armSwing[0] = pulled->body.armSwing[1] = 1.6;
        pulled->body.elbowBend[0] = pulled->body.elbowBend[1] = 0.1;
        pulled->body.footLift[1] = 4;
        pulled->body.mouthOpen = true;
        pulled->tipForward = 0.55;
    }
    {
        Pose* pulled = hold("flying in", 0.0, 30, 0.3);
        pulled->body.armSwing[0] = pulled->body.armSwing[1] = 2.4;
        pulled->body.elbowBend[0] = pulled->body.elbowBend[1] = 0.1;
        pulled->body.footLift[0] = 3;
        pulled->body.footLift[1] = 6;
        pulled->body.mouthOpen = true;
        pulled->tipForward = 1.2;
        pulled->lift = 6;
    }
    {
        // A dive without the rod: arms above his head, then stretched out flat.
        Pose dive{"diving", Holding(facing), {}};
        dive.body.armSwing[0] = dive.body.armSwing[1] = 2.9;
        dive.body.armSpread[0] = dive.body.armSpread[1] = 0.05;
        dive.body.elbowBend[0] = dive.body.elbowBend[1] = 0.05;
        dive.body.footAlong[1] = -5;
        dive.body.footLift[1] = 3;
        dive.tipForward = 0.45;
        p.push_back(dive);
        dive.name = "diving flat";
        dive.tipForward = 1.3;
        dive.lift = 8;
        dive.body.footLift[0] = 2;
        p.push_back(dive);
    }
    {
        // Knocked back: tipping onto his back, then lying hidden but for his feet.
        Pose back{"toppling back", Holding(facing), {}};
        back.body.armSwing[0] = back.body.armSwing[1] = 2.4;
        back.body.armSpread[0] = back.body.armSpread[1] = 0.6;
        back.body.footLift[0] = 5;
        back.body.mouthOpen = true;
        back.tipForward = -0.6;
        p.push_back(back);
        back.name = "on his back";
        back.body.footLift[0] = 9;
        back.body.footLift[1] = 6;
        back.tipForward = -1.45;
        back.cutHeight = 6;
        p.push_back(back);
        // Only his feet kicking above the grass, then sinking out of sight.
        back.name = "feet in the grass";
        back.body.footLift[0] = 12;
        back.body.footLift[1] = 8;
        back.cutHeight = 8.5;
        p.push_back(back);
    }
    {
        // Sitting on the sand with the rod over his knees; then asleep, the rod sagging.
        Pose sit{"sitting", Holding(facing), {true, 0.55, 30}};
        sit.body.sitting = true;
        sit.body.hipHeight = 5.5;
        sit.body.lean = -0.1;
        sit.body.footAlong[0] = 17;
        sit.body.footAlong[1] = 19;
        p.push_back(sit);
        sit.name = "dozing";
        sit.body.eyesClosed = true;
        sit.body.headNod = 0.5;
        sit.body.armSwing[0] = sit.body.armSwing[1] = 0.6;
        sit.rod.elevation = 0.15;
        p.push_back(sit);
        sit.name = "dozing, rod gone";
        sit.rod.held = false;
        sit.body.armSwing[0] = sit.body.armSwing[1] = 0.35;
        p.push_back(sit);
        sit.name = "awake, rod gone";
        sit.body.eyesClosed = false;
        sit.body.headNod = -0.1;
        sit.body.mouthOpen = true;
        sit.body.armSwing[0] = sit.body.armSwing[1] = 1.9;
        sit.body.armSpread[0] = sit.body.armSpread[1] = 0.5;
        sit.rod.held = false;
        p.push_back(sit);
    }
    {
        // Holding a boot (or any catch) out in both hands, then tipping it out.
        Pose boot{"both hands out", Holding(facing), {}};
        boot.body.armSwing[0] = boot.body.armSwing[1] = 1.45;
        boot.body.elbowBend[0] = boot.body.elbowBend[1] = 0.2;
        boot.body.headNod = 0.2;
        p.push_back(boot);
    }
    {
        // A throw over his left shoulder, the rod kept low in his right hand.
        Pose* over = hold("throwing over his shoulder", 0.3, 30);
        over->body.armSwing[0] = 3.0;
        over->body.armSpread[0] = 0.3;
        over->body.elbowBend[0] = 0.8;
        over->body.lean = -0.1;
        over->body.headTurn = -0.4;
    }
    return p;
}

// How far below the ground point's row his standing feet come out, as RenderPosed measures it.
int FeetBelowOrigin() {
    const puppet::Rendered standing = puppet::RenderFigure(
        islander::BuildIslanderFigure(islander::BodyPose{}), islander::IslanderCamera(), kBlack);
    return standing.groundRow - standing.originRow;
}

struct Drawn {
    IndexedPicture picture;
    std::string report;
};

constexpr int kBoxWidth = 200, kBoxHeight = 200, kBoxAnchor = 100, kBoxFeet = 150;

Drawn DrawPose(const Pose& pose, int index) {
    islander::Joints joints;
    puppet::Figure figure = islander::BuildIslanderFigure(pose.body, &joints);
    const Vec3 up{0, 0, 1};
    Vec3 tip = joints.hand[1];
    if (pose.rod.held) {
        auto along = [&](double elevation) {
            return puppet::Normalized(joints.forward * std::cos(elevation) +
                                      up * std::sin(elevation) + joints.right * pose.rod.aside);
        };
        const Vec3 butt = joints.hand[1] - along(pose.rod.elevation) * 4;
        const Vec3 middle = joints.hand[1] + along(pose.rod.elevation) * (pose.rod.length * 0.5);
        tip = middle + along(pose.rod.elevation - pose.rod.bend) * (pose.rod.length * 0.5);
        const puppet::Material cane{kOlive, kOlive, kMaroon};
        puppet::Part lower;
        lower.kind = puppet::Part::Kind::kCapsule;
        lower.a = butt;
        lower.b = middle;
        lower.radius = 0.75;
        lower.material = cane;
        lower.group = 90;
        lower.lineDepth = 2;
        puppet::Part upper = lower;
        upper.a = middle;
        upper.b = tip;
        upper.radius = 0.55;
        figure.parts.push_back(lower);
        figure.parts.push_back(upper);
    }
    if (pose.tipForward != 0 || pose.lift != 0) {
        figure.placement.pivot = {0, 0, 0};
        figure.placement.axis = joints.right;
        figure.placement.angle = -pose.tipForward;
        figure.placement.shift = up * pose.lift;
    }
    if (pose.cutHeight >= 0) {
        figure.cutBelow = true;
        figure.cutHeight = pose.cutHeight;
    }
    bool cut = false;
    IndexedPicture box =
        islander::RenderPosed(figure, kBoxWidth, kBoxHeight, kBoxAnchor, kBoxFeet, &cut);
    if (cut) std::fprintf(stderr, "make_fishing: pose \"%s\" does not fit its box\n", pose.name);

    // Crop to what is drawn, the width made a multiple of 8.
    int minX = kBoxWidth, maxX = -1, minY = kBoxHeight, maxY = -1;
    for (int y = 0; y < kBoxHeight; y++)
        for (int x = 0; x < kBoxWidth; x++)
            if (box.at(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) {  // nothing shows: keep one transparent block so the index stays
        minX = minY = 0;
        maxX = 7;
        maxY = 0;
    }
    IndexedPicture cropped(maxX - minX + 1, maxY - minY + 1);
    for (int y = minY; y <= maxY; y++)
        for (int x = minX; x <= maxX; x++) cropped.at(x - minX, y - minY) = box.at(x, y);
    Drawn drawn{PadWidthTo8(cropped), {}};

    // Where a world point falls in the cropped sprite (the projection RenderPosed uses).
    const puppet::Camera camera = islander::IslanderCamera();
    static const int feetBelow = FeetBelowOrigin();
    auto project = [&](Vec3 point, int* x, int* y) {
        const Vec3 placed = figure.placement.Apply(point);
        const double heightOnScreen =
            placed.y * std::sin(camera.elevation) + placed.z * std::cos(camera.elevation);
        *x = kBoxAnchor + static_cast<int>(std::floor(placed.x * camera.scale)) - minX;
        *y = kBoxFeet - feetBelow + static_cast<int>(std::floor(-heightOnScreen * camera.scale)) -
             minY;
    };
    int tx, ty, lx, ly, rx, ry;
    project(tip, &tx, &ty);
    project(joints.hand[0], &lx, &ly);
    project(joints.hand[1], &rx, &ry);
    char line[200];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d  %s\n", index,
                  kBoxAnchor - minX, kBoxFeet - minY, drawn.picture.width, drawn.picture.height,
                  tx, ty, lx, ly, rx, ry, pose.name);
    drawn.report = line;
    return drawn;
}

// ---------------------------------------------------------------------------------------------
// The props, drawn with Cairo on a small canvas each and snapped to the palette.

using Painter = std::function<void(cairo_t*, Canvas&)>;

IndexedPicture Prop(int width, int height, const Painter& paint) {
    Canvas canvas(width, height);
    paint(canvas.cr(), canvas);
    IndexedPicture picture = SnapToPalette(canvas, 128);
    AddOutline(picture, kBlack);
    return PadWidthTo8(picture);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// A fish along +x from its tail to its nose, centred on the origin, of the given length; the
// caller rotates and places it. Belly colour under a darker back, a forked tail, one eye.
void Fish(cairo_t* cr, Canvas& c, double length, int back, int belly, bool mouthOpen) {
    const double h = length * 0.36;
    Ellipse(cr, length * 0.05, 0, length * 0.42, h * 0.5);
    c.Fill(belly);
    // Back: the upper half of the body.
    cairo_save(cr);
    cairo_rectangle(cr, -length, -h, 2 * length, h * 0.85);
    cairo_clip(cr);
    Ellipse(cr, length * 0.05, 0, length * 0.42, h * 0.5);
    c.Fill(back);
    cairo_restore(cr);
    // Tail.
    cairo_move_to(cr, -length * 0.30, 0);
    cairo_line_to(cr, -length * 0.52, -h * 0.55);
    cairo_line_to(cr, -length * 0.44, 0);
    cairo_line_to(cr, -length * 0.52, h * 0.55);
    cairo_close_path(cr);
    c.Fill(back);
    // Top fin.
    cairo_move_to(cr, -length * 0.05, -h * 0.42);
    cairo_line_to(cr, length * 0.05, -h * 0.85);
    cairo_line_to(cr, length * 0.18, -h * 0.42);
    cairo_close_path(cr);
    c.Fill(back);
    if (mouthOpen) {
        cairo_move_to(cr, length * 0.48, -h * 0.25);
        cairo_line_to(cr, length * 0.30, 0);
        cairo_line_to(cr, length * 0.48, h * 0.25);
        cairo_close_path(cr);
        c.Fill(kBlack);
    }
    Ellipse(cr, length * 0.30, -h * 0.12, std::max(0.8, length * 0.035), std::max(0.8, length * 0.035));
    c.Fill(kBlack);
}

IndexedPicture FishSprite(double length, double angleDegrees, int back, int belly, bool mouthOpen,
                          bool flip = false) {
    const int size = static_cast<int>(length * 1.15) + 6;
    return Prop(size, size, [&](cairo_t* cr, Canvas& c) {
        cairo_translate(cr, size / 2.0, size / 2.0);
        cairo_rotate(cr, angleDegrees * kPi / 180);
        if (flip) cairo_scale(cr, 1, -1);
        Fish(cr, c, length, back, belly, mouthOpen);
    });
}

IndexedPicture Ring(int width) {
    const int height = width / 3 + 3;
    return Prop(width + 4, height + 4, [&](cairo_t* cr, Canvas& c) {
        Ellipse(cr, (width + 4) / 2.0, (height + 4) / 2.0, width / 2.0, height / 2.0);
        Ellipse(cr, (width + 4) / 2.0, (height + 4) / 2.0, width / 2.0 - 2.5, height / 2.0 - 1.5);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        c.Fill(kWhite);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    });
}

// A splash: a crown of water thrown up from the surface, its height growing or falling.
IndexedPicture Splash(int width, int height, int drops) {
    return Prop(width, height, [&](cairo_t* cr, Canvas& c) {
        const double base = height - 4;
        Ellipse(cr, width / 2.0, base, width / 2.0 - 2, 3);
        c.Fill(kWhite);
        const int jets = 5;
        for (int k = 0; k < jets; k++) {
            const double x = width * (0.2 + 0.6 * k / (jets - 1));
            const double top = base - (height - 8) * (k == 2 ? 1.0 : (k == 1 || k == 3) ? 0.75 : 0.45);
            cairo_move_to(cr, x - 3, base);
            cairo_curve_to(cr, x - 2, base - 4, x - 1, top + 3, x, top);
            cairo_curve_to(cr, x + 1, top + 3, x + 2, base - 4, x + 3, base);
            cairo_close_path(cr);
            c.Fill(k % 2 ? kAqua : kWhite);
        }
        for (int k = 0; k < drops; k++) {
            const double x = width * (0.1 + 0.8 * ((k * 37) % 11) / 10.0);
            const double y = (height - 10) * ((k * 53) % 7) / 7.0 + 2;
            Ellipse(cr, x, y, 1.3, 1.6);
            c.Fill(kWhite);
        }
    });
}

// A gull seen from the side, heading right: wings up, level or down, or folded back to swoop;
// with a fish in its beak when carrying is set.
IndexedPicture Gull(int wing, bool carrying) {
    return Prop(40, 30, [&](cairo_t* cr, Canvas& c) {
        const double cx = 20, cy = 15;
        // Wings first, so the body covers their roots.
        const double tipY[] = {-13, -1, 11, -4};
        const double tipX = wing == 3 ? -14 : -3;
        cairo_move_to(cr, cx - 4, cy);
        cairo_curve_to(cr, cx - 4, cy + tipY[wing] * 0.5, cx + tipX - 4, cy + tipY[wing], cx + tipX, cy + tipY[wing]);
        cairo_curve_to(cr, cx + tipX + 6, cy + tipY[wing] * 0.8, cx + 5, cy + tipY[wing] * 0.4, cx + 5, cy);
        cairo_close_path(cr);
        c.Fill(kSilver);
        Ellipse(cr, cx, cy, 9, 3.6);
        c.Fill(kWhite);
        // Head, beak and tail.
        Ellipse(cr, cx + 9, cy - 2, 3.2, 3);
        c.Fill(kWhite);
        cairo_move_to(cr, cx + 11.5, cy - 2.8);
        cairo_line_to(cr, cx + 16.5, cy - 1.5);
        cairo_line_to(cr, cx + 11.5, cy - 0.6);
        cairo_close_path(cr);
        c.Fill(kYellow);
        cairo_move_to(cr, cx - 8, cy - 2);
        cairo_line_to(cr, cx - 14, cy - 3);
        cairo_line_to(cr, cx - 13, cy + 2);
        cairo_close_path(cr);
        c.Fill(kGrey);
        Ellipse(cr, cx + 9.8, cy - 2.8, 0.8, 0.8);
        c.Fill(kBlack);
        if (carrying) {
            cairo_save(cr);
            cairo_translate(cr, cx + 15, cy + 4);
            cairo_rotate(cr, kPi / 2);
            Fish(cr, c, 12, kTeal, kWhite, false);
            cairo_restore(cr);
        }
    });
}

enum PropSprite {
    kFloat,
    kFloatDipped,
    kRingSmall,
    kRingMedium,
    kRingLarge,
    kSmallFishHanging,
    kSmallFishWriggling,
    kSmallFishFlying,
    kBootHanging,
    kBootPouring,
    kBigFishRising,   // leaping, nose up
    kBigFishTop,      // level at the top of its arc
    kBigFishFalling,  // nose down
    kBigFishGulp,     // mouth open
    kSplashSmall,
    kSplashBig,
    kSplashFalling,
    kGullUp,
    kGullDown,
    kGullSwoop,
    kGullWithFish,
    kTinyFishHanging,
    kRodAdrift,
    kFatFishHanging,
    kFatFishWriggling,
    kFightingFishUp,
    kFightingFishDown,
    kBootSailing,
    kGullFar,
    kGullSpeck,  // the far gull further off still, then a dot, so that it dwindles away
    kGullDot,
    kRingFaint,  // the last ring broken up, so that rings die away instead of vanishing
    kPropCount,
};

std::vector<IndexedPicture> DrawProps() {
    std::vector<IndexedPicture> s(kPropCount);
    // The float: a red cap over a white body on the water, then pulled half under.
    auto bobber = [](bool dipped) {
        return Prop(10, 12, [dipped](cairo_t* cr, Canvas& c) {
            const double top = dipped ? 5 : 1;
            Ellipse(cr, 5, top + 3, 3, 3);
            c.Fill(kRed);
            if (!dipped) {
                Ellipse(cr, 5, top + 6.5, 3, 2.5);
                c.Fill(kWhite);
            }
            cairo_rectangle(cr, 1, 9, 8, 1.5);
            c.Fill(kWhite);
        });
    };
    s[kFloat] = bobber(false);
    s[kFloatDipped] = bobber(true);
    s[kRingSmall] = Ring(12);
    s[kRingMedium] = Ring(20);
    s[kRingLarge] = Ring(30);
    s[kSmallFishHanging] = FishSprite(14, -90, kGrey, kWhite, false);
    s[kSmallFishWriggling] = FishSprite(14, -70, kGrey, kWhite, true);
    s[kSmallFishFlying] = FishSprite(14, 200, kGrey, kWhite, false);
    s[kBootHanging] = Prop(18, 22, [](cairo_t* cr, Canvas& c) {
        // An old boot hanging by its laces, sole to the right, water running off it.
        cairo_rectangle(cr, 4, 1, 7, 13);
        c.Fill(kMaroon);
        cairo_move_to(cr, 4, 12);
        cairo_line_to(cr, 16, 12);
        cairo_curve_to(cr, 17, 15, 16, 18, 14, 18);
        cairo_line_to(cr, 4, 18);
        cairo_close_path(cr);
        c.Fill(kMaroon);
        cairo_rectangle(cr, 4, 17, 12.5, 2);
        c.Fill(kGrey);
        cairo_rectangle(cr, 5, 3, 5, 1);
        c.Fill(kOlive);
        Ellipse(cr, 8, 21, 0.8, 1.0);
        c.Fill(kAqua);
    });
    s[kBootPouring] = Prop(28, 26, [](cairo_t* cr, Canvas& c) {
        // The boot turned over, the leg pointing down-left and its water falling in a stream.
        cairo_save(cr);
        cairo_translate(cr, 14, 8);
        cairo_rotate(cr, 2.3);
        cairo_rectangle(cr, -3.5, -9, 7, 13);
        c.Fill(kMaroon);
        cairo_move_to(cr, -3.5, 2);
        cairo_line_to(cr, 8.5, 2);
        cairo_curve_to(cr, 9.5, 5, 8.5, 8, 6.5, 8);
        cairo_line_to(cr, -3.5, 8);
        cairo_close_path(cr);
        c.Fill(kMaroon);
        cairo_restore(cr);
        cairo_move_to(cr, 6, 13);
        cairo_curve_to(cr, 4, 17, 5, 21, 5, 25);
        cairo_line_to(cr, 8, 25);
        cairo_curve_to(cr, 8, 21, 8, 17, 9, 14);
        cairo_close_path(cr);
        c.Fill(kAqua);
    });
    // The big fish is green over silver, so that it stands out from the blue sea.
    s[kBigFishRising] = FishSprite(58, -50, kGreen, kSilver, false);
    s[kBigFishTop] = FishSprite(58, 0, kGreen, kSilver, true);
    s[kBigFishFalling] = FishSprite(58, 55, kGreen, kSilver, false);
    s[kBigFishGulp] = FishSprite(50, -20, kGreen, kSilver, true);
    s[kSplashSmall] = Splash(24, 16, 2);
    s[kSplashBig] = Splash(40, 34, 6);
    s[kSplashFalling] = Prop(40, 34, [](cairo_t* cr, Canvas& c) {
        // The crown falling back: only drops and a low swell are left.
        Ellipse(cr, 20, 30, 17, 3);
        c.Fill(kWhite);
        for (int k = 0; k < 7; k++) {
            Ellipse(cr, 5 + k * 5, 12 + (k * 5) % 14, 1.4, 1.8);
            c.Fill(k % 2 ? kAqua : kWhite);
        }
    });
    s[kGullUp] = Gull(0, false);
    s[kGullDown] = Gull(2, false);
    s[kGullSwoop] = Gull(3, false);
    s[kGullWithFish] = Gull(0, true);
    s[kTinyFishHanging] = FishSprite(8, -90, kGrey, kWhite, false);
    s[kRodAdrift] = Prop(40, 8, [](cairo_t* cr, Canvas& c) {
        // His rod floating, tip to the right, half awash.
        cairo_move_to(cr, 2, 3.5);
        cairo_line_to(cr, 37, 2.5);
        cairo_line_to(cr, 37, 3.5);
        cairo_line_to(cr, 2, 5.5);
        cairo_close_path(cr);
        c.Fill(kOlive);
        cairo_rectangle(cr, 6, 5, 12, 1.5);
        c.Fill(kAqua);
    });
    s[kFatFishHanging] = FishSprite(20, -90, kOlive, kYellow, false);
    s[kFatFishWriggling] = FishSprite(20, -65, kOlive, kYellow, true);
    s[kFightingFishUp] = FishSprite(22, -60, kTeal, kSilver, true);
    s[kFightingFishDown] = FishSprite(22, 40, kTeal, kSilver, false, true);
    s[kBootSailing] = Prop(20, 20, [](cairo_t* cr, Canvas& c) {
        // The boot tumbling through the air, sole up.
        cairo_save(cr);
        cairo_translate(cr, 10, 10);
        cairo_rotate(cr, 3.6);
        cairo_rectangle(cr, -3.5, -7, 7, 11);
        c.Fill(kMaroon);
        cairo_rectangle(cr, -3.5, 2, 10, 5);
        c.Fill(kMaroon);
        cairo_rectangle(cr, -3.5, 6, 10.5, 1.5);
        c.Fill(kGrey);
        cairo_restore(cr);
    });
    s[kGullFar] = Prop(12, 7, [](cairo_t* cr, Canvas& c) {
        // A gull far off: two strokes of a wing.
        cairo_move_to(cr, 1, 2);
        cairo_curve_to(cr, 3, 1, 5, 2, 6, 4.5);
        cairo_curve_to(cr, 7, 2, 9, 1, 11, 2);
        cairo_line_to(cr, 11, 3.2);
        cairo_curve_to(cr, 9, 2.6, 7.5, 3.5, 6, 6);
        cairo_curve_to(cr, 4.5, 3.5, 3, 2.6, 1, 3.2);
        cairo_close_path(cr);
        c.Fill(kWhite);
    });
    s[kGullSpeck] = Prop(7, 4, [](cairo_t* cr, Canvas& c) {
        cairo_move_to(cr, 0.5, 1);
        cairo_line_to(cr, 3.5, 3);
        cairo_line_to(cr, 6.5, 1);
        cairo_set_line_width(cr, 1.2);
        c.SetColor(kWhite);
        cairo_stroke(cr);
    });
    s[kGullDot] = Prop(3, 2, [](cairo_t* cr, Canvas& c) {
        cairo_rectangle(cr, 0.5, 0, 2, 2);
        c.Fill(kWhite);
    });
    s[kRingFaint] = Prop(38, 17, [](cairo_t* cr, Canvas& c) {
        // Five short arcs left of a wide ring, the water almost smooth again.
        for (int k = 0; k < 5; k++) {
            const double a = 2 * kPi * k / 5 + 0.3;
            cairo_save(cr);
            cairo_translate(cr, 19, 8.5);
            cairo_scale(cr, 16, 6);
            cairo_arc(cr, 0, 0, 1, a, a + 0.45);
            cairo_restore(cr);
            cairo_set_line_width(cr, 1.6);
            c.SetColor(kWhite);
            cairo_stroke(cr);
        }
    });
    return s;
}

bool WriteSheet(const std::string& dir, const char* name,
                const std::vector<IndexedPicture>& sprites) {
    std::string error;
    if (!content::WriteSheetMember(dir, name, sprites, &error)) {
        std::fprintf(stderr, "make_fishing: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_fishing MEMBERS_FOLDER | --report\n"
                     "Writes FSHMAN.BMP and FSHPROP.BMP into MEMBERS_FOLDER; --report prints\n"
                     "each FSHMAN.BMP sprite's index, ground anchor column and feet row, size,\n"
                     "rod tip and hands (left, right), all in sprite pixels.\n");
        return argc == 2 ? 0 : 2;
    }
    // North-east for spot 4 first, then north for spot 5.
    std::vector<IndexedPicture> man;
    std::string report;
    for (int facing : {islander::kNorthEast, islander::kNorth}) {
        for (Pose pose : Poses(facing)) {
            // Seen from behind, a rod pointing straight out to sea is only a post over his head;
            // leaning aside (Rod::asideFromBehind) it reads, and keeps clear of him and the palm.
            // Raised a little more, so that it stands clear of his hat.
            if (facing == islander::kNorth) {
                pose.rod.aside = pose.rod.asideFromBehind;
                pose.rod.elevation += 0.3;
            }
            Drawn drawn = DrawPose(pose, static_cast<int>(man.size()));
            man.push_back(drawn.picture);
            report += drawn.report;
        }
    }
    if (std::strcmp(argv[1], "--report") == 0) {
        std::fputs(report.c_str(), stdout);
        const std::vector<IndexedPicture> props = DrawProps();
        for (size_t k = 0; k < props.size(); k++)
            std::printf("prop %zu %d %d\n", k, props[k].width, props[k].height);
        return 0;
    }
    const std::string dir = argv[1];
    return WriteSheet(dir, "FSHMAN.BMP", man) && WriteSheet(dir, "FSHPROP.BMP", DrawProps()) ? 0 : 1;
}
