// make_walkstuf MEMBERS_DIR: draws WLKMAN.BMP (the islander pushing and sitting on the barrel,
// hauling, carrying and wading after the sack), WLKMAN2.BMP (dragging and heaving at the log,
// falling over) and WLKPROP.BMP (barrel, sack, coconuts, his floating hat, log, splashes).
// make_walkstuf --scripts FOLDER: also writes the frame-script texts WLKBARL.TTM.txt,
// WLKSACK.TTM.txt and WLKLOG.TTM.txt, whose sprite numbers and places follow these sheets.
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
    puppet::Part body =
        Rod({0, -4.5, kBarrelRadius}, {0, 4.5, kBarrelRadius}, kBarrelRadius, film::tone::kWood);
    body.paint = [turn](const puppet::Hit& hit) -> const puppet::Material* {
        const double x = hit.point.x, z = hit.point.z - kBarrelRadius;
        const double r = std::sqrt(x * x + z * z);
        // Iron hoops round the body, a dark rim round the end.
        if (hit.point.y > -5 &&
            (std::fabs(hit.point.y + 2.5) < 1.0 || std::fabs(hit.point.y - 3) < 1.0))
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

// ---------------------------------------------------------------------------------------------
// What the scenes after the barrel share: where a point of his body comes out on the scene,
// and the palm's trunk in front of what passes behind it.

// The scene offset of a point of his world (east, north, up from his ground point), seen by the
// camera his pictures are drawn with: for a prop drawn apart from him that must follow his hands.
struct Offset {
    double dx = 0, dy = 0;
};
Offset Project(Vec3 p) {
    const puppet::ScreenOffset offset = puppet::Project(islander::IslanderCamera(), p);
    return {offset.right, offset.down};
}

Vec3 Mid(Vec3 a, Vec3 b) {
    return (a + b) * 0.5;
}

// The palm's trunk stands in front of whatever is on the ground behind it: the scene draws the
// island's own trunk again over him, what he drags and what drifts past on the sea behind it,
// below the crown and the holiday decoration (the island's sheet is loaded in slot 3).
void TrunkInFront(Ttm& ttm) {
    ttm.Raw("CLIP 442 203 463 292");
    ttm.Raw("SPRITE 442 148 13 3");
    ttm.Raw("CLIP -500 -500 1200 1000");
}

// ---------------------------------------------------------------------------------------------
// The sack of coconuts.

// Grey sailcloth, so that the sack reads against the sand, the sea and his white shirt.
constexpr puppet::Material kCanvas = {content::kSilver, content::kGrey, content::kGrey};

// A sack hanging from its tied neck along `hang`: fill 1 bulges with coconuts, 0 is a limp empty
// bag; torn, its bottom gapes dark where the coconuts fall out.
void AddSack(Figure& figure, Vec3 neck, Vec3 hang, double fill, bool torn) {
    const Vec3 a = puppet::Normalized(hang);
    Vec3 b = puppet::Cross(a, {0.35, 1.0, 0.2});
    b = puppet::Normalized(b);
    const Vec3 c = puppet::Cross(a, b);
    const double length = 8.0 + 2.0 * fill, width = 3.4 + 4.6 * fill;
    const Vec3 centre = neck + a * (length + 1.8);
    puppet::Part body;
    body.kind = puppet::Part::Kind::kEllipsoid;
    body.centre = centre;
    body.axes[0] = b;
    body.axes[1] = c;
    body.axes[2] = a;
    body.radii = {width, width * 0.92, length};
    body.material = kCanvas;
    if (torn) {
        body.paint = [centre, a, length](const puppet::Hit& hit) -> const puppet::Material* {
            // The split along the seam at the bottom.
            if (puppet::Dot(hit.point - centre, a) > length * 0.62) return &film::tone::kDarkWood;
            return &kCanvas;
        };
    }
    figure.parts.push_back(body);
    // Coconuts showing as bulges under the cloth, as many as are left in it.
    const int lumps = static_cast<int>(std::lround(fill * 4));
    for (int k = 0; k < lumps; k++) {
        const double angle = 0.9 + k * 1.7;
        const Vec3 at = centre + b * (width * 0.62 * std::cos(angle)) +
                        c * (width * 0.62 * std::sin(angle)) + a * (length * (k % 2 ? 0.3 : -0.25));
        figure.parts.push_back(Ball(at, {3.3, 3.3, 3.3}, kCanvas));
    }
    // The neck, gathered and tied with a cord.
    figure.parts.push_back(Rod(neck - a * 1.2, neck + a * 2.2, 1.5, kCanvas));
    figure.parts.push_back(Ball(neck + a * 1.4, {1.9, 1.9, 1.1}, film::tone::kDarkWood));
}

// A coconut: a brown ball with its three dark eyes, turned `roll` about the east axis (it rolls
// north, down the bank); sunk `sink` into the water, cut at the surface.
Figure Coconut(double roll, double sink) {
    constexpr double kRadius = 3.3;
    Figure figure;
    puppet::Part nut = Ball({0, 0, kRadius}, {kRadius, kRadius, kRadius}, film::tone::kCoconut);
    const Vec3 eyes = {0.25, -std::cos(roll), std::sin(roll)};
    nut.paint = [eyes](const puppet::Hit& hit) -> const puppet::Material* {
        if (puppet::Dot(hit.normal, puppet::Normalized(eyes)) > 0.88) return &film::tone::kDarkWood;
        return &film::tone::kCoconut;
    };
    figure.parts.push_back(nut);
    if (sink > 0) {
        figure.placement.shift = {0, 0, -sink};
        figure.cutBelow = true;
        figure.cutHeight = 0;
    }
    return figure;
}

// The sack on the water, floating low, a little turned each bob.
Figure FloatingSack(double tilt, double sink) {
    Figure figure;
    AddSack(figure, {-9, 0, 4.5}, {1, 0.1, -tilt}, 1.0, false);
    figure.placement.shift = {0, 0, -sink};
    figure.cutBelow = true;
    figure.cutHeight = 0;
    return figure;
}

// His hat alone, floating on the water where he went under.
Figure FloatingHat(double sink) {
    BodyPose pose;
    pose.facing = 4;
    islander::Joints joints;
    Figure whole = Man(pose, &joints);
    Figure hat;
    // The hat is the last four parts of him: brim, band, crown and the shadow in its dent.
    hat.parts.assign(whole.parts.end() - 4, whole.parts.end());
    hat.placement.shift = {-joints.head.x, -joints.head.y, -(joints.head.z + 5.0) + 1.0 - sink};
    hat.cutBelow = true;
    hat.cutHeight = 0;
    return hat;
}

// ---------------------------------------------------------------------------------------------
// Entry 78: the sack of coconuts.

// A load slung over his right shoulder: that hand up behind his head holds its neck, the left
// arm hangs; he is bent under it.
BodyPose Loaded(BodyPose pose) {
    pose.armSwing[1] = 2.75;
    pose.elbowBend[1] = 2.3;
    pose.armSpread[1] = 0.05;
    pose.armSwing[0] = 0.25 + pose.armSwing[0] * 0.5;
    pose.elbowBend[0] = 0.5;
    pose.armSpread[0] = 0.15;
    pose.lean += 0.32;
    pose.hipHeight -= 0.8;
    pose.headNod = -0.15;
    return pose;
}

// Where a sack hangs behind his back from his hands: down and back from them.
Vec3 HangBehind(const islander::Joints& joints) {
    return joints.forward * -0.45 + Vec3{0, 0, -1};
}

// The sack's lowest point, where the coconuts fall out of the split.
Vec3 SackBottom(Vec3 neck, Vec3 hang, double fill) {
    const double length = 8.0 + 2.0 * fill;
    return neck + puppet::Normalized(hang) * (2 * length + 1.8);
}

struct SackSprites {
    int reach, pull, crouch, strain, lift, swing, stagger;
    int trudge[8];
    Vec3 trudgeHands[8];  // the hands' middle in each, which the sack drawn apart follows
    int hitch;
    Vec3 hitchHands;
    int lookBack;
    Vec3 lookHands;
    int peer, show, turn;
    int wade[9];
    Vec3 reachHands, pullHands, crouchHands;
    Vec3 neck, hang;  // of the sack drawn apart, as in trudge frame 0
    // Props.
    int floating[2], lying;
    int onBack[6];  // with 5 coconuts left down to none
    int nutRoll[4], nutFloat[3], hat[3], plop[3];
};

constexpr double kWadeDepth[9] = {2, 7, 13, 19, 25, 31, 37, 43, 49};

void DrawSackSprites(Sheet& man, Sheet& prop, SackSprites& k) {
    islander::Joints joints;
    {
        // Reaching down the bank for the sack on the water.
        BodyPose pose;
        pose.facing = 5;
        pose.lean = 0.85;
        pose.hipHeight = 21.5;
        pose.footAlong[0] = -4;
        pose.footAlong[1] = 4;
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = 0.75;
            pose.elbowBend[side] = 0.2;
        }
        pose.headNod = -0.3;
        k.reach = man.AddFigure(Man(pose, &joints));
        k.reachHands = Mid(joints.hand[0], joints.hand[1]);
    }
    {
        // Leaning back, pulling it up onto the sand.
        BodyPose pose;
        pose.facing = 5;
        pose.lean = -0.3;
        pose.hipHeight = 22;
        pose.footAlong[0] = -7;
        pose.footAlong[1] = 2;
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = 0.85;
            pose.elbowBend[side] = 0.25;
        }
        pose.mouthOpen = true;
        k.pull = man.AddFigure(Man(pose, &joints));
        k.pullHands = Mid(joints.hand[0], joints.hand[1]);
    }
    {
        // Crouched over it, hands on its neck.
        BodyPose pose;
        pose.facing = 5;
        pose.lean = 0.6;
        pose.hipHeight = 15.5;
        pose.footAlong[0] = -3;
        pose.footAlong[1] = 4;
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = 0.55;
            pose.elbowBend[side] = 0.3;
        }
        k.crouch = man.AddFigure(Man(pose, &joints));
        k.crouchHands = Mid(joints.hand[0], joints.hand[1]);
        // Straining at it: it does not come up the first time.
        pose.hipHeight = 17.0;
        pose.lean = 0.35;
        pose.mouthOpen = true;
        pose.eyesClosed = true;
        pose.headNod = -0.35;
        k.strain = man.AddFigure(Man(pose));
    }
    {
        // Up with it to his chest, knees still bent.
        BodyPose pose;
        pose.facing = 5;
        pose.lean = -0.1;
        pose.hipHeight = 22.5;
        pose.footAlong[0] = -2.5;
        pose.footAlong[1] = 3;
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = 0.9;
            pose.elbowBend[side] = 1.3;
        }
        pose.mouthOpen = true;
        Figure figure = Man(pose, &joints);
        AddSack(figure, Mid(joints.hand[0], joints.hand[1]), joints.forward * 0.3 + Vec3{0, 0, -1},
                1.0, false);
        k.lift = man.AddFigure(figure);
    }
    {
        // Swinging it over his shoulder as he turns toward the west.
        BodyPose pose;
        pose.facing = 3.5;
        pose.lean = 0.1;
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = 2.5;
            pose.elbowBend[side] = 1.7;
        }
        Figure figure = Man(pose, &joints);
        AddSack(figure, Mid(joints.hand[0], joints.hand[1]),
                joints.forward * -0.9 + Vec3{0, 0, -0.6}, 1.0, false);
        k.swing = man.AddFigure(figure);
    }
    {
        // It lands on his back: knees buckle under it.
        BodyPose pose = Loaded(BodyPose{});
        pose.facing = 2;
        pose.hipHeight = 20.5;
        pose.lean += 0.2;
        pose.footAlong[0] = -4;
        pose.footAlong[1] = 4;
        pose.eyesClosed = true;
        Figure figure = Man(pose, &joints);
        AddSack(figure, joints.hand[1], HangBehind(joints), 1.0, false);
        k.stagger = man.AddFigure(figure);
    }
    // The trudge west: short heavy steps, bent under the load; the sack is drawn apart, as full
    // as it still is.
    for (int i = 0; i < 8; i++) {
        BodyPose pose = Loaded(Stride(2, i, 8, 5.0));
        Figure figure = Man(pose, &joints);
        k.trudge[i] = man.AddFigure(figure);
        k.trudgeHands[i] = joints.hand[1];
        if (i == 0) {
            k.neck = k.trudgeHands[0];
            k.hang = HangBehind(joints);
        }
    }
    {
        // A hop to hitch the load higher.
        BodyPose pose = Loaded(BodyPose{});
        pose.facing = 2;
        pose.hipHeight = 21;
        pose.footAlong[0] = -1.5;
        pose.footAlong[1] = 1.5;
        k.hitch = man.AddFigure(Man(pose, &joints));
        k.hitchHands = joints.hand[1];
    }
    {
        // Upright, looking back over his shoulder at the light sack.
        BodyPose pose = Loaded(BodyPose{});
        pose.facing = 2;
        pose.lean = 0.05;
        pose.hipHeight = 24.2;
        pose.headTurn = -1.3;
        pose.headNod = 0.2;
        k.lookBack = man.AddFigure(Man(pose, &joints));
        k.lookHands = joints.hand[1];
    }
    {
        // Facing us, holding the empty sack open and peering into it.
        BodyPose pose;
        pose.facing = 0;
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = 1.05;
            pose.elbowBend[side] = 0.8;
            pose.armSpread[side] = 0.05;
        }
        pose.headNod = 0.55;
        Figure figure = Man(pose, &joints);
        AddSack(figure, Mid(joints.hand[0], joints.hand[1]), joints.forward * 0.35 + Vec3{0, 0, -1},
                0.0, true);
        k.peer = man.AddFigure(figure);
    }
    {
        // Holding it up to us by a corner, the other hand out: nothing left.
        BodyPose pose;
        pose.facing = 0;
        pose.armSwing[1] = 2.1;
        pose.elbowBend[1] = 0.3;
        pose.armSpread[1] = 0.25;
        pose.armSwing[0] = 0.8;
        pose.elbowBend[0] = 0.9;
        pose.armSpread[0] = 0.95;
        pose.mouthOpen = true;
        pose.headNod = -0.1;
        Figure figure = Man(pose, &joints);
        AddSack(figure, joints.hand[1], Vec3{0.1, -0.2, -1}, 0.0, true);
        k.show = man.AddFigure(figure);
    }
    {
        // Turning north to the sea, the empty sack slung over his shoulder again.
        BodyPose pose = Loaded(BodyPose{});
        pose.facing = 3;
        pose.lean = 0.1;
        Figure figure = Man(pose, &joints);
        AddSack(figure, joints.hand[1], HangBehind(joints), 0.0, true);
        k.turn = man.AddFigure(figure);
    }
    // Wading out into the sea behind the island, deeper each step, the sack on his back.
    for (int i = 0; i < 9; i++) {
        BodyPose pose = Loaded(Stride(4, (i * 3) % 8, 8, 6.0));
        pose.lean = 0.15;
        if (i >= 6) {
            // The last steps: arms up out of the water, the sack let go of.
            for (int side = 0; side < 2; side++) {
                pose.armSwing[side] = 2.7;
                pose.elbowBend[side] = 0.5;
                pose.armSpread[side] = 0.4;
            }
        }
        Figure figure = Man(pose, &joints);
        if (i < 6) AddSack(figure, joints.hand[1], HangBehind(joints), 0.0, true);
        figure.placement.shift = {0, 0, -kWadeDepth[i]};
        figure.cutBelow = true;
        figure.cutHeight = 0;
        k.wade[i] = man.AddFigure(figure);
    }

    for (int i = 0; i < 2; i++)
        k.floating[i] = prop.AddFigure(FloatingSack(0.15 * (i ? -1 : 1), 3.0 + i));
    {
        Figure lying;
        AddSack(lying, {-9, 0, 4.2}, {1, 0.1, -0.05}, 1.0, false);
        k.lying = prop.AddFigure(lying);
    }
    for (int left = 0; left <= 5; left++) {
        Figure sack;
        AddSack(sack, k.neck, k.hang, left / 5.0, left < 5);
        k.onBack[left] = prop.AddFigure(sack);
    }
    for (int i = 0; i < 4; i++) k.nutRoll[i] = prop.AddFigure(Coconut(i * kPi / 2, 0));
    for (int i = 0; i < 3; i++) k.nutFloat[i] = prop.AddFigure(Coconut(0.4 + i, 2.6 + 1.4 * i));
    for (int i = 0; i < 3; i++) k.hat[i] = prop.AddFigure(FloatingHat(i * 1.2));
    for (int i = 0; i < 3; i++) k.plop[i] = prop.AddPicture(Splash(i, 2), 12, 16);
}

// The scene's clock and the coconuts on their way from the split sack into the sea: each page
// draws every coconut where it is at the page's start and sounds what happens to one during it.
class SackFilm {
  public:
    SackFilm(const SackSprites& k, Ttm& ttm) : k_(k), ttm_(ttm) {}

    struct Nut {
        int dropAt;     // scene tick it falls out
        double x, y;    // where it lands on the sand
        double height;  // how high above that it falls from
        double drift;   // pixels west per second on the water
        int sinkAt = 1 << 30;
    };
    std::vector<Nut> nuts;
    int now = 0;
    bool sounded = false;  // whether the coconuts sound on the page being drawn

    // Draws the coconuts, then whatever `him` draws, and ends the page after `ticks`.
    template <typename F>
    void Page(int ticks, F him) {
        bool thump = false, plop = false;
        for (const Nut& nut : nuts) DrawNut(nut, ticks, &thump, &plop);
        if (thump) ttm_.Sound(5);
        if (plop) ttm_.Sound(2);
        // A second sound on the page would cut the coconut's short.
        sounded = thump || plop;
        him();
        TrunkInFront(ttm_);
        ttm_.Next(ticks);
        now += ticks;
    }
    void Last(int ticks) {
        for (const Nut& nut : nuts) DrawNut(nut, ticks, nullptr, nullptr);
        TrunkInFront(ttm_);
        ttm_.EndSequence(ticks);
    }

  private:
    static constexpr int kFall = 9, kRoll = 24, kWater = 279;
    bool During(int event, int ticks) const { return event >= now && event < now + ticks; }

    void DrawNut(const Nut& nut, int ticks, bool* thump, bool* plop) {
        const int d = now - nut.dropAt;
        if (thump && During(nut.dropAt + kFall, ticks)) *thump = true;
        if (plop && During(nut.dropAt + kFall + kRoll, ticks)) *plop = true;
        if (d < 0) return;
        if (d < kFall) {
            const double t = static_cast<double>(d) / kFall;
            ttm_.Draw(2, k_.nutRoll[0], nut.x, nut.y - nut.height * (1 - t * t));
            return;
        }
        if (d < kFall + kRoll) {
            // Rolling north over the sand and down the bank.
            const double t = static_cast<double>(d - kFall) / kRoll;
            ttm_.Draw(2, k_.nutRoll[(d / 5) % 4], nut.x - t * 2, nut.y + (kWater - nut.y) * t);
            return;
        }
        const int w = d - kFall - kRoll;  // ticks on the water
        const double x = nut.x - 2 - nut.drift * w / 62.5;
        // Out from the bank on the swell, and along it to the west.
        const double y = kWater - 1 - std::min(11.0, w / 62.5 * 2.2);
        if (now < nut.sinkAt) {
            ttm_.Draw(2, k_.nutFloat[(w / 18) % 2], x, y);
            if (w < 30) ttm_.Draw(2, k_.plop[w / 10], x, kWater);
            return;
        }
        const int s = now - nut.sinkAt;
        if (s < 12)
            ttm_.Draw(2, k_.nutFloat[2], x, y);
        else if (s < 40)
            ttm_.Draw(2, k_.plop[s < 26 ? 1 : 2], x, y + 1);
    }

    const SackSprites& k_;
    Ttm& ttm_;
};

// Entry 78, spot 1 facing north-east, the island at its lower fixed place; he ends out of sight.
// A sack drifts in on the sea behind the island; he walks up to the bank to meet it, hauls it out,
// hoists it onto his back and trudges west along the bank with it. The sack splits and the
// coconuts drop out behind him one after another and roll down the bank into the sea. At the end
// of the bank he finds the sack empty, sees them bobbing out there and wades in after them,
// deeper and deeper, until only his hat is left, and then not even that.
void WriteSackScene(const SackSprites& k, const Sheet& man, const Sheet& prop, const Sheet& scenery,
                    Ttm& ttm) {
    ttm.BeginSequence(1, "the sack of coconuts that splits on the way", {&man, &prop, &scenery});
    SackFilm film(k, ttm);
    const double spot5x = 411, spot5y = 282;
    // The sack's neck comes to his hands as he reaches down the bank.
    const Offset reach = Project({k.reachHands.x, k.reachHands.y, 0});
    const Offset neckOfFloating = Project({-9, 0, 0});
    const double floatX = spot5x + reach.dx - neckOfFloating.dx, floatY = 279;

    ttm.Comment("he stands as the walk left him; a sack drifts in from the east on the sea behind");
    ttm.Comment("the island, past the palm, to the bank in front of him");
    for (int i = 0; i < 52; i++) {
        const double t = std::min(1.0, i / 44.0);
        film.Page(12, [&] {
            ttm.Draw(2, k.floating[(i / 2) % 2], 600 + (floatX - 600) * t,
                     262 + (floatY - 262) * t);
            ttm.Walk(18, true, 300, 239);
        });
    }
    ttm.Comment("he walks up to the bank to meet it: the walk's own leg from spot 1 to spot 5");
    struct WalkFrame {
        int sprite, x, y;
    };
    const WalkFrame leg1[] = {{19, 306, 238}, {20, 322, 235}, {21, 322, 233}, {22, 326, 232},
                              {23, 332, 227}, {11, 339, 223}, {19, 345, 223}, {20, 358, 222},
                              {21, 356, 221}, {22, 361, 221}, {23, 366, 217}, {11, 372, 215},
                              {19, 377, 215}, {20, 387, 213}, {21, 385, 213}, {22, 390, 213}};
    int step = 0;
    for (const WalkFrame& f : leg1) {
        film.Page(6, [&] {
            ttm.Draw(2, k.floating[(step++ / 3) % 2], floatX, floatY);
            ttm.Walk(f.sprite, true, f.x, f.y);
        });
    }
    for (int i = 0; i < 2; i++)
        film.Page(10, [&] {
            ttm.Draw(2, k.floating[i], floatX, floatY);
            ttm.Walk(18, true, 395, 209);
        });

    ttm.Comment("he reaches down the bank for it and hauls it up onto the sand");
    const Offset pull = Project({k.pullHands.x, k.pullHands.y, 0});
    const double lyingX = spot5x + pull.dx - neckOfFloating.dx, lyingY = spot5y + pull.dy + 0.5;
    for (int i = 0; i < 3; i++)
        film.Page(12, [&] {
            ttm.Draw(2, k.floating[i % 2], floatX, floatY);
            ttm.Draw(1, k.reach, spot5x, spot5y);
        });
    film.Page(14, [&] {
        ttm.Draw(2, k.floating[0], (floatX + lyingX) / 2, (floatY + lyingY) / 2 - 0.5);
        ttm.Draw(1, k.pull, spot5x, spot5y);
    });
    film.Page(10, [&] {
        ttm.Draw(2, k.floating[1], (floatX + lyingX) / 2, (floatY + lyingY) / 2 - 0.5);
        ttm.Draw(1, k.reach, spot5x, spot5y);
    });
    film.Page(16, [&] {
        ttm.Draw(2, k.lying, lyingX, lyingY);
        ttm.Draw(1, k.pull, spot5x - 0.5, spot5y + 0.5);
        ttm.Sound(5);
    });
    film.Page(14, [&] {
        ttm.Draw(2, k.lying, lyingX, lyingY);
        ttm.Draw(1, k.pull, spot5x - 0.5, spot5y + 0.5);
    });

    ttm.Comment("he crouches over it, heaves it up to his chest and swings it onto his back");
    const Offset crouch = Project({k.crouchHands.x, k.crouchHands.y, 0});
    const double gx = lyingX + neckOfFloating.dx - crouch.dx, gy = spot5y + 1;
    film.Page(20, [&] {
        ttm.Draw(2, k.lying, lyingX, lyingY);
        ttm.Draw(1, k.crouch, gx, gy);
    });
    for (int i = 0; i < 2; i++) {
        film.Page(14, [&] {
            ttm.Draw(2, k.lying, lyingX, lyingY);
            ttm.Draw(1, k.strain, gx, gy);
        });
        film.Page(12, [&] {
            ttm.Draw(2, k.lying, lyingX, lyingY);
            ttm.Draw(1, k.crouch, gx, gy);
        });
    }
    film.Page(18, [&] { ttm.Draw(1, k.lift, gx, gy); });
    film.Page(9, [&] { ttm.Draw(1, k.swing, gx, gy); });
    film.Page(20, [&] {
        ttm.Draw(1, k.stagger, gx, gy);
        ttm.Sound(5);
    });
    film.Page(14, [&] { ttm.Draw(1, k.stagger, gx - 1, gy); });

    ttm.Comment(
        "he trudges west along the bank under it; the sack splits and the coconuts drop out");
    const double endX = 332, endY = 292;
    const int trudgePages = 70;
    int left = 5;
    bool torn = false;
    const int dropPages[] = {17, 28, 38, 50, 61};
    auto sackAt = [&](double x, double y, const Vec3& hands) {
        const Offset o = Project(hands - k.neck);
        ttm.Draw(2, k.onBack[torn ? left : 5], x + o.dx, y + o.dy);
    };
    for (int p = 0; p < trudgePages; p++) {
        const double t = static_cast<double>(p) / (trudgePages - 1);
        const double x = gx + (endX - gx) * t, y = gy + (endY - gy) * t;
        const int frame = p % 8;
        if (p == 13) torn = true;
        for (int n = 0; n < 5; n++) {
            if (dropPages[n] != p) continue;
            left--;
            const Vec3 bottom = SackBottom(k.trudgeHands[frame], k.hang, (left + 1) / 5.0);
            const Offset b = Project(bottom);
            // Out on the water they drift east, away from him.
            film.nuts.push_back({film.now, x + b.dx, y + 0.5, -b.dy - 3.5, -1.2 - n * 0.3});
        }
        if (p == 24 || p == 44) {
            ttm.Comment("he stops to hitch the load up, and trudges on");
            for (int h = 0; h < 2; h++)
                film.Page(12, [&] {
                    sackAt(x, y - (h ? 0 : 2), k.hitchHands);
                    ttm.Draw(1, k.hitch, x, y - (h ? 0 : 2));
                });
        }
        film.Page(16, [&] {
            sackAt(x, y, k.trudgeHands[frame]);
            ttm.Draw(1, k.trudge[frame], x, y);
            if ((frame == 0 || frame == 4) && !film.sounded) ttm.Sound(22);
        });
    }

    ttm.Comment("the sack hangs limp: he looks back over his shoulder, then into it");
    film.Page(12, [&] {
        sackAt(endX, endY - 2, k.hitchHands);
        ttm.Draw(1, k.hitch, endX, endY - 2);
    });
    film.Page(12, [&] {
        sackAt(endX, endY, k.hitchHands);
        ttm.Draw(1, k.hitch, endX, endY);
    });
    for (int i = 0; i < 3; i++)
        film.Page(20, [&] {
            sackAt(endX, endY, k.lookHands);
            ttm.Draw(1, k.lookBack, endX, endY);
        });
    for (int i = 0; i < 4; i++) film.Page(16, [&] { ttm.Draw(1, k.peer, endX, endY); });
    for (int i = 0; i < 6; i++) film.Page(16, [&] { ttm.Draw(1, k.show, endX, endY); });
    ttm.Comment("he turns to the sea and wades in after them, deeper with every step");
    for (int i = 0; i < 5; i++) film.Page(16, [&] { ttm.Draw(1, k.turn, endX, endY); });
    // Each coconut bobs under as he comes near.
    for (size_t n = 0; n < film.nuts.size(); n++)
        film.nuts[n].sinkAt = film.now + 90 + static_cast<int>(n) * 55;
    double wx = endX, wy = endY - 2;
    for (int i = 0; i < 9; i++) {
        for (int h = 0; h < 2; h++) {
            film.Page(26, [&] {
                ttm.Draw(1, k.wade[i], wx, wy);
                if (i == 0 && h == 0) ttm.Sound(22);
                if (i == 1 && h == 0) ttm.Sound(2);
            });
            // North-east, out toward the coconuts.
            wx += 1.3;
            wy -= 0.9;
        }
    }
    ttm.Comment("only his hat is left on the water; it bobs, and goes under too");
    for (int i = 0; i < 22; i++)
        film.Page(12, [&] {
            ttm.Draw(2, k.hat[(i / 2) % 2], wx, wy);
            if (i < 3) ttm.Draw(2, k.plop[1 + i / 2], wx, wy + 1);
        });
    film.Page(10, [&] {
        ttm.Draw(2, k.hat[2], wx, wy);
        ttm.Sound(2);
    });
    for (int i = 0; i < 3; i++) film.Page(12, [&] { ttm.Draw(2, k.plop[i], wx, wy + 1); });
    film.Page(14, [&] { ttm.Draw(2, k.plop[2], wx, wy + 1); });
    film.Last(20);
}

// ---------------------------------------------------------------------------------------------
// Entry 30: the log.

constexpr double kLogRadius = 4.8, kLogLength = 21;

// A short thick driftwood log lying east-west, its west end at the ground point (lifted `lift`
// off the sand while he drags it by that end); its grooves turn with `roll` as it rolls north
// down the bank; sunk `sink` into the water, cut at it.
Figure Log(double roll, double sink, double lift = 0) {
    Figure figure;
    const Vec3 west = {kLogRadius * 0.6, 0, kLogRadius + lift};
    const Vec3 east = {kLogLength - kLogRadius * 0.6, 0, kLogRadius};
    puppet::Part log = Rod(west, east, kLogRadius, film::tone::kBark);
    log.paint = [roll, lift](const puppet::Hit& hit) -> const puppet::Material* {
        const double along = std::clamp(hit.point.x / kLogLength, 0.0, 1.0);
        const double y = hit.point.y, z = hit.point.z - kLogRadius - lift * (1 - along);
        // The sawn ends show their rings.
        if (hit.point.x < kLogRadius * 0.6 || hit.point.x > kLogLength - kLogRadius * 0.6) {
            if (std::fabs(hit.normal.x) > 0.6) {
                const int ring = static_cast<int>(std::hypot(y, z) / 1.6);
                return ring % 2 ? &film::tone::kDarkWood : &film::tone::kWood;
            }
        }
        const double angle = std::atan2(z, y) + roll;
        if (std::fabs(std::sin(angle * 3 + hit.point.x * 0.15)) > 0.9)
            return &film::tone::kDarkWood;
        return &film::tone::kBark;
    };
    figure.parts.push_back(log);
    if (sink > 0) {
        figure.placement.shift = {0, 0, -sink};
        figure.cutBelow = true;
        figure.cutHeight = 0;
    }
    return figure;
}

struct LogSprites {
    int grip, drag[4], rest[2], heave[2], fallMid, fallFlat, lie, sitUp, crouch;
    double holdDx = 0;    // the log's west end ahead of his ground point while he holds it
    double holdLift = 0;  // and how high he lifts that end to drag it
    int log, held, logFloat[3], logRoll[3];
    int splash[3];  // the barrel's splashes
};

void DrawLogSprites(Sheet& man, Sheet& prop, LogSprites& k) {
    islander::Joints joints;
    auto armsForward = [](BodyPose& pose, double swing, double bend) {
        for (int side = 0; side < 2; side++) {
            pose.armSwing[side] = swing;
            pose.elbowBend[side] = bend;
            pose.armSpread[side] = 0.08;
        }
    };
    {
        // Bent double over the log's end, gripping it.
        BodyPose pose;
        pose.facing = 6;
        pose.lean = 0.75;
        pose.hipHeight = 20.5;
        pose.footAlong[0] = -3;
        pose.footAlong[1] = 3;
        armsForward(pose, 0.45, 0.15);
        k.grip = man.AddFigure(Man(pose));
    }
    // Dragging it backwards: leaning back against it, short steps back.
    for (int i = 0; i < 4; i++) {
        BodyPose pose = Stride(6, i * 2, 8, 5.0);
        pose.lean = -0.32 - (i % 2) * 0.06;
        pose.hipHeight -= 2.0;
        armsForward(pose, 0.5, 0.1);
        pose.mouthOpen = i % 2 == 1;
        Figure figure = Man(pose, &joints);
        k.drag[i] = man.AddFigure(figure);
        if (i == 0) {
            const Vec3 hands = Mid(joints.hand[0], joints.hand[1]);
            k.holdDx = Project({hands.x, 0, 0}).dx;
            k.holdLift = std::clamp(hands.z - 1.6 * kLogRadius, 0.0, 6.0);
        }
    }
    for (int i = 0; i < 2; i++) {
        // Hands on his knees, puffing; then up a little, breathing in.
        BodyPose pose;
        pose.facing = 6;
        pose.lean = i ? 0.35 : 0.6;
        pose.hipHeight = i ? 23 : 21.5;
        pose.footAlong[0] = -2.5;
        pose.footAlong[1] = 2.5;
        armsForward(pose, 0.55, 0.1);
        pose.mouthOpen = i == 0;
        pose.eyesClosed = i == 0;
        pose.headNod = i ? -0.2 : 0.3;
        k.rest[i] = man.AddFigure(Man(pose));
    }
    for (int i = 0; i < 2; i++) {
        // Heaving with all his weight, heels dug in ahead of him.
        BodyPose pose;
        pose.facing = 6;
        pose.lean = i ? -0.5 : -0.65;
        pose.hipHeight = i ? 20 : 19;
        pose.footAlong[0] = 4;
        pose.footAlong[1] = 7.5;
        armsForward(pose, 0.95 + 0.1 * i, 0.0);
        pose.eyesClosed = i == 0;
        pose.mouthOpen = i == 1;
        pose.headNod = -0.3;
        k.heave[i] = man.AddFigure(Man(pose));
    }
    {
        // It gives: he topples backwards, tipped about his heels...
        BodyPose pose;
        pose.facing = 6;
        pose.footAlong[0] = 4;
        pose.footAlong[1] = 7;
        armsForward(pose, 1.6, 0.2);
        pose.mouthOpen = true;
        Figure figure = Man(pose);
        figure.placement.axis = {0, 1, 0};
        figure.placement.angle = -0.75;
        k.fallMid = man.AddFigure(figure);
        // ...and lands on his back, legs and arms in the air.
        pose.footAlong[0] = 12;
        pose.footAlong[1] = 15;
        pose.footLift[0] = 3;
        pose.footLift[1] = 6;
        armsForward(pose, 2.2, 0.3);
        figure = Man(pose);
        figure.placement.axis = {0, 1, 0};
        figure.placement.angle = -kPi / 2;
        figure.placement.shift = {0, 0, 5.2};
        k.fallFlat = man.AddFigure(figure);
        // Flat out, dazed.
        BodyPose flat;
        flat.facing = 6;
        flat.eyesClosed = true;
        armsForward(flat, 0.3, 0.1);
        figure = Man(flat);
        figure.placement.axis = {0, 1, 0};
        figure.placement.angle = -kPi / 2;
        figure.placement.shift = {0, 0, 5.2};
        k.lie = man.AddFigure(figure);
    }
    {
        // Sitting up where his hips landed, then crouched to get up.
        BodyPose pose;
        pose.facing = 6;
        pose.sitting = true;
        pose.hipHeight = 5.5;
        pose.footAlong[0] = 19;
        pose.footAlong[1] = 17;
        armsForward(pose, -0.5, 0.3);
        pose.headNod = 0.2;
        k.sitUp = man.AddFigure(Man(pose));
        BodyPose crouch;
        crouch.facing = 6;
        crouch.hipHeight = 14;
        crouch.lean = 0.7;
        crouch.footAlong[0] = -2;
        crouch.footAlong[1] = 4;
        armsForward(crouch, 0.5, 0.3);
        k.crouch = man.AddFigure(Man(crouch));
    }
    k.log = prop.AddFigure(Log(0, 0));
    k.held = prop.AddFigure(Log(0, 0, k.holdLift));
    for (int i = 0; i < 3; i++) k.logFloat[i] = prop.AddFigure(Log(0.5 + i * 0.8, 3.5 + 2.2 * i));
    for (int i = 0; i < 3; i++) k.logRoll[i] = prop.AddFigure(Log(-(i + 1) * 0.9, 0));
}

// Entry 30, spot 4 facing west to spot 5 facing east. A log drifts ashore behind him; he turns,
// grips it and drags it backwards along the bank toward the middle, stops to get his breath
// back, drags on until its end snags in the palm's grass, heaves at it in vain, heaves once more,
// it gives and he falls flat on his back. He gets up and drags it on to where he wants it, and
// as he lets go it rolls down the bank into the sea, where it floats off and sinks.
void WriteLogScene(const LogSprites& k, const Sheet& man, const Sheet& prop, const Sheet& scenery,
                   Ttm& ttm) {
    const std::vector<const Sheet*> sheets = {&man, &prop, &scenery};
    const double spot4x = 496, spot4y = 288, spot5x = 411, spot5y = 282;
    // His ground on the line between the spots, and the log's west end at his hands.
    auto groundY = [&](double x) {
        return spot4y + (x - spot4x) * (spot5y - spot4y) / (spot5x - spot4x);
    };
    auto logY = [&](double x) { return groundY(x) - 1.5; };
    auto page = [&](int ticks) {
        TrunkInFront(ttm);
        ttm.Next(ticks);
    };
    // A heavy log: under a pixel a page, a page every quarter of a second.
    auto dragFrom = [&](double from, double to, int& frame) {
        const int pages = static_cast<int>(std::lround((from - to) / 0.8));
        for (int p = 1; p <= pages; p++) {
            const double x = from + (to - from) * p / pages;
            ttm.Draw(2, k.held, x + k.holdDx, logY(x));
            ttm.Draw(1, k.drag[frame++ % 4], x, groundY(x));
            page(16);
        }
    };

    ttm.BeginSequence(1, "a log drifts in; he drags it toward the palm", sheets);
    const double logX0 = spot4x + k.holdDx + 6;
    ttm.Comment("he stands as the walk left him; a log drifts in on the sea behind him");
    for (int i = 0; i < 30; i++) {
        const double t = std::min(1.0, i / 27.0);
        ttm.Draw(2, k.logFloat[(i / 2) % 2], 575 + (logX0 - 575) * t, 266 + (281 - 266) * t);
        ttm.Walk(0, true, 465, 217);
        page(12);
    }
    ttm.Comment("it bumps aground on the bank; he turns round to it");
    const int turn[][3] = {
        {0, 465, 217}, {18, 479, 216}, {15, 479, 217}, {18, 480, 215}, {0, 485, 217}};
    for (int i = 0; i < 5; i++) {
        ttm.Draw(2, k.log, logX0, 283);
        if (i == 0) ttm.Sound(5);
        ttm.Walk(turn[i][0], i == 0 || i == 3, turn[i][1], turn[i][2]);
        page(i == 0 ? 16 : i == 4 ? 20 : 8);
    }
    ttm.Comment("he bends, grips its end and drags it backwards");
    for (int i = 0; i < 2; i++) {
        ttm.Draw(2, k.log, logX0 - (i ? 6 : 0), i ? logY(spot4x) : 283);
        ttm.Draw(1, k.grip, spot4x, spot4y);
        page(14);
    }
    int frame = 0;
    dragFrom(spot4x, 484, frame);
    ttm.Comment("he drops it and puffs");
    ttm.Draw(2, k.log, 484 + k.holdDx, logY(484));
    ttm.Draw(1, k.rest[0], 484, groundY(484));
    ttm.Sound(5);
    page(22);
    ttm.Draw(2, k.log, 484 + k.holdDx, logY(484));
    ttm.Draw(1, k.rest[0], 484, groundY(484));
    ttm.Sound(10);
    TrunkInFront(ttm);
    ttm.EndSequence(30);

    ttm.BeginSequence(2, "he gets his breath back (played over)", sheets);
    for (int i = 0; i < 2; i++) {
        ttm.Draw(2, k.log, 484 + k.holdDx, logY(484));
        ttm.Draw(1, k.rest[i], 484, groundY(484));
        if (i == 0) {
            page(22);
        } else {
            TrunkInFront(ttm);
            ttm.EndSequence(20);
        }
    }

    ttm.BeginSequence(3, "he drags on until it snags behind the palm", sheets);
    for (int i = 0; i < 2; i++) {
        ttm.Draw(2, k.log, 484 + k.holdDx, logY(484));
        ttm.Draw(1, k.grip, 484, groundY(484));
        page(12);
    }
    // Behind the palm its far end catches in the roots of the grass at the palm's foot.
    const double snagX = 425;
    dragFrom(484, snagX, frame);
    ttm.Comment("it stops dead: a tug, and another");
    for (int i = 0; i < 3; i++) {
        ttm.Draw(2, k.held, snagX + k.holdDx, logY(snagX));
        ttm.Draw(1, k.drag[i % 2], snagX - (i % 2), groundY(snagX));
        if (i < 2) page(12);
    }
    TrunkInFront(ttm);
    ttm.EndSequence(14);

    ttm.BeginSequence(4, "he heaves at it, and it does not budge (played over)", sheets);
    for (int i = 0; i < 2; i++) {
        ttm.Draw(2, k.held, snagX + k.holdDx, logY(snagX));
        ttm.Draw(1, k.heave[i], snagX - 1, groundY(snagX));
        if (i == 0) {
            page(22);
        } else {
            TrunkInFront(ttm);
            ttm.EndSequence(16);
        }
    }

    ttm.BeginSequence(5, "it gives, he falls on his back, gets up and drags it to its place",
                      sheets);
    ttm.Comment("one more heave, held");
    ttm.Draw(2, k.held, snagX + k.holdDx, logY(snagX));
    ttm.Draw(1, k.heave[0], snagX - 1, groundY(snagX));
    page(36);
    ttm.Comment("it comes free all at once and he goes over backwards");
    const double freeX = snagX - 5;
    const double sitX = snagX - 27;
    ttm.Draw(2, k.log, freeX + k.holdDx, logY(freeX));
    ttm.Draw(1, k.fallMid, snagX - 1, groundY(snagX));
    page(6);
    ttm.Draw(2, k.log, freeX + k.holdDx, logY(freeX));
    ttm.Draw(1, k.fallFlat, snagX - 1, groundY(snagX));
    ttm.Sound(5);
    page(56);
    ttm.Draw(2, k.log, freeX + k.holdDx, logY(freeX));
    ttm.Draw(1, k.lie, snagX - 1, groundY(snagX));
    page(50);
    ttm.Comment("he sits up, gets to his feet and takes hold of it again");
    ttm.Draw(2, k.log, freeX + k.holdDx, logY(freeX));
    ttm.Draw(1, k.sitUp, sitX, groundY(sitX));
    page(40);
    ttm.Draw(2, k.log, freeX + k.holdDx, logY(freeX));
    ttm.Draw(1, k.crouch, sitX + 6, groundY(sitX + 6));
    page(18);
    ttm.Draw(2, k.log, freeX + k.holdDx, logY(freeX));
    ttm.Draw(1, k.grip, freeX, groundY(freeX));
    page(14);
    dragFrom(freeX, spot5x, frame);
    ttm.Comment("he lets go and straightens up; the log rolls down the bank into the sea");
    const double restX = spot5x + k.holdDx;
    ttm.Draw(2, k.log, restX, logY(spot5x));
    ttm.Draw(1, k.rest[1], spot5x, spot5y);
    page(16);
    for (int i = 0; i < 44; i++) {
        const double y = logY(spot5x);
        if (i < 4) {
            ttm.Draw(2, k.logRoll[std::min(i, 2)], restX - i * 0.5, y - i * 1.2);
        } else {
            // Out on the swell and off east past the palm, where he watches it go, lower in the
            // water the longer it soaks.
            const int stage = i < 18 ? 0 : i < 32 ? 1 : 2;
            ttm.Draw(2, k.logFloat[stage], restX - 2 + (i - 4) * 1.3,
                     277 - (i - 4) * 0.3 + (i % 2));
            if (i < 10) ttm.Draw(2, k.splash[(i - 4) / 2], restX + 10, 279);
            if (i == 4) ttm.Sound(2);
        }
        ttm.Walk(0, false, 400, 211);
        page(i < 4 ? 7 : 11);
    }
    ttm.Comment("it is gone; he stands looking at the water");
    for (int i = 0; i < 3; i++) {
        if (i < 2) ttm.Draw(2, k.splash[2], restX + 52, 266);
        ttm.Walk(0, false, 400, 211);
        if (i < 2) page(14);
    }
    TrunkInFront(ttm);
    ttm.EndSequence(30);
}

}  // namespace

// The sheets and what the scenes call their sprites.
struct Sheets {
    Sheet man{"WLKMAN.BMP"};
    Sheet prop{"WLKPROP.BMP"};
    // The log scene's pictures of him: WLKMAN.BMP is full.
    Sheet man2{"WLKMAN2.BMP"};
    // Not written: the island's own sheet, loaded for the palm's trunk.
    Sheet scenery{"BACKGRND.BMP"};
    // Barrel scene.
    int push[8];         // pushing east, a cycle of short steps
    int footOnBarrel;    // stopping it with his foot
    int turnToSit;       // half turned toward the south-east, stepping back onto it
    int sit[4];          // sitting on it, swinging his feet and breathing
    int rise;            // getting up, leaning forward off it
    int barrelRoll[8];   // the barrel on the sand, an eighth of a turn each
    int barrelFloat[3];  // bobbing in the water, deeper and deeper
    int splash[3];
    // Sack scene.
    SackSprites sack;
    // Log scene.
    LogSprites log;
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
    ttm.BeginSequence(1, "a barrel drifts in, he rolls it and sits on it",
                      {&s.man, &s.prop, &s.scenery});
    // He rolls it past the palm on the ground behind its foot, so every page ends with the
    // trunk drawn over him and the barrel, as the walk would hide him there.
    auto page = [&](int ticks) {
        TrunkInFront(ttm);
        ttm.Next(ticks);
    };
    // Standing as the walk left him; the barrel bobs in on the sea behind the island.
    for (int i = 0; i < 14; i++) {
        const double bx = 340 + (428 - 340) * std::min(1.0, i / 11.0);
        ttm.Draw(2, s.barrelFloat[0], bx, 276 + (i % 2));
        ttm.Walk(0, false, 400, 211);
        page(10);
    }
    ttm.Comment("he bends and pulls it up the bank onto the sand");
    const double pullY[] = {278, 280, 283, 284};
    for (int i = 0; i < 4; i++) {
        ttm.Draw(2, s.barrelRoll[(8 - i) % 8], 426, pullY[i]);
        ttm.Draw(1, s.push[0], spot5x - 2 + i * 0.5, spot5y);
        if (i == 3) ttm.Sound(5);
        page(9);
    }
    ttm.Comment("he rolls it east, the staves of its end turning");
    constexpr int kPushPages = 22;
    const double endX = 474, endY = 287;
    for (int i = 0; i <= kPushPages; i++) {
        const double t = static_cast<double>(i) / kPushPages;
        const double gx = spot5x + (endX - spot5x) * t, gy = spot5y + (endY - spot5y) * t;
        ttm.Draw(2, s.barrelRoll[i % 8], gx + 16, gy - 0.5);
        ttm.Draw(1, s.push[i % 8], gx, gy);
        page(6);
    }
    ttm.Comment("he stops it with his foot, and holds it there a moment");
    const double barrelX = endX + 16, barrelY = endY - 0.5;
    for (int i = 0; i < 4; i++) {
        ttm.Draw(2, s.barrelRoll[(kPushPages + 1) % 8], barrelX, barrelY);
        ttm.Draw(1, s.footOnBarrel, endX + 2, endY);
        if (i == 0) ttm.Sound(5);
        page(8);
    }
    ttm.Comment("he turns and sits down on it");
    const int resting = (kPushPages + 1) % 8;
    ttm.Draw(2, s.barrelRoll[resting], barrelX, barrelY);
    ttm.Draw(1, s.turnToSit, endX + 8, endY + 0.5);
    page(9);
    // Sitting, his ground point is the barrel's: the hips straight over it.
    const int sitOrder[] = {0, 0, 1, 0, 3, 0, 2, 2, 0, 1, 0, 3, 0, 0, 2, 2, 0, 0};
    for (int i = 0; i < 18; i++) {
        ttm.Draw(2, s.barrelRoll[resting], barrelX, barrelY);
        ttm.Draw(1, s.sit[sitOrder[i]], barrelX, barrelY + 0.5);
        if (i == 0) ttm.Sound(5);
        page(11);
    }
    ttm.Comment("he gets up and steps off it to where he stands");
    ttm.Draw(2, s.barrelRoll[resting], barrelX, barrelY);
    ttm.Draw(1, s.rise, barrelX + 3, barrelY + 1);
    page(9);
    ttm.Comment("the barrel rolls back down the bank behind him and bobs away on the sea");
    for (int i = 0; i < 20; i++) {
        if (i < 5) {
            ttm.Draw(2, s.barrelRoll[(resting + 8 - i) % 8], barrelX - i * 1.2, barrelY - i * 1.5);
        } else {
            const int stage = i < 8 ? 0 : i < 13 ? 1 : 2;
            ttm.Draw(2, s.barrelFloat[stage], barrelX - 6 - (i - 5) * 1.5,
                     277 - (i - 5) * 0.2 + (i % 2));
            if (i < 11) ttm.Draw(2, s.splash[(i - 5) / 2], barrelX - 6, 279);
            if (i == 5) ttm.Sound(2);
        }
        ttm.Walk(17, false, 480, 219);
        if (i == 19) break;
        page(i < 5 ? 6 : 9);
    }
    TrunkInFront(ttm);
    ttm.EndSequence(20);
    (void)spot4x;
    (void)spot4y;
}

int main(int argc, char** argv) {
    const bool scripts = argc == 3 && std::strcmp(argv[1], "--scripts") == 0;
    if (!(argc == 2 || scripts) || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(
            stderr,
            "usage: make_walkstuf MEMBERS_DIR\n"
            "       make_walkstuf --scripts FOLDER\n"
            "Draws WLKMAN.BMP, WLKMAN2.BMP and WLKPROP.BMP into MEMBERS_DIR, or writes the\n"
            "frame-script texts of the walking-stuff scenes into FOLDER.\n");
        return 2;
    }
    Sheets s;
    DrawBarrelSprites(s);
    DrawSackSprites(s.man, s.prop, s.sack);
    DrawLogSprites(s.man2, s.prop, s.log);
    for (int i = 0; i < 3; i++) s.log.splash[i] = s.splash[i];
    if (!scripts)
        return s.man.Write(argv[1]) && s.man2.Write(argv[1]) && s.prop.Write(argv[1]) ? 0 : 1;

    const std::string folder = argv[2];
    film::IslandRange anywhere;
    Ttm barrel("WLKBARL.TTM: entry 3, he rolls a barrel from the middle to the upper right",
               anywhere);
    WriteBarrelScene(s, barrel);
    std::fprintf(stderr, "WLKBARL: %d frames\n%s", barrel.FramesOf(1), barrel.problems().c_str());
    if (!film::WriteText(folder + "/WLKBARL.TTM.txt", barrel.Text())) return 1;
    film::IslandRange placeB;
    placeB.fixed = true;
    placeB.fixedDx = 0;
    placeB.fixedDy = 20;
    Ttm sack("WLKSACK.TTM: entry 78, the sack of coconuts that splits on the way", placeB);
    WriteSackScene(s.sack, s.man, s.prop, s.scenery, sack);
    std::fprintf(stderr, "WLKSACK: %d frames\n%s", sack.FramesOf(1), sack.problems().c_str());
    Ttm log("WLKLOG.TTM: entry 30, he drags a log from the upper right to the middle", anywhere);
    WriteLogScene(s.log, s.man2, s.prop, s.scenery, log);
    std::fprintf(stderr, "WLKLOG: %d frames\n%s",
                 log.FramesOf(1) + 5 * log.FramesOf(2) + log.FramesOf(3) + 4 * log.FramesOf(4) +
                     log.FramesOf(5),
                 log.problems().c_str());
    return film::WriteText(folder + "/WLKSACK.TTM.txt", sack.Text()) &&
                   film::WriteText(folder + "/WLKLOG.TTM.txt", log.Text())
               ? 0
               : 1;
}
