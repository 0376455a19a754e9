// Transitions: the composite scene revealed on the window in steps.
#include "engine/graphics/transitions.h"

#include "engine/graphics/primitives.h"
#include "engine/graphics/surfaces.h"

namespace {

// Draw.target is the front surface for the whole transition and is put back afterwards.
class OnWindow {
  public:
    // Only the target is switched here; the source is saved too, so a change to it during the
    // steps does not outlast the scope.
    OnWindow() : source_(Draw.source), target_(Draw.target) { Draw.target = Surface::Front; }
    ~OnWindow() {
        Draw.source = source_;
        Draw.target = target_;
    }
    // A copy would put the saved surfaces back a second time.
    OnWindow(const OnWindow&) = delete;
    OnWindow& operator=(const OnWindow&) = delete;

  private:
    Surface source_, target_;
};

struct Box {
    int hw, hh, cx, cy, n, sx, sy;
};

// Half sizes, centre, step count and the per-mille scales of the two half sizes.
bool Measure(int x, int y, int w, int h, Box* b) {
    b->hw = w / 2;
    b->hh = h / 2;
    b->cx = x + b->hw;
    b->cy = y + b->hh;
    // The longer half sets the step count, so that side moves about one pixel per step.
    b->n = b->hw > b->hh ? b->hw : b->hh;
    // Stops a division by zero when both sides are under 2 pixels.
    if (b->n <= 0) return false;
    // For 640 x 480, n is 320, sx 1000 and sy 750, so d = 100 gives half sizes 100 and 75.
    b->sx = b->hw * 1000 / b->n;
    b->sy = b->hh * 1000 / b->n;
    return true;
}

}  // namespace

void TransitionShow(int x, int y, int w, int h) {
    OnWindow scope;
    ShowIfLarge(x, y, w, h);
}

void TransitionClose(int x, int y, int w, int h) {
    OnWindow scope;
    Box b;
    if (!Measure(x, y, w, h, &b)) return;
    int x1 = x + w, y1 = y + h;
    // The four strips surround a box that shrinks to nothing at d = 0, when they cover the whole
    // rectangle.
    for (int d = b.n - 1; d >= 0; d--) {
        int rx = static_cast<int>(static_cast<int32_t>(b.sx) * d / 1000);
        int ry = static_cast<int>(static_cast<int32_t>(b.sy) * d / 1000);
        int left = b.cx - rx, top = b.cy - ry;
        ShowIfLarge(x, y, left - x, h);
        // Measured from x1, so the odd column lost in w / 2 is included.
        ShowIfLarge(left + 2 * rx, y, x1 - left - 2 * rx, h);
        ShowIfLarge(left, y, 2 * rx, top - y);
        ShowIfLarge(left, top + 2 * ry, 2 * rx, y1 - top - 2 * ry);
    }
}

void TransitionOpen(int x, int y, int w, int h) {
    OnWindow scope;
    Box b;
    if (!Measure(x, y, w, h, &b)) return;
    // Running to n + 1 makes up for halves and scales rounded down; the longer side ends one pixel
    // beyond its half.
    for (int d = 2; d <= b.n + 1; d++) {
        int rx = static_cast<int>(static_cast<int32_t>(b.sx) * d / 1000);
        int ry = static_cast<int>(static_cast<int32_t>(b.sy) * d / 1000);
        ShowIfLarge(b.cx - rx, b.cy - ry, 2 * rx, 2 * ry);
    }
}

void TransitionBlinds(int x, int y, int w, int h) {
    OnWindow scope;
    int y1 = y + h;
    // Pass 1 shows rows y + 1, y + 11, y + 21; each later pass starts one row lower.
    for (int pass = 1; pass <= 10; pass++)
        for (int r = y + pass; r <= y1; r += 10) ShowRect(x, r, w, 1);
}

void TransitionStripsDown(int x, int y, int w, int h) {
    OnWindow scope;
    // Each strip overlaps the one before by two rows; a height under 6 runs no step.
    for (int d = 3; d <= h - 3; d++) ShowIfLarge(x, y + d - 3, w, 3);
}

void TransitionStripsUp(int x, int y, int w, int h) {
    OnWindow scope;
    int y1 = y + h;
    for (int d = 3; d <= h - 3; d++) ShowIfLarge(x, y1 - d, w, 3);
}
