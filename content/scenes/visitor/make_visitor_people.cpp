// Draws the sheets of the two visitors who come by sea and by air, and writes the frame scripts
// that play them (their sprites' places depend on where each picture's ground point falls):
//   make_visitor_people MEMBERS_FOLDER        writes VISPPL.BMP (the islander greeting, trading,
//                                             eating, copying a paddle stroke, wading, climbing
//                                             and falling) and VISPROP2.BMP (the canoe with its
//                                             fisherman, the balloon with its pilot, near and far,
//                                             the rope ladder, coconuts and a splash)
//   make_visitor_people --scripts FOLDER      writes VISCANOE.TTM.txt and VISBALLN.TTM.txt
//
// The visitors stay in their craft the whole time: people on the islander's skeleton, dressed by
// the puppet's Look and lit by its camera, the hull or the basket hiding them below the waist.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/islander/islander_poses.h"
#include "content/islander/islander_sheet.h"

namespace {

using archive_tools::IndexedPicture;
using puppet::Material;
using puppet::Part;
using puppet::Vec3;
using namespace content;

constexpr double kPi = 3.14159265358979323846;

// A sprite and the point of it that stands on the ground (or sits on the water).
struct Sprite {
    IndexedPicture picture;
    int anchorX = 0;  // column boundary of the ground point
    int groundY = 0;  // row of the ground point
};

Sprite Cropped(const IndexedPicture& box, int anchorX, int groundY) {
    int minX = box.width, maxX = -1, minY = box.height, maxY = -1;
    for (int y = 0; y < box.height; y++)
        for (int x = 0; x < box.width; x++)
            if (box.at(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) minX = minY = 0, maxX = 7, maxY = 0;
    IndexedPicture cropped(maxX - minX + 1, maxY - minY + 1);
    for (int y = minY; y <= maxY; y++)
        for (int x = minX; x <= maxX; x++) cropped.at(x - minX, y - minY) = box.at(x, y);
    return {PadWidthTo8(cropped), anchorX - minX, groundY - minY};
}

Part Ball(Vec3 c, double r, Material m, int group) {
    Part p;
    p.centre = c;
    p.radii = {r, r, r};
    p.material = m;
    p.group = group;
    return p;
}
Part Limb(Vec3 a, Vec3 b, double r, Material m, int group) {
    Part p;
    p.kind = Part::Kind::kCapsule;
    p.a = a;
    p.b = b;
    p.radius = r;
    p.material = m;
    p.group = group;
    return p;
}
Part Blob(Vec3 c, Vec3 radii, Material m, int group) {
    Part p;
    p.centre = c;
    p.radii = radii;
    p.material = m;
    p.group = group;
    return p;
}

const Material kSkin{kOlive, kOlive, kMaroon};
const Material kCoconut{kOlive, kMaroon, kMaroon};
const Material kFish{kWhite, kSilver, kGrey};
const Material kWood{kOlive, kOlive, kMaroon};

// ---------------------------------------------------------------------------------------------
// The islander.

struct ManPose {
    islander::BodyPose body;
    int coconuts = 0;      // held in his hands
    double fish = 0;       // the fish in his right hand, its size (1 whole, less as he eats)
    double sink = 0;       // how deep he stands in the water (cut at the surface)
    double tipForward = 0;
};

Sprite DrawMan(const ManPose& pose) {
    islander::Joints joints;
    puppet::Figure figure = islander::BuildIslanderFigure(pose.body, &joints);
    const Vec3 up{0, 0, 1};
    for (int k = 0; k < pose.coconuts; k++)
        figure.parts.push_back(Ball(joints.hand[k] + joints.forward * 2.2 + up * 1.0, 3.0,
                                    kCoconut, 80 + k));
    if (pose.fish > 0) {
        Part fish = Blob(joints.hand[1] + joints.forward * 1.5 + joints.right * 1.0,
                         {1.6, 1.6, 5.0 * pose.fish}, kFish, 85);
        fish.centre = fish.centre + up * (-4.0 * pose.fish);
        figure.parts.push_back(fish);
        figure.parts.push_back(Ball(fish.centre + up * (-5.0 * pose.fish), 1.8 * pose.fish + 0.4,
                                    kFish, 85));
    }
    if (pose.tipForward != 0 || pose.sink != 0) {
        figure.placement.pivot = {0, 0, 0};
        figure.placement.axis = joints.right;
        figure.placement.angle = -pose.tipForward;
        figure.placement.shift = up * (-pose.sink);
    }
    if (pose.sink > 0) {
        figure.cutBelow = true;
        figure.cutHeight = 0;
    }
    constexpr int kW = 200, kH = 200, kAnchor = 100, kFeet = 150;
    const IndexedPicture box = islander::RenderPosed(figure, kW, kH, kAnchor, kFeet);
    return Cropped(box, kAnchor, kFeet);
}

// A wave that reads from the side: his arms are short for his head, so a hand held straight up
// hides behind his hat, and a bent one covers his face; a straight arm swung between forward and
// forward-up stands out ahead of him.
void Wave(islander::BodyPose& b, int side, int phase) {
    b.armSwing[side] = phase ? 2.25 : 1.8;
    b.armSpread[side] = 0.2;
    b.elbowBend[side] = 0.1;
}

islander::BodyPose Facing(double facing) {
    islander::BodyPose b;
    b.facing = facing;
    return b;
}

// ---------------------------------------------------------------------------------------------
// The visitors: people of the pack's own skeleton, dressed by a Look. The fisherman sits in his
// canoe the whole time and the pilot stands in her basket, so only their upper bodies show.

struct Rider {
    double facing = islander::kWest;
    double armSwing[2] = {0.3, 0.3};
    double armSpread[2] = {0.15, 0.15};
    double elbowBend[2] = {0.6, 0.6};
    double lean = 0;
    double headNod = 0;
    bool paddle = false;  // a long paddle in both hands, its blade below his right hand
    int coconut = 0;      // one held in his right hand
    bool fish = false;    // held up in his right hand
    bool pilot = false;   // goggles and scarf instead of ponytail and headband
    double scarfWave = 0;
};

islander::Look FisherLook() {
    islander::Look look;
    look.hair = islander::Look::Hair::kShort;
    look.hairColor = {kBlack, kBlack, kBlack};
    look.beard = false;
    look.hat = islander::Look::Hat::kNone;
    look.top = islander::Look::Top::kPlain;
    look.topColor = {kBlue, kBlue, kNavy};
    look.legs = islander::Look::Legs::kShorts;
    look.legsColor = {kGrey, kGrey, kBlack};
    look.broad = 0.85;
    return look;
}

islander::Look PilotLook() {
    islander::Look look;
    look.hair = islander::Look::Hair::kShort;
    look.hairColor = {kMaroon, kMaroon, kMaroon};
    look.beard = false;
    look.hat = islander::Look::Hat::kGoggles;
    look.top = islander::Look::Top::kOilskin;
    look.topColor = {kGreen, kGreen, kNavy};
    look.legs = islander::Look::Legs::kTrousers;
    look.tall = 0.92;
    look.broad = 0.9;
    return look;
}

// The person posed, with what the rider holds; joints say where the hands went.
puppet::Figure RiderFigure(const Rider& r, bool sitting, islander::Joints* joints) {
    islander::BodyPose b;
    b.facing = r.facing;
    for (int s = 0; s < 2; s++) {
        b.armSwing[s] = r.armSwing[s];
        b.armSpread[s] = r.armSpread[s];
        b.elbowBend[s] = r.elbowBend[s];
    }
    b.lean = r.lean;
    b.headNod = r.headNod;
    if (sitting) {
        b.sitting = true;
        b.hipHeight = 5.5;
        b.footAlong[0] = b.footAlong[1] = 19.0;
    }
    puppet::Figure f = islander::BuildPersonFigure(b, r.pilot ? PilotLook() : FisherLook(), joints);
    const Vec3 up{0, 0, 1};
    const Vec3 fwd = joints->forward;
    const Vec3 head = joints->head;
    if (r.pilot) {
        // A long yellow scarf knotted at her throat, its end flying out behind her.
        const Vec3 knot = head - up * 7.5 + fwd * 2.0;
        f.parts.push_back(Ball(knot, 2.4, {kYellow, kYellow, kOlive}, 95));
        Vec3 prev = knot;
        for (int k = 1; k <= 4; k++) {
            const Vec3 next = knot - fwd * (4.0 * k) + joints->right * (1.5 * k) +
                              up * (std::sin(k * 1.3 + r.scarfWave) * 2.0 - 0.8 * k);
            f.parts.push_back(Limb(prev, next, 1.4, {kYellow, kYellow, kOlive}, 95));
            prev = next;
        }
    } else {
        // A red headband, and the long black ponytail down his back.
        f.parts.push_back(Blob(head + up * 1.8, {7.3, 7.3, 1.4}, {kRed, kRed, kMaroon}, 96));
        const Vec3 tail0 = head - fwd * 6.4 + up * 0.8;
        f.parts.push_back(Limb(tail0, tail0 - fwd * 1.8 - up * 13, 1.6, {kBlack, kBlack, kBlack},
                               97));
    }
    if (r.paddle) {
        const Vec3 dir = puppet::Normalized(joints->hand[1] - joints->hand[0]);
        const Vec3 top = joints->hand[0] - dir * 3, bottom = joints->hand[1] + dir * 12;
        f.parts.push_back(Limb(top, bottom, 0.9, kWood, 98));
        f.parts.push_back(Limb(bottom, bottom + dir * 8, 2.2, kWood, 98));
    }
    if (r.coconut)
        f.parts.push_back(Ball(joints->hand[1] + fwd * 1.5 + up * 2.5, 3.0, kCoconut, 99));
    if (r.fish) {
        f.parts.push_back(Blob(joints->hand[1] + up * 6, {1.6, 1.6, 5.0}, kFish, 99));
        f.parts.push_back(Ball(joints->hand[1] + up * 11.5, 2.0, kFish, 99));
    }
    return f;
}

// The dugout: a long hollowed log seen a little from above, the fisherman sitting at its stern.
Sprite DrawCanoe(const Rider& rider, double scale) {
    islander::Joints joints;
    puppet::Figure f = RiderFigure(rider, true, &joints);
    const Vec3 fwd = joints.forward;
    // The hull's middle lies ahead of him; its rim at his waist, so that it hides his legs.
    // Its widest at the rim, so that his legs inside stay hidden.
    const Vec3 middle = fwd * 12 + Vec3{0, 0, 10.5};
    Part hull = Blob(middle, {38, 9.0, 10.5}, kWood, 30);
    const double rim = middle.z + 1.5;
    hull.paint = [rim](const puppet::Hit& hit) -> const Material* {
        static const Material kOuter{kMaroon, kMaroon, kMaroon};
        static const Material kRim{kOlive, kOlive, kOlive};
        if (hit.point.z > rim) return nullptr;
        if (hit.point.z > rim - 1.3) return &kRim;
        return &kOuter;
    };
    f.parts.push_back(hull);
    f.parts.push_back(Blob(middle + Vec3{0, 0, 0.5}, {35, 8.0, 0.8}, {kBlack, kBlack, kBlack},
                           31));
    // Afloat: the water's surface at the hull's middle height.
    f.placement.pivot = {0, 0, 0};
    f.placement.shift = {0, 0, -3.0};
    f.cutBelow = true;
    f.cutHeight = 0;
    puppet::Camera camera = islander::IslanderCamera();
    camera.scale *= scale;
    const puppet::Rendered r = puppet::RenderFigure(f, camera, kBlack);
    return {PadWidthTo8(r.picture), r.anchorColumn, r.originRow};
}

// ---------------------------------------------------------------------------------------------
// The balloon: a patched envelope on ropes over a wicker basket, its anchor the basket's bottom.

constexpr int kBalloonW = 112, kBalloonH = 176;

IndexedPicture DrawEnvelope(double s) {
    const int w = ((static_cast<int>(kBalloonW * s) + 7) / 8) * 8 + 8;
    const int h = static_cast<int>(kBalloonH * s) + 4;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const double cx = w / 2.0;
    cairo_scale(cr, s, s);
    const double x0 = (cx / s);
    auto envelope = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, x0 - 14, 118);
        cairo_curve_to(cr, x0 - 30, 100, x0 - 54, 78, x0 - 54, 50);
        cairo_curve_to(cr, x0 - 54, 18, x0 - 30, 2, x0, 2);
        cairo_curve_to(cr, x0 + 30, 2, x0 + 54, 18, x0 + 54, 50);
        cairo_curve_to(cr, x0 + 54, 78, x0 + 30, 100, x0 + 14, 118);
        cairo_close_path(cr);
    };
    // Gores of red and yellow.
    const int kGores = 6;
    for (int g = 0; g < kGores; g++) {
        cairo_save(cr);
        envelope();
        cairo_clip(cr);
        const double a = x0 - 56 + g * 112.0 / kGores, b = a + 112.0 / kGores;
        cairo_rectangle(cr, a, 0, b - a, 120);
        c.Fill(g % 2 ? kYellow : kRed);
        // Shade the right-hand side away from the light.
        cairo_restore(cr);
    }
    cairo_save(cr);
    envelope();
    cairo_clip(cr);
    cairo_rectangle(cr, x0 + 36, 0, 30, 120);
    c.Fill(kMaroon);
    // Patches sewn on where it once tore.
    cairo_rectangle(cr, x0 - 30, 34, 14, 12);
    c.Fill(kAqua);
    cairo_rectangle(cr, x0 + 12, 66, 12, 10);
    c.Fill(kLime);
    cairo_rectangle(cr, x0 - 8, 12, 10, 8);
    c.Fill(kWhite);
    cairo_restore(cr);
    // Ropes down to the basket.
    c.SetColor(kGrey);
    cairo_set_line_width(cr, 1.2 / s);
    for (double dx : {-13.0, -5.0, 5.0, 13.0}) {
        cairo_move_to(cr, x0 + dx, 117);
        cairo_line_to(cr, x0 + dx * 0.9, 146);
    }
    cairo_stroke(cr);
    // The wicker basket.
    cairo_rectangle(cr, x0 - 14, 146, 28, 26);
    c.Fill(kOlive);
    c.SetColor(kMaroon);
    cairo_set_line_width(cr, 1.0 / s);
    for (double y = 150; y < 172; y += 5) {
        cairo_move_to(cr, x0 - 14, y);
        cairo_line_to(cr, x0 + 14, y);
    }
    for (double x = -10; x <= 10; x += 5) {
        cairo_move_to(cr, x0 + x, 146);
        cairo_line_to(cr, x0 + x, 172);
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, x0 - 15, 144, 30, 4);
    c.Fill(kMaroon);
    return SnapToPalette(c, 128);
}

// Near, the balloon is drawn at kNearBalloon: at full size its top would leave the picture
// where the island stands highest.
constexpr double kNearBalloon = 0.82;

struct BalloonPose {
    Rider pilot;
    double scale = kNearBalloon;
};

Sprite DrawBalloon(const BalloonPose& pose) {
    IndexedPicture picture = DrawEnvelope(pose.scale);
    const int cx = picture.width / 2;
    const int basketTop = static_cast<int>(146 * pose.scale);
    if (pose.scale >= kNearBalloon) {
        islander::Joints joints;
        puppet::Figure f = RiderFigure(pose.pilot, false, &joints);
        f.cutBelow = true;
        f.cutHeight = 17;  // the basket's rim hides her from the waist down
        const puppet::Rendered r = puppet::RenderFigure(f, islander::IslanderCamera(), kBlack);
        // Her waist at the basket's rim, seen over its front; the front of the basket on top.
        IndexedPicture withPilot(picture.width, picture.height);
        Stamp(withPilot, picture, 0, 0);
        Stamp(withPilot, r.picture, cx - r.anchorColumn, basketTop + 4 - r.originRow + 2);
        for (int y = basketTop; y < picture.height; y++)
            for (int x = 0; x < picture.width; x++)
                if (picture.at(x, y) && y >= basketTop + 2) withPilot.at(x, y) = picture.at(x, y);
        picture = withPilot;
    }
    AddOutline(picture);
    return {PadWidthTo8(picture), cx, picture.height - 1};
}

// The rope ladder, hanging `rungs` rungs below the basket; its anchor the top.
Sprite DrawLadder(int rungs) {
    const int w = 16, h = rungs * 7 + 4;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    c.SetColor(kSilver);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, 4.5, 0);
    cairo_line_to(cr, 4.5, h - 1);
    cairo_move_to(cr, 11.5, 0);
    cairo_line_to(cr, 11.5, h - 1);
    cairo_stroke(cr);
    c.SetColor(kOlive);
    cairo_set_line_width(cr, 2.0);
    for (int k = 0; k < rungs; k++) {
        cairo_move_to(cr, 4, 6 + k * 7);
        cairo_line_to(cr, 12, 6 + k * 7);
    }
    cairo_stroke(cr);
    IndexedPicture p = SnapToPalette(c, 128);
    AddOutline(p);
    return {p, 8, 0};
}

Sprite DrawSplash(int stage) {
    Canvas c(48, 40);
    cairo_t* cr = c.cr();
    const double r = 6 + stage * 5;
    for (int k = 0; k < 7; k++) {
        const double a = kPi * (0.1 + 0.8 * k / 6.0);
        const double d = stage == 2 ? r + 4 : r;
        cairo_arc(cr, 24 + std::cos(a) * d, 36 - std::sin(a) * d * 1.4, stage == 2 ? 1.5 : 2.5, 0,
                  2 * kPi);
        c.Fill(k % 2 ? kWhite : kAqua);
    }
    if (stage < 2) {
        cairo_move_to(cr, 24 - r, 37);
        cairo_curve_to(cr, 24 - r / 2, 30 - stage * 4, 24 + r / 2, 30 - stage * 4, 24 + r, 37);
        c.Fill(kWhite);
    }
    IndexedPicture p = SnapToPalette(c, 128);
    AddOutline(p);
    return {p, 24, 38};
}

Sprite DrawCoconut() {
    Canvas c(8, 8);
    cairo_arc(c.cr(), 4, 4, 3, 0, 2 * kPi);
    c.Fill(kMaroon);
    cairo_arc(c.cr(), 3, 3, 1.2, 0, 2 * kPi);
    c.Fill(kOlive);
    IndexedPicture p = SnapToPalette(c, 128);
    AddOutline(p);
    return {PadWidthTo8(p), 4, 7};
}

// ---------------------------------------------------------------------------------------------
// The sheets: every sprite by name, so that the scripts can find them.

struct Sheet {
    std::vector<Sprite> sprites;
    std::map<std::string, int> index;
    void Add(const std::string& name, const Sprite& s) {
        index[name] = static_cast<int>(sprites.size());
        sprites.push_back(s);
    }
    const Sprite& operator[](const std::string& name) const { return sprites[At(name)]; }
    int At(const std::string& name) const {
        auto it = index.find(name);
        if (it == index.end()) {
            std::fprintf(stderr, "make_visitor_people: no sprite \"%s\"\n", name.c_str());
            std::exit(1);
        }
        return it->second;
    }
};

Sheet People() {
    Sheet s;
    const double kToCanoe = 6.6;  // between east and south-east: the canoe lies at his front right
    auto add = [&](const std::string& name, ManPose p) { s.Add(name, DrawMan(p)); };
    {
        ManPose p;
        p.body = Facing(kToCanoe);
        add("stand", p);
        Wave(p.body, 1, 0);
        add("wave 1", p);
        Wave(p.body, 1, 1);
        add("wave 2", p);
    }
    {
        ManPose p;
        p.body = Facing(kToCanoe);
        p.body.lean = 0.55;
        p.body.headNod = 0.3;
        add("bow", p);
    }
    {
        ManPose p;
        p.body = Facing(kToCanoe);
        p.body.armSwing[1] = 1.4;
        p.body.elbowBend[1] = 0.1;
        p.body.lean = 0.15;
        p.body.footAlong[1] = 4;
        add("shake up", p);
        p.body.armSwing[1] = 1.15;
        add("shake down", p);
    }
    {
        // The kick at the palm's trunk, behind him to his left.
        ManPose p;
        p.body = Facing(3.0);
        p.body.footAlong[1] = -5;
        p.body.footLift[1] = 3;
        p.body.lean = 0.15;
        add("kick wind-up", p);
        p.body.footAlong[1] = 9;
        p.body.footLift[1] = 7;
        p.body.lean = -0.15;
        p.body.armSpread[0] = p.body.armSpread[1] = 0.6;
        add("kick", p);
    }
    {
        ManPose p;
        p.body = Facing(kToCanoe);
        p.body.lean = 0.9;
        p.body.armSwing[0] = p.body.armSwing[1] = 0.9;
        p.body.footAlong[0] = -3;
        add("stoop", p);
        p.coconuts = 2;
        add("stoop, coconuts", p);
    }
    {
        ManPose p;
        p.body = Facing(kToCanoe);
        p.body.armSwing[0] = p.body.armSwing[1] = 1.4;
        p.body.elbowBend[0] = p.body.elbowBend[1] = 0.3;
        p.coconuts = 2;
        add("offer coconuts", p);
        p.coconuts = 0;
        p.fish = 1;
        add("take fish", p);
        p.body.armSwing[0] = 0.1;
        p.body.armSwing[1] = 2.4;
        p.body.elbowBend[1] = 0.5;
        p.body.mouthOpen = true;
        add("fish high", p);
    }
    {
        ManPose p;
        p.body = Facing(kToCanoe);
        p.body.sitting = true;
        p.body.hipHeight = 5.5;
        p.body.lean = -0.15;
        p.body.footAlong[0] = 19;
        p.body.footAlong[1] = 17;
        p.body.armSwing[0] = 0.7;
        p.body.armSwing[1] = 1.2;
        p.body.elbowBend[1] = 0.9;
        p.fish = 1;
        add("sit, fish", p);
        for (int k = 0; k < 3; k++) {
            ManPose e = p;
            e.body.armSwing[1] = 1.5;
            e.body.elbowBend[1] = 2.1;
            e.body.mouthOpen = k % 2 == 0;
            e.fish = 0.9 - 0.3 * k;
            add("sit, bite " + std::to_string(k), e);
        }
        ManPose full = p;
        full.fish = 0;
        full.body.armSwing[0] = full.body.armSwing[1] = 0.5;
        full.body.elbowBend[0] = full.body.elbowBend[1] = 1.6;
        full.body.eyesClosed = true;
        add("sit, full", full);
    }
    {
        // Copying the paddle stroke with empty hands: reach, then pull.
        ManPose p;
        p.body = Facing(kToCanoe);
        p.body.armSwing[0] = 2.2;
        p.body.armSwing[1] = 1.5;
        p.body.elbowBend[0] = 0.6;
        p.body.elbowBend[1] = 0.2;
        p.body.lean = 0.3;
        add("stroke reach", p);
        p.body.armSwing[0] = 1.6;
        p.body.armSwing[1] = 0.4;
        p.body.lean = -0.1;
        add("stroke pull", p);
    }
    // The canoe leaves westward along the front shore; he turns after it and waves.
    const double kAfterCanoe = 1.7;
    {
        ManPose p;
        p.body = Facing(0.2);
        add("stand, turning", p);
        p.body = Facing(kAfterCanoe);
        add("stand after", p);
        // Turned west-south-west his left arm is the one on our side.
        Wave(p.body, 0, 0);
        add("wave after 1", p);
        Wave(p.body, 0, 1);
        add("wave after 2", p);
    }
    for (int k = 0; k < 4; k++) {
        // Wading out after the canoe, waving, deeper at every stage.
        ManPose p;
        p.body = Facing(kAfterCanoe);
        Wave(p.body, 0, k % 2);
        p.body.footAlong[k % 2] = 3;
        p.sink = 6 + k * 6;
        add("wade " + std::to_string(k), p);
    }
    {
        ManPose p;
        p.body = Facing(kAfterCanoe);
        p.body.armSwing[0] = p.body.armSwing[1] = 3.0;
        p.body.elbowBend[0] = p.body.elbowBend[1] = 0.1;
        p.tipForward = 0.9;
        p.sink = 24;
        add("dive", p);
        p.body.armSwing[0] = 3.0;
        p.body.armSwing[1] = 1.2;
        p.tipForward = 1.35;
        p.sink = 9;
        add("swim 0", p);
        p.body.armSwing[0] = 1.2;
        p.body.armSwing[1] = 3.0;
        add("swim 1", p);
    }
    // The balloon scene: from heading 1 he turns to the ladder behind him and climbs.
    {
        ManPose p;
        p.body = Facing(4);
        p.body.armSwing[0] = p.body.armSwing[1] = 2.7;
        p.body.elbowBend[0] = p.body.elbowBend[1] = 0.5;
        p.body.armSpread[0] = p.body.armSpread[1] = 0.05;
        add("reach up", p);
        p.body.footLift[0] = 6;
        p.body.footAlong[0] = 3;
        p.body.armSwing[0] = 2.9;
        add("climb 0", p);
        p.body.footLift[0] = 0;
        p.body.footAlong[0] = 0;
        p.body.footLift[1] = 6;
        p.body.footAlong[1] = 3;
        p.body.armSwing[0] = 2.6;
        p.body.armSwing[1] = 2.9;
        add("climb 1", p);
        ManPose d = p;
        d.body.footLift[1] = 0;
        d.body.footAlong[1] = 0;
        d.body.headTurn = 1.3;
        d.body.headNod = 0.5;
        add("look down", d);
        d.body.headTurn = -1.3;
        d.body.mouthOpen = true;
        add("look down 2", d);
    }
    {
        ManPose p;
        p.body = Facing(0);
        p.body.armSwing[0] = p.body.armSwing[1] = 2.9;
        p.body.armSpread[0] = p.body.armSpread[1] = 0.6;
        p.body.footLift[0] = 4;
        p.body.footLift[1] = 2;
        p.body.mouthOpen = true;
        add("fall", p);
        p.sink = 14;
        add("fall in", p);
        p.sink = 30;
        add("fall under", p);
    }
    return s;
}

// Sets one arm of a rider: 0 left, 1 right.
Rider Arm(Rider r, int side, double swing, double spread, double bend) {
    r.armSwing[side] = swing;
    r.armSpread[side] = spread;
    r.elbowBend[side] = bend;
    return r;
}

Sheet Props() {
    Sheet s;
    Rider row;  // paddling, heading west
    auto paddling = [](Rider r, int stroke) {
        r.paddle = true;
        // Reach forward with the blade, then pull it back past his hip.
        if (stroke == 0) return Arm(Arm(r, 0, 1.9, 0.1, 0.6), 1, 1.1, 0.35, 0.2);
        return Arm(Arm(r, 0, 1.3, 0.1, 0.9), 1, 0.2, 0.45, 0.3);
    };
    const double scales[] = {0.15, 0.3, 0.5, 0.75};
    for (int k = 0; k < 4; k++)
        for (int st = 0; st < 2; st++)
            s.Add("canoe far " + std::to_string(k) + " " + std::to_string(st),
                  DrawCanoe(paddling(row, st), scales[k]));
    for (int st = 0; st < 2; st++)
        s.Add("canoe " + std::to_string(st), DrawCanoe(paddling(row, st), 1.0));
    {
        Rider r = Arm(Arm(row, 0, 1.0, 0.1, 0.9), 1, 0.8, 0.3, 0.4);
        r.paddle = true;
        s.Add("canoe rest", DrawCanoe(r, 1.0));
        s.Add("canoe wave 1", DrawCanoe(Arm(row, 1, 1.8, 0.2, 0.1), 1.0));
        s.Add("canoe wave 2", DrawCanoe(Arm(row, 1, 2.25, 0.2, 0.1), 1.0));
        Rider b = row;
        b.lean = 0.6;
        b.headNod = 0.5;
        s.Add("canoe bow", DrawCanoe(b, 1.0));
        s.Add("canoe shake up", DrawCanoe(Arm(row, 1, 1.45, 0.1, 0.1), 1.0));
        s.Add("canoe shake down", DrawCanoe(Arm(row, 1, 1.2, 0.1, 0.1), 1.0));
        Rider f = Arm(row, 1, 2.2, 0.2, 0.6);
        f.fish = true;
        s.Add("canoe fish", DrawCanoe(f, 1.0));
        f = Arm(row, 1, 1.5, 0.1, 0.2);
        f.fish = true;
        s.Add("canoe fish out", DrawCanoe(f, 1.0));
        Rider c = Arm(row, 1, 1.4, 0.1, 0.2);
        c.coconut = 1;
        s.Add("canoe coconut", DrawCanoe(c, 1.0));
        c = Arm(row, 1, 1.6, 0.1, 1.8);
        c.coconut = 1;
        c.headNod = -0.4;
        s.Add("canoe drink", DrawCanoe(c, 1.0));
        s.Add("canoe stow", DrawCanoe(Arm(Arm(row, 0, 0.6, 0.1, 0.4), 1, 0.7, 0.1, 0.3), 1.0));
        Rider laugh = Arm(Arm(row, 0, 0.7, 0.1, 1.4), 1, 0.7, 0.1, 1.4);
        laugh.lean = -0.3;
        laugh.headNod = -0.4;
        s.Add("canoe laugh", DrawCanoe(laugh, 1.0));
    }
    // The balloon: far and near, and its pilot's gestures; she faces him, to her front left.
    for (int k = 0; k < 4; k++) {
        BalloonPose b;
        b.scale = 0.15 + 0.17 * k;
        s.Add("balloon far " + std::to_string(k), DrawBalloon(b));
    }
    {
        Rider p;
        p.pilot = true;
        p.facing = 0.6;
        p = Arm(Arm(p, 0, 0.5, 0.5, 1.2), 1, 0.5, 0.5, 1.2);  // hands on the basket's rim
        BalloonPose b;
        b.pilot = p;
        s.Add("balloon", DrawBalloon(b));
        b.pilot = Arm(p, 1, 2.8, 0.6, 0.3);
        b.pilot.scarfWave = 1.5;
        s.Add("balloon wave 1", DrawBalloon(b));
        b.pilot = Arm(p, 1, 2.7, 0.1, 0.7);
        b.pilot.scarfWave = 3.0;
        s.Add("balloon wave 2", DrawBalloon(b));
        b.pilot = Arm(Arm(p, 0, 1.0, 0.2, 0.2), 1, 1.0, 0.2, 0.2);
        b.pilot.lean = 0.4;
        b.pilot.headNod = 0.5;
        b.pilot.scarfWave = 0.7;
        s.Add("balloon lower", DrawBalloon(b));
        b.pilot = Arm(Arm(p, 0, 0.9, 0.9, 1.6), 1, 0.9, 0.9, 1.6);
        b.pilot.scarfWave = 2.2;
        s.Add("balloon shrug", DrawBalloon(b));
    }
    for (int r : {3, 6, 9, 12}) s.Add("ladder " + std::to_string(r), DrawLadder(r));
    for (int k = 0; k < 3; k++) s.Add("splash " + std::to_string(k), DrawSplash(k));
    s.Add("coconut", DrawCoconut());
    return s;
}

bool WriteSheet(const std::string& dir, const std::string& name, const Sheet& sheet) {
    std::vector<IndexedPicture> pictures;
    for (const Sprite& s : sheet.sprites) pictures.push_back(s.picture);
    std::string error;
    if (!WriteSheetMember(dir, name, pictures, &error)) {
        std::fprintf(stderr, "make_visitor_people: %s\n", error.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The frame scripts. Places are scene points at the island's default place where each sprite's
// ground point goes; the writer turns them into sprite corners (less one in x, less 272 more for
// a scene drawn shifted).

struct Draw {
    int slot;
    std::string name;
    int x, y;  // where the ground point goes
    bool mirror = false;
    // A walking-sheet frame: x, y are its corner as the walk draws it.
    int walkSprite = -1;
};

class Script {
  public:
    // tempo stretches every hold (the scene's whole length) without touching its order.
    Script(const Sheet& people, const Sheet& props, int shift, double tempo) :
        people_(people), props_(props), shift_(shift), tempo_(tempo) {}
    void Sequence(int n, const std::string& comment, const std::string& loads) {
        text_ += "\n; Sequence " + std::to_string(n) + ": " + comment + "\n";
        pendingSequence_ = n;
        pendingLoads_ = loads;
    }
    void Comment(const std::string& c) { text_ += "; " + c + "\n"; }
    void Page(const std::vector<Draw>& draws, int delay, int sound = 0) {
        delay = static_cast<int>(std::lround(delay * tempo_));
        text_ += "page " + std::to_string(page_++) + "\n";
        if (pendingSequence_) {
            text_ += "    SEQUENCE " + std::to_string(pendingSequence_) + "\n" + pendingLoads_;
            pendingSequence_ = 0;
        }
        if (sound) text_ += "    SOUND " + std::to_string(sound) + "\n";
        int slot = -1;
        for (const Draw& d : draws) {
            char line[160];
            if (d.walkSprite >= 0) {
                std::snprintf(line, sizeof line, "    %s %d %d %d 0\n",
                              d.mirror ? "SPRITE_MIRROR" : "SPRITE", d.x - 1 - shift_, d.y,
                              d.walkSprite);
                text_ += line;
                continue;
            }
            const Sheet& sheet = d.slot == 1 ? people_ : props_;
            const Sprite& s = sheet[d.name];
            const int ax = d.mirror ? s.picture.width - s.anchorX : s.anchorX;
            if (d.slot != slot) {
                slot = d.slot;
            }
            std::snprintf(line, sizeof line, "    %s %d %d %d %d\n",
                          d.mirror ? "SPRITE_MIRROR" : "SPRITE", d.x - 1 - shift_ - ax,
                          d.y - s.groundY, sheet.At(d.name), d.slot);
            text_ += line;
        }
        text_ += "    DELAY " + std::to_string(delay) + "\n";
        ticks_ += std::max(delay, 3);
    }
    void End() {
        const size_t at = text_.rfind("    DELAY");
        text_.insert(at, "    END_SEQUENCE\n");
    }
    const std::string& text() const { return text_; }
    double Seconds() const { return ticks_ * 0.016; }
    std::string text_;

  private:
    const Sheet& people_;
    const Sheet& props_;
    int shift_;
    double tempo_;
    int page_ = 0;
    int pendingSequence_ = 0;
    std::string pendingLoads_;
    int ticks_ = 0;
};

const char* kLoads =
    "    SELECT_SHEET 0\n    LOAD_SHEET \"PAKKWALK.BMP\"\n    SELECT_SHEET 1\n"
    "    LOAD_SHEET \"VISPPL.BMP\"\n    SELECT_SHEET 2\n    LOAD_SHEET \"VISPROP2.BMP\"\n";

Draw Man(const std::string& name, int x, int y) { return {1, name, x, y}; }
Draw Prop(const std::string& name, int x, int y, bool mirror = false) {
    return {2, name, x, y, mirror};
}
Draw Walk(int sprite, int x, int y, bool mirror) { return {0, "", x, y, mirror, sprite}; }

int Lerp(int a, int b, int k, int n) { return a + (b - a) * k / std::max(n, 1); }

// The canoe's way in from far out behind the island's right end to the front shore, and out.
struct CanoeStep {
    std::string sprite;
    int x, y;
};
std::vector<CanoeStep> CanoeWay(bool leaving) {
    struct Leg {
        std::string name;
        int x0, y0, x1, y1, pages;
    };
    // In from far out behind the island's right end, round it to the front shore; out westward
    // along the front shore and away past the island's left end, where the sea is open.
    const std::vector<Leg> in = {
        {"canoe far 0 ", 618, 222, 617, 230, 12}, {"canoe far 1 ", 617, 230, 616, 246, 14},
        {"canoe far 2 ", 616, 246, 612, 268, 16}, {"canoe far 3 ", 610, 270, 606, 332, 22},
        {"canoe ", 590, 342, 530, 354, 30}};
    const std::vector<Leg> out = {
        {"canoe ", 530, 354, 300, 352, 56},       {"canoe far 3 ", 292, 344, 270, 300, 22},
        {"canoe far 2 ", 268, 296, 256, 264, 16}, {"canoe far 1 ", 254, 262, 248, 240, 14},
        {"canoe far 0 ", 246, 238, 244, 226, 12}};
    std::vector<CanoeStep> way;
    for (const Leg& leg : leaving ? out : in)
        for (int k = 0; k < leg.pages; k++) {
            const int stroke = (k / 3) % 2;
            way.push_back({leg.name + std::to_string(stroke), Lerp(leg.x0, leg.x1, k, leg.pages),
                           Lerp(leg.y0, leg.y1, k, leg.pages)});
        }
    return way;
}

// Scene 3 (VISITOR 79): the canoe fisherman. He starts at spot 2 heading north-east; the
// fisherman beaches his canoe at the front shore to the islander's right.
std::string CanoeScript(const Sheet& people, const Sheet& props) {
    Script s(people, props, 0, 1.95);
    const int gx = 470, gy = 326;  // spot 2
    const int hx = 488, hy = 333;  // a step nearer the canoe, where he stays while they meet
    const int bx = 530, by = 354;  // the canoe beached
    const Draw canoeAt = Prop("canoe rest", bx, by);
    s.text_ = "ttm\n; A fisherman paddles up in his dugout canoe, trades a fish for coconuts and "
              "shares a meal,\n; shows a paddle stroke and paddles away; the islander wades "
              "after him and swims off\nversion \"4.09\"\npages\ncode\n";

    s.Sequence(1, "the canoe comes in from far out; they wave, bow and shake hands", kLoads);
    s.Page({Walk(18, 454, 253, true)}, 62);
    s.Comment("He turns toward the sea at his front right.");
    s.Page({Walk(0, 459, 255, false)}, 10);
    s.Page({Walk(17, 454, 257, false)}, 10);
    s.Page({Man("stand", gx, gy)}, 40);
    s.Comment("A canoe far out behind the island's right end paddles nearer.");
    std::vector<CanoeStep> in = CanoeWay(false);
    for (size_t k = 0; k < in.size(); k++) {
        std::string man = "stand";
        if (k > 60 && k < 78) man = (k / 3) % 2 ? "wave 1" : "wave 2";
        const int sound = k % 12 == 6 ? 24 : (k == 61 ? 15 : 0);
        s.Page({Man(man, gx, gy), Prop(in[k].sprite, in[k].x, in[k].y)}, 6, sound);
    }
    s.Comment("The canoe runs up on the sand; the fisherman waves back.");
    for (int k = 0; k < 6; k++)
        s.Page({Man("stand", gx, gy), Prop(k % 2 ? "canoe wave 1" : "canoe wave 2", bx, by)}, 12);
    s.Comment("He steps nearer and they bow to each other.");
    s.Page({Man("stand", gx + 6, gy + 2), canoeAt}, 8);
    s.Page({Man("stand", gx + 12, gy + 5), canoeAt}, 8);
    s.Page({Man("stand", hx, hy), canoeAt}, 20);
    s.Page({Man("bow", hx, hy), canoeAt}, 30);
    s.Page({Man("stand", hx, hy), Prop("canoe bow", bx, by)}, 30);
    s.Page({Man("bow", hx, hy), Prop("canoe bow", bx, by)}, 40);
    s.Page({Man("stand", hx, hy), canoeAt}, 24);
    s.Comment("A handshake, up and down.");
    for (int k = 0; k < 6; k++)
        s.Page({Man(k % 2 ? "shake down" : "shake up", hx, hy),
                Prop(k % 2 ? "canoe shake down" : "canoe shake up", bx, by)},
               k == 0 ? 20 : 10);
    s.Page({Man("stand", hx, hy), canoeAt}, 30);
    s.End();

    s.Sequence(2, "a fish for two coconuts, which he kicks down from the palm", kLoads);
    s.Page({Man("stand", hx, hy), Prop("canoe fish", bx, by)}, 40, 19);
    s.Page({Man("stand", hx, hy), Prop("canoe fish out", bx, by)}, 50);
    s.Comment("He has nothing to give; he turns to the palm and kicks its trunk.");
    s.Page({Man("kick wind-up", hx, hy), Prop("canoe fish", bx, by)}, 24);
    s.Page({Man("kick", hx, hy), Prop("canoe fish", bx, by)}, 8, 5);
    s.Comment("Two coconuts drop out of the crown and land beside him.");
    for (int k = 0; k <= 10; k++) {
        const int y1 = std::min(337, 185 + k * k * 2), y2 = std::min(339, 175 + k * k * 2);
        std::vector<Draw> d = {Man(k < 2 ? "kick" : "stand", hx, hy),
                               Prop("canoe fish", bx, by)};
        if (k > 0) d.push_back(Prop("coconut", 480, y1));
        if (k > 1) d.push_back(Prop("coconut", 497, y2));
        s.Page(d, 5, k == 9 ? 5 : 0);
    }
    s.Page({Man("stand", hx, hy), Prop("canoe fish", bx, by), Prop("coconut", 480, 337),
            Prop("coconut", 497, 339)},
           30);
    s.Page({Man("stoop", hx, hy), Prop("canoe fish", bx, by), Prop("coconut", 480, 337),
            Prop("coconut", 497, 339)},
           16);
    s.Page({Man("stoop, coconuts", hx, hy), Prop("canoe fish", bx, by)}, 16);
    s.Page({Man("offer coconuts", hx, hy), Prop("canoe fish out", bx, by)}, 40);
    s.Comment("The trade.");
    s.Page({Man("take fish", hx, hy), Prop("canoe coconut", bx, by)}, 40, 19);
    s.Page({Man("fish high", hx, hy), Prop("canoe stow", bx, by)}, 40, 16);
    s.Page({Man("take fish", hx, hy), canoeAt}, 30);
    s.End();

    // The meal, two ways: the fisherman laughs at how fast the fish goes, or nods off.
    for (int variant = 0; variant < 2; variant++) {
        s.Sequence(3 + variant,
                   variant == 0 ? "they eat on the shore; the fisherman laughs at his appetite"
                                : "they eat on the shore; he pats his belly and yawns",
                   kLoads);
        s.Page({Man("sit, fish", hx, hy), canoeAt}, 40);
        for (int k = 0; k < 9; k++) {
            const std::string man = k % 2 ? "sit, fish" : "sit, bite " + std::to_string(k / 3);
            s.Page({Man(man, hx, hy), Prop(k % 4 < 2 ? "canoe coconut" : "canoe drink", bx, by)},
                   24, k % 2 ? 0 : 2);
        }
        s.Page({Man("sit, full", hx, hy), Prop("canoe coconut", bx, by)}, 40);
        if (variant == 0) {
            for (int k = 0; k < 4; k++)
                s.Page({Man("sit, full", hx, hy),
                        Prop(k % 2 ? "canoe laugh" : "canoe rest", bx, by)},
                       16, k == 0 ? 16 : 0);
        } else {
            s.Page({Man("sit, full", hx, hy), Prop("canoe stow", bx, by)}, 60, 10);
        }
        s.Page({Man("sit, full", hx, hy), canoeAt}, 30);
        s.Page({Man("stand", hx, hy), canoeAt}, 30);
        s.End();
    }

    s.Sequence(5, "the fisherman shows him a paddle stroke and he copies it in the air", kLoads);
    for (int k = 0; k < 6; k++)
        s.Page({Man("stand", hx, hy), Prop(k % 2 ? "canoe 1" : "canoe 0", bx, by)}, 24,
               k % 2 ? 24 : 0);
    for (int k = 0; k < 8; k++)
        s.Page({Man(k % 2 ? "stroke pull" : "stroke reach", hx, hy),
                Prop(k % 2 ? "canoe 1" : "canoe 0", bx, by)},
               20, k % 2 ? 24 : 0);
    s.Page({Man("stand", hx, hy), Prop("canoe laugh", bx, by)}, 30, 16);
    s.Page({Man("stand", hx, hy), canoeAt}, 20);
    s.End();

    // He waves the canoe off, and when it is gone wades out after it: he swims away, or dives.
    for (int variant = 0; variant < 2; variant++) {
        s.Sequence(6 + variant,
                   variant == 0 ? "the canoe paddles away west; he wades out and swims off"
                                : "the canoe paddles away west; he wades out and dives under",
                   kLoads);
        std::vector<CanoeStep> out = CanoeWay(true);
        for (size_t k = 0; k < out.size(); k++) {
            std::string man = k < 4 ? "stand" : k < 8 ? "stand, turning" : "stand after";
            if (k > 12 && k < 110) man = (k / 3) % 2 ? "wave after 1" : "wave after 2";
            s.Page({Man(man, hx, hy), Prop(out[k].sprite, out[k].x, out[k].y)}, 6,
                   k == 8 ? 15 : (k % 12 == 0 ? 24 : 0));
        }
        s.Comment("The canoe is gone; he wades after it, waving, deeper and deeper.");
        s.Page({Man("wave after 1", hx, hy)}, 20);
        for (int k = 0; k < 8; k++)
            s.Page({Man("wade " + std::to_string(k / 2), hx - 3 - k * 3, hy + 4 + k * 3)}, 14,
                   k % 2 ? 0 : 22);
        const int wx = hx - 27, wy = hy + 28;
        if (variant == 0) {
            for (int k = 0; k < 10; k++)
                s.Page({Man(k % 2 ? "swim 1" : "swim 0", wx - k * 5, wy + k)}, 10,
                       k % 2 ? 0 : 24);
            s.Page({Man("dive", wx - 52, wy + 10)}, 10, 1);
            s.Page({Prop("splash 0", wx - 54, wy + 11)}, 8);
            s.Page({Prop("splash 1", wx - 54, wy + 11)}, 8);
            s.Page({Prop("splash 2", wx - 54, wy + 11)}, 8);
        } else {
            s.Page({Man("dive", wx, wy)}, 14, 1);
            s.Page({Prop("splash 0", wx + 2, wy + 1)}, 8);
            s.Page({Prop("splash 1", wx + 2, wy + 1)}, 8);
            s.Page({Prop("splash 2", wx + 2, wy + 1)}, 8);
        }
        s.Page({}, 30);
        s.End();
    }
    return s.text();
}

// Scene 5 (VISITOR 8): the balloon. He starts at spot 5 heading south-west; the frames are drawn
// shifted, and the island stands in the upper left quarter of its range.
std::string BalloonScript(const Sheet& people, const Sheet& props) {
    Script s(people, props, 272, 1.4);
    const int gx = 411, gy = 282;  // spot 5
    const int bx = 418, by = 192;  // the basket's bottom while it hangs over him
    const int lx = 412;            // the ladder
    s.text_ = "ttm\n; A patched balloon comes down over him and lowers a rope ladder; he climbs "
              "halfway,\n; loses his nerve and drops into the sea\nversion \"4.09\"\npages\ncode\n";
    // Two ways: he trembles and lets go at once, or the pilot coaxes him on, he shakes his head,
    // tries one more rung and lets go.
    for (int variant = 0; variant < 2; variant++) {
        s.Sequence(1 + variant,
                   variant == 0 ? "the balloon, the ladder, the climb and the drop"
                                : "the balloon, the ladder, the climb, the pilot coaxing, the drop",
                   kLoads);
        s.Page({Walk(17, 389, 213, true)}, 50);
        s.Comment("A speck in the sky comes nearer and settles over him.");
        struct Leg {
            std::string name;
            int x0, y0, x1, y1, pages;
        };
        const std::vector<Leg> in = {{"balloon far 0", 560, 70, 530, 96, 30},
                                     {"balloon far 1", 530, 96, 480, 140, 30},
                                     {"balloon far 2", 480, 140, 450, 164, 20},
                                     {"balloon far 3", 450, 164, 430, 180, 16},
                                     {"balloon", 430, 182, bx, by, 10}};
        for (const Leg& leg : in)
            for (int k = 0; k < leg.pages; k++)
                s.Page({Walk(17, 389, 213, true),
                        Prop(leg.name, Lerp(leg.x0, leg.x1, k, leg.pages),
                             Lerp(leg.y0, leg.y1, k, leg.pages))},
                       8);
        s.Comment("He turns to look up; the pilot waves and hails him.");
        s.Page({Walk(0, 380, 211, true), Prop("balloon", bx, by)}, 10);
        s.Page({Walk(18, 394, 210, false), Prop("balloon", bx, by)}, 10);
        s.Page({Walk(15, 394, 214, false), Prop("balloon", bx, by)}, 30);
        for (int k = 0; k < 8; k++)
            s.Page({Walk(15, 394, 214, false),
                    Prop(k % 2 ? "balloon wave 1" : "balloon wave 2", bx, by)},
                   14, k == 0 ? 15 : 0);
        s.Comment("She lowers the rope ladder to him.");
        s.Page({Walk(15, 394, 214, false), Prop("balloon lower", bx, by)}, 20);
        for (int r : {3, 6, 9, 12})
            s.Page({Prop("ladder " + std::to_string(r), lx, by - 2), Prop("balloon lower", bx, by),
                    Walk(15, 394, 214, false)},
                   20, r == 12 ? 12 : 0);
        const Draw ladder = Prop("ladder 12", lx, by - 2);
        const Draw balloon = Prop("balloon", bx, by);
        s.Comment("He takes hold and climbs, rung by rung.");
        s.Page({ladder, balloon, Man("reach up", gx, gy)}, 30);
        int y = gy;
        for (int k = 0; k < 8; k++) {
            y -= 4;
            s.Page({ladder, balloon, Man(k % 2 ? "climb 1" : "climb 0", gx, y)}, 22,
                   k % 3 == 0 ? 12 : 0);
        }
        s.Comment("Halfway up he looks down, and his knees go.");
        s.Page({ladder, balloon, Man("look down", gx, y)}, 50);
        s.Page({ladder, balloon, Man("look down 2", gx, y)}, 40);
        for (int k = 0; k < 12; k++)
            s.Page({ladder, Prop(k < 6 ? "balloon" : "balloon lower", bx, by),
                    Man("look down 2", gx + (k % 2 ? 1 : -1), y)},
                   5);
        if (variant == 1) {
            s.Comment("She leans over and waves him on; he shakes his head, tries one more rung.");
            for (int k = 0; k < 6; k++)
                s.Page({ladder, Prop(k % 2 ? "balloon wave 1" : "balloon wave 2", bx, by),
                        Man(k % 2 ? "look down" : "look down 2", gx, y)},
                       12, k == 0 ? 15 : 0);
            s.Page({ladder, balloon, Man("climb 0", gx, y - 4)}, 30, 12);
            s.Page({ladder, balloon, Man("look down", gx, y - 4)}, 40);
            y -= 4;
        }
        s.Comment("He lets go and drops into the sea behind the island.");
        s.Page({ladder, balloon, Man("fall", gx, y)}, 14);
        const int wy = 272;  // the water behind the sand
        for (int k = 1; k <= 4; k++)
            s.Page({ladder, balloon, Man("fall", gx, y + (wy - y) * k * k / 16)}, 5);
        s.Page({ladder, balloon, Man("fall in", gx, wy), Prop("splash 0", gx, wy + 1)}, 8, 1);
        s.Page({ladder, balloon, Man("fall under", gx, wy), Prop("splash 1", gx, wy + 1)}, 8);
        s.Page({ladder, balloon, Prop("splash 2", gx, wy + 1)}, 8);
        s.Page({ladder, balloon}, 30);
        s.Comment("The pilot shrugs, pulls the ladder up and the balloon rises away.");
        s.Page({ladder, Prop("balloon shrug", bx, by)}, 50);
        for (int r : {9, 6, 3})
            s.Page({Prop("ladder " + std::to_string(r), lx, by - 2), Prop("balloon lower", bx, by)},
                   16);
        s.Page({Prop("balloon wave 1", bx, by)}, 30);
        const std::vector<Leg> out = {{"balloon far 3", 418, 188, 400, 168, 16},
                                      {"balloon far 2", 400, 168, 380, 140, 20},
                                      {"balloon far 1", 380, 140, 340, 96, 24},
                                      {"balloon far 0", 340, 96, 320, 60, 24}};
        for (const Leg& leg : out)
            for (int k = 0; k < leg.pages; k++)
                s.Page({Prop(leg.name, Lerp(leg.x0, leg.x1, k, leg.pages),
                             Lerp(leg.y0, leg.y1, k, leg.pages))},
                       8);
        s.Page({}, 20);
        s.End();
    }
    return s.text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_visitor_people MEMBERS_FOLDER | --scripts FOLDER\n"
                     "Writes VISPPL.BMP and VISPROP2.BMP into MEMBERS_FOLDER, or the frame\n"
                     "scripts VISCANOE.TTM.txt and VISBALLN.TTM.txt into FOLDER.\n");
        return argc == 2 ? 0 : 2;
    }
    const Sheet people = People();
    const Sheet props = Props();
    if (std::strcmp(argv[1], "--scripts") == 0 && argc == 3) {
        const std::string dir = argv[2];
        for (auto [name, text] : {std::pair{"VISCANOE.TTM.txt", CanoeScript(people, props)},
                                  std::pair{"VISBALLN.TTM.txt", BalloonScript(people, props)}}) {
            FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
            if (!f) return 1;
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
        return 0;
    }
    return WriteSheet(argv[1], "VISPPL.BMP", people) && WriteSheet(argv[1], "VISPROP2.BMP", props)
               ? 0
               : 1;
}
