// Draws the sheets of the animal visitors (VISITOR.ADS scenes 1, 4, 6 and 7):
//   make_visitor MEMBERS_FOLDER   writes VISMAN.BMP (his frames with the animals) and
//                                 VISANML.BMP (the turtle, the gull, his hat, the dolphin, the
//                                 whale and the water they throw)
//   make_visitor --list           prints both sheets' sprites with their numbers
//
// His frames follow the rule of the other scene folders: the puppet posed freely in a picture
// that is the walking sheet's standing frame of the same heading grown by kSide columns each
// side and kTop rows on top, feet on the same row, anchor on the same column; a frame script
// draws one at its standing frame's place less (kSide, kTop), plain or mirrored, and his feet
// stay put.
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
constexpr int kBottom = 3;

int StandingSprite(int heading) {
    switch (heading) {
        case islander::kSouth: return 16;
        case islander::kSouthEast: return 17;
        case islander::kEast: return 0;
        case islander::kNorthWest: return 18;
    }
    return -1;
}

struct Gesture {
    const char* name;
    int heading;
    BodyPose pose;
    bool coconut = false;  // a piece of white coconut flesh in his right hand
};

BodyPose Base(double facing) {
    BodyPose pose;
    pose.facing = facing;
    return pose;
}

// Every frame of VISMAN.BMP in sheet order; the numbers are the sprite numbers the frame script
// draws.
std::vector<Gesture> Gestures() {
    using namespace islander;
    std::vector<Gesture> list;
    auto add = [&](const char* name, int heading, const BodyPose& pose) -> Gesture& {
        list.push_back({name, heading, pose, false});
        return list.back();
    };
    // The turtle: drawn south-east and mirrored, so he faces the turtle at the island's left end.
    {
        BodyPose p = Base(kSouthEast);
        p.hipHeight = 19.0;
        p.lean = 0.45;
        p.footAlong[0] = 2.0;
        p.footAlong[1] = -1.5;
        p.headNod = 0.2;
        // The offering arm reaches straight out low toward the turtle, the other rests on his
        // knee, so the coconut shows clear of his body.
        p.SetArm(1, 1.35, -0.15, 0.05);
        p.SetArm(0, 0.6, 0.2, 1.0);
        add("turtle: squatting, holding out the coconut", kSouthEast, p).coconut = true;  // 0
        p.SetArm(1, 0.9, 0.1, 0.5);
        p.headNod = 0.35;
        add("turtle: squatting, hand empty, watching it munch", kSouthEast, p);  // 1
        BodyPose w = Base(kSouthEast);
        w.mouthOpen = true;
        w.SetArm(1, 2.6, 0.9, 0.3);
        add("turtle: waving it goodbye", kSouthEast, w);  // 2
    }
    // The gull, facing us at spot 4.
    {
        BodyPose p = Base(kSouth);
        p.headNod = -0.45;
        add("gull: looking up at the gull on his hat", kSouth, p);  // 3
        p.SetArm(0, 2.7, 0.5, 0.4);
        p.SetArm(1, 1.2, 0.6, 1.2);
        p.mouthOpen = true;
        add("gull: shooing, left hand high", kSouth, p);  // 4
        p.SetArm(0, 1.2, 0.6, 1.2);
        p.SetArm(1, 2.7, 0.5, 0.4);
        add("gull: shooing, right hand high", kSouth, p);  // 5
        BodyPose b = Base(kSouth);
        b.hat = false;
        b.headNod = -0.45;
        b.mouthOpen = true;
        b.SetArm(0, 2.8, 0.3, 0.2);
        b.SetArm(1, 2.8, 0.3, 0.2);
        add("gull: bareheaded, reaching after his hat", kSouth, b);  // 6
        b.mouthOpen = false;
        b.SetArm(0, 0.2, 0.4, 1.6);
        b.SetArm(1, 0.2, 0.4, 1.6);
        add("gull: bareheaded, hands on his hips, watching", kSouth, b);  // 7
        BodyPose h = Base(kSouth);
        h.eyesClosed = true;
        h.headNod = 0.3;
        add("gull: the hat dropped back on, eyes shut", kSouth, h);  // 8
    }
    // The dolphin and the whale, facing us at spot 4 with the sea behind him.
    {
        BodyPose c = Base(kSouth);
        c.mouthOpen = true;
        c.SetArm(0, 1.9, 0.7, 0.2);
        c.SetArm(1, 1.9, 0.7, 0.2);
        add("sea: hands wide to clap", kSouth, c);  // 9
        c.SetArm(0, 1.75, -0.38, 0.1);
        c.SetArm(1, 1.75, -0.38, 0.1);
        c.eyesClosed = true;
        add("sea: clap", kSouth, c);  // 10
        BodyPose s = Base(kSouth);
        s.eyesClosed = true;
        s.mouthOpen = true;
        s.lean = -0.12;
        s.SetArm(0, 0.9, 1.0, 0.2);
        s.SetArm(1, 0.9, 1.0, 0.2);
        add("sea: drenched, arms out, dripping", kSouth, s);  // 11
        BodyPose w = Base(kSouth);
        w.eyesClosed = true;
        w.headNod = 0.25;
        w.SetArm(1, 1.9, -0.1, 2.0);
        add("sea: wiping his face, hand left", kSouth, w);  // 12
        w.SetArm(1, 1.8, 0.25, 1.9);
        add("sea: wiping his face, hand right", kSouth, w);  // 13
        BodyPose l = Base(kSouth);
        l.headNod = -0.2;
        l.SetArm(1, 2.0, 0.65, 1.5);
        add("sea: shading his eyes, looking out", kSouth, l);  // 14
    }
    return list;
}

void AddCoconut(puppet::Figure& figure, const islander::Joints& joints) {
    puppet::Part part;
    part.kind = puppet::Part::Kind::kEllipsoid;
    part.centre = joints.hand[1] + joints.forward * 2.5;
    part.radii = {3.2, 3.2, 2.4};
    part.material = {content::kWhite, content::kWhite, content::kSilver};
    part.group = 50;
    part.lineDepth = 1.0;
    figure.parts.push_back(part);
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
    if (g.coconut) AddCoconut(figure, joints);
    return islander::RenderPosed(figure, width, height, anchor, feet, cut);
}

// Cairo helpers for the animals: every animal is drawn at 1x with hard edges and outlined.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

IndexedPicture Finish(const content::Canvas& canvas) {
    IndexedPicture sprite = content::SnapToPalette(canvas, 128);
    content::AddOutline(sprite);
    return content::PadWidthTo8(sprite);
}

// The old sea turtle, side on and facing right (the script mirrors it to go back out): a high
// olive shell with darker plates, a grey head on a long neck and four paddle flippers. pose 0
// and 1 are the two strokes of its crawl, 2 its head up with the mouth open (munching), 3 its
// head down (the nod), 4 swimming: only the shell's top and the head above the water.
IndexedPicture Turtle(int pose) {
    content::Canvas canvas(56, 30);
    cairo_t* cr = canvas.cr();
    const bool swim = pose == 4;
    const double base = swim ? 30 : 24;  // the swimming turtle sits lower: the sea cuts it
    // Flippers behind the shell first.
    if (!swim) {
        const double front = pose == 1 ? 0.5 : -0.3;
        Ellipse(cr, 36, base - 1, 7, 2.6, front);
        canvas.Fill(content::kGrey);
        Ellipse(cr, 12, base, 5, 2.2, -front);
        canvas.Fill(content::kGrey);
    }
    // The neck and head, raised or lowered.
    const double headY = pose == 2 ? base - 14 : pose == 3 ? base - 4 : base - 9;
    cairo_move_to(cr, 38, base - 8);
    cairo_line_to(cr, 47, headY - 2);
    cairo_line_to(cr, 48, headY + 3);
    cairo_line_to(cr, 38, base - 2);
    cairo_close_path(cr);
    canvas.Fill(content::kGrey);
    Ellipse(cr, 49, headY, 5, 3.6);
    canvas.Fill(content::kGrey);
    if (pose == 2) {
        cairo_move_to(cr, 50, headY + 1);
        cairo_line_to(cr, 55, headY + 1);
        cairo_line_to(cr, 54, headY + 3);
        cairo_close_path(cr);
        canvas.Fill(content::kMaroon);
    }
    cairo_rectangle(cr, 50, headY - 2, 1.5, 1.5);
    canvas.Fill(content::kBlack);
    // The shell: a dome with a belly rim and three dark plates.
    cairo_move_to(cr, 6, base - 2);
    cairo_curve_to(cr, 8, base - 22, 38, base - 22, 42, base - 2);
    cairo_close_path(cr);
    canvas.Fill(content::kOlive);
    cairo_rectangle(cr, 6, base - 3, 36, 2.5);
    canvas.Fill(content::kYellow);
    for (int i = 0; i < 3; i++) {
        Ellipse(cr, 14 + 10 * i, base - 10 - (i == 1 ? 3 : 0), 4, 3.2);
        canvas.Fill(content::kGreen);
    }
    if (!swim) {
        const double front = pose == 1 ? -0.4 : 0.3;
        Ellipse(cr, 34, base + 1, 6, 2.4, front);
        canvas.Fill(content::kSilver);
        Ellipse(cr, 10, base + 1, 4.5, 2, -front);
        canvas.Fill(content::kSilver);
    }
    return Finish(canvas);
}

// The gull, side on facing right. 0 wings up and 1 wings down in flight, 2 standing, 3 pecking
// down, 4 and 5 in flight with his straw hat in its feet.
IndexedPicture Gull(int pose) {
    content::Canvas canvas(32, 24);
    cairo_t* cr = canvas.cr();
    const bool flying = pose != 2 && pose != 3;
    const bool wingsUp = pose == 0 || pose == 4;
    if (pose >= 4) {
        Ellipse(cr, 15, 19, 8, 2.4);
        canvas.Fill(content::kYellow);
        Ellipse(cr, 15, 17, 4, 2.6);
        canvas.Fill(content::kYellow);
        cairo_rectangle(cr, 11, 17.5, 8, 1.2);
        canvas.Fill(content::kRed);
    }
    if (!flying) {
        cairo_rectangle(cr, 13, 16, 1.2, 6);
        cairo_rectangle(cr, 17, 16, 1.2, 6);
        canvas.Fill(content::kYellow);
    }
    const double tilt = pose == 3 ? 0.5 : 0;
    Ellipse(cr, 15, 12, 8, 4, tilt);
    canvas.Fill(content::kWhite);
    const double hx = pose == 3 ? 22 : 23;
    const double hy = pose == 3 ? 16 : 8;
    Ellipse(cr, hx, hy, 3.4, 3);
    canvas.Fill(content::kWhite);
    cairo_move_to(cr, hx + 2.5, hy - 0.5);
    cairo_line_to(cr, hx + 7, hy + (pose == 3 ? 2.5 : 0.5));
    cairo_line_to(cr, hx + 2.5, hy + 1.5);
    cairo_close_path(cr);
    canvas.Fill(content::kYellow);
    cairo_rectangle(cr, hx, hy - 1.5, 1.2, 1.2);
    canvas.Fill(content::kBlack);
    cairo_move_to(cr, 7, 11);
    cairo_line_to(cr, 1, 9);
    cairo_line_to(cr, 7, 14);
    cairo_close_path(cr);
    canvas.Fill(content::kSilver);
    if (flying) {
        cairo_move_to(cr, 10, 10);
        if (wingsUp) {
            cairo_line_to(cr, 6, 1);
            cairo_line_to(cr, 18, 9);
        } else {
            cairo_line_to(cr, 4, 20);
            cairo_line_to(cr, 18, 13);
        }
        cairo_close_path(cr);
        canvas.Fill(content::kSilver);
    } else {
        Ellipse(cr, 13, 11, 6, 2.5, 0.1 + tilt);
        canvas.Fill(content::kSilver);
    }
    return Finish(canvas);
}

// His straw hat falling alone, its brim tipped (0) or level (1).
IndexedPicture Hat(int pose) {
    content::Canvas canvas(24, 12);
    cairo_t* cr = canvas.cr();
    const double tip = pose == 0 ? 0.3 : 0;
    Ellipse(cr, 11, 8, 9, 2.6, tip);
    canvas.Fill(content::kYellow);
    Ellipse(cr, 11, 5.5, 4.5, 3.5, tip);
    canvas.Fill(content::kYellow);
    cairo_save(cr);
    cairo_translate(cr, 11, 7);
    cairo_rotate(cr, tip);
    cairo_rectangle(cr, -4.5, -1, 9, 1.4);
    cairo_restore(cr);
    canvas.Fill(content::kRed);
    return Finish(canvas);
}

// The dolphin in a leap, facing right: 0 rising nose up, 1 at the top, 2 diving nose down.
IndexedPicture Dolphin(int pose) {
    content::Canvas canvas(48, 32);
    cairo_t* cr = canvas.cr();
    const double angle = pose == 0 ? -0.6 : pose == 1 ? 0 : 0.7;
    cairo_save(cr);
    cairo_translate(cr, 24, 16);
    cairo_rotate(cr, angle);
    // Tail flukes, body, beak, dorsal fin, flipper, pale belly.
    cairo_move_to(cr, -15, 0);
    cairo_line_to(cr, -21, -5);
    cairo_line_to(cr, -19, 0);
    cairo_line_to(cr, -21, 5);
    cairo_close_path(cr);
    cairo_restore(cr);
    canvas.Fill(content::kGrey);
    cairo_save(cr);
    cairo_translate(cr, 24, 16);
    cairo_rotate(cr, angle);
    cairo_scale(cr, 15, 4.6);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    canvas.Fill(content::kGrey);
    cairo_save(cr);
    cairo_translate(cr, 24, 16);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 13, -1);
    cairo_line_to(cr, 20, 0);
    cairo_line_to(cr, 13, 2);
    cairo_close_path(cr);
    cairo_move_to(cr, -3, -4);
    cairo_line_to(cr, -7, -10);
    cairo_line_to(cr, 3, -4);
    cairo_close_path(cr);
    cairo_restore(cr);
    canvas.Fill(content::kGrey);
    cairo_save(cr);
    cairo_translate(cr, 24, 16);
    cairo_rotate(cr, angle);
    cairo_scale(cr, 11, 2);
    cairo_arc(cr, 0.1, 1.0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    canvas.Fill(content::kSilver);
    cairo_save(cr);
    cairo_translate(cr, 24, 16);
    cairo_rotate(cr, angle);
    cairo_rectangle(cr, 9, -2, 1.3, 1.3);
    cairo_restore(cr);
    canvas.Fill(content::kBlack);
    return Finish(canvas);
}

// Thrown water: 0 a small ring where something breaks the surface, 1 a tall splash, 2 the
// spray of drops that comes down on him (wide and loose), 3 the whale's fine mist drifting.
IndexedPicture Water(int pose) {
    const int w = pose >= 2 ? 48 : 32;
    const int h = pose == 1 ? 28 : pose >= 2 ? 32 : 10;
    content::Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    if (pose == 0) {
        Ellipse(cr, 16, 6, 13, 3);
        canvas.Fill(content::kWhite);
        Ellipse(cr, 16, 6, 8, 1.6);
        canvas.Fill(content::kAqua);
    } else if (pose == 1) {
        for (int i = 0; i < 5; i++) {
            const double x = 5 + 5.5 * i;
            const double top = 4 + std::abs(i - 2) * 6;
            cairo_move_to(cr, x - 2.5, 26);
            cairo_line_to(cr, x, top);
            cairo_line_to(cr, x + 2.5, 26);
            cairo_close_path(cr);
            canvas.Fill(i % 2 ? content::kAqua : content::kWhite);
        }
        Ellipse(cr, 16, 25, 14, 2.6);
        canvas.Fill(content::kWhite);
    } else {
        // Drops on a fixed pattern, big for the splash, tiny for the mist.
        const double r = pose == 2 ? 1.8 : 0.9;
        for (int i = 0; i < 40; i++) {
            const double x = 3 + std::fmod(i * 17.3, 42.0);
            const double y = 3 + std::fmod(i * 11.7 + (i % 3) * 5.0, 26.0);
            Ellipse(cr, x, y, r, r * (pose == 2 ? 1.4 : 1.0));
            canvas.Fill(i % 3 ? content::kWhite : content::kAqua);
        }
    }
    IndexedPicture sprite = content::SnapToPalette(canvas, 128);
    // The mist's drops are single pixels: a black edge would make them soot, so they take the
    // sea's own dark blue as their outline and melt into sea and sky alike.
    content::AddOutline(sprite, pose == 3 ? content::kBlue : content::kNavy);
    return content::PadWidthTo8(sprite);
}

// The whale far out: 0 its back just breaking the water, 1 its back high, 2 a spout rising
// from it, 3 the spout at its full height spreading.
IndexedPicture Whale(int pose) {
    content::Canvas canvas(40, 40);
    cairo_t* cr = canvas.cr();
    const double back = pose == 0 ? 37 : 34;
    cairo_move_to(cr, 2, 39);
    cairo_curve_to(cr, 8, back - 6, 28, back - 6, 36, 39);
    cairo_close_path(cr);
    canvas.Fill(content::kNavy);
    cairo_rectangle(cr, 10, 37, 20, 2);
    canvas.Fill(content::kBlue);
    if (pose >= 2) {
        const double top = pose == 2 ? 20 : 4;
        cairo_move_to(cr, 14, back - 3);
        cairo_line_to(cr, 16, top + 6);
        cairo_line_to(cr, 18, back - 3);
        cairo_close_path(cr);
        canvas.Fill(content::kWhite);
        Ellipse(cr, 12, top + 5, 5, 3);
        canvas.Fill(content::kWhite);
        Ellipse(cr, 20, top + 5, 5, 3);
        canvas.Fill(content::kWhite);
        if (pose == 3) {
            Ellipse(cr, 8, top + 9, 3, 2);
            canvas.Fill(content::kAqua);
            Ellipse(cr, 24, top + 9, 3, 2);
            canvas.Fill(content::kAqua);
        }
    }
    return Finish(canvas);
}

// The gull far off, as it dwindles away: a small dark V.
IndexedPicture FarGull() {
    content::Canvas canvas(8, 6);
    cairo_t* cr = canvas.cr();
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 4, 3);
    cairo_line_to(cr, 7, 1);
    cairo_line_to(cr, 7, 2.5);
    cairo_line_to(cr, 4, 5);
    cairo_line_to(cr, 1, 2.5);
    cairo_close_path(cr);
    canvas.Fill(content::kSilver);
    return Finish(canvas);
}

struct Named {
    const char* name;
    IndexedPicture picture;
};

// Every sprite of VISANML.BMP in sheet order.
std::vector<Named> Animals() {
    std::vector<Named> list;
    const char* turtle[] = {"turtle: crawl a", "turtle: crawl b", "turtle: munching, head up",
                            "turtle: nodding, head down", "turtle: swimming"};
    for (int i = 0; i < 5; i++) list.push_back({turtle[i], Turtle(i)});  // 0-4
    const char* gull[] = {"gull: wings up",  "gull: wings down", "gull: standing",
                          "gull: pecking",   "gull: hat, wings up", "gull: hat, wings down"};
    for (int i = 0; i < 6; i++) list.push_back({gull[i], Gull(i)});  // 5-10
    list.push_back({"hat: falling, tipped", Hat(0)});                // 11
    list.push_back({"hat: falling, level", Hat(1)});                 // 12
    const char* dolphin[] = {"dolphin: rising", "dolphin: top", "dolphin: diving"};
    for (int i = 0; i < 3; i++) list.push_back({dolphin[i], Dolphin(i)});  // 13-15
    const char* water[] = {"water: ring", "water: splash", "water: drops", "water: mist"};
    for (int i = 0; i < 4; i++) list.push_back({water[i], Water(i)});  // 16-19
    const char* whale[] = {"whale: back low", "whale: back high", "whale: spout rising",
                           "whale: spout full"};
    for (int i = 0; i < 4; i++) list.push_back({whale[i], Whale(i)});  // 20-23
    list.push_back({"gull: far off, a small V", FarGull()});  // 24
    return list;
}

bool WriteSheet(const std::string& dir, const char* name,
                const std::vector<IndexedPicture>& sprites) {
    std::string error;
    if (!content::WriteSheetMember(dir, name, sprites, &error)) {
        std::fprintf(stderr, "make_visitor: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_visitor MEMBERS_FOLDER | --list\n"
                     "Writes VISMAN.BMP and VISANML.BMP into MEMBERS_FOLDER; --list prints\n"
                     "their sprites.\n");
        return argc == 2 ? 0 : 2;
    }
    const bool list = std::strcmp(argv[1], "--list") == 0;
    const islander::IslanderSheet walk = islander::BuildIslanderSheet();
    const std::vector<Gesture> gestures = Gestures();
    std::vector<IndexedPicture> man;
    for (size_t i = 0; i < gestures.size(); i++) {
        bool cut = false;
        man.push_back(DrawGesture(gestures[i], walk, &cut));
        if (cut) std::fprintf(stderr, "make_visitor: frame %zu (%s) is cut off\n", i, gestures[i].name);
        if (list)
            std::printf("VISMAN  %2zu %3dx%-3d %s\n", i, man.back().width, man.back().height,
                        gestures[i].name);
    }
    std::vector<IndexedPicture> animals;
    for (const Named& n : Animals()) {
        if (list)
            std::printf("VISANML %2zu %3dx%-3d %s\n", animals.size(), n.picture.width,
                        n.picture.height, n.name);
        animals.push_back(n.picture);
    }
    if (list) return 0;
    const std::string dir = argv[1];
    return WriteSheet(dir, "VISMAN.BMP", man) && WriteSheet(dir, "VISANML.BMP", animals) ? 0 : 1;
}
