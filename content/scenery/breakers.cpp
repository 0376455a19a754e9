// The breakers: bands of surf along the shore, three phases each. The engine draws a new phase
// over the old one without clearing it, so every phase covers exactly the same pixels and only
// their colours change: the white crest runs in from the outer edge of the band to the sand, and
// spent foam stays behind it.
#include "content/scenery/breakers.h"

#include <algorithm>
#include <cmath>

#include "content/scenery/shading.h"

namespace scenery {

using namespace content;

namespace {

// Signed distance from the shore: 0 on the last row of sand, 1 on the first water pixel, higher
// out to sea, negative inland.
std::vector<float> ShoreDistance(const IndexedPicture& sand) {
    std::vector<float> outside = DistanceOutside(sand);
    const std::vector<float> inside = DistanceInside(sand);
    for (size_t i = 0; i < outside.size(); i++)
        if (sand.pixels[i]) outside[i] = 1 - inside[i];
    return outside;
}

// Where the crest of each phase stands, as a share of the band's width from the shore.
constexpr double kCrestShare[3] = {0.82, 0.5, 0.16};

}  // namespace

std::vector<IndexedPicture> BreakerPhases(const IndexedPicture& sand, const Box& box, double width,
                                          uint32_t salt) {
    const std::vector<float> shore = ShoreDistance(sand);
    auto distance = [&](int x, int y) { return shore[static_cast<size_t>(y) * sand.width + x]; };
    // The band's width at each column: full in the middle of the box, down to one pixel at its
    // ends, and never so wide that the outline would leave the box.
    auto bandWidth = [&](int x, int y) {
        const double u = (x + 0.5 - box.x) / box.w;
        const double taper = std::clamp(std::min(u, 1 - u) / 0.28, 0.0, 1.0);
        return 1 + (width - 1) * std::sqrt(taper);
    };
    auto inBox = [&](int x, int y) {
        return x > box.x && y > box.y && x < box.x + box.w - 1 && y < box.y + box.h - 1;
    };
    IndexedPicture band = BlankScene();
    for (int y = box.y; y < box.y + box.h; y++) {
        for (int x = box.x; x < box.x + box.w; x++) {
            if (!inBox(x, y)) continue;
            const double s = distance(x, y);
            if (s >= 0 && s <= bandWidth(x, y)) band.at(x, y) = 1;
        }
    }
    std::vector<IndexedPicture> phases;
    for (int phase = 0; phase < 3; phase++) {
        IndexedPicture drawn = BlankScene();
        for (int y = box.y; y < box.y + box.h; y++) {
            for (int x = box.x; x < box.x + box.w; x++) {
                if (!band.at(x, y)) continue;
                const double w = bandWidth(x, y);
                const double share = distance(x, y) / w;
                // The crest is not a straight line: it leads here and lags there.
                const double crest =
                    kCrestShare[phase] + 0.09 * std::sin(x * 0.19 + phase * 2.1 + salt);
                // Pixels seaward of the crest: the white crest itself, the dark face of the
                // wave in front of it, the swell beyond; behind it the spent foam.
                const double ahead = (share - crest) * w;
                uint8_t color;
                if (ahead >= -1.0 && ahead < 1.0)
                    color = kWhite;
                else if (ahead >= 1.0 && ahead < 2.2)
                    color = kTeal;
                else if (ahead >= 2.2)
                    color = kAqua;
                else
                    color = PixelHash(x / 2, y, salt + phase) % 4 == 0 ? kWhite : kSilver;
                drawn.at(x, y) = color;
            }
        }
        // Outlined on the sea side only: inland the foam runs straight onto the sand.
        for (int y = box.y; y < box.y + box.h; y++) {
            for (int x = box.x; x < box.x + box.w; x++) {
                if (band.at(x, y) || distance(x, y) < 1) continue;
                if (IsSet(band, x - 1, y) || IsSet(band, x + 1, y) || IsSet(band, x, y - 1) ||
                    IsSet(band, x, y + 1))
                    drawn.at(x, y) = kBlack;
            }
        }
        phases.push_back(std::move(drawn));
    }
    return phases;
}

}  // namespace scenery
