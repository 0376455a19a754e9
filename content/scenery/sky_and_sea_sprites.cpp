// The clouds (three sizes) and the waves of the open sea (three kinds of four frames: a crest
// that rises and falls again as the engine plays the frames forward and back).
#include "content/scenery/sky_and_sea_sprites.h"

#include <cmath>

#include "content/scenery/shading.h"

namespace scenery {

using namespace content;

namespace {

constexpr double kPi = 3.14159265358979;

struct Puff {
    double x, y, r;  // as shares of the cloud's width and height, radius of its width
};

// A cloud of round puffs on a flat base: white, silver underneath, with a grey outline (a black
// one would vanish against the night sky).
IndexedPicture Cloud(int width, int height, const std::vector<Puff>& puffs) {
    content::Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    const double base = height - 2.5;
    for (const Puff& puff : puffs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, puff.x * width, puff.y * height, puff.r * width, 0, 2 * kPi);
    }
    cairo_rectangle(cr, puffs.front().x * width, height * 0.55,
                    (puffs.back().x - puffs.front().x) * width, base - height * 0.55);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    canvas.Fill(kWhite);
    const uint8_t white[1] = {kWhite};
    IndexedPicture mask = SnapToPalette(canvas, 128, white);
    // Flat bottom: nothing below the base line.
    for (int y = static_cast<int>(base); y < height; y++)
        for (int x = 0; x < width; x++) mask.at(x, y) = 0;
    const int shade = std::max(2, height / 5);
    IndexedPicture cloud = Bevel(mask, kWhite, kWhite, kSilver, 0, 0, 0, shade);
    // A second, lighter step of shade: silver specks thinning out above the silver band.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (cloud.at(x, y) == kWhite && !IsSet(mask, x, y + shade + 2) && (x + y) % 2 == 0)
                cloud.at(x, y) = kSilver;
    // Room for the outline on every side.
    IndexedPicture framed(width, height);
    for (int y = 1; y + 1 < height; y++)
        for (int x = 1; x + 1 < width; x++) framed.at(x, y) = cloud.at(x, y);
    AddOutline(framed, kGrey);
    return framed;
}

// One frame of a wave: a crest of `length` pixels rising `rise` rows, white on top and aqua
// below, in a sprite of the kind's fixed size so that the frames stay centred on one place.
IndexedPicture WaveFrame(int width, int height, double length, double rise) {
    content::Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    const double middle = width / 2.0, base = height - 1.5;
    cairo_move_to(cr, middle - length / 2, base);
    cairo_curve_to(cr, middle - length / 4, base - rise * 1.3, middle + length / 6,
                   base - rise * 1.4, middle + length / 2, base);
    cairo_close_path(cr);
    canvas.Fill(kAqua);
    const uint8_t aqua[1] = {kAqua};
    IndexedPicture mask = SnapToPalette(canvas, 128, aqua);
    // Always at least a line of foam.
    for (int x = static_cast<int>(middle - length / 2 + 0.5); x < middle + length / 2; x++)
        mask.at(x, height - 2) = kAqua;
    IndexedPicture wave = Bevel(mask, kWhite, kAqua, kAqua, 0, -1, 0, 0);
    AddOutline(wave, kNavy);
    return wave;
}

}  // namespace

std::vector<IndexedPicture> CloudSprites() {
    return {
        // small (sprite 15), medium (16), large (17)
        Cloud(48, 18,
              {{0.18, 0.62, 0.14}, {0.42, 0.42, 0.2}, {0.66, 0.5, 0.17}, {0.84, 0.66, 0.12}}),
        Cloud(80, 26,
              {{0.12, 0.66, 0.1},
               {0.3, 0.42, 0.15},
               {0.5, 0.3, 0.17},
               {0.7, 0.44, 0.14},
               {0.88, 0.66, 0.09}}),
        Cloud(128, 38,
              {{0.08, 0.7, 0.07},
               {0.22, 0.46, 0.1},
               {0.38, 0.3, 0.12},
               {0.55, 0.24, 0.13},
               {0.72, 0.4, 0.11},
               {0.86, 0.56, 0.08},
               {0.94, 0.74, 0.05}}),
    };
}

std::vector<IndexedPicture> WaveSprites() {
    struct Kind {
        int width, height;
        double length[4], rise[4];
    };
    // Far, middle and near sea: the farther, the smaller.
    const Kind kinds[3] = {
        {16, 5, {4, 7, 10, 12}, {0, 1, 1.5, 2}},
        {24, 7, {6, 10, 15, 19}, {0, 1.5, 2.5, 3.5}},
        {40, 10, {10, 18, 26, 33}, {1, 2.5, 4, 6}},
    };
    std::vector<IndexedPicture> frames;
    for (const Kind& kind : kinds)
        for (int k = 0; k < 4; k++)
            frames.push_back(WaveFrame(kind.width, kind.height, kind.length[k], kind.rise[k]));
    return frames;
}

}  // namespace scenery
