#include "content/islander/islander_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/common/canvas.h"
#include "content/islander/islander_layout.h"
#include "content/islander/islander_poses.h"

namespace islander {
namespace {

// Steps no longer than his legs allow without a stretch that reads as a leap, nor so short that
// he shuffles.
constexpr double kLongestStep = 25.0;
constexpr double kShortestStep = 8.0;

// The step length that keeps the planted foot in place: the ground he covers per frame of the
// cycle (the screen step undone through the view), times half the cycle's length.
double TableStepLength(int sprite, const std::vector<SpriteTarget>& targets,
                       const puppet::Camera& camera) {
    const std::vector<int> cycle = CycleOf(sprite);
    if (cycle.empty()) return 0;
    const ScreenStep step = CycleStep(cycle, targets);
    const SpritePose pose = PoseOfSprite(sprite);
    double perFrame;
    if (pose.heading == kNorth || pose.heading == kSouth)
        perFrame = step.down / std::sin(camera.elevation);
    else if (pose.heading == kEast || pose.heading == kWest)
        perFrame = step.across;
    else
        perFrame = step.across * std::sqrt(2.0);
    return perFrame * static_cast<double>(cycle.size()) / 2.0;
}

// The anchor columns of a sprite drawn plain (left) and mirrored (right, from the left edge of
// the mirrored picture): as near as can be to what the tables want, with the figure inside the
// sprite and the width a multiple of 8. Returns how far from the tables that is (squared pixels).
double ChooseAnchors(const SpriteTarget& target, int leftExtent, int rightExtent, int* left,
                     int* right) {
    double best = -1;
    for (int a = leftExtent; a < leftExtent + 48; a++) {
        for (int b = rightExtent; b < rightExtent + 48; b++) {
            if ((a + b) % 8 != 0) continue;
            double cost = 0.001 * (a + b);  // the narrowest of equals
            if (target.drawnPlain) cost += (a - target.anchor) * (a - target.anchor);
            if (target.drawnMirrored)
                cost += (b - target.mirroredAnchor) * (b - target.mirroredAnchor);
            if (best < 0 || cost < best) {
                best = cost;
                *left = a;
                *right = b;
            }
        }
    }
    return best;
}

// One sprite rendered and placed, and how far it is from what the tables want.
struct Placed {
    archive_tools::IndexedPicture picture;
    int feetRow = 0;
    int left = 0;   // anchor drawn plain
    int right = 0;  // anchor drawn mirrored
    double cost = 0;
    std::string note;  // where the tables could not be met
};

Placed PlaceSprite(int sprite, const SpritePose& pose, double stepLength,
                   const SpriteTarget& target, const puppet::Camera& camera) {
    const puppet::Rendered rendered =
        puppet::RenderFigure(BuildIslander(pose, stepLength), camera, content::kBlack);
    Placed placed;
    char line[200];
    const int wantedRow = static_cast<int>(std::lround(target.feetRow));
    // The figure is never cut: when it is taller than the tables allow, its feet go lower.
    placed.feetRow = target.used ? std::max(wantedRow, rendered.groundRow) : rendered.groundRow;
    if (target.used && placed.feetRow != wantedRow) {
        std::snprintf(line, sizeof line,
                      "sprite %d: the figure needs %d rows above its feet, %d asked\n", sprite,
                      rendered.groundRow, wantedRow);
        placed.note += line;
        placed.cost += 4.0 * (placed.feetRow - wantedRow) * (placed.feetRow - wantedRow);
    }
    const int leftExtent = rendered.anchorColumn;
    const int rightExtent = rendered.picture.width - rendered.anchorColumn;
    placed.cost += ChooseAnchors(target, leftExtent, rightExtent, &placed.left, &placed.right);
    const bool plainOff = target.drawnPlain && std::fabs(placed.left - target.anchor) > 1.5;
    const bool mirroredOff =
        target.drawnMirrored && std::fabs(placed.right - target.mirroredAnchor) > 1.5;
    if (plainOff || mirroredOff) {
        std::snprintf(line, sizeof line,
                      "sprite %d: anchors %d | %d where the tables want %.1f | %.1f (the figure "
                      "reaches %d | %d from its feet)\n",
                      sprite, placed.left, placed.right, target.anchor, target.mirroredAnchor,
                      leftExtent, rightExtent);
        placed.note += line;
    }
    placed.picture = archive_tools::IndexedPicture(placed.left + placed.right, placed.feetRow + 1);
    content::Stamp(placed.picture, rendered.picture, placed.left - rendered.anchorColumn,
                   placed.feetRow - rendered.groundRow);
    return placed;
}

// Each walking cycle is fitted to the tables' boxes: where in the stride its first frame falls
// (in 24ths of the cycle), since the tables leave each frame room for the limbs where that frame
// of the stride has them, and how long his steps are, a little shorter than the tables' pace
// when that keeps the body from jerking inside the boxes (the planted foot then slides back by
// the difference, which costs as much as a jerk of the same size).
constexpr int kPhaseSteps = 24;
constexpr double kStepScales[] = {1.0, 0.88, 0.76};

}  // namespace

IslanderSheet BuildIslanderSheet() {
    IslanderSheet sheet;
    const std::vector<SpriteTarget> targets = SolveSpriteTargets();
    const puppet::Camera camera = IslanderCamera();
    char line[160];

    std::vector<double> phaseOffset(kWalkSpriteCount, 0.0);
    std::vector<double> stepLength(kWalkSpriteCount, 0.0);
    std::string steps =
        "Walking cycles (the tables' step, the step drawn, in ground pixels; the first frame's "
        "phase):";
    for (int first : {1, 11, 24, 30}) {
        const std::vector<int> cycle = CycleOf(first);
        const double tableStep = TableStepLength(first, targets, camera);
        const double halfCycle = static_cast<double>(cycle.size()) / 2.0;
        double bestCost = -1, bestOffset = 0, bestStep = 0;
        for (double scale : kStepScales) {
            const double step = std::clamp(tableStep * scale, kShortestStep, kLongestStep);
            const double slide = (tableStep - step) / halfCycle;
            for (int phase = 0; phase < kPhaseSteps; phase++) {
                const double offset = static_cast<double>(phase) / kPhaseSteps;
                double cost = static_cast<double>(cycle.size()) * slide * slide;
                for (int sprite : cycle) {
                    SpritePose pose = PoseOfSprite(sprite);
                    pose.phaseOffset = offset;
                    cost += PlaceSprite(sprite, pose, step, targets[sprite], camera).cost;
                }
                if (bestCost < 0 || cost < bestCost - 1e-9) {
                    bestCost = cost;
                    bestOffset = offset;
                    bestStep = step;
                }
            }
        }
        for (int sprite : cycle) {
            phaseOffset[sprite] = bestOffset;
            stepLength[sprite] = bestStep;
        }
        std::snprintf(line, sizeof line, " sprite %d's cycle %.1f, %.1f, %.3f;", first, tableStep,
                      bestStep, bestOffset);
        steps += line;
    }

    FeetPlacement placement;
    std::string notes;
    for (int sprite = 0; sprite < kWalkSpriteCount; sprite++) {
        SpritePose pose = PoseOfSprite(sprite);
        pose.phaseOffset = phaseOffset[sprite];
        const Placed placed =
            PlaceSprite(sprite, pose, stepLength[sprite], targets[sprite], camera);
        notes += placed.note;
        sheet.sprites.push_back(placed.picture);
        sheet.feetRow.push_back(placed.feetRow);
        sheet.anchor.push_back(placed.left);
        placement.feetRow.push_back(placed.feetRow);
        placement.anchor.push_back(placed.left);
        placement.mirroredAnchor.push_back(placed.right);
    }
    sheet.report = steps + "\n" + notes + DescribeFeet(placement);
    return sheet;
}

archive_tools::IndexedPicture RenderPosed(const puppet::Figure& figure, int width, int height,
                                          int anchorX, int feetRow, bool* cut) {
    const puppet::Camera camera = IslanderCamera();
    // How far below the ground point's row his standing feet come out (the soles and their
    // outline), measured once on the standing pose, so every pose shares the standing frames'
    // ground.
    static const int kFeetBelowOrigin = [&camera] {
        const puppet::Rendered standing =
            puppet::RenderFigure(BuildIslanderFigure(BodyPose{}), camera, content::kBlack);
        return standing.groundRow - standing.originRow;
    }();
    const puppet::Rendered rendered = puppet::RenderFigure(figure, camera, content::kBlack);
    archive_tools::IndexedPicture picture(width, height);
    const int left = anchorX - rendered.anchorColumn;
    const int top = feetRow - kFeetBelowOrigin - rendered.originRow;
    content::Stamp(picture, rendered.picture, left, top);
    if (cut) {
        *cut = left < 0 || top < 0 || left + rendered.picture.width > width ||
               top + rendered.picture.height > height;
    }
    return picture;
}

}  // namespace islander
