// The holiday decorations, each drawn in its own sprite rectangle: a carved pumpkin on the sand
// at the end of October, a little decorated tree at Christmas, strings of lights hung in the palm
// crown at the turn of the year, and shamrocks with a pot of gold in mid-March.
#include <cmath>

#include "content/scenery/scenery_sheets.h"
#include "content/scenery/shading.h"

namespace scenery {

using namespace content;

namespace {

constexpr double kPi = 3.14159265358979;

// The callback only lays down a path, in sprite pixels; the fill happens here afterwards, so one
// call yields one silhouette in one colour. Shading comes later, when callers pass the result
// through Bevel.
IndexedPicture Shape(int width, int height, const std::function<void(cairo_t*)>& path,
                     uint8_t color) {
    content::Canvas canvas(width, height);
    path(canvas.cr());
    canvas.Fill(color);
    // With the fill colour as the sole choice, the soft edges cairo draws cannot turn into other
    // palette colours.
    const uint8_t allowed[1] = {color};
    return SnapToPalette(canvas, 128, allowed);
}

// Adds an ellipse to the current path by drawing a unit circle under a scaled transform. Restoring
// brings back the old coordinates but keeps the path, so several ellipses can build one shape.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    // Without a new sub-path, cairo_arc would draw a line from the end of the previous ellipse to
    // the start of this one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// 40 x 34: a pumpkin lit from inside.
IndexedPicture Pumpkin() {
    const int w = 40, h = 34;
    IndexedPicture out(w, h);
    IndexedPicture body = Shape(
        w, h,
        [](cairo_t* cr) {
            // The side lobes are centred on columns 13 and 27, the columns the ribs are drawn on
            // below, so move both together.
            Ellipse(cr, 13, 21, 10, 11);
            Ellipse(cr, 27, 21, 10, 11);
            Ellipse(cr, 20, 21, 11, 11.5);
        },
        kRed);
    IndexedPicture shell = Bevel(body, kRed, kRed, kMaroon, 0, 0, 2, 1);
    // The ribs.
    for (int y = 0; y < h; y++)
        for (int x : {13, 27})
            if (shell.at(x, y) == kRed && y > 12 && y < 30) shell.at(x, y) = kMaroon;
    // The carved face glows yellow.
    IndexedPicture face = Shape(
        w, h,
        [](cairo_t* cr) {
            PolygonPath(cr, {{11, 20}, {15, 14}, {18, 20}});
            PolygonPath(cr, {{22, 20}, {25, 14}, {29, 20}});
            PolygonPath(cr, {{19, 21}, {21, 21}, {20, 24}});
            PolygonPath(cr, {{9, 25},
                             {13, 27},
                             {16, 25},
                             {20, 28},
                             {24, 25},
                             {27, 27},
                             {31, 25},
                             {28, 30},
                             {20, 31},
                             {12, 30}});
        },
        kYellow);
    // The face goes onto the shell after the ribs, so it covers them, and before the outlining, so
    // the black line follows the whole pumpkin.
    Stamp(shell, face, 0, 0);
    StampOutlined(out, shell, kBlack);
    // The stem comes last because its foot, down to row 11, overlaps the top of the body at about
    // row 9.5.
    IndexedPicture stem = Shape(
        w, h,
        [](cairo_t* cr) {
            PolygonPath(cr, {{18, 11}, {19, 4}, {24, 2}, {22, 6}, {22, 11}});
        },
        kGreen);
    StampOutlined(out, Bevel(stem, kLime, kGreen, kGreen, -1, 0, 0, 0), kBlack);
    return out;
}

// 56 x 65: a small fir in a bucket, with a star, baubles and a present beside it.
IndexedPicture ChristmasTree() {
    const int w = 56, h = 65;
    IndexedPicture out(w, h);
    IndexedPicture bucket = Shape(
        w, h,
        [](cairo_t* cr) {
            PolygonPath(cr, {{20, 52}, {36, 52}, {34, 62}, {22, 62}});
        },
        kMaroon);
    StampOutlined(out, Bevel(bucket, kRed, kMaroon, kMaroon, -1, 0, 0, 0), kBlack);
    IndexedPicture tiers = Shape(
        w, h,
        [](cairo_t* cr) {
            // The tiers overlap and share one path, so the outline runs round the whole tree, not
            // round each tier.
            PolygonPath(cr, {{28, 8}, {38, 22}, {18, 22}});
            PolygonPath(cr, {{28, 16}, {42, 35}, {14, 35}});
            PolygonPath(cr, {{28, 27}, {47, 50}, {9, 50}});
        },
        kGreen);
    IndexedPicture tree = Bevel(tiers, kLime, kGreen, kGreen, -2, 0, 0, 0);
    const struct {
        int x, y;
        uint8_t color;
    } baubles[] = {{24, 19, kRed},  {32, 27, kYellow}, {20, 31, kAqua}, {36, 40, kRed},
                   {27, 38, kPink}, {16, 45, kYellow}, {30, 47, kAqua}, {41, 47, kPink}};
    // Each bauble is a 2 x 2 block with a white glint at its lower right. These writes don't check
    // the silhouette: a bauble placed off the branches would become part of the tree's shape and
    // be outlined with it.
    for (const auto& bauble : baubles) {
        tree.at(bauble.x, bauble.y) = bauble.color;
        tree.at(bauble.x + 1, bauble.y) = bauble.color;
        tree.at(bauble.x, bauble.y + 1) = bauble.color;
        tree.at(bauble.x + 1, bauble.y + 1) = kWhite;
    }
    StampOutlined(out, tree, kBlack);
    IndexedPicture star = Shape(
        w, h,
        [](cairo_t* cr) {
            std::vector<Point> points;
            for (int k = 0; k < 10; k++) {
                // Ten corners 36 degrees apart alternate between radius 6 and 2.4. Rows grow
                // downward, so the first angle points up: corner 0 is at (28, 1), leaving row 0
                // for the outline.
                const double angle = -kPi / 2 + k * kPi / 5;
                const double r = k % 2 ? 2.4 : 6;
                points.push_back({28 + r * std::cos(angle), 7 + r * std::sin(angle)});
            }
            PolygonPath(cr, points);
        },
        kYellow);
    StampOutlined(out, star, kBlack);
    IndexedPicture present = Shape(
        w, h, [](cairo_t* cr) { cairo_rectangle(cr, 39, 53, 12, 9); }, kAqua);
    IndexedPicture box = Bevel(present, kWhite, kAqua, kTeal, -1, -1, 1, 1);
    // The ribbon spans exactly the present's rows 53 to 61 and columns 39 to 50; change it along
    // with the rectangle.
    for (int y = 53; y < 62; y++) box.at(44, y) = kRed;
    for (int x = 39; x < 51; x++) box.at(x, 57) = kRed;
    StampOutlined(out, box, kBlack);
    return out;
}

// 152 x 47, hung in the palm crown: two strings of coloured lights and two paper lanterns.
IndexedPicture NewYearLights() {
    const int w = 152, h = 47;
    IndexedPicture out(w, h);
    const uint8_t colors[] = {kRed, kYellow, kAqua, kPink, kLime, kWhite};
    // Shared by all strings, so the colours carry on from one to the next. The first string has
    // eight bulbs, so the second starts at index 2, aqua.
    int next = 0;
    // Walks from one end to the other in steps of about half a pixel, which leaves no gaps in the
    // cord. Ends must be distinct and run left to right, because bulb spacing counts growing
    // columns.
    auto string = [&](Point from, Point to, double sag) {
        const int steps = static_cast<int>(std::hypot(to.x - from.x, to.y - from.y) * 2);
        int lastBulb = -100;
        for (int k = 0; k <= steps; k++) {
            const double t = k / static_cast<double>(steps);
            const double x = from.x + (to.x - from.x) * t;
            // The sag term is zero at both ends and largest halfway. For the first string the
            // straight line is at row 9 in the middle, and a sag of 13 lowers the cord to row 22.
            const double y = from.y + (to.y - from.y) * t + sag * 4 * t * (1 - t);
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            // Leaves room for a bulb and its outline: at px 149 the bulb reaches column 150 and
            // the outline 151, the last one; at py 42 they reach rows 45 and 46.
            if (px < 1 || py < 1 || px >= w - 2 || py >= h - 4) continue;
            out.at(px, py) = kBlack;
            if (px - lastBulb >= 9 && t > 0.05 && t < 0.95) {
                lastBulb = px;
                const uint8_t color = colors[next++ % 6];
                // A picture of its own lets the bulb be outlined separately from the cord.
                IndexedPicture bulb(w, h);
                bulb.at(px, py + 1) = color;
                bulb.at(px + 1, py + 1) = color;
                bulb.at(px, py + 2) = color;
                // The glint is white, except on a white bulb, where it would not show.
                bulb.at(px + 1, py + 2) = color == kWhite ? kYellow : kWhite;
                bulb.at(px, py + 3) = color;
                bulb.at(px + 1, py + 3) = color;
                StampOutlined(out, bulb, kBlack);
            }
        }
    };
    // Between the crown's heart (92, 0 in this rectangle is x 454, y 155 on the scene) and the
    // tips of the long fronds.
    string({12, 16}, {88, 2}, 13);
    string({96, 2}, {144, 18}, 11);
    string({40, 24}, {118, 26}, 12);
    // Hangs a lantern from a six-pixel cord ending just above top. With top 30 the cord fills rows
    // 24 to 29, the paper spans 30 to 42, and hoops cross it at rows 30, 34 and 38.
    auto lantern = [&](double x, double top, uint8_t color) {
        for (int y = static_cast<int>(top) - 6; y < top; y++)
            out.at(static_cast<int>(x), y) = kBlack;
        IndexedPicture paper = Shape(
            w, h, [&](cairo_t* cr) { Ellipse(cr, x + 0.5, top + 6, 5, 6); }, color);
        IndexedPicture shaded = Bevel(paper, kYellow, color, kMaroon, -2, 0, 2, 0);
        for (int y = static_cast<int>(top); y < top + 12; y += 4)
            for (int px = static_cast<int>(x) - 5; px <= x + 5; px++)
                if (IsSet(shaded, px, y)) shaded.at(px, y) = kMaroon;
        StampOutlined(out, shaded, kBlack);
    };
    lantern(30, 30, kRed);
    lantern(124, 31, kRed);
    return out;
}

// 128 x 48: shamrocks growing from the sand, a green hat and a pot of gold.
IndexedPicture Shamrocks() {
    const int w = 128, h = 48;
    IndexedPicture out(w, h);
    // The leaves meet at (x, y), and the stem runs from there to three pixels above the bottom
    // edge. It is stamped first so that the leaves cover its upper end.
    auto shamrock = [&](double x, double y, double size) {
        IndexedPicture stem = Shape(
            w, h,
            [&](cairo_t* cr) {
                PolygonPath(cr,
                            {{x - 0.8, y}, {x + 0.8, y}, {x + 2.5, h - 3.0}, {x + 0.5, h - 3.0}});
            },
            kGreen);
        StampOutlined(out, stem, kBlack);
        // Three heart-shaped leaves, each of two round lobes, outlined one by one so that they
        // read as three.
        for (int k = 0; k < 3; k++) {
            // Leaf 1 points straight up; leaves 0 and 2 are turned 2.1 radians, about 120 degrees,
            // to either side.
            const double angle = -kPi / 2 + (k - 1) * 2.1;
            const double cx = x + std::cos(angle) * size * 1.1,
                         cy = y + std::sin(angle) * size * 1.1;
            const double side = size * 0.47;
            IndexedPicture leaf = Shape(
                w, h,
                [&](cairo_t* cr) {
                    // The lobes sit either side of the leaf's axis, at 0.85 of their radius, so
                    // they overlap and merge. At size 9 the radius is 4.23 and the centres lie
                    // about 3.6 pixels off the axis.
                    Ellipse(cr, cx + std::cos(angle + kPi / 2) * side * 0.85,
                            cy + std::sin(angle + kPi / 2) * side * 0.85, side, side);
                    Ellipse(cr, cx - std::cos(angle + kPi / 2) * side * 0.85,
                            cy - std::sin(angle + kPi / 2) * side * 0.85, side, side);
                },
                kLime);
            StampOutlined(out, Bevel(leaf, kLime, kLime, kGreen, 0, 0, 1, 2), kBlack);
        }
    };
    shamrock(14, 32, 6);
    shamrock(44, 22, 9);
    shamrock(66, 34, 5.5);
    shamrock(80, 28, 7);
    // The hat: a green top hat with a gold buckle, lying on the sand.
    IndexedPicture hat = Shape(
        w, h,
        [](cairo_t* cr) {
            cairo_rectangle(cr, 25, 27, 12, 14);
            Ellipse(cr, 31, 42, 11, 3);
        },
        kGreen);
    IndexedPicture felt = Bevel(hat, kLime, kGreen, kGreen, -2, 0, 0, 0);
    for (int x = 25; x < 37; x++) felt.at(x, 36) = felt.at(x, 37) = kBlack;
    // Drawn after the band, so the yellow replaces the black; the buckle's sides extend one row
    // above and below it.
    for (int y = 35; y < 39; y++) felt.at(30, y) = felt.at(32, y) = kYellow;
    StampOutlined(out, felt, kBlack);
    IndexedPicture pot = Shape(
        w, h,
        [](cairo_t* cr) {
            cairo_move_to(cr, 98, 33);
            cairo_line_to(cr, 122, 33);
            cairo_curve_to(cr, 126, 40, 120, 46, 110, 46);
            cairo_curve_to(cr, 100, 46, 94, 40, 98, 33);
            cairo_close_path(cr);
        },
        kGrey);
    IndexedPicture iron = Bevel(pot, kSilver, kGrey, kGrey, -2, -1, 0, 0);
    StampOutlined(out, iron, kBlack);
    // The gold heaped up in the pot.
    IndexedPicture gold = Shape(
        w, h,
        [](cairo_t* cr) {
            // This ellipse reaches down to row 35.5, past the pot's rim at row 33. Stamped after
            // the pot, the gold covers the rim's middle and looks heaped inside.
            Ellipse(cr, 110, 31, 11, 4.5);
            Ellipse(cr, 105, 27, 5, 3.5);
            Ellipse(cr, 114, 26, 5, 4);
        },
        kYellow);
    IndexedPicture coins = Bevel(gold, kWhite, kYellow, kOlive, -1, -1, 1, 1);
    for (int x = 101; x < 120; x += 4) coins.at(x, 31) = kOlive;
    StampOutlined(out, coins, kBlack);
    return out;
}

}  // namespace

// Fills sprites with the four pictures and checks their widths. On failure it sets error and
// returns false, with sprites still filled; on success error is left untouched.
bool HolidaySheet(std::vector<IndexedPicture>* sprites, std::string* error) {
    // Sprite 0 for holiday 1, 1 for holiday 4, 2 for holiday 2, 3 for holiday 3.
    *sprites = {Pumpkin(), Shamrocks(), ChristmasTree(), NewYearLights()};
    for (const IndexedPicture& sprite : *sprites) {
        if (sprite.width % 8) {
            *error = "holiday: a decoration is not a multiple of 8 pixels wide";
            return false;
        }
    }
    return true;
}

}  // namespace scenery
