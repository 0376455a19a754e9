// make_walkstuf MEMBERS_DIR: draws WLKMAN.BMP (the islander pushing, sitting, carrying, wading,
// dragging) and WLKPROP.BMP (barrel, sack, coconuts, log, stone, splashes).
// make_walkstuf --scripts FOLDER: also writes the frame-script texts WLKBARL.TTM.txt,
// WLKSACK.TTM.txt and WLKLOG.TTM.txt, whose sprite numbers and places follow these sheets.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/scenes/walkstuf/scene_film.h"

namespace {

using film::Ball;
using film::Rod;
using film::Sheet;
using film::Ttm;
using islander::BodyPose;
using puppet::Figure;
using puppet::Vec3;

constexpr double kPi = 3.14159265358979323846;

// A walking pose of his own pace: frame of length in the cycle, facing any way.
BodyPose Stride(double facing, int frame, int length, double step) {
    islander::SpritePose sprite;
    sprite.heading = static_cast<int>(std::lround(facing)) & 7;
    sprite.stance = islander::Stance::kWalking;
    sprite.cycleFrame = frame;
    sprite.cycleLength = length;
    BodyPose pose = islander::BodyOfSprite(sprite, step);
    pose.facing = facing;
    return pose;
}

Figure Man(const BodyPose& pose, islander::Joints* joints = nullptr) {
    return islander::BuildIslanderFigure(pose, joints);
}

// ---------------------------------------------------------------------------------------------
// The barrel: lying on its side with its axis north-south, so that it rolls east and west with
// its round end toward the viewer; the end's staves turn as it rolls.

constexpr double kBarrelRadius = 8.5;

Figure Barrel(double turn, double sink) {
    Figure figure;
    puppet::Part body = Rod({0, -4.5, kBarrelRadius}, {0, 4.5, kBarrelRadius}, kBarrelRadius,
                            film::tone::kWood);
    body.paint = [turn](const puppet::Hit& hit) -> const puppet::Material* {
        const double x = hit.point.x, z = hit.point.z - kBarrelRadius;
        const double r = std::sqrt(x * x + z * z);
        // Iron hoops round the body, a dark rim round the end.
        if (hit.point.y > -5 && (std::fabs(hit.point.y + 2.5) < 1.0 || std::fabs(hit.point.y - 3) < 1.0))
            return &film::tone::kIron;
        if (hit.point.y < -4.5) {
            if (r > 6.6) return &film::tone::kDarkWood;
            // The end's boards, turning with the barrel; a bung near one edge.
            const double c = std::cos(turn), s = std::sin(turn);
            const double u = x * c + z * s, v = -x * s + z * c;
            if (std::hypot(u - 3.5, v) < 1.3) return &film::tone::kDarkWood;
            const int board = static_cast<int>(std::floor(v / 3.2 + 10));
            return board % 2 ? &film::tone::kWood : &film::tone::kBark;
        }
        return &film::tone::kWood;
    };
    figure.parts.push_back(body);
    if (sink > 0) {
        figure.placement.shift = {0, 0, -sink};
        figure.cutBelow = true;
        figure.cutHeight = 0;
    }
    return figure;
}

// A little splash on the water, stage 0 (a ring and drops thrown up) to 2 (spreading rings).
film::IndexedPicture Splash(int stage, int size) {
    const int w = 8 * size + 8, h = 6 * size + 6;
    content::Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double cx = w / 2.0, base = h - 2.0;
    const double spread = size * (1.5 + stage);
    cairo_save(cr);
    cairo_translate(cr, cx, base);
    cairo_scale(cr, 1.0, 0.35);
    cairo_arc(cr, 0, 0, spread, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(content::kWhite);
    cairo_stroke(cr);
    if (stage < 2) {
        const double rise = size * (stage == 0 ? 4.5 : 3.0);
        for (int i = -2; i <= 2; i++) {
            const double x = cx + i * size * 0.9 * (1 + stage * 0.6);
            const double y = base - rise * (1.0 - 0.18 * i * i) - (stage ? 0 : 1);
            cairo_arc(cr, x, y, std::max(1.0, size * 0.45), 0, 2 * kPi);
            canvas.Fill(i % 2 ? content::kAqua : content::kWhite);
        }
        cairo_move_to(cr, cx - size, base);
        cairo_line_to(cr, cx, base - rise * 0.8);
        cairo_line_to(cr, cx + size, base);
        canvas.Fill(content::kWhite);
    }
    return content::SnapToPalette(canvas, 128);
}

}  // namespace

// The sheets and what the scenes call their sprites.
struct Sheets {
    Sheet man{"WLKMAN.BMP"};
    Sheet prop{"WLKPROP.BMP"};
    // Barrel scene.
    int push[8];       // pushing east, a cycle of short steps
    int footOnBarrel;  // stopping it with his foot
    int turnToSit;     // half turned toward the south-east, stepping back onto it
    int sit[4];        // sitting on it, swinging his feet and breathing
    int rise;          // getting up, leaning forward off it
    int barrelRoll[8];     // the barrel on the sand, an eighth of a turn each
    int barrelFloat[3];    // bobbing in the water, deeper and deeper
    int splash[3];
};

void DrawBarrelSprites(Sheets& s) {
    for (int i = 0; i < 8; i++) {
        BodyPose pose = Stride(6, i, 8, 9.0);
        pose.lean = 0.42;
        pose.hipHeight -= 1.2;
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = 1.15;
            pose.elbowBend[side] = 0.35;
            pose.armSpread[side] = 0.05;
        }
        pose.headNod = -0.2;
        s.push[i] = s.man.AddFigure(Man(pose));
    }
    {
        BodyPose pose;
        pose.facing = 6;
        pose.lean = 0.1;
        pose.footAlong[1] = 7.5;
        pose.footLift[1] = 6.0;
        pose.footAlong[0] = -2.0;
        pose.armSpread[0] = pose.armSpread[1] = 0.5;
        pose.elbowBend[0] = pose.elbowBend[1] = 0.6;
        s.footOnBarrel = s.man.AddFigure(Man(pose));
    }
    {
        BodyPose pose;
        pose.facing = 6.6;
        pose.hipHeight = 22.0;
        pose.lean = 0.25;
        pose.footAlong[0] = -4.0;
        pose.footAlong[1] = 3.0;
        pose.armSwing[0] = pose.armSwing[1] = -0.4;
        s.turnToSit = s.man.AddFigure(Man(pose));
    }
    for (int i = 0; i < 4; i++) {
        // Thighs level on the barrel's top, shins down to the sand; his feet swing in turn.
        BodyPose pose;
        pose.facing = 7;
        pose.hipHeight = 2 * kBarrelRadius + 1.5 - (i == 2 ? 0.5 : 0.0);
        pose.lean = -0.05;
        pose.footAlong[0] = 10.0 + (i == 1 ? 3.0 : 0.0);
        pose.footAlong[1] = 10.0 + (i == 3 ? 3.0 : 0.0);
        pose.footLift[0] = i == 1 ? 2.5 : 0.0;
        pose.footLift[1] = i == 3 ? 2.5 : 0.0;
        pose.armSwing[0] = pose.armSwing[1] = 0.75;
        pose.elbowBend[0] = pose.elbowBend[1] = 0.35;
        pose.armSpread[0] = pose.armSpread[1] = 0.25;
        pose.eyesClosed = i == 2;
        s.sit[i] = s.man.AddFigure(Man(pose));
    }
    {
        BodyPose pose;
        pose.facing = 7;
        pose.hipHeight = 21.0;
        pose.lean = 0.45;
        pose.footAlong[0] = pose.footAlong[1] = 4.0;
        pose.armSwing[0] = pose.armSwing[1] = 0.6;
        pose.elbowBend[0] = pose.elbowBend[1] = 0.2;
        s.rise = s.man.AddFigure(Man(pose));
    }
    for (int i = 0; i < 8; i++) s.barrelRoll[i] = s.prop.AddFigure(Barrel(i * kPi / 4 * 0.5, 0));
    for (int i = 0; i < 3; i++) s.barrelFloat[i] = s.prop.AddFigure(Barrel(i * 0.7, 6.0 + 4.5 * i));
    for (int i = 0; i < 3; i++) s.splash[i] = s.prop.AddPicture(Splash(i, 3), 16, 22);
}

// Entry 3, spot 5 facing east to spot 4 facing south-east: a barrel drifts ashore at his feet;
// he rolls it over to the upper right of the island, stops it with his foot and sits on it for
// a rest. When he has got up, it rolls back down the bank into the sea and bobs away.
void WriteBarrelScene(const Sheets& s, Ttm& ttm) {
    const double spot5x = 411, spot5y = 282, spot4x = 496, spot4y = 288;
    ttm.BeginSequence(1, "a barrel drifts in, he rolls it and sits on it", {&s.man, &s.prop});
    // Standing as the walk left him; the barrel bobs in on the sea behind the island.
    for (int i = 0; i < 14; i++) {
        const double bx = 340 + (428 - 340) * std::min(1.0, i / 11.0);
        ttm.Draw(2, s.barrelFloat[0], bx, 276 + (i % 2));
        ttm.Walk(0, false, 400, 211);
        ttm.Next(10);
    }
    ttm.Comment("he bends and pulls it up the bank onto the sand");
    const double pullY[] = {278, 280, 283, 284};
    for (int i = 0; i < 4; i++) {
        ttm.Draw(2, s.barrelRoll[(8 - i) % 8], 426, pullY[i]);
        ttm.Draw(1, s.push[0], spot5x - 2 + i * 0.5, spot5y);
        if (i == 3) ttm.Sound(5);
        ttm.Next(9);
    }
    ttm.Comment("he rolls it east, the staves of its end turning");
    constexpr int kPushPages = 22;
    const double endX = 474, endY = 287;
    for (int i = 0; i <= kPushPages; i++) {
        const double t = static_cast<double>(i) / kPushPages;
        const double gx = spot5x + (endX - spot5x) * t, gy = spot5y + (endY - spot5y) * t;
        ttm.Draw(2, s.barrelRoll[i % 8], gx + 16, gy - 0.5);
        ttm.Draw(1, s.push[i % 8], gx, gy);
        ttm.Next(6);
    }
    ttm.Comment("he stops it with his foot, and holds it there a moment");
    const double barrelX = endX + 16, barrelY = endY - 0.5;
    for (int i = 0; i < 4; i++) {
        ttm.Draw(2, s.barrelRoll[(kPushPages + 1) % 8], barrelX, barrelY);
        ttm.Draw(1, s.footOnBarrel, endX + 2, endY);
        if (i == 0) ttm.Sound(5);
        ttm.Next(8);
    }
    ttm.Comment("he turns and sits down on it");
    const int resting = (kPushPages + 1) % 8;
    ttm.Draw(2, s.barrelRoll[resting], barrelX, barrelY);
    ttm.Draw(1, s.turnToSit, endX + 8, endY + 0.5);
    ttm.Next(9);
    // Sitting, his ground point is the barrel's: the hips straight over it.
    const int sitOrder[] = {0, 0, 1, 0, 3, 0, 2, 2, 0, 1, 0, 3, 0, 0, 2, 2, 0, 0};
    for (int i = 0; i < 18; i++) {
        ttm.Draw(2, s.barrelRoll[resting], barrelX, barrelY);
        ttm.Draw(1, s.sit[sitOrder[i]], barrelX, barrelY + 0.5);
        if (i == 0) ttm.Sound(5);
        ttm.Next(11);
    }
    ttm.Comment("he gets up and steps off it to where he stands");
    ttm.Draw(2, s.barrelRoll[resting], barrelX, barrelY);
    ttm.Draw(1, s.rise, barrelX + 3, barrelY + 1);
    ttm.Next(9);
    ttm.Comment("the barrel rolls back down the bank behind him and bobs away on the sea");
    for (int i = 0; i < 20; i++) {
        if (i < 5) {
            ttm.Draw(2, s.barrelRoll[(resting + 8 - i) % 8], barrelX - i * 1.2, barrelY - i * 1.5);
        } else {
            const int stage = i < 8 ? 0 : i < 13 ? 1 : 2;
            ttm.Draw(2, s.barrelFloat[stage], barrelX - 6 - (i - 5) * 1.5, 277 - (i - 5) * 0.2 + (i % 2));
            if (i < 11) ttm.Draw(2, s.splash[(i - 5) / 2], barrelX - 6, 279);
            if (i == 5) ttm.Sound(2);
        }
        ttm.Walk(17, false, 480, 219);
        if (i == 19) break;
        ttm.Next(i < 5 ? 6 : 9);
    }
    ttm.EndSequence(20);
    (void)spot4x;
    (void)spot4y;
}

int main(int argc, char** argv) {
    const bool scripts = argc == 3 && std::strcmp(argv[1], "--scripts") == 0;
    if (!(argc == 2 || scripts) || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_walkstuf MEMBERS_DIR\n"
                     "       make_walkstuf --scripts FOLDER\n"
                     "Draws WLKMAN.BMP and WLKPROP.BMP into MEMBERS_DIR, or writes the frame-script\n"
                     "texts of the walking-stuff scenes into FOLDER.\n");
        return 2;
    }
    Sheets s;
    DrawBarrelSprites(s);
    if (!scripts) return s.man.Write(argv[1]) && s.prop.Write(argv[1]) ? 0 : 1;

    const std::string folder = argv[2];
    film::IslandRange anywhere;
    Ttm barrel("WLKBARL.TTM: entry 3, he rolls a barrel from the middle to the upper right", anywhere);
    WriteBarrelScene(s, barrel);
    std::fprintf(stderr, "WLKBARL: %d frames\n%s", barrel.FramesOf(1), barrel.problems().c_str());
    if (!film::WriteText(folder + "/WLKBARL.TTM.txt", barrel.Text())) return 1;
    Ttm sack("WLKSACK.TTM: entry 78, the sack of coconuts", anywhere);
    sack.BeginSequence(1, "he stands", {&s.man, &s.prop});
    sack.Walk(18, true, 300, 239);
    sack.EndSequence(30);
    Ttm log("WLKLOG.TTM: entry 30, the log", anywhere);
    // Until the log is drawn: the plain walk from spot 4 to spot 5 (leg 19) and the turn east.
    log.BeginSequence(1, "he walks to the middle and turns east", {&s.man, &s.prop});
    struct Frame {
        int sprite;
        bool mirrored;
        int x, y, ticks;
    };
    const Frame walk[] = {{0, true, 465, 217, 30}, {4, true, 459, 218, 6}, {5, true, 448, 220, 6},
                          {6, true, 437, 217, 6},  {7, true, 438, 217, 6}, {8, true, 427, 217, 6},
                          {1, true, 418, 217, 6},  {2, true, 410, 214, 6}, {3, true, 407, 212, 6},
                          {4, true, 400, 213, 6},  {6, true, 394, 212, 6}, {7, true, 395, 212, 6},
                          {8, true, 387, 212, 6},  {0, true, 380, 211, 12}, {18, false, 394, 210, 8},
                          {15, false, 394, 214, 8}, {18, true, 395, 209, 8}, {0, false, 400, 211, 30}};
    for (const Frame& f : walk) {
        log.Walk(f.sprite, f.mirrored, f.x, f.y);
        if (&f == &walk[17]) break;
        log.Next(f.ticks);
    }
    log.EndSequence(30);
    return film::WriteText(folder + "/WLKSACK.TTM.txt", sack.Text()) &&
                   film::WriteText(folder + "/WLKLOG.TTM.txt", log.Text())
               ? 0
               : 1;
}
