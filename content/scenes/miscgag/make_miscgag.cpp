// make_miscgag MEMBERS_DIR: draws GAGMAN.BMP (hopping on one foot, shaking the palm, kicking,
// tottering, falling) and GAGPROP.BMP (a crab, splashes, a coconut, little birds).
// make_miscgag --scripts FOLDER: also writes GAGCRAB.TTM.txt and GAGPALM.TTM.txt.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/scenes/walkstuf/scene_film.h"

namespace {

using film::Ball;
using film::Rod;
using film::Sheet;
using film::Splash;
using film::Ttm;
using islander::BodyPose;
using puppet::Figure;
using puppet::Vec3;

constexpr double kPi = 3.14159265358979323846;

Figure Man(const BodyPose& pose) {
    return islander::BuildIslanderFigure(pose);
}

// Him going under: the figure lowered by `sink` and cut at the water's surface.
Figure Sunk(Figure figure, double sink) {
    figure.placement.shift = figure.placement.shift + Vec3{0, 0, -sink};
    figure.cutBelow = true;
    figure.cutHeight = 0;
    return figure;
}

// A small red crab walking sideways (east-west): body, six legs that step in turn, two claws;
// `pinch` raises the claws and opens them. `sink` lowers it into the sand.
Figure Crab(int step, bool pinch, double sink) {
    Figure figure;
    const puppet::Material shell = film::tone::kShell;
    figure.parts.push_back(Ball({0, 0, 3.2}, {4.8, 3.4, 2.2}, shell));
    for (int i = 0; i < 3; i++) {
        for (double side : {-1.0, 1.0}) {
            const bool up = (i + (side > 0 ? 1 : 0) + step) % 2 == 0;
            const double y = -1.6 + i * 1.6;
            figure.parts.push_back(Rod({side * 3.5, y, 3.0}, {side * 6.5, y, up ? 2.2 : 0.8}, 0.7, shell));
        }
    }
    for (double side : {-1.0, 1.0}) {
        const Vec3 claw = pinch ? Vec3{side * 4.5, -3.5, 8.5} : Vec3{side * 3.5, -4.5, 3.8};
        figure.parts.push_back(Rod({side * 2.5, -2.0, 3.8}, claw, 0.8, shell));
        figure.parts.push_back(Ball(claw, {1.6, 1.3, pinch ? 2.0 : 1.3}, shell));
    }
    figure.marks.push_back({{-1.2, -3.2, 5.4}, content::kBlack});
    figure.marks.push_back({{1.2, -3.2, 5.4}, content::kBlack});
    figure.parts.push_back(Rod({-1.2, -2.6, 4.2}, {-1.2, -3.0, 5.0}, 0.5, film::tone::kStone));
    figure.parts.push_back(Rod({1.2, -2.6, 4.2}, {1.2, -3.0, 5.0}, 0.5, film::tone::kStone));
    if (sink > 0) {
        figure.placement.shift = {0, 0, -sink};
        figure.cutBelow = true;
        figure.cutHeight = 0;
    }
    return figure;
}

// A coconut; `sink` lowers it into the water, cut at the surface.
Figure Coconut(double sink) {
    Figure figure;
    figure.parts.push_back(Ball({0, 0, 3.6}, {3.8, 3.6, 3.6}, film::tone::kCoconut));
    if (sink > 0) {
        figure.placement.shift = {0, 0, -sink};
        figure.cutBelow = true;
        figure.cutHeight = 0;
    }
    return figure;
}

// A little yellow bird of the kind that circles a knocked head, wings up or down.
film::IndexedPicture Birdie(bool wingsUp) {
    content::Canvas canvas(8, 6);
    cairo_t* cr = canvas.cr();
    cairo_move_to(cr, 0, wingsUp ? 0 : 3);
    cairo_line_to(cr, 4, 3);
    cairo_line_to(cr, 7, wingsUp ? 0 : 3);
    cairo_line_to(cr, 7, wingsUp ? 2 : 5);
    cairo_line_to(cr, 4, 5);
    cairo_line_to(cr, 0, wingsUp ? 2 : 5);
    cairo_close_path(cr);
    canvas.Fill(content::kYellow);
    return content::SnapToPalette(canvas, 128);
}

}  // namespace

struct Sheets {
    Sheet man{"GAGMAN.BMP"};
    Sheet prop{"GAGPROP.BMP"};
    int ouch;         // the pinch: his foot snatched up, mouth open
    int hop[2];       // hopping on his left foot holding the right: down, up
    int hopEast[2];   // the same, turned toward the north-east
    int plunge[3];    // going under the water behind the island
    int walkWest[2];  // a step toward the palm
    int lookUp;
    int shake[2];     // hands on the trunk, rocking it
    int kickBack, kick;
    int totter[4];    // dazed, swaying, eyes shut
    int fallBack[2];  // tipping over backwards
    int fallen[3];    // on his back going into the water
    int crab[2], crabPinch, crabBurrow[3];
    int splash[3], bigSplash[3];
    int coconut;
    int coconutSink[2];  // going under where it rolled into the sea
    int bird[2];
};

void DrawSprites(Sheets& s) {
    auto holding = [](double facing) {
        BodyPose pose;
        pose.facing = facing;
        pose.footAlong[1] = 5.5;
        pose.footLift[1] = 9.0;
        pose.lean = 0.35;
        pose.armSwing[0] = pose.armSwing[1] = 0.85;
        pose.elbowBend[0] = pose.elbowBend[1] = 0.1;
        pose.armSpread[0] = pose.armSpread[1] = 0.2;
        pose.mouthOpen = true;
        return pose;
    };
    {
        BodyPose pose = holding(6);
        pose.lean = 0.1;
        pose.headNod = -0.3;
        pose.armSwing[0] = 0.4;
        pose.armSpread[0] = pose.armSpread[1] = 0.9;
        s.ouch = s.man.AddFigure(Man(pose));
    }
    for (int i = 0; i < 2; i++) {
        BodyPose pose = holding(i ? 5.5 : 6);
        pose.hipHeight -= i ? 0 : 1.2;
        s.hop[i] = s.man.AddFigure(Man(pose));
        pose = holding(5);
        pose.eyesClosed = i == 1;
        s.hopEast[i] = s.man.AddFigure(Man(pose));
    }
    for (int i = 0; i < 3; i++) {
        BodyPose pose = holding(5);
        pose.armSpread[0] = pose.armSpread[1] = 1.6;
        pose.armSwing[0] = pose.armSwing[1] = 2.2;
        s.plunge[i] = s.man.AddFigure(Sunk(Man(pose), 16 + i * 22));
    }
    for (int i = 0; i < 2; i++) {
        islander::SpritePose sp{islander::kWest, islander::Stance::kWalking, i * 2 + 1, 4, 0};
        BodyPose pose = islander::BodyOfSprite(sp, 10);
        s.walkWest[i] = s.man.AddFigure(Man(pose));
    }
    {
        BodyPose pose;
        pose.facing = 2;
        pose.headNod = -0.6;
        pose.armSwing[1] = 0.3;
        pose.elbowBend[1] = 1.8;
        s.lookUp = s.man.AddFigure(Man(pose));
    }
    for (int i = 0; i < 2; i++) {
        BodyPose pose;
        pose.facing = 2;
        pose.lean = i ? 0.3 : 0.05;
        pose.footAlong[0] = 3;
        pose.footAlong[1] = -3;
        pose.armSwing[0] = pose.armSwing[1] = i ? 1.25 : 1.45;
        pose.elbowBend[0] = pose.elbowBend[1] = 0.2;
        pose.mouthOpen = i == 1;
        s.shake[i] = s.man.AddFigure(Man(pose));
    }
    {
        BodyPose pose;
        pose.facing = 2;
        pose.lean = 0.15;
        pose.footAlong[1] = -7;
        pose.footLift[1] = 5;
        pose.armSwing[0] = 0.5;
        pose.armSwing[1] = -0.4;
        s.kickBack = s.man.AddFigure(Man(pose));
        pose.lean = -0.25;
        pose.footAlong[1] = 11;
        pose.footLift[1] = 9;
        pose.armSwing[0] = -0.5;
        pose.armSwing[1] = 0.6;
        pose.armSpread[0] = pose.armSpread[1] = 0.5;
        pose.mouthOpen = true;
        s.kick = s.man.AddFigure(Man(pose));
    }
    for (int i = 0; i < 4; i++) {
        BodyPose pose;
        pose.facing = 2 + (i % 2 ? 0.8 : -0.8) * (i < 2 ? 1 : 1.5);
        pose.lean = i % 2 ? -0.12 : 0.1;
        pose.footSide[0] = -4.5;
        pose.footSide[1] = 4.5;
        pose.armSpread[0] = pose.armSpread[1] = 0.7;
        pose.elbowBend[0] = pose.elbowBend[1] = 0.7;
        pose.eyesClosed = true;
        pose.headNod = i % 2 ? -0.2 : 0.25;
        s.totter[i] = s.man.AddFigure(Man(pose));
    }
    // Tipping over backwards, facing west: he turns about the north-south line through his heels
    // toward the east.
    for (int i = 0; i < 5; i++) {
        BodyPose pose;
        pose.facing = 2;
        pose.armSwing[0] = pose.armSwing[1] = 1.3 + 0.3 * i;
        pose.armSpread[0] = pose.armSpread[1] = 0.5;
        pose.eyesClosed = true;
        Figure figure = Man(pose);
        figure.placement.pivot = {2, 0, 0};
        figure.placement.axis = {0, 1, 0};
        const double angle[] = {0.45, 1.05, 1.45, 1.45, 1.45};
        figure.placement.angle = angle[i];
        if (i < 2) {
            s.fallBack[i] = s.man.AddFigure(figure);
        } else {
            s.fallen[i - 2] = s.man.AddFigure(Sunk(figure, 3.0 + (i - 2) * 6.0));
        }
    }
    s.crab[0] = s.prop.AddFigure(Crab(0, false, 0));
    s.crab[1] = s.prop.AddFigure(Crab(1, false, 0));
    s.crabPinch = s.prop.AddFigure(Crab(0, true, 0));
    for (int i = 0; i < 3; i++) s.crabBurrow[i] = s.prop.AddFigure(Crab(i, false, 2.0 + 2.5 * i));
    for (int i = 0; i < 3; i++) s.splash[i] = s.prop.AddPicture(Splash(i, 3), 16, 22);
    for (int i = 0; i < 3; i++) s.bigSplash[i] = s.prop.AddPicture(Splash(i, 6), 28, 40);
    s.coconut = s.prop.AddFigure(Coconut(0));
    s.bird[0] = s.prop.AddPicture(Birdie(true), 4, 5);
    s.bird[1] = s.prop.AddPicture(Birdie(false), 4, 5);
    for (int i = 0; i < 2; i++) s.coconutSink[i] = s.prop.AddFigure(Coconut(2.5 + 2.5 * i));
}

// Entry 33, spot 4 facing east, ending in the sea: a crab comes out of the palm's grass and
// sidles up to his foot, pinches his toe; he hops about holding it, and hops backward off the
// bank into the sea behind the island. The crab waves its claws and digs itself into the sand.
void WriteCrabScene(const Sheets& s, Ttm& ttm) {
    ttm.BeginSequence(1, "a crab pinches his toe; he hops into the sea", {&s.man, &s.prop});
    ttm.Comment("standing as the walk left him; the crab digs itself out of the sand by the grass");
    // It was not there while he walked in, so it comes up out of the sand, as it goes back
    // into it at the end, rather than being there on the first page.
    for (int i = 0; i < 9; i++) {
        if (i >= 3) ttm.Draw(2, s.crabBurrow[2 - (i - 3) / 2], 452, 292);
        ttm.Walk(0, false, 485, 217);
        ttm.Next(9);
    }
    ttm.Comment("it sidles over to his foot");
    for (int i = 0; i < 24; i++) {
        ttm.Draw(2, s.crab[i % 2], 452 + std::min(i, 20) * 2.0, 292 - std::min(i, 20) * 0.1);
        ttm.Walk(0, false, 485, 217);
        ttm.Next(i < 20 ? 9 : 12);
    }
    ttm.Comment("it pinches; he snatches his foot up");
    ttm.Draw(2, s.crabPinch, 493, 290);
    ttm.Walk(0, false, 485, 217);
    ttm.Sound(19);
    ttm.Next(8);
    for (int i = 0; i < 3; i++) {
        ttm.Draw(2, s.crabPinch, 493, 290);
        ttm.Draw(1, s.ouch, 496, 288 - (i == 0 ? 3 : 0));
        ttm.Next(12);
    }
    ttm.Comment("he hops about on one foot holding the other, low along the bank's edge");
    // His foot comes down on the sand a few pixels inside its top edge and rises only a little:
    // a higher hop this near the back of the island shows him against the sea, as if flying.
    const double hopX[] = {500, 505, 504, 510, 516, 522, 527};
    const double hopY[] = {288, 288, 287, 287, 287, 287, 286};
    const double lift[] = {4, 4, 4, 3, 3, 3, 3};
    for (int h = 0; h < 7; h++) {
        for (int up = 1; up >= 0; up--) {
            ttm.Draw(2, s.crab[h % 2], 493, 290);
            const int sprite = h < 4 ? s.hop[up] : s.hopEast[up];
            ttm.Draw(1, sprite, hopX[h], hopY[h] - (up ? lift[h] : 0));
            if (!up) ttm.Sound(22);
            ttm.Next(up ? 5 : 4);
        }
    }
    ttm.Comment("one hop back off the edge, and down into the water behind it");
    ttm.Draw(2, s.crab[1], 493, 290);
    ttm.Draw(1, s.hopEast[1], 532, 281);
    ttm.Next(4);
    ttm.Comment("he lands in the water behind the bank: a big splash and he is under");
    for (int i = 0; i < 3; i++) {
        ttm.Draw(2, s.crabPinch, 493, 290);
        ttm.Draw(1, s.plunge[i], 538, 277);
        ttm.Draw(2, s.bigSplash[i == 0 ? 0 : 1], 538, 279);
        if (i == 0) ttm.Sound(1);
        ttm.Next(6);
    }
    for (int i = 0; i < 6; i++) {
        ttm.Draw(2, i % 2 ? s.crabPinch : s.crab[0], 493, 290);
        ttm.Draw(2, s.bigSplash[i < 2 ? 1 : 2], 538, 279);
        ttm.Next(8);
    }
    ttm.Comment("the crab digs itself into the sand; the rings on the water fade");
    for (int i = 0; i < 8; i++) {
        if (i < 6) ttm.Draw(2, s.crabBurrow[std::min(2, i / 2)], 493, 290);
        if (i < 5) ttm.Draw(2, s.splash[2], 538, 279);
        if (i == 7) break;
        ttm.Next(9);
    }
    ttm.EndSequence(40);
}

// Entry 31, spot 4 facing west, ending in the sea: he wants a coconut. He shakes the palm's
// trunk: nothing. He kicks it: a coconut drops on his head. He totters, little birds circle his
// head, and he falls flat on his back off the bank into the water.
void WritePalmScene(const Sheets& s, Ttm& ttm) {
    ttm.BeginSequence(1, "he kicks the palm and a coconut falls on his head", {&s.man, &s.prop});
    ttm.Walk(0, true, 465, 217);
    ttm.Next(20);
    ttm.Comment("two steps to the trunk; he looks up at the coconuts");
    ttm.Draw(1, s.walkWest[0], 489, 288);
    ttm.Next(6);
    ttm.Draw(1, s.walkWest[1], 482, 288);
    ttm.Next(6);
    ttm.Draw(1, s.lookUp, 477, 288);
    ttm.Next(45);
    ttm.Comment("he shakes the trunk with both hands: nothing falls; he looks; he shakes it harder");
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 20; i++) {
            ttm.Draw(1, s.shake[i % 2], 477 + (i % 2) * (round + 1), 288);
            ttm.Next(round ? 3 : 5);
        }
        ttm.Draw(1, s.lookUp, 477, 288);
        ttm.Next(45);
    }
    ttm.Comment("he draws back his foot and kicks it");
    ttm.Draw(1, s.kickBack, 481, 288);
    ttm.Next(12);
    ttm.Draw(1, s.kick, 481, 288);
    ttm.Sound(5);
    ttm.Next(12);
    ttm.Draw(1, s.lookUp, 480, 288);
    ttm.Next(10);
    ttm.Comment("a coconut drops from the crown onto his head: bonk");
    const double fallY[] = {152, 158, 170, 188, 212};
    for (int i = 0; i < 5; i++) {
        ttm.Draw(1, s.lookUp, 480, 288);
        ttm.Draw(2, s.coconut, 472 + i * 0.8, fallY[i]);
        ttm.Next(3);
    }
    ttm.Draw(1, s.totter[0], 480, 288);
    ttm.Draw(2, s.coconut, 477, 216);
    ttm.Sound(8);
    ttm.Next(6);
    ttm.Comment("it bounces off onto the sand; he totters and the birds circle his head");
    const double bounceX[] = {484, 490, 495, 499, 502, 504};
    const double bounceY[] = {205, 210, 232, 262, 291, 292};
    for (int i = 0; i < 32; i++) {
        const double angle = i * kPi / 4;
        ttm.Draw(1, s.totter[i % 4], 480 + (i % 4 == 1 ? 1 : i % 4 == 3 ? -1 : 0), 288);
        ttm.Draw(2, s.coconut, i < 6 ? bounceX[i] : 504, i < 6 ? bounceY[i] : 292);
        for (int b = 0; b < 3; b++) {
            const double a = angle + b * 2 * kPi / 3;
            ttm.Draw(2, s.bird[(i + b) % 2], 480 + 13 * std::cos(a), 219 + 3 * std::sin(a));
        }
        if (i == 4 || i == 20) ttm.Sound(9);
        ttm.Next(7);
    }
    ttm.Comment("he topples over backwards onto the bank's edge and slides into the sea");
    for (int i = 0; i < 5; i++) {
        const int sprite = i < 2 ? s.fallBack[i] : s.fallen[i - 2];
        ttm.Draw(2, s.coconut, 504, 292);
        ttm.Draw(1, sprite, 484 + i * 2, 287 - i * 3);
        if (i == 2) ttm.Sound(5);
        ttm.Next(i < 2 ? 4 : 10);
    }
    // The coconut cannot stay on the sand when he is gone: a moment after his splash it rolls
    // down the bank after him, plops into the sea and goes under, so that the last page shows
    // nothing of it.
    const double rollX[] = {504, 503, 502, 501, 500, 499};
    const double rollY[] = {291, 289, 286, 283, 281, 279};
    for (int i = 0; i < 20; i++) {
        if (i < 6) {
            ttm.Draw(2, s.coconut, 504, 292);
        } else if (i < 12) {
            ttm.Draw(2, s.coconut, rollX[i - 6], rollY[i - 6] - (i % 2 ? 0.5 : 0));
        } else if (i < 14) {
            ttm.Draw(2, s.coconutSink[i - 12], 499, 278);
        }
        if (i < 9) ttm.Draw(2, i < 4 ? s.splash[i / 2] : s.splash[2], 496, 276);
        if (i >= 12 && i < 18) ttm.Draw(2, s.splash[i < 14 ? i - 12 : 2], 499, 279);
        if (i == 0 || i == 12) ttm.Sound(2);
        if (i == 19) break;
        ttm.Next(i >= 6 && i < 12 ? 5 : 9);
    }
    ttm.EndSequence(8);
}

int main(int argc, char** argv) {
    const bool scripts = argc == 3 && std::strcmp(argv[1], "--scripts") == 0;
    if (!(argc == 2 || scripts) || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_miscgag MEMBERS_DIR\n"
                     "       make_miscgag --scripts FOLDER\n"
                     "Draws GAGMAN.BMP and GAGPROP.BMP into MEMBERS_DIR, or writes the frame-script\n"
                     "texts of the gag scenes into FOLDER.\n");
        return 2;
    }
    Sheets s;
    DrawSprites(s);
    if (!scripts) return s.man.Write(argv[1]) && s.prop.Write(argv[1]) ? 0 : 1;
    const std::string folder = argv[2];
    film::IslandRange anywhere;
    Ttm crab("GAGCRAB.TTM: entry 33, a crab pinches his toe", anywhere);
    WriteCrabScene(s, crab);
    Ttm palm("GAGPALM.TTM: entry 31, a coconut on his head", anywhere);
    WritePalmScene(s, palm);
    std::fprintf(stderr, "GAGCRAB: %d frames, GAGPALM: %d frames\n%s%s", crab.FramesOf(1),
                 palm.FramesOf(1), crab.problems().c_str(), palm.problems().c_str());
    return film::WriteText(folder + "/GAGCRAB.TTM.txt", crab.Text()) &&
                   film::WriteText(folder + "/GAGPALM.TTM.txt", palm.Text())
               ? 0
               : 1;
}
