// The land of both island variants, the palm and the mound at its foot, drawn on the scene at the
// island's default place.
#include "content/scenery/island_pieces.h"

#include <algorithm>
#include <cmath>

#include "content/scenery/scenery_sheets.h"
#include "content/scenery/shading.h"
#include "engine/island/island.h"

namespace scenery {

using namespace content;

namespace {

constexpr double kPi = 3.14159265358979;

Box BoxOf(const IslandElement& element) {
    return {element.x, element.y, element.w, element.h};
}

// The island's outline: a flat oval with full ends, so that the walking spots near both ends
// still stand on sand. Sand covers rows 280 to 327 and columns 290 to 565; the row above, the
// two rows below and the columns beside it hold the foam and the outline.
constexpr double kIslandLeft = 290, kIslandRight = 566;
constexpr double kIslandMiddle = 304;
constexpr double kIslandTopReach = 24, kIslandBottomReach = 24;

double IslandFullness(double x) {
    const double u = (x - (kIslandLeft + kIslandRight) / 2) / ((kIslandRight - kIslandLeft) / 2);
    const double a = std::min(1.0, std::fabs(u));
    return std::pow(1 - std::pow(a, 3.2), 1 / 3.2);
}

IndexedPicture IslandSand() {
    return FillShape(
        [](cairo_t* cr) {
            std::vector<Point> edge;
            for (double x = kIslandLeft; x <= kIslandRight; x += 0.5) {
                // The far shore waves a little; the near shore is a smooth curve.
                const double wobble = 1.2 * std::sin((x - kIslandLeft) * 0.045);
                edge.push_back(
                    {x, kIslandMiddle - kIslandTopReach * IslandFullness(x) + wobble * 0.5 + 0.5});
            }
            for (double x = kIslandRight; x >= kIslandLeft; x -= 0.5)
                edge.push_back({x, kIslandMiddle + kIslandBottomReach * IslandFullness(x)});
            PolygonPath(cr, edge);
        },
        kYellow);
}

// The lower, wider sand flat of variant 1 in front of the island. Its right end stays low (below
// row 326) so the raft of that variant still shows above it.
IndexedPicture ExtraShoreSand() {
    return FillShape(
        [](cairo_t* cr) {
            SmoothClosedPath(cr, {{256, 338},
                                  {270, 323},
                                  {296, 312},
                                  {330, 318},
                                  {430, 320},
                                  {540, 318},
                                  {566, 317},
                                  {582, 328},
                                  {606, 332},
                                  {624, 340},
                                  {622, 352},
                                  {596, 360},
                                  {540, 365},
                                  {470, 367},
                                  {400, 366},
                                  {340, 361},
                                  {292, 352},
                                  {262, 347}});
        },
        kYellow);
}

// The small islet of variant 1: a sand bank with a rock on it.
IndexedPicture IsletSand() {
    return FillShape(
        [](cairo_t* cr) {
            SmoothClosedPath(cr, {{154, 350},
                                  {163, 343},
                                  {180, 341},
                                  {198, 343},
                                  {205, 349},
                                  {198, 354},
                                  {178, 355},
                                  {160, 354}});
        },
        kYellow);
}

IndexedPicture IsletRock() {
    return FillShape(
        [](cairo_t* cr) {
            SmoothClosedPath(cr, {{162, 347},
                                  {165, 338},
                                  {172, 331},
                                  {180, 330},
                                  {186, 335},
                                  {190, 341},
                                  {196, 348},
                                  {180, 350}});
        },
        kSilver);
}

// Rocks lying on the island: silver stones lit from the upper left.
struct Stone {
    double x, y, rx, ry;
};

IndexedPicture RockPile(const std::vector<Stone>& stones) {
    IndexedPicture pile = BlankScene();
    for (const Stone& stone : stones) {
        IndexedPicture shape = FillShape(
            [&](cairo_t* cr) {
                std::vector<Point> points;
                for (int k = 0; k < 9; k++) {
                    const double angle = 2 * kPi * k / 9;
                    // Faceted, not round: every other corner pulled in a little.
                    const double pull = k % 2 ? 0.86 : 1.0;
                    points.push_back({stone.x + stone.rx * pull * std::cos(angle),
                                      stone.y + stone.ry * pull * std::sin(angle)});
                }
                PolygonPath(cr, points);
            },
            kSilver);
        StampOutlined(pile, Bevel(shape, kWhite, kSilver, kGrey, -1, -2, 2, 2), kBlack);
    }
    return pile;
}

// Paints the sand of a land mask: yellow dry sand with sparse olive grains, an olive band of wet
// sand along the near shore and the far rim, one row of white foam below the near shore, then the
// black outline.
IndexedPicture PaintLand(const IndexedPicture& sand, const Box& box) {
    IndexedPicture drawn = BlankScene();
    for (int y = box.y; y < box.y + box.h; y++) {
        for (int x = box.x; x < box.x + box.w; x++) {
            if (!sand.at(x, y)) continue;
            uint8_t color = kYellow;
            const bool nearShore = !IsSet(sand, x, y + 2) || !IsSet(sand, x, y + 3);
            const bool farRim = !IsSet(sand, x, y - 1);
            if (nearShore || farRim) color = kOlive;
            if (!IsSet(sand, x, y + 1)) color = kOlive;
            // Grains: short olive dashes, more of them toward the water.
            const uint32_t grain = PixelHash(x / 2, y, 7) % 61;
            if (color == kYellow && grain == 0) color = kOlive;
            drawn.at(x, y) = color;
        }
    }
    // Foam where the sand meets the water on the near side (below the sand or beside its lower
    // half).
    for (int y = box.y; y < box.y + box.h; y++) {
        for (int x = box.x; x < box.x + box.w; x++) {
            if (sand.at(x, y)) continue;
            const bool below = IsSet(sand, x, y - 1);
            const bool beside = (IsSet(sand, x - 1, y) || IsSet(sand, x + 1, y)) &&
                                IsSet(sand, x, y - 3) && !IsSet(sand, x, y + 1);
            if ((below || beside) && y + 1 < box.y + box.h) drawn.at(x, y) = kWhite;
        }
    }
    OutlineWithin(drawn, box, kBlack);
    return drawn;
}

}  // namespace

LandScene PlainLand() {
    LandScene land;
    land.sand = IslandSand();
    land.drawn = PaintLand(land.sand, BoxOf(kIslandBody));
    Stamp(land.drawn,
          RockPile({{327, 287, 6, 4}, {336, 289, 4, 3}, {556, 303, 5, 4.5}, {550, 309, 4, 3}}), 0,
          0);
    return land;
}

LandScene ExtendedLand() {
    LandScene land;
    const IndexedPicture island = IslandSand();
    const IndexedPicture shore = ExtraShoreSand();
    const IndexedPicture islet = IsletSand();
    land.sand = Union(Union(island, shore), islet);
    // The island's part above the extra shore is drawn exactly as in variant 0, so that sprite 0
    // serves both; the extra shore repaints everything from its top row down.
    const LandScene plain = PlainLand();
    IndexedPicture wide = PaintLand(Union(island, shore), {250, 279, 380, 93});
    land.drawn = BlankScene();
    for (int y = 0; y < kSceneHeight; y++)
        for (int x = 0; x < kSceneWidth; x++)
            land.drawn.at(x, y) = y < kExtraShore.y ? plain.drawn.at(x, y) : wide.at(x, y);
    Stamp(land.drawn, RockPile({{556, 303, 5, 4.5}, {550, 309, 4, 3}, {262, 336, 4, 3}}), 0, 0);
    // What the tide left on the flat: a starfish and two shells.
    IndexedPicture star = FillShape(
        [](cairo_t* cr) {
            std::vector<Point> points;
            for (int k = 0; k < 10; k++) {
                const double angle = -kPi / 2 + k * kPi / 5 + 0.2;
                const double r = k % 2 ? 2.2 : 6.5;
                points.push_back({306 + r * std::cos(angle), 343 + r * 0.7 * std::sin(angle)});
            }
            PolygonPath(cr, points);
        },
        kRed);
    StampOutlined(land.drawn, Bevel(star, kPink, kRed, kMaroon, -1, -1, 1, 1), kBlack);
    for (const Point& at : {Point{398, 354}, Point{540, 350}}) {
        IndexedPicture shell = FillShape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, at.x - 3.5, at.y + 1.5);
                cairo_curve_to(cr, at.x - 3, at.y - 3.5, at.x + 3, at.y - 3.5, at.x + 3.5,
                               at.y + 1.5);
                cairo_close_path(cr);
            },
            kWhite);
        IndexedPicture ribbed = Bevel(shell, kWhite, kWhite, kSilver, 0, 0, 0, 1);
        for (int y = static_cast<int>(at.y) - 3; y <= at.y + 1; y++)
            if (ribbed.at(static_cast<int>(at.x), y)) ribbed.at(static_cast<int>(at.x), y) = kPink;
        StampOutlined(land.drawn, ribbed, kBlack);
    }
    // The islet: sand, foam and outline of its own, then its rock and a tuft of grass.
    IndexedPicture isletDrawn = PaintLand(islet, BoxOf(kIslet));
    IndexedPicture rock = Bevel(IsletRock(), kWhite, kSilver, kGrey, -1, -2, 2, 2);
    StampOutlined(isletDrawn, rock, kBlack);
    IndexedPicture tuft = FillShape(
        [](cairo_t* cr) {
            PolygonPath(cr, {{168, 336},
                             {170, 329},
                             {172, 334},
                             {175, 328},
                             {176, 334},
                             {180, 330},
                             {178, 337}});
        },
        kGreen);
    StampOutlined(isletDrawn, Bevel(tuft, kLime, kGreen, kGreen, -1, 0, 0, 0), kBlack);
    Stamp(land.drawn, isletDrawn, 0, 0);
    return land;
}

IndexedPicture PalmTrunkScene() {
    // A slightly bowed trunk, wider at the foot, in rings.
    auto centre = [](double t) {  // t 0 at the foot, 1 at the crown
        return Point{kTrunkFoot.x + (kCrownHeart.x - kTrunkFoot.x) * t + 2.0 * std::sin(kPi * t),
                     kTrunkFoot.y + (kCrownHeart.y - 1.5 - kTrunkFoot.y) * t};
    };
    IndexedPicture mask = FillShape(
        [&](cairo_t* cr) {
            std::vector<Point> left, right;
            for (int k = 0; k <= 40; k++) {
                const double t = k / 40.0;
                const Point c = centre(t);
                const double half = 8.0 - 2.5 * t;
                left.push_back({c.x - half, c.y});
                right.push_back({c.x + half, c.y});
            }
            std::vector<Point> edge = left;
            edge.insert(edge.end(), right.rbegin(), right.rend());
            PolygonPath(cr, edge);
        },
        kOlive);
    IndexedPicture trunk = Bevel(mask, kYellow, kOlive, kMaroon, -2, 0, 3, 0);
    for (int y = kPalmTrunk.y; y < kPalmTrunk.y + kPalmTrunk.h; y++) {
        int left = kSceneWidth, right = -1;
        for (int x = kPalmTrunk.x; x < kPalmTrunk.x + kPalmTrunk.w; x++)
            if (trunk.at(x, y)) left = std::min(left, x), right = std::max(right, x);
        if (right < 0) continue;
        const double middle = (left + right) / 2.0;
        for (int x = left; x <= right; x++) {
            // Rings every seven rows, bending up at the sides as they go round the trunk (seen a
            // little from above).
            const double bend = (x - middle) * (x - middle) / 24.0;
            const int ring = (y - kPalmTrunk.y + static_cast<int>(bend)) % 7;
            if (ring == 0) trunk.at(x, y) = kMaroon;
        }
    }
    OutlineWithin(trunk, BoxOf(kPalmTrunk), kBlack);
    return trunk;
}

namespace {

struct Frond {
    Point tip, control;
    double width;
    bool back;  // behind the others: darker
};

Point QuadPoint(const Point& from, const Point& control, const Point& to, double t) {
    const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
    return {a * from.x + b * control.x + c * to.x, a * from.y + b * control.y + c * to.y};
}

// One frond: a curved midrib with a smooth upper edge and leaflets hanging from the lower one.
void DrawFrond(IndexedPicture& crown, const Frond& frond) {
    const Point from = kCrownHeart;
    std::vector<Point> upper, lower, rib;
    const int steps = 36;
    for (int k = 0; k <= steps; k++) {
        const double t = k / static_cast<double>(steps);
        const Point p = QuadPoint(from, frond.control, frond.tip, t);
        const Point q = QuadPoint(from, frond.control, frond.tip, std::min(1.0, t + 0.01));
        double nx = -(q.y - p.y), ny = q.x - p.x;
        const double length = std::hypot(nx, ny);
        if (length > 0) nx /= length, ny /= length;
        if (ny < 0) nx = -nx, ny = -ny;  // (nx, ny) points down
        const double width = frond.width * std::pow(std::sin(kPi * std::min(t, 0.97)), 0.6);
        const double leaflet = k % 2 ? 1.7 : 0.5;
        upper.push_back({p.x - nx * width * 0.55, p.y - ny * width * 0.55});
        lower.push_back({p.x + nx * width * leaflet, p.y + ny * width * leaflet});
        rib.push_back(p);
    }
    auto band = [](const std::vector<Point>& outer, const std::vector<Point>& inner) {
        std::vector<Point> edge = outer;
        edge.insert(edge.end(), inner.rbegin(), inner.rend());
        return edge;
    };
    const uint8_t top = frond.back ? kGreen : kLime;
    IndexedPicture upperHalf =
        FillShape([&](cairo_t* cr) { PolygonPath(cr, band(upper, rib)); }, top);
    IndexedPicture lowerHalf =
        FillShape([&](cairo_t* cr) { PolygonPath(cr, band(lower, rib)); }, kGreen);
    IndexedPicture leaf = Union(upperHalf, lowerHalf);
    StampOutlined(crown, leaf, kBlack);
}

IndexedPicture Coconuts() {
    IndexedPicture nuts = BlankScene();
    for (const Point& at : {Point{447, 157}, Point{460, 157}, Point{453, 162}}) {
        IndexedPicture nut =
            FillShape([&](cairo_t* cr) { cairo_arc(cr, at.x, at.y, 4.6, 0, 2 * kPi); }, kMaroon);
        StampOutlined(nuts, Bevel(nut, kOlive, kMaroon, kMaroon, -1, -1, 0, 0), kBlack);
    }
    return nuts;
}

}  // namespace

IndexedPicture PalmCrownScene() {
    IndexedPicture crown = BlankScene();
    const Frond back[] = {
        {{422, 132}, {436, 127}, 6, true},
        {{490, 133}, {472, 126}, 6, true},
    };
    const Frond middle[] = {
        {{371, 178}, {398, 124}, 8.5, false},
        {{509, 176}, {494, 124}, 8.5, false},
    };
    const Frond front[] = {
        {{398, 186}, {420, 146}, 7, false},
        {{496, 187}, {484, 152}, 7, false},
        {{438, 186}, {436, 168}, 5.5, false},
    };
    for (const Frond& frond : back) DrawFrond(crown, frond);
    for (const Frond& frond : middle) DrawFrond(crown, frond);
    Stamp(crown, Coconuts(), 0, 0);
    for (const Frond& frond : front) DrawFrond(crown, frond);
    return crown;
}

IndexedPicture ForeShoreScene(const IndexedPicture& trunk) {
    IndexedPicture shore = BlankScene();
    // A patch of grass around the trunk's foot, its upper edge in blades.
    IndexedPicture patch = FillShape(
        [](cairo_t* cr) {
            std::vector<Point> edge;
            const double left = 416, right = 492, middle = 296;
            for (int k = 0; k <= 24; k++) {
                const double t = k / 24.0;
                const double x = left + (right - left) * t;
                const double reach = 8.5 * std::sqrt(std::max(0.0, 1 - (2 * t - 1) * (2 * t - 1)));
                edge.push_back({x, middle - reach - (k % 2 ? 2.5 : 0)});
            }
            for (int k = 24; k >= 0; k--) {
                const double t = k / 24.0;
                const double x = left + (right - left) * t;
                edge.push_back(
                    {x, middle + 6 * std::sqrt(std::max(0.0, 1 - (2 * t - 1) * (2 * t - 1)))});
            }
            PolygonPath(cr, edge);
        },
        kGreen);
    StampOutlined(shore, Bevel(patch, kLime, kGreen, kGreen, 0, -2, 0, 0), kBlack);
    // Tufts of beach grass.
    auto tuft = [&](double x, double y, double size) {
        IndexedPicture blades = FillShape(
            [&](cairo_t* cr) {
                PolygonPath(cr, {{x - size, y},
                                 {x - size * 0.9, y - size * 1.1},
                                 {x - size * 0.35, y - size * 0.3},
                                 {x, y - size * 1.6},
                                 {x + size * 0.35, y - size * 0.3},
                                 {x + size * 1.1, y - size * 1.2},
                                 {x + size, y}});
            },
            kGreen);
        StampOutlined(shore, Bevel(blades, kLime, kGreen, kGreen, -1, 0, 0, 0), kBlack);
    };
    tuft(420, 297, 5);
    tuft(489, 298, 5.5);
    tuft(433, 305, 4);
    tuft(478, 306, 3.5);
    // Two coconuts fallen from the palm, and a few stones.
    for (const Point& at : {Point{470, 301}, Point{407, 309}}) {
        IndexedPicture nut =
            FillShape([&](cairo_t* cr) { cairo_arc(cr, at.x, at.y, 3.6, 0, 2 * kPi); }, kMaroon);
        StampOutlined(shore, Bevel(nut, kOlive, kMaroon, kMaroon, -1, -1, 0, 0), kBlack);
    }
    for (const Point& at : {Point{494, 309}, Point{456, 309}}) {
        IndexedPicture stone = FillShape(
            [&](cairo_t* cr) {
                cairo_save(cr);
                cairo_translate(cr, at.x, at.y);
                cairo_scale(cr, 3.6, 2.4);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
            },
            kSilver);
        StampOutlined(shore, Bevel(stone, kWhite, kSilver, kGrey, -1, -1, 1, 1), kBlack);
    }
    // Where the trunk stands on the mound the mound shows the trunk, whichever is drawn last.
    const Box trunkBox = BoxOf(kPalmTrunk);
    for (int y = trunkBox.y; y < trunkBox.y + trunkBox.h; y++)
        for (int x = trunkBox.x; x < trunkBox.x + trunkBox.w; x++)
            if (trunk.at(x, y) && shore.at(x, y)) shore.at(x, y) = trunk.at(x, y);
    return shore;
}

}  // namespace scenery
