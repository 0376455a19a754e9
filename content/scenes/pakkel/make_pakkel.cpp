// make_pakkel MEMBERS_DIR: draws PAKMAN.BMP (the islander drawing, throwing, stitching, holding
// the sail up, tangled in a rope, whittling) and PAKPROP.BMP (the bottle, the splashes, the rope,
// the little boat, the puddle and its wave, the raft and his island far off).
// make_pakkel --scripts FOLDER: also writes the frame-script texts PAKANSW.TTM.txt,
// PAKSAIL.TTM.txt, PAKKNOT.TTM.txt, PAKBOAT.TTM.txt, PAKLAND.TTM.txt and PAKLITE.TTM.txt, whose
// sprite numbers and places follow these sheets.
//
// Every island scene here begins at spot 5 facing south-west and ends at spot 6 facing
// north-east: he does what the scene is about on the spot, turns and walks the walk's own leg
// to the palm.
#include <algorithm>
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
using islander::Joints;
using puppet::Figure;
using puppet::Vec3;

constexpr double kPi = 3.14159265358979323846;

// Where he stands at spot 5, the ground under his feet.
constexpr double kSpotX = 411, kSpotY = 282;

Figure Man(const BodyPose& pose, Joints* joints = nullptr) {
    return islander::BuildIslanderFigure(pose, joints);
}

BodyPose Facing(double heading) {
    BodyPose p;
    p.facing = heading;
    return p;
}

// Sitting on the sand with the knees up, as the other scenes sit him.
BodyPose Sitting(double heading) {
    BodyPose p = Facing(heading);
    p.sitting = true;
    p.hipHeight = 5.5;
    p.footAlong[0] = 17;
    p.footAlong[1] = 19;
    return p;
}

// The screen offset of a point of his world from his ground point.
struct Offset {
    double dx = 0, dy = 0;
};
Offset Project(Vec3 p) {
    const puppet::ScreenOffset o = puppet::Project(islander::IslanderCamera(), p);
    return {o.right, o.down};
}

Vec3 Mid(Vec3 a, Vec3 b) {
    return (a + b) * 0.5;
}

constexpr puppet::Material kGlass = {content::kTeal, content::kGreen, content::kNavy};
constexpr puppet::Material kCork = {content::kOlive, content::kMaroon, content::kMaroon};
constexpr puppet::Material kCloth = {content::kWhite, content::kSilver, content::kGrey};
constexpr puppet::Material kRope = {content::kYellow, content::kOlive, content::kMaroon};
constexpr puppet::Material kCharcoal = {content::kBlack, content::kBlack, content::kBlack};
constexpr puppet::Material kBone = {content::kWhite, content::kWhite, content::kSilver};

// A bottle along `axis` from its base at `base`, corked or not.
void AddBottle(Figure& f, Vec3 base, Vec3 axis, bool corked) {
    const Vec3 a = puppet::Normalized(axis);
    f.parts.push_back(Rod(base + a * 1.6, base + a * 5.5, 1.9, kGlass));
    f.parts.push_back(Rod(base + a * 6.5, base + a * 8.6, 0.8, kGlass));
    if (corked) f.parts.push_back(Rod(base + a * 8.6, base + a * 9.8, 0.85, kCork));
}

// ---------------------------------------------------------------------------------------------
// The sheets and what each scene finds in them.

struct Sprites {
    // Shared: standing facing south as his own sheet draws him.
    int stand;
    // The answer.
    int sitDown, draw[2], showCloth, rolling, corking, windUp, throwIt, afterThrow, shade[2];
    int cloth[4];            // the scrap on the sand, bare to the whole drawing
    Vec3 drawHand;           // the charcoal's point, where the scrap lies
    int bottleFly[4], splash[3], bottleBob[2];
    Vec3 throwHand;
    // The sail.
    int stitch[2], sailUp[2], sail[2], tuck;
    // The knots.
    int knot[3], tangled[2], hop, fallen[2], freeSit, ropeThrow, ropeLying, ropeFly[2];
    Vec3 ropeHand;
    // The little boat.
    int whittle[2], boatShow, boatLean[2], waveBye[2];
    int chip, boatFloat[2], puddle[3], foam[3];
    Vec3 leanHand;
};

struct Sheets {
    Sheet man{"PAKMAN.BMP"};
    Sheet prop{"PAKPROP.BMP"};
    Sprites k;
};

// The scrap of sailcloth lying flat on the sand, seen from the camera's height: bare, with a
// little man, with his palm beside him, with a wave under them.
film::IndexedPicture ClothOnSand(int stage) {
    const int w = 40, h = 16;
    content::Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    cairo_move_to(cr, 4, 3);
    cairo_line_to(cr, 35, 2);
    cairo_line_to(cr, 38, 13);
    cairo_line_to(cr, 2, 14);
    cairo_close_path(cr);
    canvas.Fill(content::kWhite);
    cairo_set_line_width(cr, 1.0);
    canvas.SetColor(content::kBlack);
    if (stage >= 1) {  // the little man: head, body, arms up
        cairo_arc(cr, 11, 6, 1.3, 0, 2 * kPi);
        cairo_move_to(cr, 11, 7);
        cairo_line_to(cr, 11, 11);
        cairo_move_to(cr, 8, 6);
        cairo_line_to(cr, 11, 8.5);
        cairo_line_to(cr, 14, 6);
        cairo_stroke(cr);
    }
    if (stage >= 2) {  // the palm: a bent trunk and its leaves
        cairo_move_to(cr, 22, 12);
        cairo_curve_to(cr, 23, 9, 24, 7, 23, 5);
        cairo_move_to(cr, 23, 5);
        cairo_line_to(cr, 19, 6);
        cairo_move_to(cr, 23, 5);
        cairo_line_to(cr, 27, 6);
        cairo_move_to(cr, 23, 5);
        cairo_line_to(cr, 24, 3);
        cairo_stroke(cr);
    }
    if (stage >= 3) {  // the wave along the bottom
        cairo_move_to(cr, 5, 12.5);
        for (int i = 0; i < 4; i++) cairo_curve_to(cr, 7 + i * 8, 10, 9 + i * 8, 10, 12 + i * 8, 12.5);
        canvas.SetColor(content::kBlue);
        cairo_stroke(cr);
    }
    return content::SnapToPalette(canvas, 128);
}

// The drawing held up to the viewer, in both his hands, big enough to read.
void AddHeldCloth(Figure& f, const Joints& j, bool hers = false) {
    const Vec3 c = Mid(j.hand[0], j.hand[1]) + Vec3{0, -0.8, 0};
    puppet::Part cloth = Ball(c + Vec3{0, 0, -4.5}, {8.5, 0.5, 6.0}, kCloth);
    const Vec3 centre = cloth.centre;
    cloth.paint = [centre, hers](const puppet::Hit& hit) -> const puppet::Material* {
        static const puppet::Material ink = {content::kBlack, content::kBlack, content::kBlack};
        static const puppet::Material sea = {content::kBlue, content::kBlue, content::kNavy};
        const double x = hit.point.x - centre.x, z = hit.point.z - centre.z;
        if (hers) {
            // Hers: a lighthouse on a rock at the left, a woman waving, a little sun with rays.
            static const puppet::Material red = {content::kRed, content::kRed, content::kMaroon};
            static const puppet::Material sun = {content::kYellow, content::kYellow, content::kOlive};
            if (std::fabs(x + 4.5) < 1.1 && z > -2.5 && z < 3.5) return std::fabs(z - 0.5) < 0.7 ? &red : &ink;
            if (z < -2.5 && z > -4 && std::fabs(x + 4.5) < 3) return &ink;
            if (std::hypot(x - 1, z - 0.8) < 0.9) return &ink;
            if (std::fabs(x - 1) < 0.4 && z > -3 && z < 0.5) return &ink;
            if (std::fabs(x - 2 - (z - 0.2)) < 0.45 && z > 0 && z < 2.5) return &ink;
            if (std::hypot(x - 5, z - 3) < 1.2) return &sun;
            const double a = std::atan2(z - 3, x - 5), r = std::hypot(x - 5, z - 3);
            if (r > 1.6 && r < 2.6 && std::fmod(a + 10 * kPi, kPi / 3) < 0.35) return &sun;
            return &kCloth;
        }
        // The little man at the left, arms up; the palm at the right; the wave below.
        if (std::hypot(x + 4, z - 2.6) < 1.1) return &ink;
        if (std::fabs(x + 4) < 0.45 && z > -1.5 && z < 2) return &ink;
        if (std::fabs(std::fabs(x + 4) - (z - 0.2) * 1.0) < 0.5 && z > 0 && z < 2.3) return &ink;
        if (std::fabs(x - 3.6 - (z + 2) * 0.15) < 0.45 && z > -2 && z < 2.6) return &ink;
        if (z > 2.2 && z < 3.2 && std::fabs(x - 4.2) < 2.6 - (z - 2.2) * 1.5) return &ink;
        if (std::fabs(z + 3.2 - 0.7 * std::sin(x * 1.3)) < 0.55 && std::fabs(x) < 7) return &sea;
        return &kCloth;
    };
    f.parts.push_back(cloth);
}

void DrawAnswer(Sheets& s) {
    Sprites& k = s.k;
    Joints j;
    k.stand = s.man.AddFigure(Man(Facing(0)));
    {
        BodyPose p = Facing(0);
        p.hipHeight = 14;
        p.lean = 0.35;
        p.footAlong[0] = 8;
        p.footAlong[1] = 9;
        p.SetArm(0, 0.7, 0.3, 0.3);
        p.SetArm(1, 0.7, 0.3, 0.3);
        k.sitDown = s.man.AddFigure(Man(p));
    }
    for (int i = 0; i < 2; i++) {
        // Sitting, bent over the scrap in front of his feet, the burnt stick in his right hand.
        BodyPose p = Sitting(0);
        p.footAlong[0] = 12;
        p.footAlong[1] = 12;
        p.footSide[0] = -6;
        p.footSide[1] = 6;
        p.lean = 0.55;
        p.headNod = 0.45;
        p.SetArm(1, 0.95, 0.05 + 0.2 * i, 0.35);
        p.SetArm(0, 0.5, 0.35, 0.9);
        Figure f = Man(p, &j);
        const Vec3 tip = j.hand[1] + Vec3{0.8 * (i ? 1 : -1), -2.2, -3.0};
        f.parts.push_back(Rod(j.hand[1] + Vec3{0, 0.6, 1.2}, tip, 0.55, kCharcoal));
        if (i == 0) k.drawHand = tip;
        k.draw[i] = s.man.AddFigure(f);
    }
    for (int i = 0; i < 4; i++) k.cloth[i] = s.prop.AddPicture(ClothOnSand(i), 20, 8);
    {
        // Standing, the drawing held up in both hands in front of his chest.
        BodyPose p = Facing(0);
        p.SetArm(0, 1.35, 0.35, 0.6);
        p.SetArm(1, 1.35, 0.35, 0.6);
        p.mouthOpen = true;
        Figure f = Man(p, &j);
        AddHeldCloth(f, j);
        k.showCloth = s.man.AddFigure(f);
    }
    {
        // The bottle in his left hand, the rolled scrap going into its neck with his right.
        BodyPose p = Facing(0);
        p.headNod = 0.35;
        p.SetArm(0, 0.9, 0.1, 1.0);
        p.SetArm(1, 1.0, 0.05, 1.35);
        Figure f = Man(p, &j);
        AddBottle(f, j.hand[0] + Vec3{0, 0, -4}, {0.15, 0, 1}, false);
        f.parts.push_back(Rod(j.hand[1] + Vec3{0, 0, -1}, j.hand[1] + Vec3{-1.5, 0, 3.5}, 1.1, kCloth));
        k.rolling = s.man.AddFigure(f);
        // The cork pressed home with the heel of his right hand.
        p.SetArm(1, 1.1, 0.0, 1.2);
        Figure g = Man(p, &j);
        AddBottle(g, j.hand[0] + Vec3{0, 0, -4}, {0.15, 0, 1}, true);
        k.corking = s.man.AddFigure(g);
    }
    {
        // Facing the sea behind the island: the bottle drawn back over his right shoulder ...
        BodyPose p = Facing(4);
        p.lean = -0.15;
        p.footAlong[0] = 3;
        p.footAlong[1] = -4;
        p.SetArm(1, -0.5, 0.4, 1.6);
        p.SetArm(0, 0.9, 0.3, 0.3);
        Figure f = Man(p, &j);
        AddBottle(f, j.hand[1], {0, 0.6, 1}, true);
        k.windUp = s.man.AddFigure(f);
        // ... flung high over the sea ...
        BodyPose q = Facing(4);
        q.lean = 0.25;
        q.footAlong[0] = 4;
        q.footAlong[1] = -3;
        q.footLift[1] = 2;
        q.SetArm(1, 2.6, 0.15, 0.1);
        q.SetArm(0, 0.1, 0.3, 0.2);
        k.throwIt = s.man.AddFigure(Man(q, &j));
        k.throwHand = j.hand[1];
        q.SetArm(1, 1.6, 0.15, 0.1);
        q.footLift[1] = 0;
        k.afterThrow = s.man.AddFigure(Man(q));
    }
    for (int i = 0; i < 2; i++) {
        // ... and watched as it goes, his hand shading his eyes.
        BodyPose p = Facing(4);
        p.SetArm(1, 2.0, 0.65, 1.5);
        p.headNod = -0.1;
        p.headTurn = i ? 0.25 : -0.15;
        k.shade[i] = s.man.AddFigure(Man(p));
    }
    for (int i = 0; i < 4; i++) {
        // The bottle turning over in the air.
        Figure f;
        AddBottle(f, {-5 * std::cos(i * kPi / 4), -5 * std::sin(i * kPi / 4) * 0.3, 5.0 - 5 * std::sin(i * kPi / 4)},
                  {std::cos(i * kPi / 4), 0.3 * std::sin(i * kPi / 4), std::sin(i * kPi / 4)}, true);
        k.bottleFly[i] = s.prop.AddFigure(f);
    }
    for (int i = 0; i < 3; i++) k.splash[i] = s.prop.AddPicture(Splash(i, 2, film::SplashKind::kLow), 10, 16);
    for (int i = 0; i < 2; i++) {
        // Bobbing on the swell, neck up, sunk to its shoulders.
        Figure f;
        AddBottle(f, {0, 0, -2}, {0.35 * (i ? 1 : -1), 0, 1}, true);
        f.cutBelow = true;
        f.cutHeight = 0;
        k.bottleBob[i] = s.prop.AddFigure(f);
    }
}

// The sailcloth held up as a sail at his right (the west): a triangle from his raised hand
// down to his low hand along the luff, its foot running back to the west, its leech bellied out
// as the wind fills it (`fill` 0 to 1). Drawn behind him; the ground point is his.
film::IndexedPicture SailPicture(Offset high, Offset low, double fill, int* anchorX, int* feetRow) {
    const double backX = std::min(high.dx, low.dx) - 26, backY = low.dy + 2;
    const double left = backX - 4 - 8 * fill, top = high.dy - 3;
    const int w = static_cast<int>(std::max(high.dx, low.dx) - left + 4), h = static_cast<int>(backY - top + 6);
    content::Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    auto X = [&](double dx) { return dx - left; };
    auto Y = [&](double dy) { return dy - top; };
    cairo_move_to(cr, X(high.dx), Y(high.dy));
    cairo_curve_to(cr, X(high.dx - 14 - 10 * fill), Y(high.dy + 10), X(backX - 8 * fill), Y(backY - 14),
                   X(backX), Y(backY));
    cairo_curve_to(cr, X(backX + 8), Y(backY + 2 + 2 * fill), X(low.dx - 8), Y(low.dy + 2 + 2 * fill), X(low.dx),
                   Y(low.dy));
    cairo_close_path(cr);
    canvas.Fill(content::kWhite);
    // A seam across it, and the shadow in its belly.
    cairo_move_to(cr, X((high.dx + low.dx) / 2), Y((high.dy + low.dy) / 2));
    cairo_line_to(cr, X(backX + 6 - 4 * fill), Y(backY - 8));
    cairo_set_line_width(cr, 1.0);
    canvas.SetColor(content::kSilver);
    cairo_stroke(cr);
    *anchorX = static_cast<int>(std::lround(-left));
    *feetRow = static_cast<int>(std::lround(-top));
    return content::SnapToPalette(canvas, 128);
}

void DrawSail(Sheets& s) {
    Sprites& k = s.k;
    Joints j;
    for (int i = 0; i < 2; i++) {
        // Sitting with the cloth over his knees, the needle pulled up and pushed down again.
        BodyPose p = Sitting(0);
        p.lean = 0.3;
        p.headNod = 0.4;
        p.SetArm(0, 0.9, 0.1, 0.5);
        p.SetArm(1, i ? 1.5 : 0.9, 0.25, i ? 1.3 : 0.6);
        Figure f = Man(p, &j);
        f.parts.push_back(Ball({0, -10, 10.5}, {11, 7.5, 1.8}, kCloth));
        f.parts.push_back(Rod(j.hand[1], j.hand[1] + Vec3{0.4, 0, 2.2}, 0.35, kBone));
        if (i) f.parts.push_back(Rod(j.hand[1], {1.5, -11, 13.5}, 0.25, kRope));
        k.stitch[i] = s.man.AddFigure(f);
    }
    for (int i = 0; i < 2; i++) {
        // Standing, the cloth held up high at two corners: a sail, filling in the wind.
        BodyPose p = Facing(0);
        p.SetArm(1, 2.7, 0.75, 0.1);
        p.SetArm(0, 0.9, -0.45, 0.2);
        p.headNod = -0.2;
        p.headTurn = 0.5;
        p.mouthOpen = i == 1;
        k.sailUp[i] = s.man.AddFigure(Man(p, &j));
        int anchorX = 0, feetRow = 0;
        film::IndexedPicture sail = SailPicture(Project(j.hand[1]), Project(j.hand[0]), i, &anchorX, &feetRow);
        k.sail[i] = s.prop.AddPicture(sail, anchorX, feetRow);
    }
    {
        // The cloth folded small under his left arm.
        BodyPose p = Facing(0);
        p.SetArm(0, 0.4, 0.35, 1.2);
        Figure f = Man(p, &j);
        f.parts.push_back(Ball(j.elbow[0] + Vec3{0.5, -2, 0.5}, {2.0, 3.5, 3.0}, kCloth));
        k.tuck = s.man.AddFigure(f);
    }
}

// A rope as a chain of short rods through the points given.
void AddRope(Figure& f, const std::vector<Vec3>& points) {
    for (size_t i = 1; i < points.size(); i++) {
        puppet::Part part = Rod(points[i - 1], points[i], 0.65, kRope);
        part.group = 7;
        f.parts.push_back(part);
    }
}

// A ring of rope round him at height z, of radius r, in his own south-facing frame.
void AddCoil(Figure& f, double z, double r, double tilt) {
    std::vector<Vec3> ring;
    for (int i = 0; i <= 16; i++) {
        const double a = i * 2 * kPi / 16;
        ring.push_back({r * std::cos(a), r * 0.8 * std::sin(a), z + tilt * std::cos(a)});
    }
    AddRope(f, ring);
}

void DrawKnots(Sheets& s) {
    Sprites& k = s.k;
    Joints j;
    for (int i = 0; i < 3; i++) {
        // The rope in his hands hanging in a loop; he twists a knot into it, tighter each time.
        BodyPose p = Facing(0);
        p.headNod = 0.45;
        p.SetArm(0, 1.0 + 0.15 * i, 0.2 - 0.05 * i, 0.9);
        p.SetArm(1, 1.0 + 0.1 * (2 - i), 0.15 + 0.05 * i, 0.9);
        Figure f = Man(p, &j);
        const Vec3 a = j.hand[0], b = j.hand[1];
        const Vec3 m = Mid(a, b);
        AddRope(f, {a + Vec3{0, 0, 0}, a + Vec3{-1, -1, -5}, m + Vec3{0, -2, -9.0 + i}, b + Vec3{1, -1, -5}, b});
        AddRope(f, {a, a + Vec3{-1.5, -0.5, -9}, a + Vec3{-2, 0, -14}});
        AddRope(f, {b, b + Vec3{1.5, -0.5, -8}, b + Vec3{1, 0, -13}});
        if (i > 0) f.parts.push_back(Ball(m + Vec3{0, -1.5, -1}, {1.6 + i * 0.4, 1.4, 1.4 + i * 0.3}, kRope));
        if (i == 0) k.ropeHand = m;
        k.knot[i] = s.man.AddFigure(f);
    }
    for (int i = 0; i < 2; i++) {
        // Tangled: the rope wound round him from his chest to his knees, arms pinned at his sides.
        BodyPose p = Facing(0);
        p.SetArm(0, 0.05, 0.05, 0.1);
        p.SetArm(1, 0.05, 0.05, 0.1);
        p.mouthOpen = true;
        p.headTurn = i ? 0.4 : -0.4;
        Figure f = Man(p);
        for (int c = 0; c < 5; c++) AddCoil(f, 10 + c * 5.5, 7.0 - (c == 4 ? 0 : 0.3 * c), c % 2 ? 1.2 : -1.0);
        k.tangled[i] = s.man.AddFigure(f);
    }
    {
        // A hop, bound up as he is.
        BodyPose p = Facing(0);
        p.SetArm(0, 0.05, 0.05, 0.1);
        p.SetArm(1, 0.05, 0.05, 0.1);
        p.footLift[0] = p.footLift[1] = 0;
        p.mouthOpen = true;
        Figure f = Man(p);
        for (int c = 0; c < 5; c++) AddCoil(f, 10 + c * 5.5, 7.0 - 0.3 * c, c % 2 ? 1.2 : -1.0);
        f.placement.shift = {0, 0, 5};
        k.hop = s.man.AddFigure(f);
    }
    for (int i = 0; i < 2; i++) {
        // Fallen on his back, still bound, wriggling.
        BodyPose p = Facing(0);
        p.SetArm(0, 0.05, 0.05, 0.1);
        p.SetArm(1, 0.05, 0.05, 0.1);
        p.footLift[i] = 2;
        p.footAlong[i] = 2;
        Figure f = Man(p);
        for (int c = 0; c < 5; c++) AddCoil(f, 10 + c * 5.5, 7.0 - 0.3 * c, c % 2 ? 1.2 : -1.0);
        f.placement.pivot = {0, 0, 0};
        f.placement.axis = {0, 1, 0};
        f.placement.angle = -kPi / 2 * 0.97 * (i ? 1.02 : 1);
        f.placement.shift = {0, 0, 4};
        k.fallen[i] = s.man.AddFigure(f);
    }
    {
        // Sitting up free, the rope in a heap at his feet in his right hand.
        BodyPose p = Sitting(0);
        p.SetArm(1, 0.7, 0.2, 0.3);
        p.SetArm(0, 0.3, 0.3, 0.4);
        Figure f = Man(p, &j);
        AddRope(f, {j.hand[1], j.hand[1] + Vec3{0, -1, -3}, {-4, -20, 1}, {2, -22, 0.8}, {5, -19, 0.8},
                    {0, -17, 0.8}, {-3, -21, 0.8}});
        k.freeSit = s.man.AddFigure(f);
    }
    {
        // Flinging the rope into the sea behind the island.
        BodyPose p = Facing(4);
        p.lean = 0.2;
        p.SetArm(1, 2.4, 0.3, 0.2);
        p.SetArm(0, 2.2, 0.3, 0.2);
        k.ropeThrow = s.man.AddFigure(Man(p));
    }
    for (int i = 0; i < 2; i++) {
        // The rope flying, a loose bundle spinning.
        Figure f;
        const double a = i * kPi / 2;
        AddRope(f, {{-6 * std::cos(a), 0, 4 - 3 * std::sin(a)}, {-2, 0, 7}, {2, 0, 1}, {6 * std::cos(a), 0, 4 + 3 * std::sin(a)},
                    {3, 0, 8}});
        k.ropeFly[i] = s.prop.AddFigure(f);
    }
}

// The little boat: a hull of wood with a stick mast and a scrap of sail, stage 0 a rough block.
void AddBoat(Figure& f, Vec3 at, int stage) {
    if (stage == 0) {
        f.parts.push_back(Ball(at + Vec3{0, 0, 1.2}, {3.2, 1.8, 1.6}, film::tone::kWood));
        return;
    }
    f.parts.push_back(Ball(at + Vec3{0, 0, 1.0}, {4.2, 1.8, 1.3}, film::tone::kWood));
    f.parts.push_back(Rod(at + Vec3{0, 0, 1.5}, at + Vec3{0, 0, 7}, 0.3, film::tone::kDarkWood));
    f.parts.push_back(Ball(at + Vec3{1.4, 0, 4.5}, {1.5, 0.3, 2.4}, kCloth));
}

film::IndexedPicture Puddle(int stage) {
    // 0 full, 1 sinking into the sand, 2 nearly gone.
    const double w = 34 - 6 * stage, h = 9 - 2 * stage;
    content::Canvas canvas(40, 12);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, 20, 6);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    canvas.Fill(stage < 2 ? content::kTeal : content::kOlive);
    cairo_save(cr);
    cairo_translate(cr, 18, 5);
    cairo_scale(cr, w / 5, h / 6);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    canvas.Fill(stage < 2 ? content::kAqua : content::kTeal);
    return content::SnapToPalette(canvas, 128);
}

// A wave's foam washing over the bank: 0 rising, 1 spread, 2 running back.
film::IndexedPicture Foam(int stage) {
    content::Canvas canvas(56, 18);
    cairo_t* cr = canvas.cr();
    const double reach = stage == 1 ? 15 : stage == 0 ? 8 : 5;
    cairo_move_to(cr, 2, 2);
    for (int i = 0; i <= 6; i++) cairo_line_to(cr, 2 + i * 8.5, 2 + reach * (0.7 + 0.3 * std::sin(i * 1.9 + stage)));
    cairo_line_to(cr, 54, 2);
    cairo_close_path(cr);
    canvas.Fill(content::kWhite);
    cairo_move_to(cr, 6, 2);
    for (int i = 0; i <= 5; i++) cairo_line_to(cr, 6 + i * 8.5, 2 + reach * 0.45 * (0.7 + 0.3 * std::cos(i * 1.3)));
    cairo_line_to(cr, 48, 2);
    cairo_close_path(cr);
    canvas.Fill(content::kAqua);
    return content::SnapToPalette(canvas, 128);
}

void DrawBoat(Sheets& s) {
    Sprites& k = s.k;
    Joints j;
    for (int i = 0; i < 2; i++) {
        // Sitting, whittling the block in his left hand with the knife in his right.
        BodyPose p = Sitting(0);
        p.lean = 0.35;
        p.headNod = 0.45;
        p.SetArm(0, 0.95, 0.15, 0.9);
        p.SetArm(1, 0.8 + 0.25 * i, 0.3 - 0.15 * i, 1.1);
        Figure f = Man(p, &j);
        AddBoat(f, j.hand[0] + Vec3{0, 0, -1}, 0);
        f.parts.push_back(Rod(j.hand[1], j.hand[1] + Vec3{-2.2, -0.5, 1.2}, 0.4, film::tone::kIron));
        k.whittle[i] = s.man.AddFigure(f);
    }
    {
        // Holding the finished boat up to look at it.
        BodyPose p = Sitting(0);
        p.headNod = -0.15;
        p.SetArm(1, 1.8, 0.2, 0.7);
        p.SetArm(0, 0.4, 0.3, 0.5);
        p.mouthOpen = true;
        Figure f = Man(p, &j);
        AddBoat(f, j.hand[1] + Vec3{0, 0, 0.5}, 1);
        k.boatShow = s.man.AddFigure(f);
    }
    for (int i = 0; i < 2; i++) {
        // Leaning over the puddle at his right, pushing the boat off / blowing into its sail.
        BodyPose p = Sitting(0);
        p.lean = 0.45;
        p.headTurn = 0.7;
        p.headNod = 0.3;
        p.mouthOpen = i == 1;
        p.SetArm(1, 0.9, 0.9, 0.2);
        p.SetArm(0, 0.5, 0.3, 0.6);
        Figure f = Man(p, &j);
        if (i == 0) k.leanHand = j.hand[1];
        k.boatLean[i] = s.man.AddFigure(f);
    }
    for (int i = 0; i < 2; i++) {
        // Standing, waving after it out at sea.
        BodyPose p = Facing(4);
        p.SetArm(1, 2.7, 0.3 + 0.5 * i, 0.3);
        k.waveBye[i] = s.man.AddFigure(Man(p));
    }
    {
        Figure f;
        f.parts.push_back(Ball({0, 0, 0.6}, {1.0, 0.6, 0.5}, film::tone::kWood));
        k.chip = s.prop.AddFigure(f);
    }
    for (int i = 0; i < 2; i++) {
        Figure f;
        AddBoat(f, {0, 0, -0.6 - 0.4 * i}, 1);
        f.placement.axis = {0, 1, 0};
        f.placement.angle = i ? 0.12 : -0.12;
        f.cutBelow = true;
        f.cutHeight = 0;
        k.boatFloat[i] = s.prop.AddFigure(f);
    }
    for (int i = 0; i < 3; i++) k.puddle[i] = s.prop.AddPicture(Puddle(i), 20, 6);
    for (int i = 0; i < 3; i++) k.foam[i] = s.prop.AddPicture(Foam(i), 28, 2);
}

// ---------------------------------------------------------------------------------------------
// The frames every island scene shares: his first picture at spot 5 as the walk left him, and
// the turn and walk to spot 6.

struct WalkFrame {
    int sprite;
    bool mirrored;
    int x, y;
};

// The walk's leg from spot 5 (facing south-east) to spot 6.
constexpr WalkFrame kLegTo6[] = {{28, true, 396, 212}, {29, true, 402, 214}, {24, true, 415, 216},
                                 {25, true, 413, 216}, {26, true, 418, 217}, {27, true, 422, 220},
                                 {28, true, 423, 219}, {29, true, 429, 221}, {24, true, 437, 225},
                                 {25, true, 434, 226}};

class Film {
  public:
    Film(Ttm& ttm) : ttm_(ttm) {}
    template <typename Draw>
    void Page(int ticks, Draw draw) {
        if (pending_) ttm_.Next(pendingTicks_);
        draw();
        pending_ = true;
        pendingTicks_ = ticks;
    }
    void End() { ttm_.EndSequence(pendingTicks_); }

    // He stands as the walk left him, facing south-west, and turns to face the viewer.
    void Begin() {
        Page(10, [&] { ttm_.Walk(17, true, 389, 213); });
        Page(8, [&] { ttm_.Walk(16, false, 395, 213); });
    }
    // From facing south or north at spot 5 he turns to the south-east, walks to spot 6 and turns
    // there to face the north-east.
    void WalkToPalm(bool fromNorth) {
        if (fromNorth) {
            Page(6, [&] { ttm_.Walk(18, true, 395, 209); });
            Page(6, [&] { ttm_.Walk(0, false, 400, 211); });
        } else {
            Page(6, [&] { ttm_.Walk(16, false, 395, 213); });
        }
        Page(8, [&] { ttm_.Walk(17, false, 395, 213); });
        for (const WalkFrame& f : kLegTo6) Page(6, [&] { ttm_.Walk(f.sprite, f.mirrored, f.x, f.y); });
        Page(8, [&] { ttm_.Walk(17, false, 435, 228); });
        Page(6, [&] { ttm_.Walk(0, false, 440, 226); });
        Page(20, [&] { ttm_.Walk(18, true, 435, 224); });
        End();
    }

  private:
    Ttm& ttm_;
    bool pending_ = false;
    int pendingTicks_ = 0;
};

// The sea behind the island: a thrown thing lands this far up the screen and bobs away from there.
constexpr double kSeaBehindY = 262;

// Entry 68, day 2: he draws his answer, bottles it and throws it out to sea.
// Two versions: he watches it go shading his eyes, or waves after it.
void AnswerSequence(const Sheets& s, Ttm& ttm, int tag, bool waves) {
    const Sprites& k = s.k;
    ttm.BeginSequence(tag, waves ? "he bottles his drawing, throws it and waves after it"
                                 : "he bottles his drawing, throws it and watches it go",
                      {&s.man, &s.prop});
    Film film(ttm);
    film.Begin();
    const double x = kSpotX, y = kSpotY;
    ttm.Comment("he sits down, spreads a scrap of sailcloth before his feet and draws on it with a");
    ttm.Comment("burnt stick: a little man, then the palm, then a wave");
    film.Page(8, [&] { ttm.Draw(1, k.stand, x, y); });
    film.Page(8, [&] { ttm.Draw(1, k.sitDown, x, y); });
    const Offset tip = Project({k.drawHand.x, k.drawHand.y, 0});
    const double clothX = x + tip.dx + 2, clothY = y + tip.dy + 1;
    for (int i = 0; i < 40; i++) {
        const int stage = std::min(3, i / 10);
        film.Page(i % 10 == 9 ? 24 : 12, [&] {
            ttm.Draw(2, k.cloth[stage], clothX, clothY);
            ttm.Draw(1, k.draw[(i / 2) % 2], x, y);
        });
    }
    film.Page(30, [&] {
        ttm.Draw(2, k.cloth[3], clothX, clothY);
        ttm.Draw(1, k.draw[0], x, y);
    });
    ttm.Comment("he stands and holds the drawing up to us, pleased with it");
    film.Page(8, [&] { ttm.Draw(1, k.sitDown, x, y); });
    film.Page(70, [&] {
        ttm.Draw(1, k.showCloth, x, y);
        ttm.Sound(16);
    });
    ttm.Comment("he rolls it up, pushes it into the bottle and corks it");
    film.Page(40, [&] { ttm.Draw(1, k.rolling, x, y); });
    film.Page(30, [&] {
        ttm.Draw(1, k.corking, x, y);
        ttm.Sound(2);
    });
    ttm.Comment("he turns to the sea behind the island, draws back and throws it as far as he can");
    film.Page(6, [&] { ttm.Walk(15, false, 394, 214); });
    film.Page(26, [&] { ttm.Draw(1, k.windUp, x, y); });
    const Offset hand = Project(k.throwHand);
    const double fromX = x + hand.dx, fromY = y + hand.dy;
    const double toX = x - 26, toY = kSeaBehindY;
    const int flight = 12;
    for (int i = 0; i <= flight; i++) {
        const double t = static_cast<double>(i) / flight;
        const double bx = fromX + (toX - fromX) * t;
        const double by = fromY + (toY - fromY) * t - 60 * 4 * t * (1 - t);
        film.Page(5, [&] {
            if (i < flight) ttm.Draw(2, k.bottleFly[i % 4], bx, by);
            ttm.Draw(1, i < 3 ? k.throwIt : k.afterThrow, x, y);
            if (i == flight) {
                ttm.Draw(2, k.splash[0], toX, toY);
                ttm.Sound(1);
            }
        });
    }
    ttm.Comment(waves ? "he waves after it as it bobs away toward the horizon"
                      : "he shades his eyes and watches it bob away toward the horizon");
    for (int i = 0; i < 36; i++) {
        const double bx = toX - i * 0.5, by = toY - i * 0.9;
        film.Page(12, [&] {
            if (i < 6) ttm.Draw(2, k.splash[1 + (i >= 3)], toX, toY + 1);
            if (i >= 2 && i < 34) ttm.Draw(2, k.bottleBob[(i / 3) % 2], bx, by);
            const int watching = waves ? k.waveBye[(i / 2) % 2] : k.shade[(i / 12) % 2];
            ttm.Draw(1, i < 2 ? k.afterThrow : watching, x, y);
            if (waves && i == 4) ttm.Sound(15);
        });
    }
    film.Page(20, [&] { ttm.Draw(1, k.afterThrow, x, y); });
    film.Page(6, [&] { ttm.Walk(15, false, 394, 214); });
    film.WalkToPalm(true);
}

void WriteAnswer(const Sheets& s, Ttm& ttm) {
    AnswerSequence(s, ttm, 1, false);
    AnswerSequence(s, ttm, 2, true);
}

// Entry 70, day 6: he stitches the sailcloth and holds it up to the wind: a sail.
void WriteSail(const Sheets& s, Ttm& ttm) {
    const Sprites& k = s.k;
    ttm.BeginSequence(1, "he stitches the sailcloth and holds it up to the wind", {&s.man, &s.prop});
    Film film(ttm);
    film.Begin();
    const double x = kSpotX, y = kSpotY;
    ttm.Comment("he sits with the cloth over his knees and stitches it with a bone needle");
    film.Page(8, [&] { ttm.Draw(1, k.stand, x, y); });
    film.Page(8, [&] { ttm.Draw(1, k.sitDown, x, y); });
    for (int i = 0; i < 20; i++) film.Page(i % 2 ? 14 : 10, [&] { ttm.Draw(1, k.stitch[i % 2], x, y); });
    ttm.Comment("he gets up and holds it high: the wind fills it like a sail");
    film.Page(8, [&] { ttm.Draw(1, k.sitDown, x, y); });
    for (int i = 0; i < 8; i++)
        film.Page(i == 7 ? 40 : 16, [&] {
            ttm.Draw(2, k.sail[i >= 2 ? 1 : 0], x, y);
            ttm.Draw(1, k.sailUp[i >= 2 ? 1 : 0], x, y);
            if (i == 3) ttm.Sound(16);
        });
    ttm.Comment("he folds it and tucks it under his arm, and goes on to the palm");
    film.Page(30, [&] { ttm.Draw(1, k.tuck, x, y); });
    film.Page(10, [&] { ttm.Draw(1, k.stand, x, y); });
    film.WalkToPalm(false);
}

// Entry 28: he practises his knots and ties himself up.
void WriteKnots(const Sheets& s, Ttm& ttm) {
    const Sprites& k = s.k;
    ttm.BeginSequence(1, "he practises knots and ties himself up in the rope", {&s.man, &s.prop});
    Film film(ttm);
    film.Begin();
    const double x = kSpotX, y = kSpotY;
    ttm.Comment("he ties a knot in a length of rope, and another, and another");
    for (int i = 0; i < 24; i++) film.Page(i % 6 == 5 ? 30 : 14, [&] { ttm.Draw(1, k.knot[(i / 2) % 3], x, y); });
    ttm.Comment("one knot too many: the rope is wound round him, his arms pinned; he looks about");
    for (int i = 0; i < 12; i++) film.Page(i == 0 ? 30 : 18, [&] { ttm.Draw(1, k.tangled[i % 2], x, y); });
    ttm.Comment("he hops, hops again, and topples over onto his back");
    for (int i = 0; i < 6; i++)
        film.Page(8, [&] {
            ttm.Draw(1, i % 2 ? k.hop : k.tangled[0], x + (i / 2) * 2, y);
            if (i % 2 == 0) ttm.Sound(22);
        });
    film.Page(30, [&] {
        ttm.Draw(1, k.fallen[0], x - 4, y);
        ttm.Sound(5);
    });
    ttm.Comment("he wriggles on the sand until the coils slip off, and sits up free");
    for (int i = 0; i < 18; i++) film.Page(8, [&] { ttm.Draw(1, k.fallen[i % 2], x - 4, y); });
    film.Page(50, [&] { ttm.Draw(1, k.freeSit, x, y); });
    ttm.Comment("he gets up, turns to the sea behind and flings the rope into it");
    film.Page(8, [&] { ttm.Draw(1, k.sitDown, x, y); });
    film.Page(6, [&] { ttm.Walk(15, false, 394, 214); });
    film.Page(14, [&] { ttm.Draw(1, k.ropeThrow, x, y); });
    const double fromX = x, fromY = y - 52, toX = x - 10, toY = kSeaBehindY - 2;
    for (int i = 0; i <= 8; i++) {
        const double t = i / 8.0;
        film.Page(5, [&] {
            if (i < 8) ttm.Draw(2, k.ropeFly[i % 2], fromX + (toX - fromX) * t, fromY + (toY - fromY) * t - 40 * 4 * t * (1 - t));
            ttm.Draw(1, i < 2 ? k.ropeThrow : k.shade[0], x, y);
            if (i == 8) {
                ttm.Draw(2, k.splash[0], toX, toY);
                ttm.Sound(1);
            }
        });
    }
    for (int i = 0; i < 4; i++)
        film.Page(10, [&] {
            if (i < 3) ttm.Draw(2, k.splash[1 + (i >= 1)], toX, toY + 1);
            ttm.Draw(1, k.afterThrow, x, y);
        });
    film.Page(6, [&] { ttm.Walk(15, false, 394, 214); });
    film.WalkToPalm(true);
}

// Entry 29: he whittles a boat and sails it in a puddle a wave leaves, until the next wave takes it.
// Two versions: he waves the boat goodbye, or shades his eyes to follow it out to sea.
void BoatSequence(const Sheets& s, Ttm& ttm, int tag, bool waves) {
    const Sprites& k = s.k;
    ttm.BeginSequence(tag, waves ? "his little boat sails off and he waves it goodbye"
                                 : "his little boat sails off and he watches it go",
                      {&s.man, &s.prop});
    Film film(ttm);
    film.Begin();
    const double x = kSpotX, y = kSpotY;
    ttm.Comment("he sits down and whittles a block of driftwood; chips fly");
    film.Page(8, [&] { ttm.Draw(1, k.stand, x, y); });
    film.Page(8, [&] { ttm.Draw(1, k.sitDown, x, y); });
    for (int i = 0; i < 30; i++)
        film.Page(10, [&] {
            ttm.Draw(1, k.whittle[i % 2], x, y);
            if (i % 2 == 1) ttm.Draw(2, k.chip, x + 10 + (i % 6), y + 4 - (i % 4));
        });
    ttm.Comment("a little boat: he holds it up and admires it");
    film.Page(50, [&] { ttm.Draw(1, k.boatShow, x, y); });
    ttm.Comment("a wave washes over the bank at his right and leaves a puddle on the sand");
    const double px = x - 24, py = y + 3;
    for (int i = 0; i < 3; i++)
        film.Page(10, [&] {
            ttm.Draw(2, k.foam[i], px, y - 6);
            if (i == 2) ttm.Draw(2, k.puddle[0], px, py);
            ttm.Draw(1, k.boatShow, x, y);
            if (i == 0) ttm.Sound(1);
        });
    ttm.Comment("he leans over and sets the boat on it, and blows into its sail");
    for (int i = 0; i < 16; i++)
        film.Page(i == 0 ? 20 : 14, [&] {
            ttm.Draw(2, k.puddle[0], px, py);
            ttm.Draw(2, k.boatFloat[i % 2], px + 6 - std::min(i, 10), py);
            ttm.Draw(1, k.boatLean[i >= 2 && i % 4 < 2 ? 1 : 0], x, y);
        });
    ttm.Comment("the next wave runs up over the puddle and carries the boat off to sea");
    for (int i = 0; i < 3; i++)
        film.Page(10, [&] {
            if (i < 2) ttm.Draw(2, k.puddle[i], px, py);
            ttm.Draw(2, k.foam[i == 0 ? 0 : i == 1 ? 1 : 2], px, y - 6);
            ttm.Draw(2, k.boatFloat[i % 2], px - 4, py - i * 6);
            ttm.Draw(1, k.boatLean[0], x, y);
            if (i == 0) ttm.Sound(2);
        });
    ttm.Comment(waves ? "he gets up and waves after it as it bobs away"
                      : "he gets up and shades his eyes to follow it as it bobs away");
    film.Page(8, [&] { ttm.Draw(1, k.sitDown, x, y); });
    for (int i = 0; i < 24; i++)
        film.Page(12, [&] {
            if (i < 22) ttm.Draw(2, k.boatFloat[(i / 2) % 2], px - 4 - i * 0.8, kSeaBehindY + 12 - i * 1.6);
            const int watching = waves ? k.waveBye[(i / 2) % 2] : k.shade[(i / 8) % 2];
            ttm.Draw(1, i < 1 ? k.afterThrow : watching, x, y);
        });
    film.Page(6, [&] { ttm.Walk(15, false, 394, 214); });
    film.WalkToPalm(true);
}

void WriteBoat(const Sheets& s, Ttm& ttm) {
    BoatSequence(s, ttm, 1, true);
    BoatSequence(s, ttm, 2, false);
}

// ---------------------------------------------------------------------------------------------
// The two night episodes on Tavi, with Nela. The rock, the lighthouse, its beams, the moon and
// the stars are TAVIPLAC.BMP's, the night sea TAVISKY.BMP's and Nela NELAMAN.BMP's, all placed
// where content/scenes/tavi/README.md says the rock's scenes put them, so that Tavi stays the
// same place on every day it is seen. These scenes have no island: their coordinates are the
// scene's own (no offset), and the stage is black.

constexpr double kLampX = 270, kLampY = 158;  // the lamp, where the night opens and closes
constexpr double kWaterY = 437;               // the raft's waterline at the foot of the steps
constexpr double kRaftX = 522;                // the raft moored at the steps
constexpr double kRockTop = 352;              // the ground on top of the rock

struct TaviSprites {
    int farPalm, raft;
    int onRaft[2], stepUp[3], hatOff, bow, walkIn[2];
    int supper[2], herDrawing, lookHome;
};

// His island far off on the horizon: a speck of sand and the tiny palm.
film::IndexedPicture FarPalm() {
    content::Canvas canvas(24, 14);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, 12, 12);
    cairo_scale(cr, 9, 2);
    cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
    cairo_restore(cr);
    canvas.Fill(content::kOlive);
    cairo_move_to(cr, 12, 11);
    cairo_line_to(cr, 13, 4);
    cairo_set_line_width(cr, 1);
    canvas.SetColor(content::kMaroon);
    cairo_stroke(cr);
    cairo_move_to(cr, 13, 4);
    cairo_line_to(cr, 8, 6);
    cairo_line_to(cr, 13, 3);
    cairo_line_to(cr, 18, 6);
    cairo_close_path(cr);
    canvas.Fill(content::kGreen);
    return content::SnapToPalette(canvas, 128);
}

// The raft he came on: four lashed logs, the mast at the back, the sail furled on its yard.
Figure Raft() {
    Figure f;
    for (int i = 0; i < 4; i++) {
        const double y = -7.5 + 5 * i;
        f.parts.push_back(Rod({-17, y, 1.2}, {17, y, 1.2}, 2.6, film::tone::kWood));
    }
    f.parts.push_back(Rod({-15, -9.5, 3.6}, {-15, 9.5, 3.6}, 0.7, kRope));
    f.parts.push_back(Rod({15, -9.5, 3.6}, {15, 9.5, 3.6}, 0.7, kRope));
    f.parts.push_back(Rod({12, 0, 3}, {12, 0, 42}, 0.9, film::tone::kDarkWood));
    f.parts.push_back(Rod({12, -9, 38}, {12, 9, 38}, 0.6, film::tone::kDarkWood));
    f.parts.push_back(Ball({12, 0, 36.5}, {2.2, 9.5, 2.2}, kCloth));
    f.cutBelow = true;
    f.cutHeight = 0;
    f.placement.shift = {0, 0, -1.2};
    return f;
}

void DrawTavi(Sheet& man, Sheet& prop, TaviSprites& t) {
    t.farPalm = prop.AddPicture(FarPalm(), 12, 12);
    t.raft = prop.AddFigure(Raft());
    Joints j;
    for (int i = 0; i < 2; i++) {
        // On the raft facing west, the second a stagger as it bumps the steps.
        BodyPose p = Facing(2);
        if (i) {
            p.lean = -0.3;
            p.SetArm(0, 1.2, 0.8, 0.3);
            p.SetArm(1, 1.2, 0.8, 0.3);
            p.mouthOpen = true;
        }
        t.onRaft[i] = man.AddFigure(Man(p));
    }
    for (int i = 0; i < 3; i++) {
        // Climbing the steps, a foot up on the next one each time, a hand on the stone.
        BodyPose p = Facing(2);
        p.lean = 0.3;
        p.footAlong[i % 2] = 5;
        p.footLift[i % 2] = 4;
        p.SetArm(i % 2, 1.2, 0.2, 0.5);
        t.stepUp[i] = man.AddFigure(Man(p));
    }
    {
        // At the top, his hat off in his hand, and bowing low toward the door.
        BodyPose p = Facing(2);
        p.hat = false;
        p.SetArm(1, 1.0, 0.35, 1.1);
        Figure f = Man(p, &j);
        f.parts.push_back(Ball(j.hand[1] + Vec3{0, 0, 1}, {4.5, 4.5, 1.2}, film::tone::kSacking));
        t.hatOff = man.AddFigure(f);
        p.lean = 0.7;
        p.headNod = 0.3;
        p.SetArm(1, 0.3, 0.3, 1.5);
        Figure g = Man(p, &j);
        g.parts.push_back(Ball(j.hand[1] + Vec3{0, 0, 1}, {4.5, 4.5, 1.2}, film::tone::kSacking));
        t.bow = man.AddFigure(g);
    }
    for (int i = 0; i < 2; i++) {
        // Walking west to the lighthouse's door.
        BodyPose p = Facing(2);
        p.footAlong[i] = 5;
        p.footAlong[1 - i] = -5;
        p.SetArm(i, 0.4, 0.12, 0.3);
        p.SetArm(1 - i, -0.4, 0.12, 0.3);
        t.walkIn[i] = man.AddFigure(Man(p));
    }
    for (int i = 0; i < 2; i++) {
        // Sitting by the tower facing the sea, a grilled fish on a stick at his mouth, then lowered.
        BodyPose p = Sitting(6);
        p.SetArm(1, i ? 1.9 : 1.1, 0.25, i ? 2.0 : 1.2);
        p.mouthOpen = i == 1;
        Figure f = Man(p, &j);
        const Vec3 tip = j.hand[1] + j.forward * 4 + Vec3{0, 0, 3};
        f.parts.push_back(Rod(j.hand[1], tip, 0.35, film::tone::kDarkWood));
        f.parts.push_back(Ball(tip + Vec3{0, 0, 1.5}, {1.2, 1.2, 3.2}, kBone));
        t.supper[i] = man.AddFigure(f);
    }
    {
        // Holding up her first drawing, to us.
        BodyPose p = Sitting(0);
        p.SetArm(0, 1.45, 0.35, 0.6);
        p.SetArm(1, 1.45, 0.35, 0.6);
        p.mouthOpen = true;
        Figure f = Man(p, &j);
        AddHeldCloth(f, j, true);
        t.herDrawing = man.AddFigure(f);
        // And looking out across the sea toward home.
        BodyPose q = Sitting(6);
        q.headNod = -0.1;
        q.SetArm(0, 0.5, 0.2, 0.8);
        q.SetArm(1, 0.5, 0.2, 0.8);
        t.lookHome = man.AddFigure(Man(q));
    }
}

// A NELAMAN.BMP sprite with her ground point at (x, y); facing west when mirrored.
std::string Nela(int sprite, double x, double y, bool mirrored = false) {
    return std::string(mirrored ? "SPRITE_MIRROR " : "SPRITE ") + std::to_string(std::lround(x) - 40) +
           " " + std::to_string(std::lround(y) - 98) + " " + std::to_string(sprite) + " 5";
}

// Loads the rock's sheets into slots 3 (the place), 4 (the sky and sea) and 5 (Nela).
void LoadTavi(Ttm& ttm) {
    ttm.Raw("SELECT_SHEET 3");
    ttm.Raw("MIRROR_NEXT 0 0");
    ttm.Raw("LOAD_SHEET \"TAVIPLAC.BMP\"");
    ttm.Raw("SELECT_SHEET 4");
    ttm.Raw("LOAD_SHEET \"TAVISKY.BMP\"");
    ttm.Raw("SELECT_SHEET 5");
    ttm.Raw("MIRROR_NEXT 0 0");
    ttm.Raw("LOAD_SHEET \"NELAMAN.BMP\"");
}

// The setting on one page: the night sea, the stars and the moon, the rock, the lit lighthouse,
// the steps and the wave at their foot, the lamp's turn (0 the long beam to the right, 1 the
// flash, 2 the short beam to the left, 3 none); everything through an iris of half-width `open`
// about the lamp, so that the night opens and closes on it.
void DrawNight(Ttm& ttm, const TaviSprites& t, int turn, double open, bool farPalm, int wave) {
    const int l = std::max(0, static_cast<int>(kLampX - open)), u = std::max(0, static_cast<int>(kLampY - open * 0.75));
    const int r = std::min(640, static_cast<int>(kLampX + open)), b = std::min(480, static_cast<int>(kLampY + open * 1.4));
    ttm.Raw("CLIP " + std::to_string(l) + " " + std::to_string(u) + " " + std::to_string(r) + " " + std::to_string(b));
    // The engine keeps two rows under every sprite it draws, and the scene ends at row 480: the
    // lowest band of the sea and the rock's foot are drawn two rows higher than the rock's own
    // scenes put them, which no one sees (the band's last rows are as black as the stage, the
    // rock's foot is under water).
    for (int band = 0; band < 5; band++)
        for (int x = 0; x < 640; x += 320)
            ttm.Raw("SPRITE " + std::to_string(x) + " " + std::to_string(200 + 56 * band - (band == 4 ? 2 : 0)) +
                    " " + std::to_string(9 + band) + " 4");
    ttm.Raw("SPRITE 84 52 15 3");
    const int stars[][3] = {{44, 24, 14}, {150, 96, 13}, {212, 30, 13}, {318, 70, 13}, {400, 18, 14},
                            {452, 118, 13}, {540, 60, 13}, {600, 132, 14}, {30, 160, 13}, {380, 150, 13}};
    for (const auto& s : stars)
        ttm.Raw("SPRITE " + std::to_string(s[0]) + " " + std::to_string(s[1]) + " " + std::to_string(s[2]) + " 3");
    if (farPalm) ttm.Draw(2, t.farPalm, 567, 201);
    ttm.Raw("SPRITE 128 326 0 3");
    ttm.Raw("SPRITE 234 128 2 3");
    ttm.Raw("SPRITE 416 356 3 3");
    ttm.Raw("SPRITE 352 332 11 3");
    ttm.Raw(std::string("SPRITE ") + std::to_string(470 + (wave % 2) * 6) + " " + std::to_string(435 + wave % 2) + " 16 3");
    if (turn == 0) ttm.Raw("SPRITE 270 134 4 3");
    if (turn == 1) ttm.Raw("SPRITE 246 134 6 3");
    if (turn == 2) ttm.Raw("SPRITE_MIRROR 54 145 5 3");
}

void ClipOff(Ttm& ttm) {
    ttm.Raw("CLIP 0 0 640 480");
}

// Entry 72, day 10: the raft bumps against Tavi's steps; Nela pulls him up; they bow.
void WriteLanding(const Sheet& man, const Sheet& prop, const TaviSprites& t, Ttm& ttm) {
    ttm.BeginSequence(1, "the raft lands at Tavi; Nela pulls him up; they bow", {&man, &prop});
    LoadTavi(ttm);
    Film film(ttm);
    // His feet on the raft stand on its logs, a little above the water.
    const double deck = Project({0, 0, 3.8}).dy;
    int beat = 0;  // the lamp turns on through the whole scene
    auto turn = [&] { return (beat++ / 4) % 4; };
    ttm.Comment("the night opens on the rock, Nela on top of it with her lantern; the raft drifts in");
    ttm.Comment("from the east with him on it");
    for (int i = 0; i < 30; i++) {
        const double rx = 610 - (610 - kRaftX) * std::min(1.0, i / 28.0);
        film.Page(8, [&] {
            DrawNight(ttm, t, turn(), std::min(420.0, 30.0 + i * 24), false, i / 3);
            ttm.Raw(Nela(18, 395, kRockTop));
            ttm.Draw(2, t.raft, rx, kWaterY + (i % 4 < 2 ? 0 : 1));
            ttm.Draw(1, t.onRaft[0], rx - 6, kWaterY + deck);
            ClipOff(ttm);
        });
    }
    ttm.Comment("it bumps the foot of the steps; he staggers; she comes to the edge and reaches down");
    for (int i = 0; i < 4; i++)
        film.Page(i == 3 ? 20 : 8, [&] {
            DrawNight(ttm, t, turn(), 420, false, i);
            ttm.Raw(Nela(i < 2 ? 18 : 1, 395 + i * 4, kRockTop));
            ttm.Draw(2, t.raft, kRaftX + (i == 1 ? 3 : 0), kWaterY);
            ttm.Draw(1, t.onRaft[i < 3 ? 1 : 0], kRaftX - 6 + (i == 1 ? 3 : 0), kWaterY + deck);
            if (i == 0) ttm.Sound(5);
        });
    ttm.Comment("she pulls him up by both hands, tread by tread, to the top of the rock");
    const double treads[][2] = {{490, 424}, {478, 406}, {458, 390}, {448, 374}, {436, 358}, {420, kRockTop}};
    for (int i = 0; i < 6; i++)
        film.Page(14, [&] {
            DrawNight(ttm, t, turn(), 420, false, i);
            ttm.Raw(Nela(i < 4 ? 12 : 1, i < 4 ? 410 : 396 - (i - 4) * 6, kRockTop, false));
            ttm.Draw(2, t.raft, kRaftX, kWaterY);
            ttm.Draw(1, t.stepUp[i % 3], treads[i][0], treads[i][1]);
        });
    ttm.Comment("he takes off his hat and bows low; she laughs and bows back");
    const double hx = 426, nx = 380;
    const int bows[][2] = {{0, 1}, {1, 1}, {1, 13}, {0, 13}, {0, 1}};
    const int holds[] = {24, 40, 40, 24, 30};
    for (int i = 0; i < 5; i++)
        film.Page(holds[i], [&] {
            DrawNight(ttm, t, turn(), 420, false, i);
            ttm.Raw(Nela(bows[i][1], nx, kRockTop));
            ttm.Draw(2, t.raft, kRaftX, kWaterY);
            ttm.Draw(1, bows[i][0] ? t.bow : t.hatOff, hx, kRockTop);
            if (i == 2) ttm.Sound(16);
        });
    ttm.Comment("the night closes on the lamp");
    for (int i = 0; i < 15; i++) {
        const double open = 420 - i * 30;
        film.Page(8, [&] {
            if (open <= 0) return;  // the night has closed: nothing is left on the last page
            DrawNight(ttm, t, turn(), open, false, i);
            ttm.Raw(Nela(1, nx, kRockTop));
            ttm.Draw(2, t.raft, kRaftX, kWaterY);
            ttm.Draw(1, t.hatOff, hx, kRockTop);
            ClipOff(ttm);
        });
    }
    film.End();
}

// Entry 73, day 11: supper by the lighthouse, the two drawings, his island's palm far off.
void WriteTwoLights(const Sheet& man, const Sheet& prop, const TaviSprites& t, Ttm& ttm) {
    ttm.BeginSequence(1, "supper on Tavi, the two drawings, his island far off", {&man, &prop});
    LoadTavi(ttm);
    Film film(ttm);
    int beat = 0;
    auto turn = [&] { return (beat++ / 4) % 4; };
    // They sit on the top of the rock by the door, where there is room for two.
    const double hx = 336, hy = kRockTop, nx = 300;
    ttm.Comment("the night opens on the rock: they sit by the door at their fish supper");
    for (int i = 0; i < 36; i++)
        film.Page(10, [&] {
            DrawNight(ttm, t, turn(), std::min(420.0, 30.0 + i * 30), true, i / 3);
            ttm.Raw(Nela(14, nx, kRockTop));
            ttm.Draw(2, t.raft, kRaftX, kWaterY);
            ttm.Draw(1, t.supper[(i / 4) % 2], hx, hy);
            if (i == 20) ttm.Sound(16);
            if (i < 14) ClipOff(ttm);
        });
    ttm.Comment("he unrolls her first drawing and holds it up; she takes out his, and laughs");
    for (int i = 0; i < 14; i++)
        film.Page(12, [&] {
            DrawNight(ttm, t, turn(), 420, true, i);
            ttm.Raw(Nela(i < 4 ? 14 : i < 9 ? 7 : 17, nx, kRockTop));
            ttm.Draw(2, t.raft, kRaftX, kWaterY);
            ttm.Draw(1, t.herDrawing, hx, hy);
            if (i == 0 || i == 4) ttm.Sound(23);
            if (i == 9) ttm.Sound(16);
        });
    ttm.Comment("he looks out across the moonlit sea to the tiny palm of his island; the lamp turns");
    for (int i = 0; i < 20; i++)
        film.Page(12, [&] {
            DrawNight(ttm, t, turn(), 420, true, i);
            ttm.Raw(Nela(i < 6 ? 17 : 14, nx, kRockTop));
            ttm.Draw(2, t.raft, kRaftX, kWaterY);
            ttm.Draw(1, t.lookHome, hx, hy);
        });
    ttm.Comment("the night closes on the lamp turning over them both: the end");
    for (int i = 0; i < 15; i++)
        film.Page(i == 14 ? 30 : 9, [&] {
            if (i == 14) return;  // the night has closed: nothing is left on the last page
            DrawNight(ttm, t, turn(), 420 - i * 29, true, i);
            ttm.Raw(Nela(14, nx, kRockTop));
            ttm.Draw(2, t.raft, kRaftX, kWaterY);
            ttm.Draw(1, t.lookHome, hx, hy);
            ClipOff(ttm);
        });
    film.End();
}

}  // namespace

int main(int argc, char** argv) {
    const bool scripts = argc == 3 && std::strcmp(argv[1], "--scripts") == 0;
    if (!(argc == 2 || scripts) || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_pakkel MEMBERS_DIR\n"
                     "       make_pakkel --scripts FOLDER\n"
                     "Draws PAKMAN.BMP and PAKPROP.BMP into MEMBERS_DIR, or writes the frame-script\n"
                     "texts of the island scenes of PAKKEL.ADS into FOLDER.\n");
        return 2;
    }
    Sheets s;
    TaviSprites tavi;
    DrawAnswer(s);
    DrawSail(s);
    DrawKnots(s);
    DrawBoat(s);
    DrawTavi(s.man, s.prop, tavi);
    if (!scripts) return s.man.Write(argv[1]) && s.prop.Write(argv[1]) ? 0 : 1;

    const std::string folder = argv[2];
    film::IslandRange anywhere;
    struct Script {
        const char* file;
        const char* title;
        void (*write)(const Sheets&, Ttm&);
    };
    const Script all[] = {
        {"PAKANSW", "PAKANSW.TTM: entry 68, day 2, his answer goes out to sea in the bottle", WriteAnswer},
        {"PAKSAIL", "PAKSAIL.TTM: entry 70, day 6, the sailcloth becomes a sail", WriteSail},
        {"PAKKNOT", "PAKKNOT.TTM: entry 28, the knots he ties himself up in", WriteKnots},
        {"PAKBOAT", "PAKBOAT.TTM: entry 29, the little boat in the puddle", WriteBoat},
    };
    for (const Script& script : all) {
        Ttm ttm(script.title, anywhere);
        script.write(s, ttm);
        std::fprintf(stderr, "%s: %d frames (%d in its second version)\n%s", script.file, ttm.FramesOf(1),
                     ttm.FramesOf(2), ttm.problems().c_str());
        if (!film::WriteText(folder + "/" + script.file + ".TTM.txt", ttm.Text())) return 1;
    }
    film::IslandRange noIsland;
    noIsland.fixed = true;
    Ttm landing("PAKLAND.TTM: entry 72, day 10, the raft lands at Tavi", noIsland);
    WriteLanding(s.man, s.prop, tavi, landing);
    Ttm lights("PAKLITE.TTM: entry 73, day 11, two lights", noIsland);
    WriteTwoLights(s.man, s.prop, tavi, lights);
    std::fprintf(stderr, "PAKLAND: %d frames\n%sPAKLITE: %d frames\n%s", landing.FramesOf(1),
                 landing.problems().c_str(), lights.FramesOf(1), lights.problems().c_str());
    return film::WriteText(folder + "/PAKLAND.TTM.txt", landing.Text()) &&
                   film::WriteText(folder + "/PAKLITE.TTM.txt", lights.Text())
               ? 0
               : 1;
}
