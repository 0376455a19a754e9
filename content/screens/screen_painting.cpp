/*
 * Colours are written straight into the picture's pixels, so a later call covers an earlier one
 * and callers paint from back to front. The scattered shapes draw their positions and sizes from a
 * generator created locally from the seed, which makes the number and order of draws part of the
 * result: one extra draw changes everything after it. On water, the distance below the horizon
 * becomes a fraction that scales lengths and spacing. Shapes may run past the picture's edges, and
 * the loops or a test before each write clip them.
 */
#include "content/screens/screen_painting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/common/canvas.h"

namespace screens {

// The state steps modulo 2^64 by unsigned wraparound. The low bits of such a generator repeat
// quickly, so the result is taken from the high half and then stirred by shifts and a multiply.
uint32_t SeededRandom::Next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    uint32_t mixed = static_cast<uint32_t>(state_ >> 32);
    mixed ^= mixed >> 16;
    mixed *= 0x7FEB352Du;
    mixed ^= mixed >> 15;
    return mixed;
}

int SeededRandom::Below(int n) {
    // An n of 0 or less returns without calling Next, so it uses up no draw.
    return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n));
}

// The stops must not be empty, since the first and last are read for each row painted.
void PaintGradient(IndexedPicture& picture, int top, int bottom,
                   std::span<const GradientStop> stops) {
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height); y++) {
        uint8_t first = stops.front().color, second = first;
        double t = 0;
        // Testing the last stop first also settles a single stop, and leaves the search below only
        // rows that lie between two stops.
        if (y >= stops.back().y) {
            first = second = stops.back().color;
        } else if (y > stops.front().y) {
            for (size_t k = 0; k + 1 < stops.size(); k++) {
                if (y >= stops[k].y && y < stops[k + 1].y) {
                    first = stops[k].color;
                    second = stops[k + 1].color;
                    // With stops at rows 0 and 192, row 48 gives 0.25. Two stops on the same row
                    // cannot divide by zero, because no row passes the range test for that pair.
                    t = static_cast<double>(y - stops[k].y) / (stops[k + 1].y - stops[k].y);
                    break;
                }
            }
        }
        for (int x = 0; x < picture.width; x++)
            picture.at(x, y) = content::DitherPick(x, y, first, second, t);
    }
}

void FillDisc(IndexedPicture& picture, double cx, double cy, double r, uint8_t color, int top,
              int bottom) {
    // The box is a little larger than the disc; the distance test on pixel centres decides the
    // real edge.
    const int y0 = std::max({0, top, static_cast<int>(std::floor(cy - r))});
    const int y1 = std::min({picture.height, bottom, static_cast<int>(std::ceil(cy + r)) + 1});
    for (int y = y0; y < y1; y++) {
        for (int x = std::max(0, static_cast<int>(cx - r) - 1);
             x < std::min(picture.width, static_cast<int>(cx + r) + 2); x++) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r) picture.at(x, y) = color;
        }
    }
}

void DitherHalo(IndexedPicture& picture, double cx, double cy, double r, double width,
                uint8_t color, int top, int bottom) {
    const double outer = r + width;
    const int y0 = std::max({0, top, static_cast<int>(std::floor(cy - outer))});
    const int y1 = std::min({picture.height, bottom, static_cast<int>(std::ceil(cy + outer)) + 1});
    for (int y = y0; y < y1; y++) {
        for (int x = std::max(0, static_cast<int>(cx - outer) - 1);
             x < std::min(picture.width, static_cast<int>(cx + outer) + 2); x++) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d < r || d > outer) continue;
            // Strong next to the disc, fading out: a mix ratio from 0.75 down to 0.
            const double t = 0.75 * (1.0 - (d - r) / width);
            // The pixel already there is one of the two colours mixed, so the background must be
            // painted before the halo. Halfway out, t is 0.375.
            picture.at(x, y) = content::DitherPick(x, y, picture.at(x, y), color, t);
        }
    }
}

void PaintWaveLines(IndexedPicture& picture, int horizon, const WaveStyle& style) {
    SeededRandom random(style.seed);
    const int height = picture.height;
    int y = horizon + 3;
    while (y < height - 1) {
        // 0 at the horizon, 1 at the bottom: nearer water has longer, wider-spaced lines.
        const double near = static_cast<double>(y - horizon) / (height - horizon);
        // Halfway down the sea, near is 0.5, which gives lengths of 6 to 16 and a gap of 42.
        const int shortest = 2 + static_cast<int>(near * 8);
        const int longest = 5 + static_cast<int>(near * 22);
        const int gap = 22 + static_cast<int>(near * 40);
        const uint8_t crest = near < 0.18 ? style.farCrest : style.crest;
        // Starting a random distance left of the picture keeps the first dashes of the rows from
        // lining up at the edge.
        int x = -random.Below(gap + longest);
        while (x < picture.width) {
            const int length = random.Between(shortest, longest);
            for (int k = 0; k < length; k++)
                if (x + k >= 0 && x + k < picture.width) picture.at(x + k, y) = crest;
            // Nearer lines get a trough under their middle, which makes them read as swell.
            if (style.trough != 0 && near > 0.25 && y + 1 < height) {
                const int inset = length / 4;
                for (int k = inset; k < length - inset; k++)
                    if (x + k >= 0 && x + k < picture.width)
                        picture.at(x + k, y + 1) = style.trough;
            }
            x += length + random.Between(gap, gap * 3);
        }
        // The step is at least 4 rows, so the next crest never lands on a trough at y + 1.
        y += 4 + static_cast<int>(near * 10) + random.Below(2);
    }
}

void PaintWhitecaps(IndexedPicture& picture, int horizon, int count, uint8_t cap, uint8_t foam,
                    uint32_t seed) {
    SeededRandom random(seed);
    auto put = [&](int x, int y, uint8_t color) {
        if (x >= 0 && x < picture.width && y > horizon && y < picture.height)
            picture.at(x, y) = color;
    };
    for (int k = 0; k < count; k++) {
        // Rows run from horizon + 4 to height - 3, leaving room for the peak above and the spray
        // below.
        const int y = horizon + 4 + random.Below(picture.height - horizon - 6);
        const double near = static_cast<double>(y - horizon) / (picture.height - horizon);
        const int length =
            2 + static_cast<int>(near * 12) + random.Below(2 + static_cast<int>(near * 6));
        const int x = random.Below(picture.width + length) - length;
        // The crest in foam colour, breaking white over its front part, with a peak of white
        // above: a cap leaning one way reads as a wave, a symmetric blob as a fleck.
        const int front = length / 5, white = std::max(1, length / 2);
        // A length of 10 gives front 2 and white 5: foam at 0 and 1, cap at 2 to 6, foam at 7 to
        // 9. The peak covers 3 and 4, and spray falls at 7, 9 and 11.
        for (int i = 0; i < length; i++)
            put(x + i, y, i >= front && i < front + white ? cap : foam);
        if (length >= 5)
            for (int i = front + 1; i < front + 1 + std::max(1, white / 2); i++)
                put(x + i, y - 1, cap);
        // Near ones leave flecks of spray behind them.
        if (near > 0.4)
            for (int i = front + white; i < length + 2; i += 2) put(x + i, y + 1, cap);
    }
}

void PaintCumulus(IndexedPicture& picture, double left, double width, int base, double height,
                  uint8_t light, uint8_t shade, uint32_t seed) {
    SeededRandom random(seed);
    struct Puff {
        double x, y, r;
    };
    // Puffs side by side, overlapping, the tallest toward the middle and the edges low; the
    // heights vary so that the top is a row of domes rather than a flat loaf.
    const int count = std::max(3, static_cast<int>(width / 20));
    const double spacing = width / count;
    std::vector<Puff> puffs;
    for (int i = 0; i < count; i++) {
        const double t = (i + 0.5) / count;
        const double bump = std::sin(3.14159265358979 * t);
        const double rise = height * (0.25 + 0.75 * bump * (0.6 + 0.4 * random.Below(101) / 100.0));
        // The lower limit keeps neighbours overlapping sideways: jitter can part their centres by
        // 1.4 spacings, while two radii add up to at least 1.5.
        const double r = std::max(spacing * 0.75, rise * 0.6);
        const double x = left + t * width + (random.Below(101) / 100.0 - 0.5) * spacing * 0.4;
        // The centre is placed so that the dome's top is exactly rise rows above the base. A rise
        // of 30 with spacing 20 gives r 18 and a centre 12 rows up; inside() cuts off what hangs
        // below.
        puffs.push_back({x, base - rise + r, r});
    }
    auto inside = [&](double x, double y) {
        if (y >= base) return false;
        for (const Puff& p : puffs) {
            const double dx = x + 0.5 - p.x, dy = y + 0.5 - p.y;
            if (dx * dx + dy * dy <= p.r * p.r) return true;
        }
        return false;
    };
    // Shade along the flat base and down the left side of each dome, away from the sun, which
    // stands on the right of every sky.
    const int shadeRows = std::max(2, static_cast<int>(height * 0.2));
    const double rim = std::max(2.0, height * 0.14);
    const int top = std::max(0, static_cast<int>(base - height * 1.2));
    for (int y = top; y < base; y++) {
        for (int x = std::max(0, static_cast<int>(left - spacing));
             x < std::min(picture.width, static_cast<int>(left + width + spacing)); x++) {
            if (!inside(x, y)) continue;
            // A pixel is on the shaded rim when the point rim columns to its left and half as far
            // down is outside the whole cloud, so seams between overlapping puffs get no rim.
            const bool shaded = y >= base - shadeRows || !inside(x - rim, y + rim * 0.5);
            picture.at(x, y) = shaded ? shade : light;
        }
    }
}

void PaintLightTrack(IndexedPicture& picture, int horizon, int x, int halfWidthFar,
                     int halfWidthNear, uint8_t bright, uint8_t dim, uint32_t seed) {
    SeededRandom random(seed);
    for (int y = horizon + 1; y < picture.height; y += 2 + random.Below(2)) {
        const double near = static_cast<double>(y - horizon) / (picture.height - horizon);
        const int half = halfWidthFar + static_cast<int>(near * (halfWidthNear - halfWidthFar));
        // A few dashes per row, denser at the centre of the track.
        const int dashes = 2 + random.Below(3);
        for (int d = 0; d < dashes; d++) {
            // Averaging two equal draws favours the centre. Their evaluation order is unspecified
            // in C++, but the sum is the same either way.
            const int offset = (random.Between(-half, half) + random.Between(-half, half)) / 2;
            const int length = 2 + random.Below(3 + static_cast<int>(near * 8));
            // With half at 25, offsets from -7 to 7 are bright.
            const uint8_t color = std::abs(offset) < half / 3 ? bright : dim;
            for (int k = 0; k < length; k++) {
                const int px = x + offset - length / 2 + k;
                if (px >= 0 && px < picture.width) picture.at(px, y) = color;
            }
        }
    }
}

}  // namespace screens
