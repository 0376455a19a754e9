// Draws Tavi, the keeper's rock far out at sea, and the keeper Nela, for the away episodes:
//   NELAMAN.BMP   Nela standing, walking and acting (the puppet of content/islander, her own look)
//   TAVIPLAC.BMP  the rock, the lighthouse and its lamp and beams, the landing steps, crates,
//                 a rope coil, the bottle and the far sail
//   TAVISKY.BMP   the sky and the sea as dithered bands, by day and by night
// The away episodes have no island: every scene draws its whole setting from these.
//   make_tavi MEMBERS_FOLDER
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/common/pack_palette.h"
#include "content/islander/islander_poses.h"
#include "content/islander/islander_sheet.h"

namespace {

using archive_tools::IndexedPicture;
using islander::BodyPose;
using islander::Look;
using puppet::Material;
using puppet::Part;
using puppet::Vec3;
using namespace content;

constexpr double kPi = 3.14159265358979323846;

// Every sprite of NELAMAN.BMP is this size, with her ground point (between her feet) at
// (kAnchorX, kFeetRow) from its top left, plain or mirrored.
constexpr int kManWidth = 80;
constexpr int kManHeight = 104;
constexpr int kAnchorX = 40;
constexpr int kFeetRow = 98;

// Nela: slim and a little shorter than the islander, a thick dark braid, a long navy oilskin
// coat over grey trousers and black sea boots, bareheaded in all weathers.
Look NelaLook() {
    Look look;
    look.hair = Look::Hair::kBraid;
    look.hairColor = {kMaroon, kMaroon, kBlack};
    look.beard = false;
    look.hat = Look::Hat::kNone;
    look.top = Look::Top::kOilskin;
    look.topColor = {kBlue, kNavy, kNavy};
    look.legs = Look::Legs::kTrousers;
    look.legsColor = {kGrey, kGrey, kBlack};
    look.boots = true;
    look.tall = 0.93;
    look.broad = 0.86;
    return look;
}

Part Ball(Vec3 centre, double radius, Material material) {
    Part part;
    part.centre = centre;
    part.radii = {radius, radius, radius};
    part.material = material;
    part.group = 20;
    return part;
}

Part Rod(Vec3 a, Vec3 b, double radius, Material material) {
    Part part;
    part.kind = Part::Kind::kCapsule;
    part.a = a;
    part.b = b;
    part.radius = radius;
    part.material = material;
    part.group = 21;
    return part;
}

enum class Holds { kNothing, kDrawing, kSpyglass, kLanternUp, kLanternDown, kBottle, kBowl };

IndexedPicture Pose(const BodyPose& pose, Holds holds) {
    islander::Joints joints;
    puppet::Figure figure = islander::BuildPersonFigure(pose, NelaLook(), &joints);
    const Vec3 up = {0, 0, 1};
    const Vec3 between = (joints.hand[0] + joints.hand[1]) * 0.5;
    constexpr Material kBrass = {kYellow, kOlive, kOlive};
    constexpr Material kGlow = {kYellow, kYellow, kYellow};
    constexpr Material kIron = {kGrey, kBlack, kBlack};
    switch (holds) {
        case Holds::kNothing:
            break;
        case Holds::kDrawing: {
            // His drawing on sailcloth, unrolled between her hands and held up before her.
            Part cloth;
            cloth.centre = between + joints.forward * 1.5 + up * 3.0;
            cloth.axes[0] = joints.forward;
            cloth.axes[1] = joints.right;
            cloth.axes[2] = up;
            cloth.radii = {0.6, 6.5, 4.6};
            cloth.material = {kWhite, kSilver, kSilver};
            cloth.group = 20;
            figure.parts.push_back(cloth);
            break;
        }
        case Holds::kSpyglass: {
            // The brass spyglass from her right eye out to sea.
            const Vec3 eye = joints.head + joints.forward * 5.5 + joints.right * 2.6 + up * 1.2;
            figure.parts.push_back(Rod(eye, eye + joints.forward * 16.0, 1.5, kBrass));
            figure.parts.push_back(Rod(eye + joints.forward * 10.0, eye + joints.forward * 16.5,
                                       2.1, kBrass));
            break;
        }
        case Holds::kLanternUp:
        case Holds::kLanternDown: {
            // The storm lantern on its bail: an iron cap, the lit glass, an iron foot.
            const Vec3 hand = joints.hand[1];
            const double below = holds == Holds::kLanternUp ? 1.0 : -1.0;
            const Vec3 glass = hand + up * (below * 5.5);
            figure.parts.push_back(Rod(hand, glass, 0.6, kIron));
            figure.parts.push_back(Ball(glass, 3.2, kGlow));
            figure.parts.push_back(Rod(glass + up * 3.0, glass + up * 3.6, 2.6, kIron));
            figure.parts.push_back(Rod(glass + up * -3.0, glass + up * -3.4, 2.8, kIron));
            break;
        }
        case Holds::kBottle:
            figure.parts.push_back(Rod(between + joints.right * -4.0, between + joints.right * 4.0,
                                       2.2, Material{kGreen, kGreen, kTeal}));
            figure.parts.push_back(Rod(between + joints.right * 4.0, between + joints.right * 6.0,
                                       1.0, Material{kOlive, kMaroon, kMaroon}));
            break;
        case Holds::kBowl:
            figure.parts.push_back(Ball(between + up * 1.0, 3.4, Material{kMaroon, kMaroon, kBlack}));
            figure.parts.push_back(Ball(between + up * 3.2, 2.4, Material{kWhite, kSilver, kSilver}));
            break;
    }
    bool cut = false;
    IndexedPicture picture =
        islander::RenderPosed(figure, kManWidth, kManHeight, kAnchorX, kFeetRow, &cut);
    if (cut) std::fprintf(stderr, "make_tavi: a pose of Nela is cut off at the sprite's edge\n");
    AddOutline(picture);
    return picture;
}

BodyPose Facing(double heading) {
    BodyPose pose;
    pose.facing = heading;
    return pose;
}

// NELAMAN.BMP; the numbers are the README's, and stay.
std::vector<IndexedPicture> NelaSheet() {
    std::vector<IndexedPicture> s;
    s.push_back(Pose(Facing(islander::kSouth), Holds::kNothing));  // 0
    s.push_back(Pose(Facing(islander::kEast), Holds::kNothing));   // 1
    s.push_back(Pose(Facing(islander::kNorth), Holds::kNothing));  // 2
    for (int frame = 0; frame < 4; frame++) {                      // 3-6 walking east
        islander::SpritePose walk{islander::kEast, islander::Stance::kWalking, frame, 4};
        s.push_back(Pose(islander::BodyOfSprite(walk, 10.0), Holds::kNothing));
    }
    {  // 7 reading the drawing, head bent over it
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[0] = p.armSwing[1] = 1.0;
        p.elbowBend[0] = p.elbowBend[1] = 0.6;
        p.armSpread[0] = p.armSpread[1] = 0.2;
        p.headNod = 0.3;
        s.push_back(Pose(p, Holds::kDrawing));
    }
    {  // 8 laughing out loud, head thrown back, the drawing still up
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[0] = p.armSwing[1] = 1.0;
        p.elbowBend[0] = p.elbowBend[1] = 0.6;
        p.armSpread[0] = p.armSpread[1] = 0.2;
        p.headNod = -0.45;
        p.lean = -0.12;
        p.mouthOpen = true;
        p.eyesClosed = true;
        s.push_back(Pose(p, Holds::kDrawing));
    }
    {  // 9 the spyglass to her eye, looking east out to sea
        BodyPose p = Facing(islander::kEast);
        p.armSwing[1] = 1.9;
        p.elbowBend[1] = 1.5;
        p.armSpread[1] = -0.25;
        p.armSwing[0] = 1.3;
        p.elbowBend[0] = 0.9;
        p.armSpread[0] = 0.35;
        s.push_back(Pose(p, Holds::kSpyglass));
    }
    {  // 10 the lantern held high over her head
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[1] = 3.0;
        p.armSpread[1] = 0.15;
        p.elbowBend[1] = 0.0;
        s.push_back(Pose(p, Holds::kLanternUp));
    }
    {  // 11 the lantern swung out to her right, high
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[1] = 0.3;
        p.armSpread[1] = 2.0;
        p.elbowBend[1] = 0.0;
        p.lean = 0.05;
        s.push_back(Pose(p, Holds::kLanternUp));
    }
    {  // 12 reaching down east with both hands to pull someone up
        BodyPose p = Facing(islander::kEast);
        p.lean = 0.85;
        p.hipHeight = 22.5;
        p.footAlong[0] = -3.0;
        p.footAlong[1] = 3.0;
        p.armSwing[0] = p.armSwing[1] = 0.7;
        p.elbowBend[0] = p.elbowBend[1] = 0.0;
        s.push_back(Pose(p, Holds::kNothing));
    }
    {  // 13 bowing east
        BodyPose p = Facing(islander::kEast);
        p.lean = 0.6;
        p.armSwing[0] = p.armSwing[1] = 0.35;
        p.headNod = 0.3;
        s.push_back(Pose(p, Holds::kNothing));
    }
    {  // 14 sitting with a bowl of supper in her hands, turned a little east (south-east)
        islander::SpritePose sit{islander::kSouthEast, islander::Stance::kSitting};
        BodyPose p = islander::BodyOfSprite(sit, 0);
        p.lean = -0.05;
        p.armSwing[0] = p.armSwing[1] = 0.9;
        p.elbowBend[0] = p.elbowBend[1] = 0.7;
        p.armSpread[0] = p.armSpread[1] = 0.15;
        p.headNod = 0.25;
        s.push_back(Pose(p, Holds::kBowl));
    }
    {  // 15 crouching east, reaching down for something at her feet
        BodyPose p = Facing(islander::kEast);
        p.lean = 0.7;
        p.hipHeight = 17.5;
        p.footAlong[0] = -4.0;
        p.footAlong[1] = 4.0;
        p.armSwing[0] = p.armSwing[1] = 0.35;
        p.elbowBend[0] = p.elbowBend[1] = 0.1;
        s.push_back(Pose(p, Holds::kNothing));
    }
    {  // 16 holding the found bottle before her, facing the viewer
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[0] = p.armSwing[1] = 0.8;
        p.elbowBend[0] = p.elbowBend[1] = 0.6;
        p.armSpread[0] = p.armSpread[1] = 0.1;
        p.headNod = 0.3;
        s.push_back(Pose(p, Holds::kBottle));
    }
    {  // 17 laughing, bent forward over the drawing
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[0] = p.armSwing[1] = 0.8;
        p.elbowBend[0] = p.elbowBend[1] = 0.7;
        p.armSpread[0] = p.armSpread[1] = 0.25;
        p.headNod = 0.1;
        p.lean = 0.2;
        p.mouthOpen = true;
        p.eyesClosed = true;
        s.push_back(Pose(p, Holds::kDrawing));
    }
    {  // 18 standing with the lantern hanging from her right hand
        BodyPose p = Facing(islander::kSouth);
        p.armSpread[1] = 0.3;
        p.elbowBend[1] = 0.5;
        p.armSwing[1] = 0.2;
        s.push_back(Pose(p, Holds::kLanternDown));
    }
    {  // 19 waving, her right hand high
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[1] = 2.7;
        p.armSpread[1] = 0.5;
        p.elbowBend[1] = 0.2;
        p.mouthOpen = true;
        s.push_back(Pose(p, Holds::kNothing));
    }
    for (int frame = 0; frame < 4; frame++) {  // 20-23 walking east, the lantern in her right hand
        islander::SpritePose walk{islander::kEast, islander::Stance::kWalking, frame, 4};
        BodyPose p = islander::BodyOfSprite(walk, 10.0);
        p.armSpread[1] = 0.25;
        p.elbowBend[1] = 0.45;
        s.push_back(Pose(p, Holds::kLanternDown));
    }
    {  // 24 laughing, her hands at her middle, head back (south)
        BodyPose p = Facing(islander::kSouth);
        p.armSwing[0] = p.armSwing[1] = 0.9;
        p.elbowBend[0] = p.elbowBend[1] = 1.4;
        p.armSpread[0] = p.armSpread[1] = 0.4;
        p.headNod = -0.4;
        p.lean = -0.1;
        p.mouthOpen = true;
        p.eyesClosed = true;
        s.push_back(Pose(p, Holds::kNothing));
    }
    return s;
}

// ---- The place -----------------------------------------------------------------------------

// A band of width x height dithered from one colour at its top to another at its bottom.
IndexedPicture Band(int width, int height, uint8_t top, uint8_t bottom, double from, double to) {
    IndexedPicture band(width, height);
    for (int y = 0; y < height; y++) {
        const double t = from + (to - from) * (y + 0.5) / height;
        for (int x = 0; x < width; x++) band.at(x, y) = DitherPick(x, y, top, bottom, t);
    }
    return band;
}

// A little hash for the rock's grain: the same pixels every run.
int Grain(int x, int y) {
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h & 255u);
}

// The rock: a wide hump of dark stone with a flat top where the tower and the keeper stand,
// and wet stone at the waterline.
IndexedPicture Rock(bool night) {
    constexpr int w = 384, h = 150;
    IndexedPicture rock(w, h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const double u = (x - w / 2.0) / (w / 2.0 - 2);
            // The top is flat over the middle and falls away at both ends.
            const double top = 18 + 110 * std::pow(std::fabs(u), 4.0) + 1.5 * std::sin(x * 0.13);
            if (y < top || std::fabs(u) > 1) continue;
            // Lit from the left and from above: silver fading into grey across it and down it,
            // and into shadow at the right; a few dark cracks between big blocks of stone.
            const double light = 0.75 - 0.45 * (u + 1) / 2 - 0.5 * (y - top) / h;
            // By night the same stone in the moonlight, a step darker.
            const uint8_t lit = night ? kGrey : kSilver, mid = night ? kNavy : kGrey;
            uint8_t c = light > 0 ? DitherPick(x, y, mid, lit, std::min(1.0, light))
                                  : DitherPick(x, y, mid, kBlack, std::min(0.5, -light));
            if (y < top + 2) c = lit;
            if ((y % 14 == 0 || (x + (y / 14) * 9) % 31 == 0) && Grain(x / 23, y / 14) < 150 &&
                y > top + 4)
                c = kBlack;
            if (y > h - 22) c = DitherPick(x, y, c, night ? kNavy : kTeal, (y - (h - 22)) / 22.0);
            rock.at(x, y) = c;
        }
    }
    AddOutline(rock);
    return rock;
}

// The landing steps cut in the rock's seaward side, wet and dark toward the water.
IndexedPicture Steps(bool night) {
    constexpr int w = 88, h = 80;
    IndexedPicture steps(w, h);
    for (int k = 0; k < 5; k++) {
        const int top = k * 16, left = k * 14;
        for (int y = top; y < top + 16 && y < h; y++)
            for (int x = left; x < w - 2; x++) {
                const bool tread = y < top + 4;
                const uint8_t lit = night ? kGrey : kSilver, mid = night ? kNavy : kGrey;
                uint8_t c = tread ? lit : mid;
                if (k >= 3) c = tread ? mid : DitherPick(x, y, mid, night ? kBlack : kTeal, 0.45);
                steps.at(x, y) = c;
            }
    }
    AddOutline(steps);
    return steps;
}

// The lighthouse: a tapering white tower with two red bands on the rock, a door at its foot, a
// railed gallery, the glazed lamp room and a red cap with a vane.
constexpr int kTowerWidth = 72, kTowerHeight = 224;
IndexedPicture Tower(bool lit) {
    IndexedPicture t(kTowerWidth, kTowerHeight);
    const double cx = kTowerWidth / 2.0;
    // Cap and lamp room.
    for (int y = 2; y < 16; y++) {  // the red cap, a cone
        const double half = 3 + (y - 2) * 1.3;
        for (int x = 0; x < kTowerWidth; x++)
            if (std::fabs(x + 0.5 - cx) < half) t.at(x, y) = x < cx + 2 ? kRed : kMaroon;
    }
    t.at(36, 0) = t.at(36, 1) = kBlack;
    for (int y = 16; y < 44; y++)  // the lamp room: glass panes between black bars
        for (int x = 17; x < 55; x++) {
            const bool bar = (x - 17) % 9 == 0 || y == 16 || y == 43;
            uint8_t glass = lit ? uint8_t((std::fabs(x - cx) < 6 && y > 21 && y < 39) ? kWhite : kYellow)
                                : DitherPick(x, y, kNavy, kTeal, 0.3);
            t.at(x, y) = bar ? uint8_t{kBlack} : glass;
        }
    for (int y = 44; y < 50; y++)  // the gallery with its rail
        for (int x = 8; x < 64; x++)
            t.at(x, y) = (y == 44 || y == 49) ? kBlack : ((x % 5 == 0) ? kBlack : kTransparent);
    for (int x = 6; x < 66; x++) t.at(x, 50) = t.at(x, 51) = kGrey;
    // The tower, wider toward its foot, lit from the left front.
    for (int y = 52; y < kTowerHeight; y++) {
        const double half = 15 + (y - 52) * 0.075;
        const int band = (y - 52) / 28;
        for (int x = 0; x < kTowerWidth; x++) {
            const double u = (x + 0.5 - cx) / half;
            if (std::fabs(u) > 1) continue;
            const bool red = band == 1 || band == 3;
            uint8_t c = red ? (u > 0.45 ? kMaroon : kRed) : (u > 0.45 ? kSilver : kWhite);
            t.at(x, y) = c;
        }
    }
    // A small window and the door (dark: she goes in and out through it).
    for (int y = 130; y < 140; y++)
        for (int x = 33; x < 39; x++) t.at(x, y) = lit ? kYellow : kNavy;
    for (int y = kTowerHeight - 30; y < kTowerHeight; y++)
        for (int x = 28; x < 44; x++)
            t.at(x, y) = (y == kTowerHeight - 30 || x == 28 || x == 43) ? kMaroon : kBlack;
    AddOutline(t);
    return t;
}

// A beam of the lamp: a long wedge from the lamp outward (to the right as drawn; mirrored for
// the left), of see-through dithered light that fades toward its end.
// The beam dips toward the sea by `drop` pixels at its far end, so that it sweeps the water.
IndexedPicture Beam(int length, int spread, int drop) {
    const int w = (length + 7) / 8 * 8, h = spread + drop + 4;
    IndexedPicture beam(w, h);
    for (int x = 0; x < w; x++) {
        const double along = static_cast<double>(x) / w;
        const double half = 2 + along * spread / 2.0;
        const double mid = spread / 2.0 + 2 + along * drop;
        for (int y = 0; y < h; y++) {
            if (std::fabs(y + 0.5 - mid) > half) continue;
            const double strength = 0.85 - 0.6 * along;
            const uint8_t c = DitherPick(x, y, kTransparent, kYellow, strength);
            const uint8_t core = std::fabs(y + 0.5 - mid) < half * 0.3 ? kWhite : kYellow;
            if (c != kTransparent) beam.at(x, y) = core;
        }
    }
    return beam;
}

// The lamp seen straight on as the beam swings past the viewer: a burst of light.
IndexedPicture Flash() {
    constexpr int w = 48, h = 48;
    IndexedPicture flash(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const double r = std::hypot(x + 0.5 - 24, y + 0.5 - 24);
            if (r < 6) flash.at(x, y) = kWhite;
            else if (r < 23) {
                const uint8_t c = DitherPick(x, y, kTransparent, kYellow, 1.0 - r / 23.0);
                if (c != kTransparent) flash.at(x, y) = kYellow;
            }
        }
    return flash;
}

// Pixel maps for the small things.
IndexedPicture Map(const char* text) {
    IndexedPicture picture;
    std::string error;
    if (!ParsePixelMap(text, &picture, &error)) std::fprintf(stderr, "make_tavi: %s\n", error.c_str());
    picture = PadWidthTo8(picture);
    AddOutline(picture);
    return picture;
}

std::vector<IndexedPicture> PlaceSheet() {
    std::vector<IndexedPicture> s;
    s.push_back(Rock(false));    // 0
    s.push_back(Tower(false));   // 1
    s.push_back(Tower(true));    // 2
    s.push_back(Steps(false));   // 3
    s.push_back(Beam(360, 44, 40));  // 4 long beam, dipping to the sea at the right
    s.push_back(Beam(216, 22, 16));  // 5 short beam, swung away from the viewer
    s.push_back(Flash());        // 6
    // 7, 8: the bottle bobbing between the stones (level, tipped).
    s.push_back(Map(" \n"
                    "  2222222  \n"
                    " 2a2222222664\n"
                    " 22222222264\n"
                    "  2222222  \n"));
    s.push_back(Map("\n"
                    "   222222 64\n"
                    " 2a22222226 \n"
                    " 222222222  \n"
                    "  22222     \n"));
    // 9, 10: the far sail, dark, and white as the beam catches it.
    s.push_back(Map("   8\n"
                    "   88\n"
                    "   888\n"
                    "   8888\n"
                    "   88888\n"
                    "  4444444\n"));
    s.push_back(Map("   f\n"
                    "   ff\n"
                    "   fff\n"
                    "   ffff\n"
                    "   fffff\n"
                    "  4444444\n"));
    // 11: two crates stacked, 12: a coil of rope.
    s.push_back(Map("    66666666666666\n"
                    "    64444444444446\n"
                    "    64644444444646\n"
                    "    64464444446446\n"
                    "    64446444464446\n"
                    "    64444644644446\n"
                    "    64444466444446\n"
                    "    64444644644446\n"
                    "    64446444464446\n"
                    "    66666666666666\n"
                    "66666666666666666666\n"
                    "64444444444444444446\n"
                    "64644444444444444646\n"
                    "64464444444444446446\n"
                    "64446444444444464446\n"
                    "64444644444444644446\n"
                    "64444466666666444446\n"
                    "64444644444444644446\n"
                    "64446444444444464446\n"
                    "66666666666666666666\n"));
    s.push_back(Map("   66666666666\n"
                    " 66e6666e6666e66\n"
                    "6e66666666666e666\n"
                    "66666e6646666666e\n"
                    "6e66666666666e666\n"
                    " 66e6666e6666e66\n"
                    "   66666666666\n"));
    // 13: a star, 14: a bright star, 15: the moon.
    s.push_back(Map("f\n"));
    s.push_back(Map(" f\n"
                    "fff\n"
                    " f\n"));
    s.push_back(Map("   ffff\n"
                    "  fff777\n"
                    " fff7  7\n"
                    " ff7\n"
                    " ff7\n"
                    " fff7  7\n"
                    "  fff777\n"
                    "   ffff\n"));
    // 16: a wave crest breaking on the rock's foot.
    s.push_back(Map("   ff  fff   ff\n"
                    " fffbfffbbbfffbff\n"
                    "bbbbbbbbbbbbbbbbbb\n"));
    s.push_back(Rock(true));   // 17: the rock by night
    s.push_back(Steps(true));  // 18: the steps by night
    return s;
}

// TAVISKY.BMP: bands 320 wide, drawn twice side by side. Day sky 0-3 (50 rows each, rows 0 to
// 199), day sea 4-8 (56 rows each, the last 54, rows 200 to 477), night sea 9-13; the night sky
// is the black the story fills the scene with. The engine marks two rows below every sprite as
// drawn, so nothing may reach the scene's last two rows.
std::vector<IndexedPicture> SkySheet() {
    std::vector<IndexedPicture> s;
    s.push_back(Band(320, 50, kNavy, kBlue, 0.35, 0.75));
    s.push_back(Band(320, 50, kNavy, kBlue, 0.75, 1.0));
    s.push_back(Band(320, 50, kBlue, kAqua, 0.0, 0.3));
    s.push_back(Band(320, 50, kBlue, kAqua, 0.3, 0.7));
    s.push_back(Band(320, 56, kBlue, kTeal, 0.35, 0.6));
    s.push_back(Band(320, 56, kBlue, kTeal, 0.6, 0.85));
    s.push_back(Band(320, 56, kBlue, kTeal, 0.85, 1.0));
    s.push_back(Band(320, 56, kTeal, kNavy, 0.0, 0.3));
    s.push_back(Band(320, 54, kTeal, kNavy, 0.3, 0.55));
    s.push_back(Band(320, 56, kNavy, kBlack, 0.2, 0.3));
    s.push_back(Band(320, 56, kNavy, kBlack, 0.3, 0.45));
    s.push_back(Band(320, 56, kNavy, kBlack, 0.45, 0.6));
    s.push_back(Band(320, 56, kNavy, kBlack, 0.6, 0.75));
    s.push_back(Band(320, 54, kNavy, kBlack, 0.75, 0.9));
    return s;
}

bool Write(const std::string& dir, const char* name, const std::vector<IndexedPicture>& sprites) {
    std::string error;
    if (!WriteSheetMember(dir, name, sprites, &error)) {
        std::fprintf(stderr, "make_tavi: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_tavi MEMBERS_FOLDER\n"
                     "Writes NELAMAN.BMP, TAVIPLAC.BMP and TAVISKY.BMP into MEMBERS_FOLDER.\n");
        return argc == 2 ? 0 : 2;
    }
    const std::string dir = argv[1];
    return Write(dir, "NELAMAN.BMP", NelaSheet()) && Write(dir, "TAVIPLAC.BMP", PlaceSheet()) &&
                   Write(dir, "TAVISKY.BMP", SkySheet())
               ? 0
               : 1;
}
