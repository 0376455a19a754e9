// Draws the sheets of the islander's pastimes (ACTIVITY.ADS).
//   make_activity MEMBERS_FOLDER   writes ACTMAN.BMP and ACTMORE.BMP (his own poses) and
//                                  ACTPROP.BMP (the props)
//   make_activity --table          prints every sprite's number, name, size and the point the
//                                  frame scripts place it by (the ground point under him, or a
//                                  prop's foot), so that the scripts can be checked against it
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/common/pack_palette.h"
#include "content/islander/islander_poses.h"
#include "content/islander/islander_sheet.h"

namespace {

using archive_tools::IndexedPicture;
using islander::BodyPose;
using puppet::Figure;
using puppet::Placement;
using puppet::Vec3;

constexpr double kPi = 3.14159265358979323846;

// A sprite's frame: its size and where the ground point under him (or a prop's foot) falls.
struct Box {
    int width, height, anchorX, feetRow;
};
// Standing, walking and running; his arms stay below his hat.
constexpr Box kStand = {56, 88, 28, 80};
// Arms stretched high, or a kite string held up.
constexpr Box kTall = {64, 100, 32, 90};
// Lying on the sand: the ground point is under his middle.
constexpr Box kLying = {88, 40, 44, 32};
// In the water, cut at the surface: the ground point is his place on the water line.
constexpr Box kWater = {56, 56, 28, 50};
// Push-ups and a dive, stretched out along the ground.
constexpr Box kLong = {96, 64, 14, 58};
// Sitting on the sand, legs out ahead of him.
constexpr Box kSit = {64, 72, 32, 60};
// Dragged along by the kite, leaning far back.
constexpr Box kDragged = {64, 96, 40, 90};

struct Sprite {
    std::string name;
    Box box;
    IndexedPicture picture;
    // Where the hand that holds a string is, in the sprite (-1 when he holds none).
    int handX = -1, handY = -1;
};

// Where a point of the figure's own coordinates comes out in a sprite of the box, found by
// drawing a lone ball there with the same placement: the centre of what was drawn.
bool ProjectInBox(Vec3 point, const Placement& placement, const Box& box, double* x, double* y) {
    Figure probe;
    puppet::Part ball;
    ball.centre = point;
    ball.radii = {1.2, 1.2, 1.2};
    ball.material = {content::kWhite, content::kWhite, content::kWhite};
    probe.parts.push_back(ball);
    probe.placement = placement;
    const IndexedPicture picture =
        islander::RenderPosed(probe, box.width, box.height, box.anchorX, box.feetRow);
    double sx = 0, sy = 0;
    int count = 0;
    for (int r = 0; r < picture.height; r++)
        for (int c = 0; c < picture.width; c++)
            if (picture.at(c, r) == content::kWhite) {
                sx += c + 0.5;
                sy += r + 0.5;
                count++;
            }
    if (count == 0) return false;
    *x = sx / count;
    *y = sy / count;
    return true;
}

// A small prop drawn with Cairo into a picture of the sprite's size, outlined on its own so that
// it keeps its edge where it lies over him.
IndexedPicture DrawOver(const Box& box, const std::function<void(content::Canvas&)>& draw) {
    content::Canvas canvas(box.width, box.height);
    draw(canvas);
    IndexedPicture picture = content::SnapToPalette(canvas, 128);
    content::AddOutline(picture);
    return picture;
}

// Lobster red: the skin's olive tones turned red, the rest of him as he is.
void Sunburn(Figure& figure) {
    for (puppet::Part& part : figure.parts) {
        if (part.material.lit == content::kOlive && part.material.mid == content::kOlive &&
            part.material.dark == content::kMaroon)
            part.material = {content::kRed, content::kRed, content::kMaroon};
    }
}

// Fewer of a sprite's pixels, by the ordered-dither threshold: how he fades out of a scene.
IndexedPicture Dissolved(const IndexedPicture& picture, double gone) {
    IndexedPicture out = picture;
    for (int r = 0; r < out.height; r++)
        for (int c = 0; c < out.width; c++)
            if (content::DitherPick(c, r, 1, 2, gone) == 2) out.at(c, r) = 0;
    return out;
}

BodyPose Standing(double facing) {
    BodyPose pose;
    pose.facing = facing;
    return pose;
}

// A stride of a run: the walk's cycle with longer steps, higher knees, a forward lean and arms
// bent and pumping.
BodyPose Running(int heading, int frame, int frames, double step, double lean) {
    BodyPose pose = islander::BodyOfSprite(
        islander::SpritePose{heading, islander::Stance::kWalking, frame, frames, 0}, step);
    pose.lean = lean;
    for (int side = 0; side < 2; side++) {
        pose.footLift[side] *= 1.8;
        pose.armSwing[side] *= 1.9;
        pose.elbowBend[side] = 1.35;
    }
    return pose;
}

// He lies on his back, head to the west: the figure faces east and is turned up about the
// north axis, then raised by half his depth so that his back rests on the sand.
Placement OnHisBack() {
    Placement placement;
    placement.axis = {0, 1, 0};
    placement.angle = -kPi / 2;
    placement.shift = {29, 0, 5.2};
    return placement;
}

// Face down, head to the east (the turn the other way).
Placement OnHisFront() {
    Placement placement;
    placement.axis = {0, 1, 0};
    placement.angle = kPi / 2;
    placement.shift = {-29, 0, 5.0};
    return placement;
}

// Tipped forward from the feet (he faces east), for push-ups and the dive.
Placement TippedForward(double angle, double raise) {
    Placement placement;
    placement.axis = {0, 1, 0};
    placement.angle = angle;
    placement.shift = {0, 0, raise};
    return placement;
}

Figure Posed(const BodyPose& pose, islander::Joints* joints = nullptr) {
    return islander::BuildIslanderFigure(pose, joints);
}

class ManSheet {
  public:
    int Add(const std::string& name, const Box& box, const Figure& figure,
            const std::function<void(IndexedPicture&)>& finish = nullptr) {
        bool cut = false;
        IndexedPicture picture = islander::RenderPosed(figure, box.width, box.height, box.anchorX,
                                                       box.feetRow, &cut);
        if (cut) {
            const puppet::Rendered r =
                puppet::RenderFigure(figure, islander::IslanderCamera(), content::kBlack);
            std::fprintf(stderr,
                         "make_activity: %s does not fit its sprite (it reaches %d left and %d "
                         "right of the anchor, %d above and %d below its ground)\n",
                         name.c_str(), r.anchorColumn, r.picture.width - r.anchorColumn,
                         r.originRow, r.picture.height - r.originRow);
        }
        if (finish) finish(picture);
        sprites.push_back({name, box, picture});
        return static_cast<int>(sprites.size()) - 1;
    }
    // A pose holding a string in his right hand: the hand's place is kept for the scripts, which
    // draw the string from it.
    int AddHolding(const std::string& name, const Box& box, const BodyPose& pose,
                   Placement placement = {}) {
        islander::Joints joints;
        Figure figure = Posed(pose, &joints);
        figure.placement = placement;
        const int index = Add(name, box, figure);
        double x, y;
        if (ProjectInBox(joints.hand[1], placement, box, &x, &y)) {
            sprites[index].handX = static_cast<int>(std::lround(x));
            sprites[index].handY = static_cast<int>(std::lround(y));
        }
        return index;
    }
    int AddPicture(const std::string& name, const Box& box, const IndexedPicture& picture) {
        sprites.push_back({name, box, picture});
        return static_cast<int>(sprites.size()) - 1;
    }
    std::vector<Sprite> sprites;
    // The scenes seen most draw from ACTMAN.BMP; the rest, from here on, from ACTMORE.BMP (one
    // sheet cannot hold them all).
    size_t secondSheetFrom = 0;
};

Figure InWater(const BodyPose& pose, double depth) {
    Figure figure = Posed(pose);
    figure.placement.shift = {0, 0, -depth};
    figure.cutBelow = true;
    figure.cutHeight = 0;
    return figure;
}

// Something held between his hands: drawn at the mean of their projected places.
void StampAtHands(IndexedPicture& picture, const Box& box, const islander::Joints& joints,
                  const Placement& placement,
                  const std::function<void(content::Canvas&, double, double)>& draw) {
    double lx, ly, rx, ry;
    if (!ProjectInBox(joints.hand[0], placement, box, &lx, &ly) ||
        !ProjectInBox(joints.hand[1], placement, box, &rx, &ry))
        return;
    const double cx = (lx + rx) / 2, cy = (ly + ry) / 2;
    content::Stamp(picture, DrawOver(box, [&](content::Canvas& c) { draw(c, cx, cy); }), 0, 0);
}

void StampAtPoint(IndexedPicture& picture, const Box& box, Vec3 point,
                  const Placement& placement,
                  const std::function<void(content::Canvas&, double, double)>& draw) {
    double x, y;
    if (!ProjectInBox(point, placement, box, &x, &y)) return;
    content::Stamp(picture, DrawOver(box, [&](content::Canvas& c) { draw(c, x, y); }), 0, 0);
}

// The book he reads: a red cover, white pages seen from the front edge.
void DrawOpenBook(content::Canvas& c, double x, double y, bool turning) {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, x - 8, y - 6, 16, 8);
    c.Fill(content::kRed);
    cairo_rectangle(cr, x - 7, y - 7, 6, 7);
    c.Fill(content::kWhite);
    cairo_rectangle(cr, x + 1, y - 7, 6, 7);
    c.Fill(content::kWhite);
    if (turning) {
        // A page standing up in the middle as it turns.
        cairo_rectangle(cr, x - 1, y - 13, 3, 8);
        c.Fill(content::kWhite);
    }
}

// The coconut-shell mask over his eyes: a brown rim with a pale glass.
void DrawMask(content::Canvas& c, double x, double y) {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, x - 6, y - 3, 12, 6);
    c.Fill(content::kMaroon);
    cairo_rectangle(cr, x - 4, y - 2, 8, 4);
    c.Fill(content::kAqua);
}

// The rolled towel seen end on between his hands, its stripes showing; only a sliver of it
// (height rows) while it is still coming out from under his shirt.
void DrawTowelRoll(content::Canvas& c, double x, double y, int height) {
    for (int s = 0; s < 4; s++) {
        cairo_rectangle(c.cr(), x - 6 + s * 3, y - height / 2.0, 3, height);
        c.Fill(s % 2 == 0 ? content::kBlue : content::kWhite);
    }
}

// A flat stone in the fingers.
void DrawStone(content::Canvas& c, double x, double y) {
    cairo_rectangle(c.cr(), x - 2, y - 1, 5, 3);
    c.Fill(content::kGrey);
}

struct ManSheets {
    std::vector<Sprite> first, second;
};

ManSheets BuildMan() {
    ManSheet sheet;

    // ---- Into the sea from spot 5: the run down to the shore, the dive, the swim (scene 1).
    for (int f = 0; f < 4; f++)
        sheet.Add("run SE " + std::to_string(f), kStand, Posed(Running(7, f, 4, 30, 0.3)));
    {
        BodyPose crouch = Standing(7);  // gathering himself at the water's edge
        crouch.hipHeight = 20.5;
        crouch.lean = 0.5;
        crouch.footAlong[0] = -1;
        crouch.footAlong[1] = 1;
        crouch.armSwing[0] = crouch.armSwing[1] = -0.7;
        sheet.Add("crouch SE", kStand, Posed(crouch));
    }
    {
        BodyPose dive = Standing(6);  // arms ahead, body flat in the air
        dive.armSwing[0] = dive.armSwing[1] = kPi * 0.95;
        dive.elbowBend[0] = dive.elbowBend[1] = 0;
        dive.armSpread[0] = dive.armSpread[1] = 0.05;
        dive.footLift[0] = dive.footLift[1] = 0;
        Figure leaving = Posed(dive);
        leaving.placement = TippedForward(0.9, 4);
        sheet.Add("dive leaving", kLong, leaving);
        Figure flying = Posed(dive);
        flying.placement = TippedForward(1.62, 16);
        sheet.Add("dive flying", kLong, flying);
        Figure entering = Posed(dive);
        entering.placement = TippedForward(2.3, 12);
        entering.cutBelow = true;
        entering.cutHeight = 0;
        sheet.Add("dive entering", kLong, entering);
    }
    for (int heading : {6, 2}) {
        for (int f = 0; f < 2; f++) {
            // Head and shoulders over the water, one arm reaching over in a crawl stroke.
            BodyPose swim = Standing(heading);
            swim.armSwing[f] = 2.9;
            swim.elbowBend[f] = 0.3;
            swim.armSwing[1 - f] = 1.2;
            swim.headNod = -0.3;
            sheet.Add(std::string(heading == 6 ? "swim E " : "swim W ") + std::to_string(f),
                      kWater, InWater(swim, 36));
        }
    }

    // ---- Push-ups at spot 5 (scene 4), side on, facing east.
    {
        BodyPose kneel = Standing(6);
        kneel.hipHeight = 14;
        kneel.lean = 0.35;
        kneel.footAlong[0] = -9;
        kneel.footAlong[1] = 3;
        kneel.armSwing[0] = kneel.armSwing[1] = 0.7;
        kneel.elbowBend[0] = kneel.elbowBend[1] = 0.2;
        sheet.Add("kneel E", kStand, Posed(kneel));
    }
    auto plank = [](double angle, double arms, double bend, double raise, bool puff) {
        BodyPose pose = Standing(6);
        pose.armSwing[0] = pose.armSwing[1] = arms;
        pose.elbowBend[0] = pose.elbowBend[1] = bend;
        pose.headNod = -0.5;
        pose.mouthOpen = puff;
        Figure figure = Posed(pose);
        figure.placement = TippedForward(angle, raise);
        figure.cutBelow = true;
        figure.cutHeight = -0.2;
        return figure;
    };
    sheet.Add("push-up up", kLong, plank(1.15, 1.15, 0.0, 2.0, false));
    sheet.Add("push-up down", kLong, plank(1.38, 0.55, 1.7, 1.4, true));
    sheet.Add("push-up shaking", kLong, plank(1.27, 0.85, 0.9, 1.6, true));
    {
        // Flat on his face after the fifth, arms out.
        BodyPose flat = Standing(6);
        flat.armSwing[0] = flat.armSwing[1] = 2.8;
        flat.elbowBend[0] = flat.elbowBend[1] = 0.3;
        flat.eyesClosed = true;
        Figure figure = Posed(flat);
        figure.placement = TippedForward(kPi / 2, 4.5);
        sheet.Add("flat on face", kLong, figure);
    }
    {
        BodyPose puff = Standing(7);  // bent over, hands on his knees, mouth open
        puff.lean = 0.6;
        puff.hipHeight = 23.5;
        puff.armSwing[0] = puff.armSwing[1] = 0.75;
        puff.elbowBend[0] = puff.elbowBend[1] = 0.1;
        puff.armSpread[0] = puff.armSpread[1] = 0.3;
        puff.mouthOpen = true;
        sheet.Add("puffing", kStand, Posed(puff));
        puff.mouthOpen = false;
        puff.headNod = 0.25;
        sheet.Add("puffing closed", kStand, Posed(puff));
    }

    // ---- Jogging (scene 7): on the spot facing us, arm circles, and along the sand westward.
    for (int f = 0; f < 2; f++) {
        // A knee high, the arms pumping against it, bouncing off the other foot.
        BodyPose jog = Standing(0);
        jog.footLift[f] = 8;
        jog.footAlong[f] = 5;
        jog.armSwing[f] = -0.5;
        jog.armSwing[1 - f] = 0.7;
        jog.elbowBend[0] = jog.elbowBend[1] = 1.5;
        Figure figure = Posed(jog);
        figure.placement.shift = {0, 0, 2};
        sheet.Add("jog on spot " + std::to_string(f), kStand, figure);
    }
    for (int f = 0; f < 2; f++) {
        BodyPose swing = Standing(0);  // both arms round over his head and down
        swing.armSwing[0] = swing.armSwing[1] = f == 0 ? kPi * 0.9 : kPi * 0.5;
        swing.armSpread[0] = swing.armSpread[1] = f == 0 ? 0.5 : 1.2;
        swing.elbowBend[0] = swing.elbowBend[1] = 0.1;
        sheet.Add("arm circle " + std::to_string(f), kTall, Posed(swing));
    }
    for (int f = 0; f < 4; f++)
        sheet.Add("jog W " + std::to_string(f), kStand, Posed(Running(2, f, 4, 20, 0.12)));
    for (int f = 0; f < 4; f++)
        sheet.Add("jog E " + std::to_string(f), kStand, Posed(Running(6, f, 4, 20, 0.12)));

    // ---- Morning (scene 8): asleep on his back, the yawn, sitting up, the stretch, a look about.
    {
        BodyPose asleep = Standing(6);
        asleep.hat = false;
        asleep.eyesClosed = true;
        asleep.armSwing[0] = asleep.armSwing[1] = 0.1;
        asleep.elbowBend[0] = asleep.elbowBend[1] = 0.2;
        Figure figure = Posed(asleep);
        figure.placement = OnHisBack();
        sheet.Add("asleep on back", kLying, figure);
        asleep.eyesClosed = false;
        asleep.mouthOpen = true;
        Figure yawning = Posed(asleep);
        yawning.placement = OnHisBack();
        sheet.Add("yawning on back", kLying, yawning);
    }
    {
        BodyPose sitting = islander::BodyOfSprite(
            islander::SpritePose{islander::kSouthEast, islander::Stance::kSitting}, 0);
        sitting.facing = 6.6;
        sitting.hat = false;
        sitting.lean = -0.9;  // half way up from lying
        sheet.Add("rising", kSit, Posed(sitting));
        sitting.lean = -0.1;
        sitting.facing = 7;
        sheet.Add("sitting up", kSit, Posed(sitting));
        sitting.hat = true;
        sitting.armSwing[1] = 2.6;  // settling the hat
        sitting.elbowBend[1] = 1.4;
        sheet.Add("sitting hat on", kSit, Posed(sitting));
    }
    {
        BodyPose up = Standing(7);  // getting up: a knee on the sand
        up.hipHeight = 15;
        up.lean = 0.3;
        up.footAlong[0] = -8;
        up.footAlong[1] = 5;
        up.armSwing[0] = up.armSwing[1] = 0.6;
        sheet.Add("getting up", kStand, Posed(up));
    }
    for (int f = 0; f < 2; f++) {
        BodyPose stretch = Standing(0);  // both arms high, up on his toes, the yawn
        stretch.armSwing[0] = stretch.armSwing[1] = kPi;
        stretch.armSpread[0] = stretch.armSpread[1] = f == 0 ? 0.35 : 0.15;
        stretch.elbowBend[0] = stretch.elbowBend[1] = 0.05;
        stretch.headNod = -0.3;
        stretch.mouthOpen = f == 0;
        stretch.eyesClosed = f == 0;
        sheet.Add("stretch " + std::to_string(f), kTall, Posed(stretch));
    }
    for (int f = 0; f < 2; f++) {
        BodyPose look = Standing(f == 0 ? 1 : 7);
        look.headTurn = f == 0 ? 0.7 : -0.7;
        look.armSwing[0] = 2.0;  // a hand shading his eyes
        look.elbowBend[0] = 1.9;
        sheet.Add(f == 0 ? "look right" : "look left", kStand, Posed(look));
    }

    // ---- Reading (scene 5): sitting south-west with the book, a laugh, nodding off.
    auto reading = [](double nod, bool laugh, bool eyesClosed) {
        BodyPose pose = islander::BodyOfSprite(
            islander::SpritePose{islander::kSouthWest, islander::Stance::kSitting}, 0);
        pose.facing = 1;
        pose.lean = laugh ? -0.45 : -0.05;
        pose.armSwing[0] = pose.armSwing[1] = 1.05;
        pose.elbowBend[0] = pose.elbowBend[1] = 1.1;
        pose.armSpread[0] = pose.armSpread[1] = 0.05;
        pose.headNod = nod;
        pose.mouthOpen = laugh;
        pose.eyesClosed = eyesClosed;
        return pose;
    };
    {
        BodyPose squat = Standing(1);  // on the way down to the sand
        squat.hipHeight = 15;
        squat.lean = 0.35;
        squat.footAlong[0] = squat.footAlong[1] = 2;
        squat.armSwing[0] = squat.armSwing[1] = 0.9;
        sheet.Add("squat SW", kStand, Posed(squat));
    }
    for (int k = 0; k < 4; k++) {
        const bool laugh = k == 2;
        const BodyPose pose = reading(k == 3 ? 0.6 : 0.25, laugh, k == 3);
        islander::Joints joints;
        const Figure figure = Posed(pose, &joints);
        const std::string name = k == 0   ? "reading"
                                 : k == 1 ? "turning a page"
                                 : k == 2 ? "laughing"
                                          : "nodding off";
        sheet.Add(name, kSit, figure, [&](IndexedPicture& picture) {
            StampAtHands(picture, kSit, joints, figure.placement,
                         [k](content::Canvas& c, double x, double y) {
                             DrawOpenBook(c, x, y + (k == 2 ? 2 : 0), k == 1);
                         });
        });
    }
    {
        // Asleep on his back, the open book over his face.
        BodyPose asleep = Standing(6);
        asleep.hat = true;
        asleep.eyesClosed = true;
        asleep.armSwing[0] = asleep.armSwing[1] = 0.2;
        islander::Joints joints;
        Figure figure = Posed(asleep, &joints);
        figure.placement = OnHisBack();
        const Vec3 face = joints.head + joints.forward * 6.0;
        auto book = [&](IndexedPicture& picture) {
            StampAtPoint(picture, kLying, face, figure.placement,
                         [](content::Canvas& c, double x, double y) {
                             // A tent of pages over his face.
                             cairo_t* cr = c.cr();
                             cairo_move_to(cr, x - 8, y + 1);
                             cairo_line_to(cr, x, y - 6);
                             cairo_line_to(cr, x + 8, y + 1);
                             cairo_close_path(cr);
                             c.Fill(content::kRed);
                             cairo_move_to(cr, x - 6, y + 1);
                             cairo_line_to(cr, x, y - 4);
                             cairo_line_to(cr, x + 6, y + 1);
                             cairo_close_path(cr);
                             c.Fill(content::kWhite);
                         });
        };
        const int whole = sheet.Add("asleep under book", kLying, figure, book);
        const IndexedPicture base = sheet.sprites[whole].picture;
        sheet.AddPicture("asleep fading 1", kLying, Dissolved(base, 0.35));
        sheet.AddPicture("asleep fading 2", kLying, Dissolved(base, 0.65));
        sheet.AddPicture("asleep fading 3", kLying, Dissolved(base, 0.88));
    }

    sheet.secondSheetFrom = sheet.sprites.size();

    // ---- Sunbathing (scene 6): on the towel, turned over, red, up and running into the sea.
    {
        BodyPose spread = Standing(1);  // bent over, spreading the towel
        spread.lean = 0.8;
        spread.hipHeight = 22;
        spread.armSwing[0] = spread.armSwing[1] = 1.1;
        spread.elbowBend[0] = spread.elbowBend[1] = 0.1;
        sheet.Add("spreading", kStand, Posed(spread));

        BodyPose back = Standing(6);
        back.eyesClosed = true;
        back.armSwing[0] = back.armSwing[1] = 2.9;  // hands behind his head
        back.elbowBend[0] = back.elbowBend[1] = 2.4;
        back.armSpread[0] = back.armSpread[1] = 0.7;
        Figure onBack = Posed(back);
        onBack.placement = OnHisBack();
        sheet.Add("sunbathing", kLying, onBack);

        BodyPose front = Standing(2);
        front.eyesClosed = true;
        front.armSwing[0] = front.armSwing[1] = 2.6;
        front.elbowBend[0] = front.elbowBend[1] = 1.6;
        front.armSpread[0] = front.armSpread[1] = 0.6;
        Figure onFront = Posed(front);
        onFront.placement = OnHisFront();
        sheet.Add("sunbathing front", kLying, onFront);
        Figure redFront = onFront;
        Sunburn(redFront);
        sheet.Add("red front", kLying, redFront);

        BodyPose woke = Standing(2);
        woke.eyesClosed = false;
        woke.armSwing[0] = woke.armSwing[1] = 2.6;
        woke.elbowBend[0] = woke.elbowBend[1] = 1.6;
        woke.armSpread[0] = woke.armSpread[1] = 0.6;
        woke.headNod = -0.6;
        Figure awake = Posed(woke);
        awake.placement = OnHisFront();
        Sunburn(awake);
        sheet.Add("red awake", kLying, awake);

        BodyPose leap = Standing(0);  // up with a start, arms flung out
        leap.armSwing[0] = leap.armSwing[1] = 2.4;
        leap.armSpread[0] = leap.armSpread[1] = 1.0;
        leap.elbowBend[0] = leap.elbowBend[1] = 0.6;
        leap.footLift[0] = leap.footLift[1] = 5;
        leap.mouthOpen = true;
        Figure leaping = Posed(leap);
        Sunburn(leaping);
        leaping.placement.shift = {0, 0, 6};
        sheet.Add("red leap", kTall, leaping);
        for (int f = 0; f < 4; f++) {
            Figure red = Posed(Running(4, f, 4, 30, 0.3));
            Sunburn(red);
            sheet.Add("red run N " + std::to_string(f), kStand, red);
        }
    }

    // ---- Diving mask (scene 9): wading north into the sea behind the island, the wave, the dip.
    for (int f = 0; f < 4; f++) {
        const BodyPose walk = islander::BodyOfSprite(
            islander::SpritePose{islander::kNorth, islander::Stance::kWalking, f, 4, 0}, 16);
        sheet.Add("wading " + std::to_string(f), kStand, InWater(walk, 6 + f * 6));
    }
    {
        BodyPose wave = Standing(0);
        wave.armSwing[1] = 2.8;
        wave.armSpread[1] = 0.5;
        wave.elbowBend[1] = 0.5;
        islander::Joints joints;
        Figure figure = InWater(wave, 26);
        Posed(wave, &joints);
        auto mask = [&](IndexedPicture& picture) {
            StampAtPoint(picture, kWater, joints.head + joints.forward * 6.5 + Vec3{0, 0, 1},
                         figure.placement,
                         [](content::Canvas& c, double x, double y) { DrawMask(c, x, y); });
        };
        sheet.Add("waving in mask", kWater, figure, mask);
        wave.armSwing[1] = 2.2;
        wave.armSpread[1] = 1.0;
        Figure other = InWater(wave, 26);
        sheet.Add("waving in mask 2", kWater, other, mask);
        BodyPose duck = Standing(4);  // head down into the water, arms ahead
        duck.armSwing[0] = duck.armSwing[1] = kPi * 0.9;
        duck.elbowBend[0] = duck.elbowBend[1] = 0;
        Figure ducking = Posed(duck);
        ducking.placement = {{0, 0, 0}, {1, 0, 0}, -1.3, {0, 0, -20}};
        ducking.cutBelow = true;
        sheet.Add("ducking under", kWater, ducking);
    }

    // ---- The hammock (scene 10): tying it up, arms raised to the trunk.
    for (int f = 0; f < 2; f++) {
        BodyPose tie = Standing(4);
        tie.armSwing[0] = f == 0 ? 2.3 : 2.0;
        tie.armSwing[1] = f == 0 ? 2.0 : 2.3;
        tie.elbowBend[0] = tie.elbowBend[1] = 0.9;
        tie.armSpread[0] = tie.armSpread[1] = 0.05;
        sheet.Add("tying " + std::to_string(f), kStand, Posed(tie));
    }

    // ---- The kite (scene 11): the string held high, running east after it, dragged.
    {
        BodyPose hold = Standing(5);
        hold.armSwing[1] = 2.5;
        hold.elbowBend[1] = 0.3;
        hold.armSwing[0] = 2.2;
        hold.elbowBend[0] = 0.6;
        hold.headNod = -0.5;
        sheet.AddHolding("kite string", kTall, hold);
        hold.lean = -0.2;
        hold.footAlong[1] = 5;
        hold.armSwing[1] = hold.armSwing[0] = 2.0;
        hold.mouthOpen = true;
        sheet.AddHolding("kite tug", kTall, hold);
    }
    for (int f = 0; f < 4; f++) {
        BodyPose run = Running(6, f, 4, 30, 0.25);
        run.armSwing[0] = run.armSwing[1] = 2.0;  // both hands up on the string
        run.elbowBend[0] = run.elbowBend[1] = 0.3;
        sheet.AddHolding("kite run E " + std::to_string(f), kTall, run);
    }
    for (int f = 0; f < 2; f++) {
        BodyPose dragged = Standing(6);  // leaning back hard, heels ploughing ahead of him
        dragged.lean = -0.55;
        dragged.hipHeight = 19;
        dragged.footAlong[0] = f == 0 ? 9 : 7;
        dragged.footAlong[1] = f == 0 ? 6 : 9;
        dragged.armSwing[0] = dragged.armSwing[1] = 1.8;
        dragged.elbowBend[0] = dragged.elbowBend[1] = 0.1;
        dragged.mouthOpen = true;
        sheet.AddHolding("dragged " + std::to_string(f), kDragged, dragged,
                         TippedForward(-0.25, 0));
    }

    // ---- Skipping stones (scene 12): the throw north over the sea, the bow, the fall backwards.
    {
        BodyPose wind = Standing(4);
        wind.lean = -0.1;
        wind.armSwing[1] = -1.2;
        wind.armSpread[1] = 0.9;
        wind.elbowBend[1] = 0.4;
        wind.footAlong[0] = 5;
        islander::Joints joints;
        Figure figure = Posed(wind, &joints);
        sheet.Add("throw wind-up", kStand, figure, [&](IndexedPicture& picture) {
            StampAtPoint(picture, kStand, joints.hand[1], figure.placement, DrawStone);
        });
        BodyPose release = Standing(4);
        release.lean = 0.3;
        release.armSwing[1] = 1.6;
        release.armSpread[1] = 0.5;
        release.elbowBend[1] = 0.1;
        release.footAlong[0] = 6;
        release.footLift[1] = 2;
        sheet.Add("throw release", kStand, Posed(release));

        BodyPose bow = Standing(7);
        bow.lean = 0.85;
        bow.armSwing[1] = 0.9;  // a hand on his chest, the other swept back
        bow.elbowBend[1] = 1.6;
        bow.armSwing[0] = -0.5;
        sheet.Add("bowing", kStand, Posed(bow));
        for (int f = 0; f < 2; f++) {
            BodyPose fall = Standing(0);
            fall.armSwing[0] = fall.armSwing[1] = f == 0 ? 2.4 : 2.9;
            fall.armSpread[0] = fall.armSpread[1] = 0.9;
            fall.footLift[0] = f == 0 ? 3 : 8;
            fall.footAlong[0] = f == 0 ? 4 : 10;
            fall.mouthOpen = true;
            Figure figure = Posed(fall);
            // Tipped backwards (away from us, north) from his heels.
            figure.placement = {{0, 0, 0}, {1, 0, 0}, f == 0 ? 0.5 : 1.05, {0, 0, f == 0 ? 2.0 : 6.0}};
            sheet.Add("falling back " + std::to_string(f), kTall, figure);
        }
    }
    // ---- Sunbathing again (scene 6), kept last so that the sprites before keep their numbers:
    // before he spreads the towel, it comes out from under his shirt: his hands at the hem with a
    // stripe of it showing, then the roll held up in front of him; so that it does not
    // appear in his hands from nowhere on his first bend.
    for (int f = 0; f < 2; f++) {
        BodyPose pull = Standing(1);
        pull.armSwing[0] = pull.armSwing[1] = f == 0 ? 0.35 : 1.0;
        pull.elbowBend[0] = pull.elbowBend[1] = f == 0 ? 1.4 : 1.3;
        pull.armSpread[0] = pull.armSpread[1] = f == 0 ? -0.1 : 0.0;
        pull.headNod = 0.35;
        islander::Joints joints;
        Figure figure = Posed(pull, &joints);
        sheet.Add("towel from shirt " + std::to_string(f), kStand, figure,
                  [&](IndexedPicture& picture) {
                      StampAtHands(picture, kStand, joints, figure.placement,
                                   [f](content::Canvas& c, double x, double y) {
                                       DrawTowelRoll(c, x, y, f == 0 ? 3 : 6);
                                   });
                  });
    }
    // ---- Reading again (scene 5), kept last for the same reason: the book comes out from under
    // his shirt once he sits, closed, and is lifted before it opens; so that it does not appear
    // open in his hands from nowhere.
    for (int f = 0; f < 2; f++) {
        BodyPose pose = reading(0.3, false, false);
        if (f == 0) {
            pose.armSwing[0] = pose.armSwing[1] = 0.45;
            pose.elbowBend[0] = pose.elbowBend[1] = 1.5;
        }
        islander::Joints joints;
        Figure figure = Posed(pose, &joints);
        sheet.Add(f == 0 ? "book from shirt" : "book closed", kSit, figure,
                  [&](IndexedPicture& picture) {
                      StampAtHands(picture, kSit, joints, figure.placement,
                                   [](content::Canvas& c, double x, double y) {
                                       cairo_rectangle(c.cr(), x - 4, y - 5, 8, 7);
                                       c.Fill(content::kRed);
                                       cairo_rectangle(c.cr(), x - 4, y + 1, 8, 1);
                                       c.Fill(content::kWhite);
                                   });
                  });
    }
    // ---- The diving mask again (scene 9), kept last: turned to us waist deep, he first holds
    // the mask up in his hand, then it goes on; so that it does not appear on his face from
    // nowhere as he turns.
    {
        BodyPose show = Standing(0);
        show.armSwing[1] = 1.7;
        show.armSpread[1] = 0.35;
        show.elbowBend[1] = 1.3;
        show.mouthOpen = true;
        islander::Joints joints;
        Posed(show, &joints);
        Figure figure = InWater(show, 26);
        sheet.Add("holding up mask", kWater, figure, [&](IndexedPicture& picture) {
            StampAtPoint(picture, kWater, joints.hand[1] + Vec3{0, 0, 2}, figure.placement,
                         [](content::Canvas& c, double x, double y) { DrawMask(c, x, y); });
        });
    }
    ManSheets sheets;
    sheets.first.assign(sheet.sprites.begin(), sheet.sprites.begin() + sheet.secondSheetFrom);
    sheets.second.assign(sheet.sprites.begin() + sheet.secondSheetFrom, sheet.sprites.end());
    return sheets;
}

// ---- The props.

std::vector<Sprite> BuildProps() {
    std::vector<Sprite> props;
    auto add = [&](const std::string& name, const Box& box,
                   const std::function<void(content::Canvas&)>& draw) {
        props.push_back({name, box, DrawOver(box, draw)});
    };

    // Splashes: a crown of spray rising and falling, anchored on the water line below its middle.
    for (int k = 0; k < 3; k++) {
        const double height = k == 0 ? 14 : k == 1 ? 26 : 16;
        const double width = k == 0 ? 16 : k == 1 ? 26 : 34;
        add("splash " + std::to_string(k), {48, 40, 24, 36}, [=](content::Canvas& c) {
            cairo_t* cr = c.cr();
            for (int j = -2; j <= 2; j++) {
                const double x = 24 + j * width / 5;
                const double top = 36 - height * (1 - 0.22 * std::abs(j));
                cairo_move_to(cr, x - 3, 36);
                cairo_line_to(cr, x, top);
                cairo_line_to(cr, x + 3, 36);
                cairo_close_path(cr);
                c.Fill(j == 0 ? content::kWhite : content::kAqua);
                cairo_arc(cr, x + j, top - 3, 1.5, 0, 2 * kPi);
                c.Fill(content::kWhite);
            }
            cairo_save(cr);
            cairo_translate(cr, 24, 35);
            cairo_scale(cr, width / 2 + 3, 3);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            c.Fill(content::kWhite);
        });
    }
    // Rings spreading on the water, centred on the anchor.
    for (int k = 0; k < 4; k++) {
        const double rx = 6 + k * 5, ry = 2 + k * 1.3;
        add("ring " + std::to_string(k), {56, 16, 28, 8}, [=](content::Canvas& c) {
            cairo_t* cr = c.cr();
            cairo_save(cr);
            cairo_translate(cr, 28, 8);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            cairo_set_line_width(cr, 1.6);
            c.SetColor(k < 3 ? content::kWhite : content::kAqua);
            cairo_stroke(cr);
        });
    }
    // Bubbles rising where he swims under: a cluster, a few, one.
    for (int k = 0; k < 3; k++) {
        add("bubbles " + std::to_string(k), {16, 16, 8, 14}, [=](content::Canvas& c) {
            const double spots[3][3] = {{5, 11, 2.2}, {10, 7, 1.8}, {7, 3, 1.4}};
            for (int j = 0; j < 3 - k; j++) {
                cairo_arc(c.cr(), spots[j][0], spots[j][1], spots[j][2], 0, 2 * kPi);
                c.Fill(content::kWhite);
            }
        });
    }
    // His straw hat lying on the sand (or on his face), crown up, anchored under the brim.
    add("hat", {32, 16, 16, 13}, [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_save(cr);
        cairo_translate(cr, 16, 10);
        cairo_scale(cr, 12, 3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        c.Fill(content::kYellow);
        cairo_rectangle(cr, 9, 3, 14, 6);
        c.Fill(content::kYellow);
        cairo_rectangle(cr, 9, 7, 14, 2);
        c.Fill(content::kRed);
        cairo_rectangle(cr, 12, 3, 3, 2);
        c.Fill(content::kOlive);  // the dent
    });
    // The towel: rolled up, half spread, spread out flat (blue and white stripes).
    for (int k = 0; k < 3; k++) {
        const int length = k == 0 ? 10 : k == 1 ? 36 : 66;
        add("towel " + std::to_string(k), {72, 16, 36, 12}, [=](content::Canvas& c) {
            cairo_t* cr = c.cr();
            const double left = 36 - length / 2.0;
            for (int s = 0; s < length; s += 6) {
                cairo_move_to(cr, left + s + 2, 4);
                cairo_line_to(cr, left + std::min(s + 6, length) + 2, 4);
                cairo_line_to(cr, left + std::min(s + 6, length), 12);
                cairo_line_to(cr, left + s, 12);
                cairo_close_path(cr);
                c.Fill((s / 6) % 2 == 0 ? content::kBlue : content::kWhite);
            }
        });
    }
    // The driftwood post rising out of the sand where it was buried: a third, two thirds, whole;
    // anchored at its foot.
    for (int k = 0; k < 3; k++) {
        const int height = 14 + k * 14;
        add("post " + std::to_string(k), {16, 48, 8, 46}, [=](content::Canvas& c) {
            cairo_t* cr = c.cr();
            cairo_rectangle(cr, 5, 46 - height, 6, height);
            c.Fill(content::kGrey);
            cairo_rectangle(cr, 6, 46 - height, 2, height);
            c.Fill(content::kSilver);
            cairo_rectangle(cr, 4, 46 - height, 8, 2);
            c.Fill(content::kSilver);
        });
    }
    // The hammock from the trunk (left end, x 0 of the sprite at the trunk) to the post's top
    // (x 76), anchored at the trunk knot: empty and swaying, then with him in it under the blanket.
    for (int k = 0; k < 4; k++) {
        const bool withHim = k >= 2;
        const double sway = (k % 2 == 0) ? 0 : 3;
        add(withHim ? "hammock full " + std::to_string(k - 2) : "hammock " + std::to_string(k),
            {80, 40, 2, 4}, [=](content::Canvas& c) {
                cairo_t* cr = c.cr();
                const double sag = withHim ? 22 : 14;
                // Ropes from the knots to the ends of the net.
                cairo_set_line_width(cr, 1.2);
                c.SetColor(content::kSilver);
                cairo_move_to(cr, 2, 4);
                cairo_line_to(cr, 14 + sway, 4 + sag * 0.55);
                cairo_move_to(cr, 77, 4);
                cairo_line_to(cr, 64 + sway, 4 + sag * 0.55);
                cairo_stroke(cr);
                // The net: a sagging band, white and red stripes.
                for (int s = 0; s < 2; s++) {
                    cairo_move_to(cr, 14 + sway, 4 + sag * 0.55 - 1 + s * 3);
                    cairo_curve_to(cr, 30 + sway, 4 + sag + 1 + s * 3, 48 + sway,
                                   4 + sag + 1 + s * 3, 64 + sway, 4 + sag * 0.55 - 1 + s * 3);
                    cairo_set_line_width(cr, 3);
                    c.SetColor(s == 0 ? content::kWhite : content::kRed);
                    cairo_stroke(cr);
                }
                if (withHim) {
                    // The blanket over him (green), his hat at the left end, his feet at the right.
                    cairo_move_to(cr, 20 + sway, 4 + sag * 0.6);
                    cairo_curve_to(cr, 30 + sway, 4 + sag - 10, 50 + sway, 4 + sag - 10,
                                   60 + sway, 4 + sag * 0.6);
                    cairo_curve_to(cr, 48 + sway, 4 + sag + 2, 32 + sway, 4 + sag + 2, 20 + sway,
                                   4 + sag * 0.6);
                    c.Fill(content::kGreen);
                    cairo_rectangle(cr, 13 + sway, 4 + sag * 0.55 - 8, 9, 5);
                    c.Fill(content::kYellow);
                    cairo_rectangle(cr, 12 + sway, 4 + sag * 0.55 - 4, 11, 2);
                    c.Fill(content::kYellow);
                    cairo_rectangle(cr, 60 + sway, 4 + sag * 0.55 - 5, 4, 4);
                    c.Fill(content::kOlive);
                }
            });
    }
    // The hammock rolled up, as it comes out of the sand with the post and as he carries it.
    add("hammock roll", {24, 16, 12, 12}, [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 3, 5, 18, 7);
        c.Fill(content::kWhite);
        for (int x = 5; x < 21; x += 5) {
            cairo_rectangle(cr, x, 5, 2, 7);
            c.Fill(content::kRed);
        }
    });
    // The hammock with him in it and its post, fading out at the end of the day.
    for (double gone : {0.35, 0.65, 0.88}) {
        const std::string level = std::to_string(static_cast<int>(gone * 100));
        props.push_back({"hammock full fading " + level, props[19].box,
                         Dissolved(props[19].picture, gone)});
        props.push_back({"post fading " + level, props[16].box, Dissolved(props[16].picture, gone)});
    }
    // The patched kite: large, smaller as it climbs away, a speck; anchored where the string ties.
    for (int k = 0; k < 3; k++) {
        const double s = k == 0 ? 1.0 : k == 1 ? 0.6 : 0.3;
        add("kite " + std::to_string(k), {32, 40, 16, 34}, [=](content::Canvas& c) {
            cairo_t* cr = c.cr();
            cairo_move_to(cr, 16, 34 - 30 * s);
            cairo_line_to(cr, 16 + 11 * s, 34 - 18 * s);
            cairo_line_to(cr, 16, 34);
            cairo_line_to(cr, 16 - 11 * s, 34 - 18 * s);
            cairo_close_path(cr);
            c.Fill(content::kYellow);
            if (s > 0.5) {
                // A patch sewn on, and the cross sticks.
                cairo_rectangle(cr, 17, 34 - 22 * s, 6 * s, 7 * s);
                c.Fill(content::kRed);
                cairo_set_line_width(cr, 1);
                c.SetColor(content::kMaroon);
                cairo_move_to(cr, 16, 34 - 30 * s);
                cairo_line_to(cr, 16, 34);
                cairo_move_to(cr, 16 - 11 * s, 34 - 18 * s);
                cairo_line_to(cr, 16 + 11 * s, 34 - 18 * s);
                cairo_stroke(cr);
            }
        });
    }
    // A flat stone skimming, and the bucket.
    add("stone", {8, 8, 4, 6}, [](content::Canvas& c) {
        cairo_rectangle(c.cr(), 1, 3, 6, 3);
        c.Fill(content::kGrey);
    });
    add("bucket", {24, 24, 12, 21}, [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 5, 8);
        cairo_line_to(cr, 19, 8);
        cairo_line_to(cr, 17, 21);
        cairo_line_to(cr, 7, 21);
        cairo_close_path(cr);
        c.Fill(content::kTeal);
        cairo_rectangle(cr, 5, 8, 14, 2);
        c.Fill(content::kSilver);
        cairo_set_line_width(cr, 1);
        c.SetColor(content::kSilver);
        cairo_arc(cr, 12, 8, 6, kPi, 2 * kPi);
        cairo_stroke(cr);
    });
    // The bucket tipped over on its side as his heel catches it.
    add("bucket tipped", {24, 24, 12, 21}, [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 3, 12);
        cairo_line_to(cr, 17, 10);
        cairo_line_to(cr, 17, 21);
        cairo_line_to(cr, 3, 19);
        cairo_close_path(cr);
        c.Fill(content::kTeal);
        cairo_rectangle(cr, 17, 10, 2, 11);
        c.Fill(content::kSilver);
    });
    // A wave washing up over the back shore and running back, anchored on the water line: the
    // crest rising, the foam over the sand, the last of it sinking away. It brings the bucket
    // in, so that the bucket does not stand beside him from nowhere.
    for (int k = 0; k < 3; k++) {
        add("wave " + std::to_string(k), {48, 16, 24, 12}, [k](content::Canvas& c) {
            cairo_t* cr = c.cr();
            // A low swell with a white crest, then a thin sheet of foam whose ends taper, then
            // a last streak of water with a few bubbles on it.
            const double half = k == 0 ? 14 : k == 1 ? 21 : 15;
            const double rise = k == 0 ? 6 : k == 1 ? 5 : 3;
            cairo_move_to(cr, 24 - half, 13);
            cairo_curve_to(cr, 24 - half * 0.5, 13 - rise, 24 + half * 0.5, 13 - rise, 24 + half, 13);
            cairo_close_path(cr);
            c.Fill(k == 1 ? content::kWhite : content::kAqua);
            if (k == 0) {
                cairo_move_to(cr, 24 - half * 0.55, 10.5);
                cairo_curve_to(cr, 24 - half * 0.2, 7.5, 24 + half * 0.2, 7.5, 24 + half * 0.55, 10.5);
                cairo_set_line_width(cr, 1.5);
                c.SetColor(content::kWhite);
                cairo_stroke(cr);
            } else {
                if (k == 1) {
                    cairo_rectangle(cr, 24 - half * 0.6, 12, half * 1.2, 1);
                    c.Fill(content::kAqua);
                }
                for (int j = 0; j < (k == 1 ? 4 : 3); j++) {
                    cairo_arc(cr, 24 - half * 0.7 + j * half * (k == 1 ? 0.45 : 0.7),
                              13 - rise - 1.5 + (j % 2), 1.1, 0, 2 * kPi);
                    c.Fill(content::kWhite);
                }
            }
        });
    }
    // His hat left floating, then all but its crown gone under.
    add("hat sinking", {32, 16, 16, 13}, [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 10, 7, 12, 4);
        c.Fill(content::kYellow);
        cairo_rectangle(cr, 13, 7, 3, 2);
        c.Fill(content::kOlive);
        cairo_rectangle(cr, 6, 11, 20, 2);
        c.Fill(content::kAqua);
    });
    // The hammock with him just climbed in, before the blanket: his striped shirt and red shorts
    // in the net and the blanket still bunched at his feet, which he then pulls up over himself;
    // drawn like "hammock full 0" so that one follows the other.
    add("hammock climbed in", {80, 40, 2, 4}, [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        const double sag = 22;
        cairo_set_line_width(cr, 1.2);
        c.SetColor(content::kSilver);
        cairo_move_to(cr, 2, 4);
        cairo_line_to(cr, 14, 4 + sag * 0.55);
        cairo_move_to(cr, 77, 4);
        cairo_line_to(cr, 64, 4 + sag * 0.55);
        cairo_stroke(cr);
        for (int s = 0; s < 2; s++) {
            cairo_move_to(cr, 14, 4 + sag * 0.55 - 1 + s * 3);
            cairo_curve_to(cr, 30, 4 + sag + 1 + s * 3, 48, 4 + sag + 1 + s * 3, 64,
                           4 + sag * 0.55 - 1 + s * 3);
            cairo_set_line_width(cr, 3);
            c.SetColor(s == 0 ? content::kWhite : content::kRed);
            cairo_stroke(cr);
        }
        // His body lying in the net: shirt stripes, then shorts, then legs to his feet.
        for (int k = 0; k < 4; k++) {
            cairo_rectangle(cr, 21 + k * 3, 4 + sag - 9 + (k == 0 ? -1 : 0), 3, 6);
            c.Fill(k % 2 == 0 ? content::kWhite : content::kBlue);
        }
        cairo_rectangle(cr, 33, 4 + sag - 8, 9, 6);
        c.Fill(content::kRed);
        cairo_rectangle(cr, 42, 4 + sag - 8, 14, 4);
        c.Fill(content::kOlive);
        // The blanket bunched at his feet.
        cairo_move_to(cr, 50, 4 + sag * 0.75);
        cairo_curve_to(cr, 53, 4 + sag - 12, 59, 4 + sag - 12, 61, 4 + sag * 0.6);
        cairo_close_path(cr);
        c.Fill(content::kGreen);
        cairo_rectangle(cr, 13, 4 + sag * 0.55 - 8, 9, 5);
        c.Fill(content::kYellow);
        cairo_rectangle(cr, 12, 4 + sag * 0.55 - 4, 11, 2);
        c.Fill(content::kYellow);
        cairo_rectangle(cr, 60, 4 + sag * 0.55 - 5, 4, 4);
        c.Fill(content::kOlive);
    });
    return props;
}

bool WriteSheet(const std::string& dir, const char* name, const std::vector<Sprite>& sprites) {
    std::vector<IndexedPicture> pictures;
    for (const Sprite& sprite : sprites) pictures.push_back(sprite.picture);
    std::string error;
    if (!content::WriteSheetMember(dir, name, pictures, &error)) {
        std::fprintf(stderr, "make_activity: %s\n", error.c_str());
        return false;
    }
    return true;
}

void PrintTable(const char* sheet, const std::vector<Sprite>& sprites) {
    for (size_t i = 0; i < sprites.size(); i++) {
        const Sprite& s = sprites[i];
        std::printf("%s %zu %d %d %d %d %s\n", sheet, i, s.box.width, s.box.height, s.box.anchorX,
                    s.box.feetRow, s.name.c_str());
        if (s.handX >= 0) std::printf("HAND %s %zu %d %d\n", sheet, i, s.handX, s.handY);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_activity MEMBERS_FOLDER | --table\n"
                     "Writes ACTMAN.BMP, ACTMORE.BMP and ACTPROP.BMP into MEMBERS_FOLDER; --table prints each\n"
                     "sprite's number, size, anchor column and ground row, and name.\n");
        return argc == 2 ? 0 : 2;
    }
    const ManSheets man = BuildMan();
    const std::vector<Sprite> props = BuildProps();
    if (std::strcmp(argv[1], "--table") == 0) {
        PrintTable("ACTMAN", man.first);
        PrintTable("ACTMORE", man.second);
        PrintTable("ACTPROP", props);
        return 0;
    }
    return WriteSheet(argv[1], "ACTMAN.BMP", man.first) &&
                   WriteSheet(argv[1], "ACTMORE.BMP", man.second) &&
                   WriteSheet(argv[1], "ACTPROP.BMP", props)
               ? 0
               : 1;
}
