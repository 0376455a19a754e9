/*
 * Finds where the feet must sit inside each walk sprite so that the positions in the walk tables
 * put them on the ground. SolveSpriteTargets turns the spot frames and walk legs into weighted
 * equations, one system for rows and one for columns, and LeastSquares balances them. CycleStep
 * takes the solved targets and measures the average stride of a walk cycle, while DescribeFeet
 * reports how a given FeetPlacement meets the same spots and legs. Spots are numbered from 1, but
 * SpotGrounds holds them from index 0, hence the spot - 1 in lookups.
 */
#include "content/islander/islander_layout.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "engine/island/walk_tables.h"

namespace islander {
namespace {

// A small dense least-squares problem: rows of weighted equations sum(c_k u_k) = rhs, solved
// through the normal equations (a few dozen unknowns; Gaussian elimination with pivoting).
class LeastSquares {
  public:
    explicit LeastSquares(int unknowns)
        : count_(unknowns),
          normal_(static_cast<size_t>(unknowns) * unknowns, 0.0),
          right_(unknowns, 0.0) {}

    // Adds weight times the product of each pair of coefficients to the matrix, and weight times
    // coefficient times rhs to the right side. The equation u0 = 5 with weight 4 adds 4 to the
    // diagonal and 20 to the right. Equations are summed and not kept, so their order does not
    // matter beyond rounding.
    void Add(const std::map<int, double>& terms, double rhs, double weight) {
        for (const auto& [row, rowValue] : terms) {
            for (const auto& [column, columnValue] : terms)
                normal_[static_cast<size_t>(row) * count_ + column] +=
                    weight * rowValue * columnValue;
            right_[row] += weight * rowValue * rhs;
        }
    }

    // Works on copies, so the sums stay intact. Each pivot column is cleared in all other rows,
    // above as well as below, which leaves a diagonal system and needs no back substitution.
    std::vector<double> Solve() const {
        std::vector<double> matrix = normal_;
        std::vector<double> values = right_;
        for (int column = 0; column < count_; column++) {
            int pivot = column;
            for (int row = column + 1; row < count_; row++)
                if (std::fabs(matrix[Index(row, column)]) > std::fabs(matrix[Index(pivot, column)]))
                    pivot = row;
            // A column without a usable pivot is skipped, because dividing by it would blow up. An
            // unknown whose diagonal ends this small comes out as 0.
            if (std::fabs(matrix[Index(pivot, column)]) < 1e-12) continue;
            if (pivot != column) {
                for (int k = 0; k < count_; k++)
                    std::swap(matrix[Index(pivot, k)], matrix[Index(column, k)]);
                std::swap(values[pivot], values[column]);
            }
            for (int row = 0; row < count_; row++) {
                if (row == column) continue;
                const double factor = matrix[Index(row, column)] / matrix[Index(column, column)];
                if (factor == 0) continue;
                // Starting at column is enough: entries to its left in the pivot row have been
                // cleared or were too small to use.
                for (int k = column; k < count_; k++)
                    matrix[Index(row, k)] -= factor * matrix[Index(column, k)];
                values[row] -= factor * values[column];
            }
        }
        std::vector<double> out(count_, 0.0);
        for (int k = 0; k < count_; k++)
            if (std::fabs(matrix[Index(k, k)]) >= 1e-12) out[k] = values[k] / matrix[Index(k, k)];
        return out;
    }

  private:
    size_t Index(int row, int column) const { return static_cast<size_t>(row) * count_ + column; }
    int count_;
    std::vector<double> normal_;
    std::vector<double> right_;
};

// The spot each leg starts from: the spot whose route lists name it, or for a leg that no route
// takes, the spot whose standing frame facing the viewer lies nearest its first frame.
int LegStartSpot(const WalkLeg& leg) {
    // The first match wins, by route order and then by lowest spot.
    for (const WalkRoute& route : WalkRouteTable())
        for (int16_t spot = 1; spot <= kWalkSpotCount; spot++)
            for (const WalkChoice& choice : route.ChoicesAt(spot))
                if (choice.leg == leg.number) return spot;
    // Squared distances order the spots just as real distances would. On a tie the lower spot
    // stays.
    int nearest = 1;
    long nearestDistance = -1;
    int spot = 1;
    for (const WalkSpotFrames& frames : WalkSpotTable()) {
        const long dx = frames.standing[0].x - leg.frames[0].x;
        const long dy = frames.standing[0].y - leg.frames[0].y;
        if (nearestDistance < 0 || dx * dx + dy * dy < nearestDistance) {
            nearest = spot;
            nearestDistance = dx * dx + dy * dy;
        }
        spot++;
    }
    return nearest;
}

// The pointers refer into frames, so it must outlive the list. Standing frames come first, then
// turning ones.
std::vector<const WalkFrame*> SpotFrames(const WalkSpotFrames& frames) {
    std::vector<const WalkFrame*> out;
    for (const WalkFrame& frame : frames.standing) out.push_back(&frame);
    for (const WalkFrame& frame : frames.turning) out.push_back(&frame);
    return out;
}

// How much each kind of equation counts. Standing and turning frames must meet their spot; a
// leg's first and last frames step off and onto it; in between the feet move on without jerks.
constexpr double kSpotWeight = 4.0;
// Weights scale squared errors. If one spot frame asks for feet row 60 and one leg end for 65,
// they settle at (4 * 60 + 1 * 65) / 5 = 61.
constexpr double kLegEndWeight = 1.0;
constexpr double kSmoothWeight = 1.0;
// A faint pull toward sprite 16's values, so that nothing the tables leave open is undecided.
constexpr double kPriorWeight = 0.001;

}  // namespace

// The ground is fixed by the first standing frame alone; the spot's other frames are later fitted
// to it.
std::vector<SpotGround> SpotGrounds() {
    std::vector<SpotGround> out;
    for (const WalkSpotFrames& frames : WalkSpotTable())
        out.push_back(
            {frames.standing[0].x + kStandingAnchor, frames.standing[0].y + kStandingFeetRow});
    return out;
}

std::vector<SpriteTarget> SolveSpriteTargets() {
    std::vector<SpriteTarget> targets(kWalkSpriteCount);
    const std::vector<SpotGround> grounds = SpotGrounds();

    // Marks what the tables really draw. Sprites left unmarked still get values, but from the
    // faint pull alone, so they equal the standing constants.
    auto note = [&](const WalkFrame& frame) {
        SpriteTarget& target = targets[frame.SpriteNumber()];
        target.used = true;
        (frame.IsMirrored() ? target.drawnMirrored : target.drawnPlain) = true;
    };
    for (const WalkSpotFrames& frames : WalkSpotTable())
        for (const WalkFrame* frame : SpotFrames(frames)) note(*frame);
    for (const WalkLeg& leg : WalkLegTable())
        for (int k = 0; k < leg.frameCount; k++) note(leg.frames[k]);

    // Vertical: one unknown per sprite, the feet row. Horizontal: two per sprite, the anchor as
    // drawn plain and as drawn mirrored.
    LeastSquares rows(kWalkSpriteCount);
    // Mirroring left to right moves the anchor column but not the feet row, so the columns alone
    // need a second set of unknowns.
    LeastSquares columns(2 * kWalkSpriteCount);
    auto columnUnknown = [](const WalkFrame& frame) {
        return frame.SpriteNumber() + (frame.IsMirrored() ? kWalkSpriteCount : 0);
    };
    // Puts at least kPriorWeight on each diagonal entry, so that no unknown is left without an
    // equation.
    for (int sprite = 0; sprite < kWalkSpriteCount; sprite++) {
        rows.Add({{sprite, 1.0}}, kStandingFeetRow, kPriorWeight);
        columns.Add({{sprite, 1.0}}, kStandingAnchor, kPriorWeight);
        columns.Add({{sprite + kWalkSpriteCount, 1.0}}, kStandingAnchor, kPriorWeight);
    }
    // This huge weight all but pins sprite 16 to the standing constants, giving the other sprites
    // a fixed reference. Its mirrored anchor is not pinned.
    rows.Add({{16, 1.0}}, kStandingFeetRow, 1e6);
    columns.Add({{16, 1.0}}, kStandingAnchor, 1e6);

    int spot = 1;
    for (const WalkSpotFrames& frames : WalkSpotTable()) {
        const SpotGround ground = grounds[spot - 1];
        for (const WalkFrame* frame : SpotFrames(frames)) {
            // The feet land at the frame's position plus the sprite's unknown, so the unknown
            // should be ground minus position. Ground row 150 and frame y 90 ask for feet row 60.
            rows.Add({{frame->SpriteNumber(), 1.0}}, ground.y - frame->y, kSpotWeight);
            columns.Add({{columnUnknown(*frame), 1.0}}, ground.x - frame->x, kSpotWeight);
        }
        spot++;
    }
    for (const WalkLeg& leg : WalkLegTable()) {
        const int startSpot = LegStartSpot(leg);
        const WalkFrame* frames = leg.frames;
        // A leg needs at least one frame. With exactly one, that frame gets both the start and the
        // end equation.
        const int last = leg.frameCount - 1;
        if (startSpot >= 1) {
            const SpotGround from = grounds[startSpot - 1];
            rows.Add({{frames[0].SpriteNumber(), 1.0}}, from.y - frames[0].y, kLegEndWeight);
            columns.Add({{columnUnknown(frames[0]), 1.0}}, from.x - frames[0].x, kLegEndWeight);
        }
        const SpotGround to = grounds[leg.endSpot - 1];
        rows.Add({{frames[last].SpriteNumber(), 1.0}}, to.y - frames[last].y, kLegEndWeight);
        columns.Add({{columnUnknown(frames[last]), 1.0}}, to.x - frames[last].x, kLegEndWeight);
        // Second differences of the feet path: (p[k-1] - 2 p[k] + p[k+1]) = 0, where
        // p = position + the sprite's unknown.
        for (int k = 1; k < last; k++) {
            const WalkFrame& before = frames[k - 1];
            const WalkFrame& here = frames[k];
            const WalkFrame& after = frames[k + 1];
            // Coefficients are summed because a sprite can appear more than once in three frames.
            // Sprites 7, 8, 7 give 2 and -2; the same sprite three times cancels to 0 and
            // constrains nothing.
            std::map<int, double> rowTerms, columnTerms;
            rowTerms[before.SpriteNumber()] += 1;
            rowTerms[here.SpriteNumber()] -= 2;
            rowTerms[after.SpriteNumber()] += 1;
            columnTerms[columnUnknown(before)] += 1;
            columnTerms[columnUnknown(here)] -= 2;
            columnTerms[columnUnknown(after)] += 1;
            // The known positions move to the right side with their sign turned. For y of 100, 104
            // and 110 the second difference is 100 - 208 + 110 = 2, so the sprites' unknowns are
            // asked to supply -2.
            rows.Add(rowTerms, -(before.y - 2.0 * here.y + after.y), kSmoothWeight);
            columns.Add(columnTerms, -(before.x - 2.0 * here.x + after.x), kSmoothWeight);
        }
    }
    // No equation mixes rows with columns, so the two systems are solved apart, once all equations
    // are in.
    const std::vector<double> feet = rows.Solve();
    const std::vector<double> anchors = columns.Solve();
    for (int sprite = 0; sprite < kWalkSpriteCount; sprite++) {
        targets[sprite].feetRow = feet[sprite];
        targets[sprite].anchor = anchors[sprite];
        targets[sprite].mirroredAnchor = anchors[sprite + kWalkSpriteCount];
    }
    return targets;
}

// targets must have an entry for each sprite number in the legs' cycle frames, as
// SolveSpriteTargets returns it.
ScreenStep CycleStep(const std::vector<int>& cycleSprites,
                     const std::vector<SpriteTarget>& targets) {
    auto inCycle = [&](const WalkFrame& frame) {
        for (int sprite : cycleSprites)
            if (sprite == frame.SpriteNumber()) return true;
        return false;
    };
    auto feet = [&](const WalkFrame& frame, double* x, double* y) {
        const SpriteTarget& target = targets[frame.SpriteNumber()];
        *x = frame.x + (frame.IsMirrored() ? target.mirroredAnchor : target.anchor);
        *y = frame.y + target.feetRow;
    };
    ScreenStep sum;
    int steps = 0;
    for (const WalkLeg& leg : WalkLegTable()) {
        for (int k = 1; k < leg.frameCount; k++) {
            const WalkFrame& before = leg.frames[k - 1];
            const WalkFrame& here = leg.frames[k];
            // A step counts when both frames belong to the cycle and the sprite changes; a frame
            // held over would pull the average down.
            if (!inCycle(before) || !inCycle(here) || before.sprite == here.sprite) continue;
            double x0, y0, x1, y1;
            feet(before, &x0, &y0);
            feet(here, &x1, &y1);
            // Absolute distances keep legs in opposite directions from cancelling: +6 and -6
            // average to 6, not 0.
            sum.across += std::fabs(x1 - x0);
            sum.down += std::fabs(y1 - y0);
            steps++;
        }
    }
    // With no matching step the sum is returned as it was constructed, avoiding a division by
    // zero.
    if (steps > 0) {
        sum.across /= steps;
        sum.down /= steps;
    }
    return sum;
}

// Uses the placement passed in and not the solved targets, so the printed differences show how far
// that placement misses the ground.
std::string DescribeFeet(const FeetPlacement& placement) {
    std::string out;
    char line[256];
    auto feetOf = [&](const WalkFrame& frame, int* x, int* y) {
        const int sprite = frame.SpriteNumber();
        *x = frame.x +
             (frame.IsMirrored() ? placement.mirroredAnchor[sprite] : placement.anchor[sprite]);
        *y = frame.y + placement.feetRow[sprite];
    };
    // A mirrored sprite 12 prints as 12m, since its anchor differs from the plain one.
    auto name = [](const WalkFrame& frame) {
        return std::to_string(frame.SpriteNumber()) + (frame.IsMirrored() ? "m" : "");
    };
    const std::vector<SpotGround> grounds = SpotGrounds();
    out +=
        "Feet at each spot (ground x, y; then each heading's standing and turning frame as\n"
        "sprite: feet x, y and the difference to the ground):\n";
    int spot = 1;
    for (const WalkSpotFrames& frames : WalkSpotTable()) {
        const SpotGround ground = grounds[spot - 1];
        std::snprintf(line, sizeof line, "spot %d ground %d,%d\n", spot, ground.x, ground.y);
        out += line;
        for (int heading = 0; heading < kWalkHeadingCount; heading++) {
            out += "  heading " + std::to_string(heading) + ":";
            // Pairs the standing and turning frame of one heading, so each heading fills one line.
            for (const WalkFrame* frame : {&frames.standing[heading], &frames.turning[heading]}) {
                int x, y;
                feetOf(*frame, &x, &y);
                // The signs are printed even when positive: feet at 102 over ground 100 show as
                // +2. The buffer is reused, so its text is appended before the next write.
                std::snprintf(line, sizeof line, "  %-4s %d,%d (%+d,%+d)", name(*frame).c_str(), x,
                              y, x - ground.x, y - ground.y);
                out += line;
            }
            out += "\n";
        }
        spot++;
    }
    out += "Feet along each leg (from the start spot's ground to the end spot's):\n";
    for (const WalkLeg& leg : WalkLegTable()) {
        // Found by the same rule as in the solver, so the report names the start spot that the leg
        // was fitted to.
        const int startSpot = LegStartSpot(leg);
        std::snprintf(line, sizeof line, "leg %d, spot %d to %d:", leg.number, startSpot,
                      leg.endSpot);
        out += line;
        for (int k = 0; k < leg.frameCount; k++) {
            int x, y;
            feetOf(leg.frames[k], &x, &y);
            std::snprintf(line, sizeof line, " %s@%d,%d", name(leg.frames[k]).c_str(), x, y);
            out += line;
        }
        out += "\n";
    }
    return out;
}

}  // namespace islander
