// Draws the sheets of the five island episodes of the story (NELA.ADS):
//   make_nela MEMBERS_FOLDER   writes one sheet of his frames per episode (NELBOTL.BMP the bottle,
//                              NELFIRE.BMP the signal fire, NELBOAT.BMP the lantern boat,
//                              NELBYE.BMP the farewell, NELSAIL.BMP setting sail) and NELPROP.BMP
//                              (everything that is not him)
//   make_nela --list           prints every frame with its sheet, number and what it shows
//
// Every frame of his is the puppet posed freely in a picture that is a walking-sheet standing
// frame grown by kSide columns each side, kTop rows on top and kBottom below, with his feet on the
// same row and the anchor on the same column (the mirrored frame's anchor for the headings the
// walk draws mirrored): a frame script draws it plain at the standing frame's place less (kSide,
// kTop), and his feet stay where the walk left them. What he holds is drawn with Cairo and laid
// over his hand, found by rendering a small ball at the hand with the same pose.
#include <algorithm>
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
using islander::BodyPose;
using puppet::Vec3;

constexpr double kPi = 3.14159265358979323846;
constexpr int kSide = 16;
constexpr int kTop = 16;
constexpr int kBottom = 4;

// The standing frame a picture is laid over: the walking sheet's sprite and whether the walk
// draws it mirrored.
struct Base {
    int sprite;
    bool mirrored;
};
constexpr Base kEastAt5 = {0, false};      // spot 5, heading 6
constexpr Base kSouthWestBase = {17, true};    // heading 1, at spots 5 and 6

struct Box {
    int width, height, anchor, feet;
};

Box BoxOf(const islander::IslanderSheet& walk, Base base) {
    const IndexedPicture& s = walk.sprites[static_cast<size_t>(base.sprite)];
    const int a = walk.anchor[static_cast<size_t>(base.sprite)];
    return {s.width + 2 * kSide, s.height + kTop + kBottom, (base.mirrored ? s.width - a : a) + kSide,
            walk.feetRow[static_cast<size_t>(base.sprite)] + kTop};
}

BodyPose Facing(double facing) {
    BodyPose pose;
    pose.facing = facing;
    return pose;
}

// A prop drawn with Cairo, centred on the point given.
using Drawing = std::function<void(content::Canvas&)>;
struct Held {
    int width = 0, height = 0;
    Drawing draw;
    int hand = 1;           // 0 left, 1 right, 2 between both hands
    double dx = 0, dy = 0;  // from the hand, in screen pixels
    bool behind = false;    // drawn under him (a sack on his back)
};

struct Frame {
    std::string name;
    Base base;
    BodyPose pose;
    std::vector<Held> held;
    double gone = 0;  // how far he has faded out (0 to 1)
};

IndexedPicture Sketch(int width, int height, const Drawing& draw) {
    content::Canvas canvas(width, height);
    draw(canvas);
    IndexedPicture picture = content::SnapToPalette(canvas, 128);
    content::AddOutline(picture);
    return picture;
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void Rect(content::Canvas& c, double x, double y, double w, double h, int color) {
    cairo_rectangle(c.cr(), x, y, w, h);
    c.Fill(color);
}

// ---- the things he holds ----

// The bottle: green glass with a cork, lying at angle (0 upright).
Drawing Bottle(double angle, bool cork) {
    return [angle, cork](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
        cairo_rotate(cr, angle);
        Ellipse(cr, 0, 1.5, 2.4, 3.6);
        c.Fill(content::kGreen);
        Rect(c, -1, -5, 2, 3, content::kGreen);
        Rect(c, -0.5, 0, 1, 3, content::kLime);  // the glint, and the rolled paper inside
        if (cork) Rect(c, -1, -7, 2, 2, content::kOlive);
    };
}

// Her drawing, unrolled and shown to us: a lighthouse on a rock, a woman waving, a little sun.
Drawing Drawing1(bool sideways) {
    return [sideways](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
        if (sideways) cairo_rotate(cr, kPi / 2);
        Rect(c, -8, -6, 16, 12, content::kWhite);
        Rect(c, -7, 2, 6, 3, content::kGrey);       // the rock
        Rect(c, -5, -4, 2, 6, content::kRed);       // the lighthouse
        Rect(c, -5, -2, 2, 1, content::kWhite);
        Rect(c, 2, -1, 1, 4, content::kNavy);       // her, waving
        Rect(c, 3, -2, 2, 1, content::kNavy);
        Rect(c, 4, -5, 3, 3, content::kYellow);     // the sun
    };
}

// The back of the drawing, held up against the sky.
Drawing DrawingBack() {
    return [](content::Canvas& c) {
        Rect(c, c.width() / 2.0 - 8, c.height() / 2.0 - 6, 16, 12, content::kSilver);
    };
}

// The drawing rolled up, hugged to his chest.
Drawing Roll() {
    return [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
        cairo_rotate(cr, 0.5);
        Rect(c, -1.5, -6, 3, 12, content::kWhite);
    };
}

// The brass compass in its case, the needle pointing at angle (0 up, to the right above 0).
Drawing Compass(double needle) {
    return [needle](content::Canvas& c) {
        cairo_t* cr = c.cr();
        const double x = c.width() / 2.0, y = c.height() / 2.0;
        Ellipse(cr, x, y, 4.6, 4.6);
        c.Fill(content::kYellow);
        Ellipse(cr, x, y, 3.2, 3.2);
        c.Fill(content::kWhite);
        cairo_move_to(cr, x + 3.6 * std::sin(needle), y - 3.6 * std::cos(needle));
        cairo_line_to(cr, x + 1.2 * std::cos(needle), y + 1.2 * std::sin(needle));
        cairo_line_to(cr, x - 1.2 * std::cos(needle), y - 1.2 * std::sin(needle));
        cairo_close_path(cr);
        c.Fill(content::kRed);
    };
}

// The sack, bulging with coconuts, slung over his shoulder.
Drawing Sack() {
    return [](content::Canvas& c) {
        cairo_t* cr = c.cr();
        Ellipse(cr, 8, 9, 7, 6);
        c.Fill(content::kOlive);
        Ellipse(cr, 5, 6, 2.5, 2.5);
        c.Fill(content::kMaroon);
        Ellipse(cr, 10, 5, 2.5, 2.5);
        c.Fill(content::kMaroon);
        Rect(c, 6, 12, 5, 1, content::kMaroon);  // a patch
    };
}

// The knife he carves with: a short blade.
Drawing Knife() {
    return [](content::Canvas& c) {
        Rect(c, 1, 3, 3, 2, content::kMaroon);
        Rect(c, 4, 3, 4, 1, content::kWhite);
    };
}

Held InHand(int hand, int w, int h, Drawing draw, double dx = 0, double dy = 0, bool behind = false) {
    Held held;
    held.width = w;
    held.height = h;
    held.draw = std::move(draw);
    held.hand = hand;
    held.dx = dx;
    held.dy = dy;
    held.behind = behind;
    return held;
}

// Where a point of the posed figure shows in the picture: a lone ball drawn there.
bool Locate(Vec3 point, const Box& box, double* x, double* y) {
    puppet::Figure probe;
    puppet::Part ball;
    ball.centre = point;
    ball.radii = {1.2, 1.2, 1.2};
    ball.material = {content::kWhite, content::kWhite, content::kWhite};
    probe.parts.push_back(ball);
    const IndexedPicture p = islander::RenderPosed(probe, box.width, box.height, box.anchor, box.feet);
    double sx = 0, sy = 0;
    int n = 0;
    for (int r = 0; r < p.height; r++)
        for (int col = 0; col < p.width; col++)
            if (p.at(col, r) == content::kWhite) {
                sx += col + 0.5;
                sy += r + 0.5;
                n++;
            }
    if (n == 0) return false;
    *x = sx / n;
    *y = sy / n;
    return true;
}

IndexedPicture Dissolved(const IndexedPicture& picture, double gone) {
    IndexedPicture out = picture;
    if (gone <= 0) return out;
    for (int r = 0; r < out.height; r++)
        for (int col = 0; col < out.width; col++)
            if (content::DitherPick(col, r, 1, 2, gone) == 2) out.at(col, r) = 0;
    return out;
}

IndexedPicture DrawFrame(const Frame& f, const islander::IslanderSheet& walk, bool* cut) {
    const Box box = BoxOf(walk, f.base);
    islander::Joints joints;
    const puppet::Figure figure = islander::BuildIslanderFigure(f.pose, &joints);
    IndexedPicture man = islander::RenderPosed(figure, box.width, box.height, box.anchor, box.feet, cut);
    IndexedPicture under(box.width, box.height);
    bool anyBehind = false;
    for (const Held& h : f.held) {
        double x = 0, y = 0, x2 = 0, y2 = 0;
        if (h.hand == 2) {
            if (!Locate(joints.hand[0], box, &x, &y) || !Locate(joints.hand[1], box, &x2, &y2)) {
                *cut = true;
                continue;
            }
            x = (x + x2) / 2;
            y = (y + y2) / 2;
        } else if (!Locate(joints.hand[h.hand], box, &x, &y)) {
            *cut = true;
            continue;
        }
        const IndexedPicture prop = Sketch(h.width, h.height, h.draw);
        const int left = static_cast<int>(std::lround(x + h.dx - h.width / 2.0));
        const int top = static_cast<int>(std::lround(y + h.dy - h.height / 2.0));
        if (left < 0 || top < 0 || left + h.width > box.width || top + h.height > box.height)
            *cut = true;
        if (h.behind) {
            content::Stamp(under, prop, left, top);
            anyBehind = true;
        } else {
            content::Stamp(man, prop, left, top);
        }
    }
    if (anyBehind) {
        content::Stamp(under, man, 0, 0);
        man = under;
    }
    return Dissolved(man, f.gone);
}

// ---- the episodes, frame by frame; the numbers are the sprite numbers the scripts use ----

// Day 1, the bottle: at spot 5 facing east, turned to us to show the drawing.
std::vector<Frame> BottleFrames() {
    using namespace islander;
    std::vector<Frame> list;
    auto add = [&](const char* name, const BodyPose& p, std::vector<Held> held = {}) {
        list.push_back({name, kEastAt5, p, std::move(held), 0});
    };
    BodyPose p = Facing(kEast);
    p.SetArm(1, 2.0, 0.65, 1.5);
    p.headNod = -0.1;
    add("shading his eyes, looking east", p);  // 0
    BodyPose r = Facing(kEast);
    r.lean = 0.6;
    r.hipHeight = 21.5;
    r.headNod = 0.2;
    r.SetArm(0, 0.9, 0.1, 0.1);
    r.SetArm(1, 0.9, 0.1, 0.1);
    add("bent over the water, reaching", r);  // 1
    add("bent over, the bottle in his hand", r, {InHand(1, 10, 12, Bottle(1.3, true))});  // 2
    BodyPose m = Facing(kSouthEast);
    m.headNod = -0.15;
    m.SetArm(1, 1.7, 0.05, 1.9);
    m.SetArm(0, 1.2, 0.2, 1.2);
    add("the cork between his teeth", m, {InHand(1, 12, 12, Bottle(1.57, true), -2, 0)});  // 3
    m.headNod = -0.35;
    m.mouthOpen = true;
    m.SetArm(1, 1.3, 0.3, 0.9);
    add("cork pulled, the bottle held out", m, {InHand(1, 12, 12, Bottle(1.2, false), 2, 0)});  // 4
    BodyPose d = Facing(kSouth);
    d.SetArm(0, 1.15, 0.15, 0.5);
    d.SetArm(1, 1.15, 0.15, 0.5);
    d.headNod = 0.3;
    add("looking at the drawing", d, {InHand(2, 18, 14, Drawing1(false), 0, -3)});  // 5
    BodyPose s = d;
    s.headTurn = 0.45;
    s.headNod = 0.15;
    add("the drawing turned on its side", s, {InHand(2, 18, 18, Drawing1(true), 0, -3)});  // 6
    BodyPose u = Facing(kNorthEast);
    u.SetArm(0, 2.7, 0.2, 0.2);
    u.SetArm(1, 2.7, 0.2, 0.2);
    u.headNod = -0.4;
    add("holding it up to the sea", u, {InHand(2, 18, 14, DrawingBack(), 0, -3)});  // 7
    BodyPose h = Facing(kSouth);
    h.SetArm(0, 0.8, -0.25, 1.9);
    h.SetArm(1, 0.8, -0.25, 1.9);
    h.eyesClosed = true;
    h.headNod = 0.1;
    h.headTurn = 0.3;
    add("hugging the rolled drawing", h, {InHand(2, 8, 14, Roll(), 0, 0)});  // 8
    h.headTurn = -0.3;
    h.hipHeight = 24.2;
    add("hugging it, swaying", h, {InHand(2, 8, 14, Roll(), 0, 0)});  // 9
    for (int i = 1; i <= 3; i++) {  // 10 to 12
        list.push_back(list[8]);
        list.back().name = "hugging it, fading out";
        list.back().gone = i * 0.25;
    }
    return list;
}

// Day 4, the signal: at spot 6 facing south-west, the fire on the sand in front of him.
std::vector<Frame> FireFrames() {
    using namespace islander;
    std::vector<Frame> list;
    auto add = [&](const char* name, const BodyPose& p) {
        list.push_back({name, kSouthWestBase, p, {}, 0});
    };
    BodyPose b = Facing(kSouthWest);
    b.lean = 0.55;
    b.hipHeight = 19.0;
    b.headNod = 0.3;
    b.SetArm(0, 0.7, 0.2, 0.2);
    b.SetArm(1, 0.7, 0.2, 0.2);
    add("crouched, laying wood", b);  // 0
    b.SetArm(0, 1.1, 0.3, 0.6);
    b.SetArm(1, 0.5, 0.1, 0.2);
    b.mouthOpen = true;
    add("crouched, blowing on the flame", b);  // 1
    BodyPose f = Facing(kSouthWest);
    f.SetArm(0, 1.6, 0.6, 0.2);
    f.SetArm(1, 1.6, 0.6, 0.2);
    f.lean = 0.15;
    add("fanning: arms up", f);  // 2
    f.SetArm(0, 0.5, 0.8, 0.2);
    f.SetArm(1, 0.5, 0.8, 0.2);
    add("fanning: arms down", f);  // 3
    BodyPose l = Facing(2.6);
    l.SetArm(1, 2.0, 0.65, 1.5);
    l.headNod = -0.15;
    add("shading his eyes toward the horizon", l);  // 4
    BodyPose j = Facing(kSouth);
    j.SetArm(0, 2.95, 0.45, 0.1);
    j.SetArm(1, 2.95, 0.45, 0.1);
    j.mouthOpen = true;
    j.footLift[0] = j.footLift[1] = 2.5;
    add("jumping, arms high", j);  // 5
    BodyPose d = Facing(kSouthWest);
    d.SetArm(0, 2.5, 1.0, 0.4);
    d.SetArm(1, 0.6, 0.9, 0.8);
    d.footLift[1] = 4.0;
    d.footAlong[1] = 2.0;
    d.mouthOpen = true;
    add("dancing: right knee up", d);  // 6
    BodyPose e = Facing(kSouthEast);
    e.SetArm(1, 2.5, 1.0, 0.4);
    e.SetArm(0, 0.6, 0.9, 0.8);
    e.footLift[0] = 4.0;
    e.footAlong[0] = 2.0;
    e.mouthOpen = true;
    add("dancing: left knee up", e);  // 7
    for (int i = 1; i <= 3; i++) {  // 8 to 10
        list.push_back(list[6]);
        list.back().name = "dancing, fading out";
        list.back().gone = i * 0.25;
    }
    return list;
}

// Day 5, the lantern boat: at spot 5 facing south-west, the sea behind him to his right.
std::vector<Frame> BoatFrames() {
    using namespace islander;
    std::vector<Frame> list;
    auto add = [&](const char* name, const BodyPose& p, std::vector<Held> held = {}) {
        list.push_back({name, kSouthWestBase, p, std::move(held), 0});
    };
    BodyPose t = Facing(kWest);
    t.headNod = -0.1;
    add("turned to the sea, watching", t);  // 0
    BodyPose w = Facing(2.8);
    w.SetArm(1, 2.0, 0.65, 1.5);
    add("shading his eyes at the light", w);  // 1
    BodyPose r = Facing(2.6);
    r.lean = 0.6;
    r.hipHeight = 21.0;
    r.headNod = 0.2;
    r.SetArm(0, 0.9, 0.1, 0.1);
    r.SetArm(1, 0.9, 0.1, 0.1);
    add("bent to the boat, reaching", r);  // 2
    BodyPose c = Facing(kSouth);
    c.SetArm(0, 1.0, 0.1, 1.0);
    c.SetArm(1, 1.0, 0.1, 1.0);
    c.headNod = 0.45;
    add("the compass in both hands", c, {InHand(2, 12, 12, Compass(0.9), 0, -2)});  // 3
    BodyPose u = Facing(kSouthWest);
    u.SetArm(1, 2.75, 0.3, 0.2);
    u.headNod = -0.35;
    add("the compass held up to the moon, needle swinging", u,
        {InHand(1, 12, 12, Compass(0.3), 0, -4)});  // 4
    add("the compass held up, needle swinging back", u,
        {InHand(1, 12, 12, Compass(-1.2), 0, -4)});  // 5
    add("the compass held up, needle out to sea", u,
        {InHand(1, 12, 12, Compass(-0.55), 0, -4)});  // 6
    for (int i = 1; i <= 3; i++) {  // 7 to 9
        list.push_back(list[6]);
        list.back().name = "compass up, fading out";
        list.back().gone = i * 0.25;
    }
    return list;
}

// Day 7, farewell: at spot 5 facing east, walking a few steps to the palm's trunk.
std::vector<Frame> ByeFrames() {
    using namespace islander;
    std::vector<Frame> list;
    // The sack on his back, hung from the hand at his shoulder: drawn over him but moved toward
    // his back (screen left when he faces east or south, right when he faces west), so that it
    // shows beside him rather than behind his body.
    const Held sack = InHand(0, 16, 16, Sack(), -9, 7);
    const Held sackWest = InHand(0, 16, 16, Sack(), 9, 7);
    auto add = [&](const char* name, const BodyPose& p, std::vector<Held> held = {}) {
        list.push_back({name, kEastAt5, p, std::move(held), 0});
    };
    BodyPose l = Facing(kEast);
    l.headNod = -0.6;
    add("looking up into the palm", l);  // 0
    BodyPose b = Facing(kEast);
    b.lean = 0.6;
    b.hipHeight = 21.0;
    b.headNod = 0.3;
    b.SetArm(0, 0.8, 0.2, 0.2);
    b.SetArm(1, 0.8, 0.2, 0.2);
    add("bent, gathering the coconuts", b);  // 1
    // The sack slung over his left shoulder, held by the left hand at it.
    auto slung = [](BodyPose p) {
        p.SetArm(0, 2.3, 0.35, 2.2);
        return p;
    };
    BodyPose s = slung(Facing(kEast));
    add("the sack over his shoulder", s, {sack});  // 2
    for (int i = 0; i < 4; i++) {  // 3 to 6
        BodyPose w = slung(BodyOfSprite(SpritePose{kEast, Stance::kWalking, i, 4, 0}, 8.0));
        add("walking east with the sack", w, {sack});
    }
    BodyPose k = slung(Facing(kEast));
    k.SetArm(1, 1.55, 0.1, 0.3);
    add("carving: knife on the trunk", k, {sack, InHand(1, 8, 8, Knife(), 2, 0)});  // 7
    k.SetArm(1, 1.35, 0.15, 1.0);
    add("carving: knife drawn back", k, {sack, InHand(1, 8, 8, Knife(), 2, 0)});  // 8
    BodyPose p = slung(Facing(kEast));
    p.SetArm(1, 1.6, 0.05, 0.05);
    p.headNod = 0.15;
    add("patting the trunk", p, {sack});  // 9
    BodyPose g = slung(Facing(kSouth));
    g.headTurn = 0.5;
    add("a last look round: the sea in front", g, {sack});  // 10
    BodyPose h = slung(Facing(kWest));
    h.headNod = -0.1;
    add("a last look round: the island to the west", h, {sackWest});  // 11
    for (int i = 0; i < 4; i++) {  // 12 to 15
        list.push_back(list[3 + i]);
        list.back().name = "walking off with the sack, fading out";
        list.back().gone = 0.2 * (i + 1);
    }
    return list;
}

// Day 8, setting sail: standing on the raft's deck facing east, drawn over the east frame.
std::vector<Frame> SailFrames() {
    using namespace islander;
    std::vector<Frame> list;
    auto add = [&](const char* name, const BodyPose& p, std::vector<Held> held = {}) {
        list.push_back({name, kEastAt5, p, std::move(held), 0});
    };
    BodyPose c = Facing(kEast);
    c.SetArm(0, 1.2, 0.1, 0.8);
    c.headNod = 0.2;
    add("steering by the compass", c, {InHand(0, 12, 12, Compass(0.0), 0, -2)});  // 0
    c.headNod = -0.1;
    add("looking ahead, compass in hand", c, {InHand(0, 12, 12, Compass(0.15), 0, -2)});  // 1
    // Turned to the island, his left arm is the one toward us: it waves, and the compass goes to
    // his right hand, held low in front of him.
    // Seen from the side an arm raised straight up hides in front of his head: it waves up and
    // out ahead of his face instead.
    BodyPose w = Facing(kWest);
    w.SetArm(1, 0.6, 0.1, 0.8);
    w.SetArm(0, 2.35, 0.05, 0.15);
    w.mouthOpen = true;
    add("waving back to the island: hand up", w, {InHand(1, 12, 12, Compass(0.0), 0, 0)});  // 2
    w.SetArm(0, 1.95, 0.05, 0.6);
    add("waving back to the island: hand out", w, {InHand(1, 12, 12, Compass(0.0), 0, -2)});  // 3
    return list;
}

// ---- NELPROP.BMP: everything that is not him ----

std::vector<IndexedPicture> Props() {
    std::vector<IndexedPicture> out;
    auto push = [&](int w, int h, const Drawing& d) { out.push_back(content::PadWidthTo8(Sketch(w, h, d))); };
    // 0, 1: the bottle bobbing, tipped one way and the other, a ripple at its waist.
    for (int i = 0; i < 2; i++)
        push(16, 14, [i](content::Canvas& c) {
            Bottle(i == 0 ? 1.1 : 1.5, true)(c);
            cairo_identity_matrix(c.cr());
            Rect(c, 2, 10 + i, 12, 1, content::kWhite);
        });
    // 2 to 4: the driftwood pile as it grows, two sticks, four, a heap.
    for (int n : {2, 4, 7})
        push(24, 12, [n](content::Canvas& c) {
            cairo_t* cr = c.cr();
            const double a[7] = {0.2, -0.25, 0.5, -0.6, 0.05, 0.8, -0.9};
            for (int i = 0; i < n; i++) {
                cairo_save(cr);
                cairo_translate(cr, 12 + (i % 3 - 1) * 3, 9 - i / 3 * 2.5);
                cairo_rotate(cr, a[i]);
                cairo_rectangle(cr, -8, -1.2, 16, 2.4);
                cairo_restore(cr);
                c.Fill(i % 2 ? content::kOlive : content::kMaroon);
            }
        });
    // 5 to 10: the fire on the heap: a flame just caught (2), a fire (2), a big blaze (2).
    for (int size = 0; size < 3; size++)
        for (int flick = 0; flick < 2; flick++) {
            // The blaze has to read as a beacon beside him: nearly his height at its tallest.
            const double hgt = 8 + size * 17;
            push(32, 48, [hgt, flick](content::Canvas& c) {
                cairo_t* cr = c.cr();
                cairo_translate(cr, 4, 8);
                const double base = 31, sway = flick ? 2 : -2;
                auto flame = [&](double w, double h, int color) {
                    cairo_move_to(cr, 12 - w, base);
                    cairo_curve_to(cr, 12 - w, base - h * 0.5, 12 + sway, base - h * 0.7, 12 + sway, base - h);
                    cairo_curve_to(cr, 12 + sway * 0.5, base - h * 0.6, 12 + w, base - h * 0.5, 12 + w, base);
                    cairo_close_path(cr);
                    c.Fill(color);
                };
                flame(3 + hgt / 4, hgt, content::kRed);
                flame(2 + hgt / 6, hgt * 0.7, content::kYellow);
                flame(1 + hgt / 10, hgt * 0.35, content::kWhite);
                for (int i = 0; i < 5; i++) {
                    cairo_save(cr);
                    cairo_translate(cr, 12 + (i - 2) * 3, 34 - (i % 2) * 2);
                    cairo_rotate(cr, (i - 2) * 0.3);
                    cairo_rectangle(cr, -7, -1.2, 14, 2.4);
                    cairo_restore(cr);
                    c.Fill(i % 2 ? content::kOlive : content::kMaroon);
                }
            });
        }
    // 11, 12: sparks over the blaze, two patterns.
    for (int i = 0; i < 2; i++)
        push(16, 16, [i](content::Canvas& c) {
            const int xs[4] = {3, 9, 12, 6}, ys[4] = {12, 4, 10, 1};
            for (int k = 0; k < 4; k++) Rect(c, (xs[k] + i * 5) % 14, (ys[k] + i * 6) % 15, 1, 1, content::kYellow);
        });
    // 13, 14: the light on the horizon answering: lit, and its faint glow as it dies.
    push(8, 7, [](content::Canvas& c) {
        Rect(c, 3, 1, 1, 5, content::kYellow);
        Rect(c, 1, 3, 5, 1, content::kYellow);
        Rect(c, 3, 3, 1, 1, content::kWhite);
    });
    push(8, 7, [](content::Canvas& c) { Rect(c, 3, 3, 1, 1, content::kYellow); });
    // 15, 16: the bark boat with its candle and the bundle, far (small) and near, the candle
    // flickering between 16 and 17; 18 the boat without the bundle.
    auto boat = [](double k, bool bundle, int flick) {
        return [k, bundle, flick](content::Canvas& c) {
            cairo_t* cr = c.cr();
            const double cx = c.width() / 2.0, base = c.height() - 3.0;
            cairo_move_to(cr, cx - 8 * k, base - 3 * k);
            cairo_line_to(cr, cx + 8 * k, base - 3 * k);
            cairo_line_to(cr, cx + 5 * k, base);
            cairo_line_to(cr, cx - 5 * k, base);
            cairo_close_path(cr);
            c.Fill(content::kMaroon);
            Rect(c, cx - 1, base - 3 * k - 4 * k, 2 * k, 4 * k, content::kWhite);  // candle
            Ellipse(cr, cx + (flick ? 0.5 : -0.5), base - 8 * k, 1.0 * k, 1.8 * k);
            c.Fill(content::kYellow);
            if (bundle) {
                Ellipse(cr, cx + 4 * k, base - 4 * k, 2.5 * k, 1.6 * k);
                c.Fill(content::kSilver);
            }
        };
    };
    push(16, 12, boat(0.6, true, 0));   // 15 far
    push(24, 20, boat(1.0, true, 0));   // 16 near
    push(24, 20, boat(1.0, true, 1));   // 17 near, candle flickering
    push(24, 20, boat(1.0, false, 1));  // 18 the bundle taken
    // 19, 20: a coconut falling, and lying on the sand.
    push(8, 8, [](content::Canvas& c) {
        Ellipse(c.cr(), 4, 4, 2.8, 2.8);
        c.Fill(content::kMaroon);
    });
    push(8, 8, [](content::Canvas& c) {
        Ellipse(c.cr(), 4, 5, 3, 2.4);
        c.Fill(content::kMaroon);
    });
    // 21, 22: the mark he carves in the trunk: half cut, then done (a little sun, like hers).
    push(8, 8, [](content::Canvas& c) { Rect(c, 2, 2, 3, 3, content::kYellow); });
    push(8, 9, [](content::Canvas& c) {
        Rect(c, 2, 3, 3, 3, content::kYellow);
        Rect(c, 3, 1, 1, 1, content::kYellow);
        Rect(c, 3, 7, 1, 1, content::kYellow);
        Rect(c, 0, 4, 1, 1, content::kYellow);
        Rect(c, 6, 4, 1, 1, content::kYellow);
    });
    // 23, 24: the gull escorting the raft, wings up and down.
    for (int i = 0; i < 2; i++)
        push(16, 10, [i](content::Canvas& c) {
            cairo_t* cr = c.cr();
            Ellipse(cr, 8, 6, 3, 1.6);
            c.Fill(content::kWhite);
            cairo_move_to(cr, 7, 6);
            cairo_line_to(cr, 1, i ? 1 : 9);
            cairo_line_to(cr, 5, 6);
            cairo_close_path(cr);
            cairo_move_to(cr, 9, 6);
            cairo_line_to(cr, 15, i ? 1 : 9);
            cairo_line_to(cr, 11, 6);
            cairo_close_path(cr);
            c.Fill(content::kSilver);
            Rect(c, 11, 5, 2, 1, content::kYellow);
        });
    // 25: the raft's wake, a white streak behind it.
    push(24, 4, [](content::Canvas& c) {
        Rect(c, 0, 1, 20, 1, content::kWhite);
        Rect(c, 6, 2, 16, 1, content::kAqua);
    });
    // 26 to 28: the fire's last glow fading with him (the blaze, thinned).
    for (int i = 1; i <= 3; i++) out.push_back(Dissolved(out[9], i * 0.25));
    // 29 to 31: the boat fading with him.
    for (int i = 1; i <= 3; i++) out.push_back(Dissolved(out[18], i * 0.25));
    // 32 to 34: the carved mark fading with him.
    for (int i = 1; i <= 3; i++) out.push_back(Dissolved(out[22], i * 0.25));
    // 35 to 37: the raft far out, smaller and smaller as it sails off toward the horizon, drawn
    // as the island's raft is (yellow logs, a square sail with its red patch) so that it reads
    // as the same raft, him at the stern; the scene shrinks the island's raft down to them.
    auto far = [&](double k, int w, int h) {
        push(w, h, [k](content::Canvas& c) {
            const double cx = c.width() / 2.0, base = c.height() - 2.0;
            Rect(c, cx - 16 * k, base - 5 * k, 32 * k, 5 * k, content::kYellow);
            if (k > 0.5) Rect(c, cx - 16 * k, base - 2.5 * k, 32 * k, 1, content::kOlive);
            Rect(c, cx + 2 * k, base - 28 * k, std::max(1.0, 1.5 * k), 23 * k, content::kOlive);
            Rect(c, cx + 3.5 * k, base - 26 * k, 14 * k, 16 * k, content::kWhite);
            Rect(c, cx + 8 * k, base - 20 * k, std::max(1.0, 4 * k), std::max(1.0, 4 * k), content::kRed);
            Rect(c, cx - 10 * k, base - 10 * k, std::max(1.0, 3 * k), 5 * k, content::kRed);
            Rect(c, cx - 10 * k, base - 15 * k, std::max(1.0, 3 * k), 5 * k, content::kWhite);
            Rect(c, cx - 11 * k, base - 17 * k, std::max(1.0, 5 * k), std::max(1.0, 2 * k), content::kYellow);
        });
    };
    far(0.55, 32, 32);
    far(0.35, 32, 32);
    far(0.2, 32, 32);
    // 38: the emptied bottle lying on the sand where he set it down, then 39 to 41 fading with
    // him.
    push(16, 10, [](content::Canvas& c) {
        Bottle(1.57, false)(c);
    });
    for (int i = 1; i <= 3; i++) out.push_back(Dissolved(out[38], i * 0.25));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: make_nela MEMBERS_FOLDER | --list\n");
        return argc == 2 ? 0 : 2;
    }
    const bool list = std::strcmp(argv[1], "--list") == 0;
    const islander::IslanderSheet walk = islander::BuildIslanderSheet();
    struct Sheet {
        const char* name;
        std::vector<Frame> frames;
    };
    const Sheet sheets[] = {{"NELBOTL.BMP", BottleFrames()}, {"NELFIRE.BMP", FireFrames()},
                            {"NELBOAT.BMP", BoatFrames()},   {"NELBYE.BMP", ByeFrames()},
                            {"NELSAIL.BMP", SailFrames()}};
    bool ok = true;
    std::string error;
    for (const Sheet& sheet : sheets) {
        std::vector<IndexedPicture> pictures;
        for (size_t i = 0; i < sheet.frames.size(); i++) {
            bool cut = false;
            pictures.push_back(DrawFrame(sheet.frames[i], walk, &cut));
            if (cut)
                std::fprintf(stderr, "make_nela: %s frame %zu (%s) is cut off\n", sheet.name, i,
                             sheet.frames[i].name.c_str());
            if (list)
                std::printf("%s %2zu %3dx%-3d %s\n", sheet.name, i, pictures.back().width,
                            pictures.back().height, sheet.frames[i].name.c_str());
        }
        if (!list && !content::WriteSheetMember(argv[1], sheet.name, pictures, &error)) {
            std::fprintf(stderr, "make_nela: %s\n", error.c_str());
            ok = false;
        }
    }
    const std::vector<IndexedPicture> props = Props();
    if (list) {
        for (size_t i = 0; i < props.size(); i++)
            std::printf("NELPROP.BMP %2zu %3dx%-3d\n", i, props[i].width, props[i].height);
        return 0;
    }
    if (!content::WriteSheetMember(argv[1], "NELPROP.BMP", props, &error)) {
        std::fprintf(stderr, "make_nela: %s\n", error.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
