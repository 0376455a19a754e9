// The island's backdrops. Only sky and water are drawn: the island stands somewhere different
// every day (anywhere from the left edge to the right across the sea), so the sea carries on
// plainly under every place it can take, and the sun and moon keep to the right of the sky, past
// the farthest the palm crown reaches.
#include <cmath>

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
constexpr SkyLight kEveningSun = {584, 194, 24, 16};
constexpr SkyLight kMoon = {566, 62, 19, 12};
static_assert(ClearOfTheIsland(kClearSun) && ClearOfTheIsland(kHazySun) &&
                  ClearOfTheIsland(kEveningSun) && ClearOfTheIsland(kMoon),
              "the sun and moon keep clear of the palm crown");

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
        case SeaMood::Evening: {
            // The sun low on the right, the sky going from night blue through red to gold at the
            // horizon, a dark sea with the sun's track on it.
            const SeaLook look = {
                {{0, kNavy}, {70, kMaroon}, {140, kRed}, {198, kYellow}, {209, kYellow}},
                5,
                {{kHorizon, kRed}, {218, kMaroon}, {262, kNavy}, {479, kNavy}},
                4,
                {kMaroon, kBlack, kRed, 0x5EA0003u}};
            PaintSkyAndSea(picture, look);
            const SkyLight& sun = kEveningSun;
            DitherHalo(picture, sun.x, sun.y, sun.radius, sun.halo, kYellow, 0, kHorizon);
            FillDisc(picture, sun.x, sun.y, sun.radius, kYellow, 0, kHorizon);
            FillDisc(picture, sun.x, sun.y + 2, sun.radius - 9, kWhite, 0, kHorizon);
            PaintLightTrack(picture, kHorizon, static_cast<int>(sun.x), 16, 56, kYellow, kRed,
                            0x5EA0013u);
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
