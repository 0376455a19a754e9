// What the pack's full-screen pictures are painted with: vertical gradients that dither between
// neighbouring colour stops, a seeded random source of our own, discs, and the gentle wave lines
// of a sea, the white caps of a windy one and far-off clouds. Everything is a pure function of its
// arguments, so a screen is the same every build.
#pragma once

#include <cstdint>
#include <span>

#include "tools/archive_tools/picture_members.h"

namespace screens {

using archive_tools::IndexedPicture;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A small linear congruential generator with a mixed output: the same seed gives the same
// sequence on every machine, without the row-to-row patterns plain xorshift shows.
class SeededRandom {
  public:
    explicit SeededRandom(uint32_t seed) : state_(seed) {}
    uint32_t Next();
    // 0 to n - 1 (0 for n of 0 or less).
    int Below(int n);
    // lo to hi, both included.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

  private:
    uint64_t state_;
};

// One stop of a vertical gradient: at row y the colour is `color`; between two stops the rows
// dither from one colour to the next.
struct GradientStop {
    int y;
    uint8_t color;
};

// Paints rows top to bottom - 1 with the gradient of the stops (ascending rows; rows before the
// first stop or after the last take that stop's colour).
void PaintGradient(IndexedPicture& picture, int top, int bottom,
                   std::span<const GradientStop> stops);

// Fills the disc of centre (cx, cy) and radius r with colour, limited to rows top to bottom - 1.
void FillDisc(IndexedPicture& picture, double cx, double cy, double r, uint8_t color, int top = 0,
              int bottom = kScreenHeight);
// A soft halo: the ring from r to r + width dithers from `color` outward into what is there.
void DitherHalo(IndexedPicture& picture, double cx, double cy, double r, double width,
                uint8_t color, int top = 0, int bottom = kScreenHeight);

// How a sea's wave lines look: crests lighter than the water, a darker trough line below some of
// them, getting longer and denser toward the viewer.
struct WaveStyle {
    uint8_t crest;     // colour of the crest dashes
    uint8_t trough;    // colour of the short line under a crest (0: none)
    uint8_t farCrest;  // crest colour near the horizon, where lines are short and faint
    uint32_t seed;
};

// Draws wave lines over the sea rows horizon + 3 to the bottom of the picture.
void PaintWaveLines(IndexedPicture& picture, int horizon, const WaveStyle& style);

// The breaking crests of a sea in the wind: `count` small caps breaking white on a crest of foam
// colour, over the rows horizon + 4 to the bottom, tiny far off and bigger toward the viewer.
void PaintWhitecaps(IndexedPicture& picture, int horizon, int count, uint8_t cap, uint8_t foam,
                    uint32_t seed);

// A far-off cumulus: round puffs, highest in the middle, on a flat base at row `base`, spread
// over columns left to left + width and rising up to `height` rows; the rows near the base and
// the left side of each dome take the shade colour, as for a sun on the right. No outline: a cloud
// this far away is soft-edged, and it keeps apart from the outlined clouds that drift across the
// sky nearer the viewer.
void PaintCumulus(IndexedPicture& picture, double left, double width, int base, double height,
                  uint8_t light, uint8_t shade, uint32_t seed);

// A glittering path of short dashes under a light in the sky (the sun's or the moon's track on
// the water): centred on x, widening toward the viewer.
void PaintLightTrack(IndexedPicture& picture, int horizon, int x, int halfWidthFar,
                     int halfWidthNear, uint8_t bright, uint8_t dim, uint32_t seed);

}  // namespace screens
