// The island's backdrops. Only sky and water are drawn: the island stands somewhere different
// every day (anywhere from the left edge to the right across the sea), so the sea carries on
// plainly under every place it can take, and the sun and moon keep to the right of the sky, past
// the farthest the palm crown reaches.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/common/pack_palette.h"
#include "content/screens/pack_screens.h"

namespace screens {

using namespace content;

namespace {

// The sun and moon stand right of this column: the palm crown of the island placed farthest
// right (3 pixels right of its default place) ends before it, at column 517.
constexpr int kSkyLightLeft = 530;

// A sun or moon: its disc and the halo round it.
struct SkyLight {
    double x, y, radius, halo;
};
constexpr bool ClearOfTheIsland(const SkyLight& light) {
    return light.x - light.radius - light.halo >= kSkyLightLeft;
}
constexpr SkyLight kClearSun = {588, 46, 15, 16};
constexpr SkyLight kHazySun = {584, 92, 20, 34};
constexpr SkyLight kBreezySun = {598, 40, 13, 12};
constexpr SkyLight kMoon = {566, 62, 19, 12};
static_assert(ClearOfTheIsland(kClearSun) && ClearOfTheIsland(kHazySun) &&
                  ClearOfTheIsland(kBreezySun) && ClearOfTheIsland(kMoon),
              "the sun and moon keep clear of the palm crown");

// The drifting clouds of the island sheet keep to the rows above 139; the painted ones of the
// breezy sky stand below that, far off on the horizon, so that the two never overlap.
constexpr int kDriftingCloudsEnd = 139;
struct FarCloud {
    double left, width;
    int base;
    double height;
    uint32_t seed;
};
constexpr FarCloud kFarClouds[] = {
    {14, 118, 204, 36, 0xC10D0001u},  {176, 64, 207, 16, 0xC10D0002u},
    {292, 150, 202, 50, 0xC10D0003u}, {468, 84, 206, 24, 0xC10D0004u},
    {572, 56, 208, 12, 0xC10D0005u},
};
constexpr bool BelowTheDriftingClouds(const FarCloud& cloud) {
    return cloud.base - cloud.height * 1.2 >= kDriftingCloudsEnd && cloud.base < kHorizon;
}
static_assert(std::all_of(std::begin(kFarClouds), std::end(kFarClouds), BelowTheDriftingClouds),
              "the painted clouds keep below the drifting ones and above the sea");

struct SeaLook {
    GradientStop sky[5];
    int skyStops;
    GradientStop sea[4];
    int seaStops;
    WaveStyle waves;
};

void PaintSkyAndSea(IndexedPicture& picture, const SeaLook& look) {
    PaintGradient(picture, 0, kHorizon, std::span(look.sky, look.skyStops));
    PaintGradient(picture, kHorizon, kScreenHeight, std::span(look.sea, look.seaStops));
    PaintWaveLines(picture, kHorizon, look.waves);
}

}  // namespace

IndexedPicture SeaScreen(SeaMood mood) {
    IndexedPicture picture(kScreenWidth, kScreenHeight);
    switch (mood) {
        case SeaMood::Clear: {
            // Deep blue overhead paling to a bright haze at the horizon; a blue sea.
            const SeaLook look = {{{0, kBlue}, {192, kAqua}, {209, kWhite}},
                                  3,
                                  {{kHorizon, kNavy}, {262, kBlue}, {400, kBlue}, {479, kTeal}},
                                  4,
                                  {kAqua, kNavy, kBlue, 0x5EA0001u}};
            PaintSkyAndSea(picture, look);
            const SkyLight& sun = kClearSun;
            DitherHalo(picture, sun.x, sun.y, sun.radius, sun.halo, kWhite, 0, kHorizon);
            FillDisc(picture, sun.x, sun.y, sun.radius, kYellow);
            FillDisc(picture, sun.x - 2, sun.y - 2, sun.radius - 6, kWhite);
            break;
        }
        case SeaMood::Hazy: {
            // A milky sky and a grey-green sea, the sun a pale disc in the haze.
            const SeaLook look = {{{0, kTeal}, {130, kSilver}, {196, kWhite}, {209, kWhite}},
                                  4,
                                  {{kHorizon, kSilver}, {250, kTeal}, {479, kNavy}},
                                  3,
                                  {kSilver, kGrey, kWhite, 0x5EA0002u}};
            PaintSkyAndSea(picture, look);
            const SkyLight& sun = kHazySun;
            DitherHalo(picture, sun.x, sun.y, sun.radius, sun.halo, kWhite, 0, kHorizon);
            FillDisc(picture, sun.x, sun.y, sun.radius, kWhite);
            break;
        }
        case SeaMood::Breezy: {
            // A fresh wind: a deep clean sky with a bank of far-off cumulus along the horizon,
            // below the rows the drifting clouds keep to, and a darker sea full of white caps.
            const SeaLook look = {{{0, kBlue}, {96, kBlue}, {200, kAqua}, {209, kAqua}},
                                  4,
                                  {{kHorizon, kNavy}, {300, kBlue}, {479, kBlue}},
                                  3,
                                  {kAqua, kNavy, kAqua, 0x5EA0003u}};
            PaintSkyAndSea(picture, look);
            for (const FarCloud& cloud : kFarClouds)
                PaintCumulus(picture, cloud.left, cloud.width, cloud.base, cloud.height, kWhite,
                             kSilver, cloud.seed);
            PaintWhitecaps(picture, kHorizon, 220, kWhite, kAqua, 0x5EA0013u);
            const SkyLight& sun = kBreezySun;
            DitherHalo(picture, sun.x, sun.y, sun.radius, sun.halo, kWhite, 0, kHorizon);
            FillDisc(picture, sun.x, sun.y, sun.radius, kYellow);
            FillDisc(picture, sun.x - 2, sun.y - 2, sun.radius - 5, kWhite);
            break;
        }
    }
    return picture;
}

IndexedPicture NightScreen() {
    IndexedPicture picture(kScreenWidth, kScreenHeight);
    const GradientStop sky[] = {{0, kBlack}, {90, kBlack}, {198, kNavy}, {216, kBlue}};
    const GradientStop sea[] = {{kHorizon, kNavy}, {330, kNavy}, {479, kBlack}};
    PaintGradient(picture, 0, kHorizon, sky);
    PaintGradient(picture, kHorizon, kScreenHeight, sea);
    PaintWaveLines(picture, kHorizon, {kGrey, kBlack, kBlue, 0x0A1D0001u});

    // Stars: many faint, some bright, a few with rays; more of them high up, fewer at the
    // horizon's glow.
    SeededRandom random(0x57A25u);
    for (int k = 0; k < 260; k++) {
        const int x = random.Below(kScreenWidth);
        const int y = random.Below(196) * random.Below(196) / 196;
        const int kind = random.Below(100);
        picture.at(x, y) = kind < 62 ? kGrey : kind < 92 ? kSilver : kWhite;
    }
    for (int k = 0; k < 9; k++) {
        const int x = random.Between(8, kScreenWidth - 9), y = random.Between(6, 150);
        picture.at(x, y) = kWhite;
        for (int d : {-1, 1}) {
            picture.at(x + d, y) = kSilver;
            picture.at(x, y + d) = kSilver;
        }
    }

    // The moon, lit from the left, with a few dark seas on its face, and its track on the water.
    const double moonX = kMoon.x, moonY = kMoon.y, moonR = kMoon.radius;
    FillDisc(picture, moonX, moonY, moonR + kMoon.halo, kBlack);
    DitherHalo(picture, moonX, moonY, moonR, kMoon.halo, kNavy);
    FillDisc(picture, moonX, moonY, moonR, kSilver);
    FillDisc(picture, moonX - 3, moonY - 2, moonR - 3, kWhite);
    FillDisc(picture, moonX - 6, moonY - 5, 4, kSilver);
    FillDisc(picture, moonX + 5, moonY + 4, 5, kSilver);
    FillDisc(picture, moonX - 2, moonY + 8, 2.5, kSilver);
    FillDisc(picture, moonX + 9, moonY - 7, 2, kSilver);
    PaintLightTrack(picture, kHorizon, static_cast<int>(moonX), 10, 40, kWhite, kGrey, 0x0A1D0011u);
    return picture;
}

}  // namespace screens
