// The island's sprite sheets as the generator wrote them, read back through the engine's own
// unpacking: every sprite the island, raft and holiday tables name, at the sizes those tables
// use; sand under the islander's spots; breakers whose phases cover the same pixels and differ;
// pieces that line up whichever is drawn last; and the same bytes from a second run.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/surfaces.h"
#include "engine/island/island.h"
#include "engine/island/walk_tables.h"
#include "sheet_member_reading.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/picture_members.h"

extern char** environ;

namespace {

using archive_tools::IndexedPicture;

constexpr uint8_t kBlack = 5;
constexpr uint8_t kWhite = 15;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A sheet member as the generator wrote it.
std::vector<IndexedPicture> ReadSheet(const char* name) {
    return content_test::ReadSheetMember(std::filesystem::path(TIDE_PACK_MEMBERS_DIR) / name);
}

class SceneryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        background_ = ReadSheet("BACKGRND.BMP");
        raft_ = ReadSheet("MRAFT.BMP");
        holiday_ = ReadSheet("HOLIDAY.BMP");
    }
    static std::vector<IndexedPicture> background_, raft_, holiday_;
};
std::vector<IndexedPicture> SceneryTest::background_, SceneryTest::raft_, SceneryTest::holiday_;

int RoundedTo8(int width) {
    return (width + 7) / 8 * 8;
}

// The sprite has the element's overlap size (width rounded up to 8) and nothing opaque in the
// columns added by the rounding.
void ExpectElementSize(const IndexedPicture& sprite, int w, int h, const std::string& what) {
    EXPECT_EQ(sprite.width, RoundedTo8(w)) << what;
    EXPECT_EQ(sprite.height, h) << what;
    if (sprite.width != RoundedTo8(w) || sprite.height != h) return;
    for (int y = 0; y < h; y++)
        for (int x = w; x < sprite.width; x++)
            EXPECT_EQ(sprite.at(x, y), 0)
                << what << " has an opaque padding pixel at " << x << ", " << y;
}

int OpaqueCount(const IndexedPicture& sprite) {
    return static_cast<int>(std::count_if(sprite.pixels.begin(), sprite.pixels.end(),
                                          [](uint8_t v) { return v != 0; }));
}

TEST_F(SceneryTest, EverySheetReadsBackWithOpaqueSpritesOf8PixelWidths) {
    ASSERT_EQ(background_.size(), 42u);
    ASSERT_EQ(raft_.size(), static_cast<size_t>(kRaftStages));
    ASSERT_EQ(holiday_.size(), 4u);
    for (const auto* sheet : {&background_, &raft_, &holiday_})
        for (const IndexedPicture& sprite : *sheet) {
            EXPECT_EQ(sprite.width % 8, 0);
            EXPECT_GT(OpaqueCount(sprite), 0);
        }
}

TEST_F(SceneryTest, IslandElementsHaveTheirOverlapSizes) {
    ASSERT_EQ(background_.size(), 42u);
    struct Case {
        const IslandElement* element;
        int phases;
        const char* what;
    };
    std::vector<Case> cases = {{&kIslandBody, 1, "island"},    {&kExtraShore, 1, "extra shore"},
                               {&kIslet, 1, "islet"},          {&kPalmCrown, 1, "palm crown"},
                               {&kPalmTrunk, 1, "palm trunk"}, {&kForeShore, 1, "fore shore"}};
    for (const auto& variant : kBreakers)
        for (const IslandElement& breaker : variant)
            if (breaker.sprite >= 0) cases.push_back({&breaker, 3, "breaker"});
    for (const Case& c : cases)
        for (int phase = 0; phase < c.phases; phase++)
            ExpectElementSize(
                background_[c.element->sprite + phase], c.element->w, c.element->h,
                std::string(c.what) + " sprite " + std::to_string(c.element->sprite + phase));
}

TEST_F(SceneryTest, CloudsGrowByKindAndFitTheSkyRows) {
    ASSERT_EQ(background_.size(), 42u);
    // Kinds 1 large, 2 medium, 3 small; a cloud is placed at row 1 + RandomWord mod (139 - height).
    const IndexedPicture& large = background_[kCloudSprite[0]];
    const IndexedPicture& medium = background_[kCloudSprite[1]];
    const IndexedPicture& small = background_[kCloudSprite[2]];
    EXPECT_GT(large.width, medium.width);
    EXPECT_GT(medium.width, small.width);
    for (const IndexedPicture* cloud : {&large, &medium, &small}) {
        EXPECT_LT(cloud->height, 139);
        EXPECT_LT(cloud->width, kSceneWidth);
    }
}

TEST_F(SceneryTest, EachWaveKindKeepsOneSizeAndRisesThenFalls) {
    ASSERT_EQ(background_.size(), 42u);
    for (const auto& sequence : kWaveSprites) {
        // The sequence plays the four frames forward and back: one size keeps the wave in place.
        const IndexedPicture& first = background_[sequence[0]];
        int previous = 0;
        for (int k = 0; k < 4; k++) {
            const IndexedPicture& frame = background_[sequence[k]];
            EXPECT_EQ(frame.width, first.width) << "wave sprite " << sequence[k];
            EXPECT_EQ(frame.height, first.height) << "wave sprite " << sequence[k];
            EXPECT_GT(OpaqueCount(frame), previous) << "wave sprite " << sequence[k];
            previous = OpaqueCount(frame);
        }
    }
}

// Ground is any opaque pixel of the island but its black outline and the white foam at its shore.
bool IsGround(const IndexedPicture& island, int sceneX, int sceneY) {
    const int x = sceneX - kIslandBody.x, y = sceneY - kIslandBody.y;
    if (x < 0 || y < 0 || x >= island.width || y >= island.height) return false;
    const uint8_t v = island.at(x, y);
    return v != 0 && v != kBlack && v != kWhite;
}

TEST_F(SceneryTest, SandLiesUnderEverySpotForEveryHeading) {
    ASSERT_EQ(background_.size(), 42u);
    const IndexedPicture& island = background_[kIslandBody.sprite];
    int spotNumber = 1;
    for (const WalkSpotFrames& spot : WalkSpotTable()) {
        // The standing islander facing the viewer is about 70 rows tall: his feet rest on the
        // row 69 below his frame's top; every heading stands on that level of its spot.
        const int feetRow = spot.standing[0].y + 69;
        EXPECT_GE(feetRow, kIslandBody.y);
        EXPECT_LT(feetRow, kIslandBody.y + kIslandBody.h);
        for (const WalkFrame* list : {spot.standing, spot.turning}) {
            for (int heading = 0; heading < kWalkHeadingCount; heading++) {
                const WalkFrame& frame = list[heading];
                for (int x = frame.x + 8; x < frame.x + 24; x++)
                    for (int y = feetRow - 1; y <= feetRow; y++)
                        EXPECT_TRUE(IsGround(island, x, y)) << "spot " << spotNumber << " heading "
                                                            << heading << " at " << x << ", " << y;
            }
        }
        spotNumber++;
    }
}

TEST_F(SceneryTest, FeetOfEveryWalkingFrameStandOnTheSand) {
    ASSERT_EQ(background_.size(), 42u);
    const std::vector<IndexedPicture> walk = ReadSheet("PAKKWALK.BMP");
    ASSERT_EQ(walk.size(), 33u);
    const IndexedPicture& island = background_[kIslandBody.sprite];
    std::vector<std::pair<std::string, WalkFrame>> frames;
    int spotNumber = 1;
    for (const WalkSpotFrames& spot : WalkSpotTable()) {
        for (int heading = 0; heading < kWalkHeadingCount; heading++) {
            const std::string where =
                "spot " + std::to_string(spotNumber) + " heading " + std::to_string(heading);
            frames.push_back({where + " standing", spot.standing[heading]});
            frames.push_back({where + " turning", spot.turning[heading]});
        }
        spotNumber++;
    }
    for (const WalkLeg& leg : WalkLegTable())
        for (int k = 0; k < leg.frameCount; k++)
            frames.push_back({"leg " + std::to_string(leg.number) + " frame " + std::to_string(k),
                              leg.frames[k]});
    for (const auto& [what, frame] : frames) {
        ASSERT_LT(frame.SpriteNumber(), walk.size()) << what;
        const IndexedPicture& sprite = walk[frame.SpriteNumber()];
        // His soles: the opaque pixels of the sprite's lowest opaque row.
        int sole = -1;
        for (int y = sprite.height - 1; y >= 0 && sole < 0; y--)
            for (int x = 0; x < sprite.width; x++)
                if (sprite.at(x, y)) sole = y;
        ASSERT_GE(sole, 0) << what;
        for (int x = 0; x < sprite.width; x++) {
            if (!sprite.at(x, sole)) continue;
            const int sceneX = frame.x + (frame.IsMirrored() ? sprite.width - 1 - x : x);
            EXPECT_TRUE(IsGround(island, sceneX, frame.y + sole))
                << what << ": sole at " << sceneX << ", " << frame.y + sole;
        }
    }
}

TEST_F(SceneryTest, BreakerPhasesCoverTheSamePixelsAndDiffer) {
    ASSERT_EQ(background_.size(), 42u);
    for (const auto& variant : kBreakers) {
        for (const IslandElement& breaker : variant) {
            if (breaker.sprite < 0) continue;
            const IndexedPicture* phases[3] = {&background_[breaker.sprite],
                                               &background_[breaker.sprite + 1],
                                               &background_[breaker.sprite + 2]};
            // The engine draws each phase over the last without clearing: a pixel one phase
            // leaves transparent would keep the previous phase's colour.
            for (int a = 0; a < 3; a++) {
                for (int b = a + 1; b < 3; b++) {
                    int changed = 0;
                    for (size_t i = 0; i < phases[a]->pixels.size(); i++) {
                        EXPECT_EQ(phases[a]->pixels[i] != 0, phases[b]->pixels[i] != 0)
                            << "breaker sprite " << breaker.sprite << " pixel " << i;
                        changed += phases[a]->pixels[i] != phases[b]->pixels[i];
                    }
                    EXPECT_GT(changed, OpaqueCount(*phases[a]) / 10)
                        << "breaker sprites " << breaker.sprite + a << " and "
                        << breaker.sprite + b;
                }
            }
        }
    }
}

// The pixel of an element's sprite at a scene position, 0 outside it.
uint8_t ElementPixel(const IndexedPicture& sprite, const IslandElement& element, int x, int y) {
    x -= element.x;
    y -= element.y;
    if (x < 0 || y < 0 || x >= sprite.width || y >= sprite.height) return 0;
    return sprite.at(x, y);
}

TEST_F(SceneryTest, OverlappingPiecesLookTheSameWhicheverIsDrawnLast) {
    ASSERT_EQ(background_.size(), 42u);
    // The stage is built with the fore shore under the trunk, but a sea sprite redraws the
    // trunk and then the fore shore over it; and the extra shore covers the island's lower rows.
    const IndexedPicture& island = background_[kIslandBody.sprite];
    const IndexedPicture& shore = background_[kExtraShore.sprite];
    const IndexedPicture& trunk = background_[kPalmTrunk.sprite];
    const IndexedPicture& fore = background_[kForeShore.sprite];
    for (int y = 0; y < kSceneHeight; y++) {
        for (int x = 0; x < kSceneWidth; x++) {
            const uint8_t t = ElementPixel(trunk, kPalmTrunk, x, y);
            const uint8_t f = ElementPixel(fore, kForeShore, x, y);
            if (t && f) {
                EXPECT_EQ(t, f) << "trunk and fore shore at " << x << ", " << y;
            }
            const uint8_t i = ElementPixel(island, kIslandBody, x, y);
            const uint8_t s = ElementPixel(shore, kExtraShore, x, y);
            if (i && y >= kExtraShore.y) {
                EXPECT_NE(s, 0) << "island shore left showing at " << x << ", " << y;
            }
        }
    }
}

TEST_F(SceneryTest, RaftStagesGrowAndStayOnTheScene) {
    ASSERT_EQ(raft_.size(), static_cast<size_t>(kRaftStages));
    int previous = 0;
    for (int stage = 0; stage < kRaftStages; stage++) {
        const IndexedPicture& raft = raft_[stage];
        EXPECT_GT(OpaqueCount(raft), previous) << "stage " << stage + 1;
        previous = OpaqueCount(raft);
        for (int variant = 0; variant < 2; variant++) {
            EXPECT_LE(kRaftX[variant] + raft.width, kSceneWidth);
            EXPECT_LE(kRaftY[variant] + raft.height, kSceneHeight);
        }
    }
}

TEST_F(SceneryTest, HolidayDecorationsHaveTheirSizes) {
    ASSERT_EQ(holiday_.size(), 4u);
    for (int holiday = 0; holiday < 4; holiday++) {
        const IslandElement& decoration = kHolidayDecoration[holiday];
        ExpectElementSize(holiday_[decoration.sprite], decoration.w, decoration.h,
                          "holiday " + std::to_string(holiday + 1));
    }
}

int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SceneryGenerator, DrawsTheSameBytesEveryTime) {
    test_support::TempFolder folder("scenery");
    for (const char* run : {"first", "second"}) {
        std::filesystem::create_directory(folder / run);
        ASSERT_EQ(RunProgram({MAKE_SCENERY_PATH, (folder / run).string()}), 0);
    }
    for (const char* name : {"BACKGRND.BMP", "MRAFT.BMP", "HOLIDAY.BMP"}) {
        const std::vector<uint8_t> first = ReadFile(folder / "first" / name);
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadFile(folder / "second" / name)) << name;
        EXPECT_EQ(first, ReadFile(std::filesystem::path(TIDE_PACK_MEMBERS_DIR) / name)) << name;
    }
}

}  // namespace
