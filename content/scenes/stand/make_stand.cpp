// Draws the sheets of his short gestures on one spot (STAND.ADS):
//   make_stand MEMBERS_FOLDER   writes STDMAN.BMP (his gesture frames) and STDPROP.BMP (the fly,
//                               the notes he whistles)
//   make_stand --list           prints every frame of STDMAN.BMP with its number and what it shows
//
// Every gesture frame is the puppet posed freely and rendered in a picture that is the walking
// sheet's standing frame of the same heading grown by kSide columns each side and kTop rows on
// top, with the feet on the same row and the anchor on the same column: so a frame script draws
// it at the standing frame's place less (kSide, kTop), plain or mirrored alike, and his feet do not
// move by a pixel between the walking sheet's frame and ours.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/islander/islander_poses.h"
#include "content/islander/islander_sheet.h"

namespace {

using archive_tools::IndexedPicture;
using islander::BodyPose;
using puppet::Vec3;

constexpr double kPi = 3.14159265358979323846;
constexpr int kSide = 12;
constexpr int kTop = 10;
constexpr int kBottom = 3;  // room for a foot set forward, which comes lower on the picture

// The walking sheet's standing frame each gesture heading is drawn over: the sheet draws south,
// south-east, east and north-west; the scripts mirror these for south-west, west and north-east.
int StandingSprite(int heading) {
    switch (heading) {
        case islander::kSouth: return 16;
        case islander::kSouthEast: return 17;
        case islander::kEast: return 0;
        case islander::kNorthWest: return 18;
    }
    return -1;
}

// Where the hat goes when it is off his head: in his hand (side 0 left, 1 right), moved by
// offset from the hand and tipped by tilt about his facing, in front of him or behind.
struct HatInHand {
    bool used = false;
    int hand = 1;
    Vec3 offset;
    double tilt = 0;      // about his right: brim up (above 0) or down
    double roll = 0;      // about his forward: brim toward his side
    bool inFront = true;  // drawn over him (held toward the viewer) or under him
};

struct Gesture {
    const char* name;
    int heading;  // the standing frame it is drawn over
    BodyPose pose;
    HatInHand hat;
    bool pockets = false;  // his pocket linings turned out
};

BodyPose Base(double facing) {
    BodyPose pose;
    pose.facing = facing;
    return pose;
}

// Every frame of STDMAN.BMP, in sheet order; the numbers in the comments are the sprite numbers
// the frame script uses.
std::vector<Gesture> Gestures() {
    std::vector<Gesture> list;
    auto add = [&](const char* name, int heading, const BodyPose& pose) -> Gesture& {
        list.push_back({name, heading, pose, {}, false});
        return list.back();
    };
    using namespace islander;

    // Looking out to sea, drawn south-east (mirrored for his south-west at spot 1).
    {
        BodyPose p = Base(kSouthEast);
        // The elbow stands out to his side so that the arm shows as an arm and the hand as a
        // visor over his eyes, not as a patch on his face.
        p.SetArm(1, 1.45, 0.5, 1.3);
        add("shade: hand rising", kSouthEast, p);  // 0
        p.SetArm(1, 2.0, 0.65, 1.5);
        p.headNod = -0.1;
        add("shade: hand at brow", kSouthEast, p);  // 1
        p.headTurn = -0.6;
        add("shade: looking to his left", kSouthEast, p);  // 2
        p.headTurn = 0.6;
        add("shade: looking to his right", kSouthEast, p);  // 3
    }
    // Lifting the hat and scratching his head, drawn east (mirrored for west at spot 1).
    {
        BodyPose p = Base(kEast);
        // The elbow out in front of his face and the forearm folded back up to the brim, so
        // that the arm shows clear of his head rather than as a patch on his face.
        p.SetArm(1, 1.75, 0.3, 1.95);
        add("scratch: hand on the hat", kEast, p);  // 4
        p.hat = false;
        p.headNod = 0.15;
        p.SetArm(1, 2.5, 0.35, 0.5);
        p.SetArm(0, 2.2, -0.1, 1.6);
        Gesture& a = add("scratch: hat up, scratching", kEast, p);  // 5
        a.hat = {true, 1, {2.0, 0, 6.5}, 0.3, 0.4, true};
        p.SetArm(0, 2.35, -0.15, 1.35);
        // The scratching hand is behind his head on his far side: his head bobs down and
        // turns under it, so that the scratching shows at the screen's size.
        p.headTurn = 0.2;
        p.headNod = 0.35;
        Gesture& b = add("scratch: hat up, scratching further back", kEast, p);  // 6
        b.hat = {true, 1, {2.0, 0, 6.5}, 0.3, 0.4, true};
    }
    // Yawning and stretching, seen from behind (north-west at spot 1).
    {
        BodyPose p = Base(kNorthWest);
        p.headNod = -0.35;
        p.SetArm(0, 0.9, 0.7, 1.6);
        p.SetArm(1, 0.9, 0.7, 1.6);
        add("yawn: head back, elbows out", kNorthWest, p);  // 7
        p.headNod = -0.25;
        p.SetArm(0, 2.4, 0.45, 0.6);
        p.SetArm(1, 2.4, 0.45, 0.6);
        add("stretch: arms rising", kNorthWest, p);  // 8
        p.headNod = -0.4;
        p.lean = -0.08;
        p.SetArm(0, 3.0, 0.35, 0.05);
        p.SetArm(1, 3.0, 0.35, 0.05);
        p.footLift[0] = p.footLift[1] = 1.5;
        p.hipHeight = 25.8;
        add("stretch: arms high, on his toes", kNorthWest, p);  // 9
    }
    // Waving both arms at the sea, drawn south-east (mirrored for south-west at spot 2).
    {
        BodyPose p = Base(kSouthEast);
        p.headNod = -0.15;
        p.SetArm(0, 2.6, 1.1, 0.2);
        p.SetArm(1, 2.6, 1.1, 0.2);
        add("wave: arms wide", kSouthEast, p);  // 10
        // Straight up, the arms come out short beside his head and read as hands on his hat:
        // spread a little they stand in a V above it.
        p.SetArm(0, 2.95, 0.42, 0.1);
        p.SetArm(1, 2.95, 0.42, 0.1);
        p.footLift[1] = 2.0;
        add("wave: arms high over his head, on one toe", kSouthEast, p);  // 11
        BodyPose s = Base(kSouthEast);
        s.headNod = 0.4;
        s.lean = 0.12;
        s.SetArm(0, 0.1, 0.05, 0.1);
        s.SetArm(1, 0.1, 0.05, 0.1);
        add("wave: slumping, it was nothing", kSouthEast, s);  // 12
    }
    // Whistling and tapping a foot, facing us (spot 2).
    {
        BodyPose p = Base(kSouth);
        p.mouthOpen = true;
        p.SetArm(0, -0.45, 0.2, 1.3);
        p.SetArm(1, -0.45, 0.2, 1.3);
        p.headNod = -0.1;
        p.footAlong[1] = 1.5;
        p.footLift[1] = 3.0;
        p.headTurn = 0.15;
        add("whistle: toe up", kSouth, p);  // 13
        p.footLift[1] = 0.0;
        p.headTurn = -0.15;
        p.headNod = 0.0;
        add("whistle: toe down", kSouth, p);  // 14
    }
    // Patting his pockets, turning them out and shrugging, south-east (spot 2).
    {
        BodyPose p = Base(kSouthEast);
        p.headNod = 0.35;
        p.SetArm(0, 0.15, 0.45, 0.35);
        p.SetArm(1, 0.15, 0.45, 0.35);
        add("pockets: patting", kSouthEast, p);  // 15
        p.SetArm(0, 0.35, 0.3, 0.6);
        p.SetArm(1, 0.35, 0.3, 0.6);
        p.headNod = 0.45;
        add("pockets: patting higher", kSouthEast, p);  // 16
        BodyPose o = Base(kSouthEast);
        o.headNod = 0.3;
        o.SetArm(0, 0.25, 0.55, 0.2);
        o.SetArm(1, 0.25, 0.55, 0.2);
        Gesture& out = add("pockets: turned out", kSouthEast, o);  // 17
        out.pockets = true;
        BodyPose s = Base(kSouthEast);
        s.headNod = -0.1;
        s.headTurn = 0.3;
        s.SetArm(0, 0.4, 0.9, 1.4);
        s.SetArm(1, 0.4, 0.9, 1.4);
        Gesture& shrug = add("pockets: shrug", kSouthEast, s);  // 18
        shrug.pockets = true;
    }
    // Hands on hips, gazing over the sea behind the island: north-west, mirrored for his
    // north-east at spot 3.
    {
        BodyPose p = Base(kNorthWest);
        p.SetArm(0, 0.3, 0.95, -1.1);
        p.SetArm(1, 0.3, 0.95, -1.1);
        add("hips: looking out", kNorthWest, p);  // 19
        p.headTurn = -0.55;
        add("hips: head to his left", kNorthWest, p);  // 20
        p.headTurn = 0.55;
        add("hips: head to his right", kNorthWest, p);  // 21
    }
    // Knee bends, arms out in front, seen from the side facing east (spot 3).
    {
        BodyPose p = Base(kEast);
        p.SetArm(0, kPi / 2, 0.08, 0.0);
        p.SetArm(1, kPi / 2, 0.08, 0.0);
        add("knees: arms out", kEast, p);  // 22
        p.hipHeight = 20.5;
        p.lean = 0.15;
        add("knees: half way down", kEast, p);  // 23
        p.hipHeight = 15.5;
        p.lean = 0.3;
        p.footLift[0] = p.footLift[1] = 0.0;
        add("knees: all the way down", kEast, p);  // 24
    }
    // Hot sand: hopping from foot to foot and fanning his feet, north-west (spot 4).
    {
        BodyPose p = Base(kNorthWest);
        p.hat = false;
        p.SetArm(1, 0.9, 1.0, 0.4);
        p.SetArm(0, 0.6, 0.6, 0.5);
        p.footLift[0] = 5.0;
        p.footAlong[0] = -2.0;
        p.hipHeight = 25.6;
        Gesture& a = add("hot sand: left foot up, hat out", kNorthWest, p);  // 25
        a.hat = {true, 1, {0, 0, 0}, 1.2, 0.0, true};
        p.footLift[0] = 0.0;
        p.footAlong[0] = 0.0;
        p.footLift[1] = 5.0;
        p.footAlong[1] = -2.0;
        p.SetArm(1, 0.5, 1.0, 0.3);
        Gesture& b = add("hot sand: right foot up, hat low", kNorthWest, p);  // 26
        b.hat = {true, 1, {0, 0, 0}, 1.4, 0.3, true};
        BodyPose f = Base(kNorthWest);
        f.hat = false;
        f.lean = 0.55;
        f.headNod = 0.3;
        f.SetArm(1, 0.5, 0.9, 0.0);
        f.SetArm(0, 0.4, 0.5, 0.4);
        Gesture& c = add("hot sand: bent, fanning his feet", kNorthWest, f);  // 27
        c.hat = {true, 1, {0, 0, 0}, 1.5, 0.9, true};
        f.SetArm(1, 0.25, 1.2, 0.0);
        Gesture& d = add("hot sand: bent, fan swept out", kNorthWest, f);  // 28
        d.hat = {true, 1, {0, 0, 0}, 1.5, 1.3, true};
    }
    // Hat off, wiping his brow, fanning himself, south-east (spot 4).
    {
        BodyPose p = Base(kSouthEast);
        p.SetArm(1, 1.75, 0.4, 1.95);
        add("brow: hand on the hat", kSouthEast, p);  // 29
        p.hat = false;
        p.SetArm(1, 0.7, 0.7, 0.4);
        p.SetArm(0, 1.85, -0.35, 1.55);
        p.headNod = 0.25;
        p.eyesClosed = true;
        Gesture& wipe = add("brow: hat out, wiping his brow", kSouthEast, p);  // 30
        wipe.hat = {true, 1, {0, 0, 0}, 0.9, 0.5, true};
        p.SetArm(0, 1.95, -0.1, 1.5);
        p.headTurn = -0.3;
        Gesture& wipe2 = add("brow: wiping across", kSouthEast, p);  // 31
        wipe2.hat = {true, 1, {0, 0, 0}, 0.9, 0.5, true};
        BodyPose f = Base(kSouthEast);
        f.hat = false;
        f.headNod = -0.15;
        f.mouthOpen = true;
        f.SetArm(1, 1.5, 0.25, 1.2);
        Gesture& fan1 = add("brow: fanning, hat near", kSouthEast, f);  // 32
        fan1.hat = {true, 1, {0, 0, 2.0}, -0.2, 1.1, true};
        f.SetArm(1, 1.4, 0.55, 1.0);
        Gesture& fan2 = add("brow: fanning, hat out", kSouthEast, f);  // 33
        fan2.hat = {true, 1, {0, 0, 2.0}, -0.2, 0.6, true};
    }
    // Counting the days on his fingers: turned from his north-west to the west so that the
    // hands show in profile (spot 5), and back.
    {
        BodyPose t = Base(2.5);
        add("count: turning", kNorthWest, t);  // 34
        BodyPose p = Base(kWest);
        p.headNod = 0.25;
        p.SetArm(0, 0.9, 0.1, 1.5);
        p.SetArm(1, 0.9, 0.05, 1.1);
        add("count: finger on a finger", kNorthWest, p);  // 35
        p.SetArm(1, 1.05, 0.05, 1.25);
        p.headNod = 0.1;
        add("count: the next finger", kNorthWest, p);  // 36
        BodyPose q = Base(kWest);
        q.headNod = -0.3;
        q.headTurn = 0.35;
        q.SetArm(0, 1.0, 0.1, 1.5);
        q.SetArm(1, 0.1, 0.2, 0.2);
        add("count: lost count, looking up", kNorthWest, q);  // 37
        BodyPose s = Base(kWest);
        s.headNod = -0.15;
        s.SetArm(1, 1.0, -0.1, 2.0);
        s.SetArm(0, 0.45, 0.0, 1.4);
        add("count: stroking his beard", kNorthWest, s);  // 38
        s.SetArm(1, 0.85, -0.1, 2.05);
        s.headNod = -0.05;
        add("count: stroking lower", kNorthWest, s);  // 39
    }
    // Hands in the small of his back, stretching back and twisting, facing us (spot 6).
    {
        BodyPose p = Base(kSouth);
        p.SetArm(0, -0.55, 0.35, 0.9);
        p.SetArm(1, -0.55, 0.35, 0.9);
        add("back: hands on his back", kSouth, p);  // 40
        // Seen from the front a lean back hardly shows: he leans far, his head right back and
        // his knees a little forward, so that his face comes up and his outline changes.
        p.lean = -0.4;
        p.headNod = -0.75;
        p.footAlong[0] = p.footAlong[1] = 1.2;
        p.hipHeight = 24.0;
        p.SetArm(0, -0.6, 0.45, 1.0);
        p.SetArm(1, -0.6, 0.45, 1.0);
        p.mouthOpen = true;
        p.eyesClosed = true;
        add("back: stretching backwards", kSouth, p);  // 41
        BodyPose l = Base(-0.5);
        l.SetArm(0, -0.55, 0.35, 0.9);
        l.SetArm(1, -0.55, 0.35, 0.9);
        l.headTurn = -0.4;
        add("back: twisted to his right", kSouth, l);  // 42
        BodyPose r = l;
        r.facing = 0.5;
        r.headTurn = 0.4;
        add("back: twisted to his left", kSouth, r);  // 43
    }
    // Chuckling and laughing, facing us (spot 1).
    {
        BodyPose p = Base(kSouth);
        p.mouthOpen = true;
        p.eyesClosed = true;
        p.headNod = 0.2;
        p.SetArm(1, 0.9, -0.25, 1.7);
        add("laugh: chuckling behind his hand", kSouth, p);  // 44
        p.headNod = 0.05;
        p.hipHeight = 24.0;
        add("laugh: chuckle bob", kSouth, p);  // 45
        BodyPose l = Base(kSouth);
        l.mouthOpen = true;
        l.eyesClosed = true;
        l.headNod = -0.4;
        l.lean = -0.1;
        l.SetArm(0, 0.55, -0.1, 1.1);
        l.SetArm(1, 0.55, -0.1, 1.1);
        add("laugh: head back, holding his belly", kSouth, l);  // 46
        l.headNod = 0.35;
        l.lean = 0.25;
        l.hipHeight = 23.6;
        add("laugh: doubled up", kSouth, l);  // 47
    }
    // The fly: swatting and clapping, facing us (spot 3).
    {
        BodyPose p = Base(kSouth);
        p.headNod = -0.25;
        p.headTurn = 0.5;
        add("fly: watching it", kSouth, p);  // 48
        BodyPose w = Base(kSouth);
        w.headNod = -0.3;
        w.headTurn = 0.4;
        w.SetArm(1, 2.7, 0.55, 0.3);
        add("fly: hand up to swat", kSouth, w);  // 49
        w.SetArm(1, 1.5, -0.2, 0.3);
        w.headTurn = -0.2;
        add("fly: swat across, missed", kSouth, w);  // 50
        BodyPose c = Base(kSouth);
        c.headNod = -0.2;
        c.SetArm(0, 1.9, 0.7, 0.2);
        c.SetArm(1, 1.9, 0.7, 0.2);
        add("fly: hands wide to clap", kSouth, c);  // 51
        c.SetArm(0, 1.75, -0.38, 0.1);
        c.SetArm(1, 1.75, -0.38, 0.1);
        c.eyesClosed = true;
        add("fly: clap", kSouth, c);  // 52
        BodyPose h = Base(kSouth);
        h.headNod = 0.5;
        h.SetArm(0, 0.9, -0.2, 0.6);
        h.SetArm(1, 0.9, -0.2, 0.6);
        add("fly: looking into his hands", kSouth, h);  // 53
    }
    // Reaching for his hat seen from behind, elbow out (hot sand, spot 4).
    {
        BodyPose p = Base(kNorthWest);
        // The elbow out to his side, so that the arm shows beside his head, not behind it.
        p.SetArm(1, 2.2, 0.4, 2.0);
        add("hot sand: hand on the hat", kNorthWest, p);  // 54
    }
    // The hat lifted clear above his head on its way to his hand and back: without it the hat
    // jumps in one page from his head to his hip.
    {
        BodyPose p = Base(kNorthWest);
        p.hat = false;
        p.SetArm(1, 2.5, 0.55, 0.9);
        Gesture& a = add("hot sand: hat lifted off", kNorthWest, p);  // 55
        a.hat = {true, 1, {0, 0, 2.0}, 0.25, 0.2, true};
        BodyPose q = Base(kSouthEast);
        q.hat = false;
        q.SetArm(1, 2.5, 0.55, 0.9);
        Gesture& b = add("brow: hat lifted off", kSouthEast, q);  // 56
        b.hat = {true, 1, {0, 0, 2.0}, 0.25, 0.2, true};
    }
    // His arms half way up on the way to the knee bends and back down after them: from hanging
    // to straight out in front in one page they jumped.
    {
        BodyPose p = Base(kEast);
        p.SetArm(0, 0.8, 0.1, 0.3);
        p.SetArm(1, 0.8, 0.1, 0.3);
        add("knees: arms rising", kEast, p);  // 57
    }
    return list;
}

// The hat alone, taken from a figure of him wearing it, turned and moved into his hand.
puppet::Figure HatFigure(const Gesture& g) {
    BodyPose worn = g.pose;
    worn.hat = true;
    BodyPose bare = worn;
    bare.hat = false;
    islander::Joints joints;
    const puppet::Figure with = islander::BuildIslanderFigure(worn, &joints);
    const size_t hatFrom = islander::BuildIslanderFigure(bare).parts.size();
    puppet::Figure hat;
    hat.parts.assign(with.parts.begin() + static_cast<long>(hatFrom), with.parts.end());
    // The hat sits 5 above his head's centre; held, the brim's middle is at the hand.
    const Vec3 crown = joints.head + Vec3{0, 0, 6.5};
    const Vec3 hand = joints.hand[g.hat.hand];
    // Tip it about his right (brim toward the viewer or away) and then about his forward.
    puppet::Placement tilt;
    tilt.pivot = crown;
    tilt.axis = joints.right;
    tilt.angle = g.hat.tilt;
    puppet::Placement roll;
    roll.pivot = crown;
    roll.axis = joints.forward;
    roll.angle = g.hat.hand == 1 ? g.hat.roll : -g.hat.roll;
    // Two turns as one: the figure takes a single placement, so the roll is applied to the
    // parts' points by turning their frames here.
    for (puppet::Part& part : hat.parts) {
        auto move = [&](Vec3 p) { return roll.Apply(p); };
        part.centre = move(part.centre);
        part.a = move(part.a);
        part.b = move(part.b);
        for (Vec3& axis : part.axes) axis = roll.Turn(axis);
        if (part.paint) {
            const puppet::Paint inner = part.paint;
            part.paint = [inner, roll](const puppet::Hit& hit) {
                puppet::Hit back = hit;
                back.point = roll.pivot + roll.Unturn(hit.point - roll.pivot);
                back.normal = roll.Unturn(hit.normal);
                return inner(back);
            };
        }
    }
    hat.placement = tilt;
    hat.placement.shift = hand + g.hat.offset - crown + Vec3{0, 0, -2.0};
    return hat;
}

// A pocket lining hanging out at each side of his shorts.
void AddPockets(puppet::Figure& figure, const BodyPose& pose, const islander::Joints& joints) {
    const puppet::Material lining = {content::kWhite, content::kSilver, content::kSilver};
    for (int side = 0; side < 2; side++) {
        const double out = side == 0 ? -1.0 : 1.0;
        puppet::Part part;
        part.kind = puppet::Part::Kind::kEllipsoid;
        part.centre = joints.right * (out * 6.6) + joints.forward * 0.8 +
                      Vec3{0, 0, pose.hipHeight - 3.2};
        part.radii = {1.6, 1.6, 2.4};
        part.material = lining;
        part.group = 40 + side;
        part.lineDepth = 1.0;
        figure.parts.push_back(part);
    }
}

IndexedPicture DrawGesture(const Gesture& g, const islander::IslanderSheet& walk, bool* cut) {
    const int sprite = StandingSprite(g.heading);
    const IndexedPicture& standing = walk.sprites[static_cast<size_t>(sprite)];
    const int width = standing.width + 2 * kSide;
    const int height = standing.height + kTop + kBottom;
    const int anchor = walk.anchor[static_cast<size_t>(sprite)] + kSide;
    const int feet = walk.feetRow[static_cast<size_t>(sprite)] + kTop;
    islander::Joints joints;
    puppet::Figure figure = islander::BuildIslanderFigure(g.pose, &joints);
    if (g.pockets) AddPockets(figure, g.pose, joints);
    IndexedPicture picture = islander::RenderPosed(figure, width, height, anchor, feet, cut);
    if (g.hat.used) {
        bool hatCut = false;
        // The hat's own picture is placed by the same ground point, so it lands in his hand.
        const puppet::Figure hat = HatFigure(g);
        const puppet::Camera camera = islander::IslanderCamera();
        const puppet::Rendered held = puppet::RenderFigure(hat, camera, content::kBlack);
        // As RenderPosed places a figure: by the ground point's column and row.
        static const int kFeetBelowOrigin = [&camera] {
            const puppet::Rendered standing = puppet::RenderFigure(
                islander::BuildIslanderFigure(BodyPose{}), camera, content::kBlack);
            return standing.groundRow - standing.originRow;
        }();
        const int hatLeft = anchor - held.anchorColumn;
        const int hatTop = feet - kFeetBelowOrigin - held.originRow;
        hatCut = hatLeft < 0 || hatTop < 0 || hatLeft + held.picture.width > width ||
                 hatTop + held.picture.height > height;
        if (g.hat.inFront) {
            content::Stamp(picture, held.picture, hatLeft, hatTop);
        } else {
            IndexedPicture under(width, height);
            content::Stamp(under, held.picture, hatLeft, hatTop);
            content::Stamp(under, picture, 0, 0);
            picture = under;
        }
        if (cut) *cut = *cut || hatCut;
    }
    return picture;
}

// The fly: a black body with pale wings, wings up and wings down, and a smaller one for the
// distance it flies off into. It is a few pixels bigger than a real fly would be beside him and
// ringed in black, so that it reads at the screen's size against the sea, the sky and his shirt.
std::vector<IndexedPicture> FlySprites() {
    std::vector<IndexedPicture> sprites;
    for (int frame = 0; frame < 3; frame++) {
        content::Canvas canvas(12, 10);
        cairo_t* cr = canvas.cr();
        auto ellipse = [cr](double x, double y, double rx, double ry) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
        };
        if (frame < 2) {
            const bool up = frame == 0;
            ellipse(3.4, up ? 3.0 : 6.0, 2.4, up ? 2.2 : 1.6);
            canvas.Fill(content::kWhite);
            ellipse(8.6, up ? 3.0 : 6.0, 2.4, up ? 2.2 : 1.6);
            canvas.Fill(content::kSilver);
            ellipse(6.0, 5.5, 1.6, 2.4);
            canvas.Fill(content::kBlack);
        } else {
            ellipse(6.0, 5.0, 1.2, 1.2);
            canvas.Fill(content::kBlack);
        }
        IndexedPicture sprite = content::SnapToPalette(canvas, 128);
        content::AddOutline(sprite);
        sprites.push_back(content::PadWidthTo8(sprite));
    }
    return sprites;
}

// The notes he whistles in scene 5, white and ringed in black to read against the sea: an eighth
// note with its flag and a plain one, which take turns rising from his lips.
std::vector<IndexedPicture> NoteSprites() {
    std::vector<IndexedPicture> sprites;
    for (int kind = 0; kind < 2; kind++) {
        content::Canvas canvas(8, 11);
        cairo_t* cr = canvas.cr();
        cairo_save(cr);
        cairo_translate(cr, 3.0, 8.2);
        cairo_rotate(cr, -0.4);
        cairo_scale(cr, 2.1, 1.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        canvas.Fill(content::kWhite);
        cairo_rectangle(cr, 4.2, 1.0, 1.2, 7.0);
        canvas.Fill(content::kWhite);
        if (kind == 0) {
            cairo_move_to(cr, 5.4, 1.0);
            cairo_line_to(cr, 7.6, 3.4);
            cairo_line_to(cr, 7.0, 4.6);
            cairo_line_to(cr, 5.4, 3.0);
            cairo_close_path(cr);
            canvas.Fill(content::kWhite);
        }
        IndexedPicture sprite = content::SnapToPalette(canvas, 128);
        content::AddOutline(sprite);
        sprites.push_back(content::PadWidthTo8(sprite));
    }
    return sprites;
}

bool WriteSheet(const std::string& dir, const char* name,
                const std::vector<IndexedPicture>& sprites) {
    std::string error;
    if (!content::WriteSheetMember(dir, name, sprites, &error)) {
        std::fprintf(stderr, "make_stand: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

// STDPROP.BMP: the fly's three pictures (0 to 2), then the two notes (3, 4).
std::vector<IndexedPicture> Props() {
    std::vector<IndexedPicture> sprites = FlySprites();
    for (const IndexedPicture& note : NoteSprites()) sprites.push_back(note);
    return sprites;
}

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_stand MEMBERS_FOLDER | --list\n"
                     "Writes STDMAN.BMP and STDPROP.BMP into MEMBERS_FOLDER; --list prints\n"
                     "STDMAN.BMP's frames.\n");
        return argc == 2 ? 0 : 2;
    }
    const islander::IslanderSheet walk = islander::BuildIslanderSheet();
    const std::vector<Gesture> gestures = Gestures();
    std::vector<IndexedPicture> man;
    long pixels = 0;
    bool list = std::strcmp(argv[1], "--list") == 0;
    for (size_t i = 0; i < gestures.size(); i++) {
        bool cut = false;
        man.push_back(DrawGesture(gestures[i], walk, &cut));
        pixels += man.back().width / 2 * man.back().height;
        if (cut) std::fprintf(stderr, "make_stand: frame %zu (%s) is cut off\n", i, gestures[i].name);
        if (list)
            std::printf("%2zu %3dx%-3d %s\n", i, man.back().width, man.back().height,
                        gestures[i].name);
    }
    if (list) {
        std::printf("%zu frames, %ld bytes of pixels\n", man.size(), pixels);
        return 0;
    }
    const std::string dir = argv[1];
    return WriteSheet(dir, "STDMAN.BMP", man) && WriteSheet(dir, "STDPROP.BMP", Props()) ? 0
                                                                                               : 1;
}
