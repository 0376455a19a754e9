// The islander's walking sheet on the island the scenery generator drew: at the island's default
// place, every standing, turning and walking frame of the walk tables has his soles on the
// island's sand (its opaque pixels other than the outline), not on the sea or the outline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/islander/islander_sheet.h"
#include "engine/island/walk_tables.h"
#include "sheet_member_reading.h"
#include "tools/archive_tools/picture_members.h"

namespace {

using archive_tools::IndexedPicture;

// The island sprite of "BACKGRND.BMP" and where it stands at the default place.
constexpr int kIslandSprite = 0;
constexpr int kIslandX = 289;
constexpr int kIslandY = 279;
constexpr uint8_t kOutline = 5;

using content_test::ReadSheetMember;

TEST(IslanderOnIsland, EveryFrameStandsOnTheSand) {
    const std::vector<IndexedPicture> scenery =
        ReadSheetMember(std::filesystem::path(TIDE_PACK_MEMBERS_DIR) / "BACKGRND.BMP");
    ASSERT_GT(scenery.size(), static_cast<size_t>(kIslandSprite)) << "no island sheet";
    const IndexedPicture& island = scenery[kIslandSprite];
    const islander::IslanderSheet sheet = islander::BuildIslanderSheet();
    auto isSand = [&](int sceneX, int sceneY) {
        const int x = sceneX - kIslandX, y = sceneY - kIslandY;
        if (x < 0 || y < 0 || x >= island.width || y >= island.height) return false;
        return island.at(x, y) != 0 && island.at(x, y) != kOutline;
    };
    auto check = [&](const WalkFrame& frame, const std::string& where) {
        const IndexedPicture& sprite = sheet.sprites.at(frame.SpriteNumber());
        const int row = sprite.height - 1;
        int soles = 0, offSand = 0;
        for (int column = 0; column < sprite.width; column++) {
            const int x = frame.IsMirrored() ? sprite.width - 1 - column : column;
            if (sprite.at(x, row) == 0) continue;
            soles++;
            if (!isSand(frame.x + column, frame.y + row)) offSand++;
        }
        EXPECT_GT(soles, 0) << where;
        EXPECT_EQ(offSand, 0) << where << ": sprite " << frame.SpriteNumber()
                              << (frame.IsMirrored() ? "m" : "") << " at " << frame.x << ","
                              << frame.y << " has " << offSand << " of " << soles
                              << " sole pixels off the sand";
    };
    int spot = 1;
    for (const WalkSpotFrames& frames : WalkSpotTable()) {
        for (const WalkFrame& frame : frames.standing) check(frame, "spot " + std::to_string(spot));
        for (const WalkFrame& frame : frames.turning) check(frame, "spot " + std::to_string(spot));
        spot++;
    }
    for (const WalkLeg& leg : WalkLegTable())
        for (int k = 0; k < leg.frameCount; k++)
            check(leg.frames[k],
                  "leg " + std::to_string(leg.number) + " frame " + std::to_string(k));
}

}  // namespace
