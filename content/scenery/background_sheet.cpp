// "BACKGRND.BMP": every piece of the island in the order of its sprite numbers.
#include <string>

#include "content/scenery/breakers.h"
#include "content/scenery/island_pieces.h"
#include "content/scenery/scenery_sheets.h"
#include "content/scenery/sky_and_sea_sprites.h"
#include "engine/island/island.h"

namespace scenery {

namespace {

Box BoxOf(const IslandElement& element) {
    return {element.x, element.y, element.w, element.h};
}

// How far out each breaker's surf reaches, per variant and breaker.
constexpr double kSurfWidth[2][kBreakersPerVariant] = {{8, 9, 8, 0}, {10, 11, 10, 8}};

// Cuts an element's rectangle out of a full scene and files it under its sprite number. Pixels
// lost in the cut make it fail, so artwork is not clipped unnoticed. The sheet must already have
// its full size, because the entry is assigned by index.
bool Place(std::vector<IndexedPicture>& sheet, int number, const IndexedPicture& scene,
           const IslandElement& element, std::string* error) {
    int lost = 0;
    sheet[number] = Cut(scene, BoxOf(element), &lost);
    if (lost) {
        *error = "background sprite " + std::to_string(number) + ": " + std::to_string(lost) +
                 " pixels fall outside its rectangle";
        return false;
    }
    return true;
}

// Only the part of a scene picture inside one box (the rest of the land belongs to other
// sprites).
IndexedPicture Within(const IndexedPicture& scene, const IslandElement& element) {
    // The copy keeps scene coordinates, so the element's own box still fits when Place cuts it.
    // Without this step, land belonging to other sprites would be counted as lost.
    IndexedPicture out = BlankScene();
    for (int y = element.y; y < element.y + element.h; y++)
        for (int x = element.x; x < element.x + element.w; x++) out.at(x, y) = scene.at(x, y);
    return out;
}

}  // namespace

// Stops at the first problem with false and a message in error; the sprites filled up to then stay
// in the vector.
bool BackgroundSheet(std::vector<IndexedPicture>* sprites, std::string* error) {
    std::vector<IndexedPicture>& sheet = *sprites;
    // Every entry starts as an empty picture, which lets the check at the end find numbers that
    // were not filled.
    sheet.assign(kBackgroundSprites, IndexedPicture());

    const LandScene plain = PlainLand();
    const LandScene extended = ExtendedLand();
    // The plain land goes in unfiltered, so any pixel of it outside the island's rectangle is an
    // error.
    if (!Place(sheet, kIslandBody.sprite, plain.drawn, kIslandBody, error)) return false;
    if (!Place(sheet, kExtraShore.sprite, Within(extended.drawn, kExtraShore), kExtraShore, error))
        return false;
    if (!Place(sheet, kIslet.sprite, Within(extended.drawn, kIslet), kIslet, error)) return false;
    // The extra shore is drawn over the island: where it leaves a pixel transparent, the island's
    // own pixel must already be what variant 1 shows.
    for (int y = kExtraShore.y; y < kIslandBody.y + kIslandBody.h; y++) {
        for (int x = kIslandBody.x; x < kIslandBody.x + kIslandBody.w; x++) {
            const uint8_t island = plain.drawn.at(x, y), shore = extended.drawn.at(x, y);
            // Where both are opaque the shore covers the island, and where the island is
            // transparent it has nothing to show. Only an opaque island pixel under a transparent
            // shore pixel would differ from variant 1.
            if (island && !shore) {
                *error = "the extra shore leaves the island's shore showing at (" +
                         std::to_string(x) + ", " + std::to_string(y) + ")";
                return false;
            }
        }
    }

    for (int variant = 0; variant < 2; variant++) {
        // The surf follows the sand outline of its own variant, since the extended land has a
        // different shore.
        const IndexedPicture& sand = variant ? extended.sand : plain.sand;
        for (int b = 0; b < kBreakersPerVariant; b++) {
            const IslandElement& breaker = kBreakers[variant][b];
            // A negative sprite number marks a slot without a breaker.
            if (breaker.sprite < 0) continue;
            // The last argument varies crest and foam from breaker to breaker: variant 1, breaker
            // 2 gets 6.
            const std::vector<IndexedPicture> phases =
                BreakerPhases(sand, BoxOf(breaker), kSurfWidth[variant][b], variant * 4 + b);
            // The phases take consecutive numbers, starting at the breaker's own sprite.
            for (int phase = 0; phase < 3; phase++)
                if (!Place(sheet, breaker.sprite + phase, phases[phase], breaker, error))
                    return false;
        }
    }

    // The trunk scene is drawn once because the foreshore is built from it as well.
    const IndexedPicture trunk = PalmTrunkScene();
    if (!Place(sheet, kPalmCrown.sprite, PalmCrownScene(), kPalmCrown, error)) return false;
    if (!Place(sheet, kPalmTrunk.sprite, trunk, kPalmTrunk, error)) return false;
    if (!Place(sheet, kForeShore.sprite, ForeShoreScene(trunk), kForeShore, error)) return false;

    // Clouds and waves are finished sprites rather than parts of a scene, so they bypass Place.
    // The clouds must come in the order small, medium, large.
    const std::vector<IndexedPicture> clouds = CloudSprites();
    sheet[kSmallCloud] = clouds[0];
    sheet[kMediumCloud] = clouds[1];
    sheet[kLargeCloud] = clouds[2];
    const std::vector<IndexedPicture> waves = WaveSprites();
    // The number of waves is whatever WaveSprites returns, and they must fit in the sheet from the
    // first wave number on.
    for (size_t k = 0; k < waves.size(); k++) sheet[kFirstWaveSprite + k] = waves[k];

    for (size_t k = 0; k < sheet.size(); k++) {
        // Width 0 needs its own test because 0 % 8 is also 0. A width of 24 passes, while 20
        // leaves 4 and fails.
        if (sheet[k].width == 0 || sheet[k].width % 8) {
            *error = "background sprite " + std::to_string(k) +
                     " is missing or not a multiple "
                     "of 8 pixels wide";
            return false;
        }
    }
    return true;
}

}  // namespace scenery
