// The islander's walking sheet against the walk tables: every picture they name exists, fits the
// sheet format, is whole when mirrored, and puts his feet on the island's sand at one level per
// spot, moving on without jumps along every leg.
#include "content/islander/islander_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/island/walk_tables.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/archive_tools/pack_encoders.h"
#include "tools/archive_tools/picture_members.h"

namespace {

using archive_tools::IndexedPicture;

// The island's sand at its default place: rows 279 to 330, the island sprite's columns.
constexpr int kSandTop = 279;
constexpr int kSandBottom = 330;
constexpr int kIslandLeft = 289;
constexpr int kIslandRight = 289 + 279;
// The tables themselves put a few standing and turning frames a pixel or two off their spot's
// level (spot 2's turning frames sit 2 rows higher than its standing ones), so that is as close
// as one level per spot can be.
constexpr int kSpotLevelSlack = 2;
// From one frame of a leg to the next his feet move at most this far down or up the screen.
constexpr int kLegStepSlack = 4;

const islander::IslanderSheet& Sheet() {
    static const islander::IslanderSheet sheet = islander::BuildIslanderSheet();
    return sheet;
}

IndexedPicture MirroredPicture(const IndexedPicture& picture) {
    IndexedPicture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) out.at(picture.width - 1 - x, y) = picture.at(x, y);
    return out;
}

// Where the feet of a frame land in the scene: the lowest opaque row, and the leftmost and
// rightmost opaque columns of the rows just above it, where both feet show.
struct Feet {
    int row = -1;
    int left = 0;
    int right = 0;
};

Feet FeetOf(const WalkFrame& frame) {
    const IndexedPicture& plain = Sheet().sprites.at(frame.SpriteNumber());
    const IndexedPicture picture = frame.IsMirrored() ? MirroredPicture(plain) : plain;
    constexpr int kFeetRows = 4;
    Feet feet;
    feet.left = picture.width;
    for (int y = picture.height - 1; y >= 0; y--) {
        if (feet.row >= 0 && y <= feet.row - kFeetRows) break;
        for (int x = 0; x < picture.width; x++) {
            if (picture.at(x, y) == 0) continue;
            if (feet.row < 0) feet.row = y;
            feet.left = std::min(feet.left, x);
            feet.right = std::max(feet.right, x);
        }
    }
    feet.row += frame.y;
    feet.left += frame.x;
    feet.right += frame.x;
    return feet;
}

std::string Describe(const WalkFrame& frame) {
    return "sprite " + std::to_string(frame.SpriteNumber()) + (frame.IsMirrored() ? "m" : "") +
           " at " + std::to_string(frame.x) + "," + std::to_string(frame.y);
}

std::vector<const WalkFrame*> SpotFrames(const WalkSpotFrames& frames) {
    std::vector<const WalkFrame*> out;
    for (const WalkFrame& frame : frames.standing) out.push_back(&frame);
    for (const WalkFrame& frame : frames.turning) out.push_back(&frame);
    return out;
}

TEST(IslanderSheet, HasEverySpriteTheWalkNamesInTheSheetFormat) {
    const std::vector<IndexedPicture>& sprites = Sheet().sprites;
    ASSERT_EQ(sprites.size(), 33u);
    for (size_t n = 0; n < sprites.size(); n++) {
        SCOPED_TRACE("sprite " + std::to_string(n));
        EXPECT_GT(sprites[n].width, 0);
        EXPECT_EQ(sprites[n].width % 8, 0);
        EXPECT_GT(sprites[n].height, 0);
        EXPECT_TRUE(std::any_of(sprites[n].pixels.begin(), sprites[n].pixels.end(),
                                [](uint8_t value) { return value != 0; }));
        EXPECT_TRUE(std::all_of(sprites[n].pixels.begin(), sprites[n].pixels.end(),
                                [](uint8_t value) { return value <= 15; }));
    }
    auto check = [&](const WalkFrame& frame) {
        EXPECT_LT(frame.SpriteNumber(), sprites.size()) << Describe(frame);
    };
    for (const WalkSpotFrames& frames : WalkSpotTable())
        for (const WalkFrame* frame : SpotFrames(frames)) check(*frame);
    for (const WalkLeg& leg : WalkLegTable())
        for (int k = 0; k < leg.frameCount; k++) check(leg.frames[k]);
}

TEST(IslanderSheet, StandingFacingTheViewerIsAboutSeventyPixelsTall) {
    const IndexedPicture& standing = Sheet().sprites[16];
    int top = -1;
    for (int y = 0; y < standing.height && top < 0; y++)
        for (int x = 0; x < standing.width; x++)
            if (standing.at(x, y) != 0) top = y;
    const int tall = standing.height - top;
    EXPECT_GE(tall, 64);
    EXPECT_LE(tall, 72);
}

// Every coloured pixel has its outline inside the sprite, so the figure is whole however the
// sheet is drawn, plain or mirrored: nothing of him is cut off at an edge.
TEST(IslanderSheet, EverySpriteIsWholeAndOutlinedPlainAndMirrored) {
    for (size_t n = 0; n < Sheet().sprites.size(); n++) {
        for (bool mirrored : {false, true}) {
            const IndexedPicture& plain = Sheet().sprites[n];
            const IndexedPicture picture = mirrored ? MirroredPicture(plain) : plain;
            SCOPED_TRACE("sprite " + std::to_string(n) + (mirrored ? " mirrored" : ""));
            int cut = 0, unlined = 0;
            for (int y = 0; y < picture.height; y++) {
                for (int x = 0; x < picture.width; x++) {
                    const uint8_t value = picture.at(x, y);
                    if (value == 0 || value == 5) continue;
                    const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                    for (const auto& [ax, ay] : around) {
                        if (ax < 0 || ay < 0 || ax >= picture.width || ay >= picture.height)
                            cut++;
                        else if (picture.at(ax, ay) == 0)
                            unlined++;
                    }
                }
            }
            EXPECT_EQ(cut, 0) << "coloured pixels on the sprite's edge";
            EXPECT_EQ(unlined, 0) << "coloured pixels next to transparent ones";
        }
    }
}

TEST(IslanderSheet, FeetOfEveryFrameLandOnTheSand) {
    auto check = [](const WalkFrame& frame, const std::string& where) {
        const Feet feet = FeetOf(frame);
        EXPECT_GE(feet.row, kSandTop) << where << ": " << Describe(frame);
        EXPECT_LE(feet.row, kSandBottom) << where << ": " << Describe(frame);
        EXPECT_GE(feet.left, kIslandLeft) << where << ": " << Describe(frame);
        EXPECT_LT(feet.right, kIslandRight) << where << ": " << Describe(frame);
    };
    int spot = 1;
    for (const WalkSpotFrames& frames : WalkSpotTable()) {
        for (const WalkFrame* frame : SpotFrames(frames))
            check(*frame, "spot " + std::to_string(spot));
        spot++;
    }
    for (const WalkLeg& leg : WalkLegTable())
        for (int k = 0; k < leg.frameCount; k++)
            check(leg.frames[k], "leg " + std::to_string(leg.number));
}

// Standing or turning, whichever way he faces, his feet stay on the spot's level and his feet
// stay under him across the screen.
TEST(IslanderSheet, FeetStayAtOneLevelPerSpotWhateverThePose) {
    int spot = 1;
    for (const WalkSpotFrames& frames : WalkSpotTable()) {
        SCOPED_TRACE("spot " + std::to_string(spot));
        const Feet facingViewer = FeetOf(frames.standing[0]);
        const int middle = (facingViewer.left + facingViewer.right + 1) / 2;
        for (const WalkFrame* frame : SpotFrames(frames)) {
            const Feet feet = FeetOf(*frame);
            EXPECT_NEAR(feet.row, facingViewer.row, kSpotLevelSlack) << Describe(*frame);
            // His feet (a step apart at most while turning) span his middle.
            EXPECT_LE(feet.left, middle + 2) << Describe(*frame);
            EXPECT_GE(feet.right, middle - 2) << Describe(*frame);
        }
        spot++;
    }
}

TEST(IslanderSheet, LegsStepOffAndOntoTheirSpotsWithoutJumps) {
    std::vector<int> spotLevel;
    for (const WalkSpotFrames& frames : WalkSpotTable())
        spotLevel.push_back(FeetOf(frames.standing[0]).row);
    for (const WalkLeg& leg : WalkLegTable()) {
        SCOPED_TRACE("leg " + std::to_string(leg.number));
        EXPECT_NEAR(FeetOf(leg.frames[leg.frameCount - 1]).row, spotLevel[leg.endSpot - 1], 3);
        for (int k = 1; k < leg.frameCount; k++) {
            EXPECT_NEAR(FeetOf(leg.frames[k]).row, FeetOf(leg.frames[k - 1]).row, kLegStepSlack)
                << Describe(leg.frames[k - 1]) << " then " << Describe(leg.frames[k]);
        }
    }
}

TEST(IslanderSheet, MemberHoldsTheSpritesAndAVgaChunkAndIsRepeatable) {
    std::vector<uint8_t> first, second;
    std::string error;
    ASSERT_TRUE(archive_tools::SheetMemberData(Sheet().sprites, 2, true, &first, &error)) << error;
    const islander::IslanderSheet again = islander::BuildIslanderSheet();
    ASSERT_TRUE(archive_tools::SheetMemberData(again.sprites, 2, true, &second, &error)) << error;
    EXPECT_EQ(first, second);

    std::vector<archive_tools::ChunkInfo> chunks;
    ASSERT_TRUE(archive_tools::ParseChunks(first, &chunks, &error)) << error;
    std::vector<std::string> paths;
    const archive_tools::ChunkInfo* pixels = nullptr;
    for (const archive_tools::ChunkInfo& chunk : chunks) {
        paths.push_back(chunk.path);
        if (chunk.path == "BMP:BIN:") pixels = &chunk;
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), "BMP:INF:"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "BMP:VGA:"), paths.end());
    ASSERT_NE(pixels, nullptr);
    // Method 2, and the unpacked pixels are every sprite's rows in order.
    ASSERT_GE(pixels->size, 5u);
    EXPECT_EQ(first[pixels->dataOffset], 2);
    std::vector<uint8_t> unpacked;
    ASSERT_TRUE(archive_tools::DecodeMethod(
        2, std::span<const uint8_t>(first.data() + pixels->dataOffset + 5, pixels->size - 5),
        &unpacked));
    std::vector<uint8_t> expected;
    for (const IndexedPicture& sprite : Sheet().sprites) {
        const std::vector<uint8_t> rows = archive_tools::PackNibbleRows(sprite);
        expected.insert(expected.end(), rows.begin(), rows.end());
    }
    EXPECT_EQ(unpacked, expected);
}

}  // namespace
