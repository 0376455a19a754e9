// The island stage: the plan merged from scene flags, placement, the overlap rules of the redraw
// in front of moving sprites, and the stage built and animated on surfaces from a small archive
// made by our own packer.
#include "engine/island/island.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/graphics/graphics.h"
#include "engine/island/calendar.h"
#include "engine/scripts/ttm.h"
#include "platform/kernel/host_clock.h"
#include "support/builtin_colors.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"

namespace {

using test_support::BuiltIn;
using test_support::BuiltInValueOf;
using test_support::Rgb;

using archive_tools::ArchiveMember;

// ---- Fixture archive --------------------------------------------------------------------------

struct Solid {
    // The width has to be even: SheetOf stores two pixels in a byte and counts width / 2 bytes for
    // a row, so a width of 7 would give 3 bytes and lose the last pixel of each row.
    int width, height;
    // Has to lie in 0 to 15, because it is written into both halves of a pixel byte.
    uint8_t color;
};

// Appends the low byte first, then the high byte: 640 (0x280) goes out as 80 02. Bits above the
// sixteenth are dropped.
void PutWord(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

// Rounds up to the next even number by adding the lowest bit: 7 becomes 8, while 8 stays 8.
int Even(int n) {
    return n + (n & 1);
}

// Builds a one-colour sprite sheet as an archive member. The header leaf holds the sprite count,
// then the widths of all sprites, then the heights of all sprites, so the two loops must not be
// joined into one that writes width and height together. The pixels of the sprites follow each
// other in the same order in the second leaf.
ArchiveMember SheetOf(const std::string& name, const std::vector<Solid>& sprites) {
    std::vector<uint8_t> info, bin;
    PutWord(info, static_cast<int>(sprites.size()));
    for (const Solid& s : sprites) PutWord(info, s.width);
    for (const Solid& s : sprites) PutWord(info, s.height);
    // At four bits a pixel, an 8 x 4 sprite takes 8 / 2 * 4 = 16 bytes. Colour 9 gives the byte
    // 0x99, two pixels of that colour.
    for (const Solid& s : sprites)
        bin.insert(bin.end(), static_cast<size_t>(s.width / 2 * s.height),
                   static_cast<uint8_t>(s.color << 4 | s.color));
    return ArchiveMember{name, archive_tools::BuildChunks({archive_tools::Container(
                                   "BMP:", {archive_tools::Leaf("INF:", info),
                                            archive_tools::PackedLeaf("BIN:", 2, bin)})})};
}

// A full screen of one colour, packed like the sheets with two pixels in a byte. One colour is
// enough, since the tests only ask which screen was loaded.
ArchiveMember ScreenOf(const std::string& name, uint8_t color) {
    std::vector<uint8_t> dim;
    PutWord(dim, kSceneWidth);
    PutWord(dim, kSceneHeight);
    std::vector<uint8_t> bin(kSceneWidth / 2 * kSceneHeight,
                             static_cast<uint8_t>(color << 4 | color));
    return ArchiveMember{name, archive_tools::BuildChunks({archive_tools::Container(
                                   "SCR:", {archive_tools::Leaf("DIM:", dim),
                                            archive_tools::PackedLeaf("BIN:", 2, bin)})})};
}

// Colours of the fixture's scenery.
constexpr uint8_t kIslandColor = 2, kShoreColor = 6, kIsletColor = 10, kCrownColor = 4,
                  kTrunkColor = 14, kForeColor = 7, kCloudColor = 13, kWaveColor = 9;
// Breaker sprites: the phase shows in the colour (first sprite + phase).
constexpr uint8_t kBreakerPhaseColor[3] = {11, 12, 3};
// Indexed by the raft's building stage, which is also its sprite number in the raft sheet.
constexpr uint8_t kRaftColor[5] = {1, 3, 4, 8, 12};
constexpr uint8_t kHolidayColor[4] = {12, 3, 8, 1};  // by sprite number
// Indexed by the number in the screen's name, which the sky test works out as a random word modulo
// 3.
constexpr uint8_t kOceanColor[3] = {1, 3, 4};
constexpr uint8_t kNightColor = 8;

// Sizes come from the engine's own element tables, so the fixture follows if an element is resized
// there. Sprites that are not set below stay 8 x 4 in the wave colour, and the wave tests rely on
// that size and colour.
std::vector<Solid> ScenerySprites() {
    std::vector<Solid> sprites(42, Solid{8, 4, kWaveColor});
    // Rounds the width up for the two-pixel packing, so a sprite can be one column wider than its
    // element.
    auto sized = [](const IslandElement& e, uint8_t color) { return Solid{Even(e.w), e.h, color}; };
    sprites[0] = sized(kIslandBody, kIslandColor);
    sprites[1] = sized(kExtraShore, kShoreColor);
    sprites[2] = sized(kIslet, kIsletColor);
    // A breaker owns three sprites in a row, starting at the number in its table entry, one for
    // each phase. A negative number marks an entry without a breaker and must be skipped, because
    // it would index in front of the vector.
    for (const auto& variant : kBreakers)
        for (const IslandElement& breaker : variant)
            if (breaker.sprite >= 0)
                for (int phase = 0; phase < 3; phase++)
                    sprites[breaker.sprite + phase] = sized(breaker, kBreakerPhaseColor[phase]);
    // Trunk, crown and fore shore get colours of their own, so one pixel tells which element was
    // drawn last at a spot.
    sprites[12] = sized(kPalmCrown, kCrownColor);
    sprites[13] = sized(kPalmTrunk, kTrunkColor);
    sprites[14] = sized(kForeShore, kForeColor);
    // The three cloud sizes. The cloud test reads the middle of these sprites, so they have to be
    // filled up to their centre.
    sprites[15] = Solid{16, 6, kCloudColor};
    sprites[16] = Solid{24, 8, kCloudColor};
    sprites[17] = Solid{32, 10, kCloudColor};
    return sprites;
}

// The contents of the whole fixture archive. The raft sheet has to stay second in the list: the
// test of a failed set-up removes the member at index 1 to get an archive without it.
std::vector<ArchiveMember> IslandMembers() {
    std::vector<Solid> rafts, holidays;
    for (uint8_t color : kRaftColor) rafts.push_back(Solid{16, 16, color});
    for (uint8_t color : kHolidayColor) holidays.push_back(Solid{16, 8, color});
    return {SheetOf("BACKGRND.BMP", ScenerySprites()), SheetOf("MRAFT.BMP", rafts),
            SheetOf("HOLIDAY.BMP", holidays),          ScreenOf("OCEAN00.SCR", kOceanColor[0]),
            ScreenOf("OCEAN01.SCR", kOceanColor[1]),   ScreenOf("OCEAN02.SCR", kOceanColor[2]),
            ScreenOf("NIGHT.SCR", kNightColor)};
}

// Surfaces open, an update pool, every layer the island uses reset, no archive.
class IslandTest : public ::testing::Test {
  protected:
    // Global state is cleared before anything is opened, so a test does not start from what an
    // earlier one left behind. The clock is made virtual, and from then on tests move time
    // themselves with ClockAdvance, which makes frame rates exact.
    void SetUp() override {
        ResetBaseState();
        ResetDrawState();
        ResetTtmState();
        ResetIslandState();
        platform::ClockSetVirtual(true);
        ASSERT_TRUE(SurfacesOpen(2));
        ASSERT_TRUE(UpdatePoolInit(100));
        // Sets up the usual flow of a frame: sprites are drawn into the composed scene, while the
        // background keeps the picture that erases them again.
        Draw.source = Surface::Background;
        Draw.target = Surface::Composite;
    }
    // Clears the same global layers that SetUp cleared, so the plain tests that share them also
    // find them reset.
    void TearDown() override {
        ResetIslandState();
        ResetDrawState();
        ResetTtmState();
        ResetBaseState();
    }

    // The colour value a surface pixel shows, or -1 for none of the built-in colours.
    static int ColorAt(Surface surface, int x, int y) {
        // Goes through the RGB value and back to a colour number, so the tests compare small
        // numbers from the fixture's table instead of palette entries.
        COLORREF c = GetPixel(SurfaceDC(surface), x, y);
        return BuiltInValueOf(Rgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    // Paints a whole surface, whichever one is the drawing target at the moment. The target is put
    // back afterwards, but Draw.colors.background keeps the new colour.
    static void Fill(Surface surface, uint8_t color) {
        Surface target = Draw.target;
        Draw.target = surface;
        Draw.colors.background = color;
        DrawRect(0, 0, kSceneWidth, kSceneHeight);
        Draw.target = target;
    }
};

// The same with the fixture archive current and the sheets loaded.
class IslandStageTest : public IslandTest {
  protected:
    // The order matters. The archive is written first, then its folder becomes the current one,
    // then the archive state is forgotten, and only then does IslandSetUp look for its sheets.
    // Setting up earlier would not find the fixture's archive.
    void SetUp() override {
        IslandTest::SetUp();
        std::string error;
        ASSERT_TRUE(archive_tools::WriteArchive(folder_.path().string(), IslandMembers(), &error))
            << error;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        ResetArchiveState();
        ASSERT_EQ(IslandSetUp(), 1);
    }
    // The island is reset while the archive is still in place. The working folder is restored last
    // but still before folder_ is destroyed, so the process no longer sits in the folder when its
    // owner goes away.
    void TearDown() override {
        IslandTest::TearDown();
        ResetArchiveState();
        std::filesystem::current_path(previous_);
    }

    // Plans a day of the given scene flags and builds it.
    void BuildDay(std::vector<uint32_t> flags) {
        // Starts from an empty plan, so days built one after another in a test do not add up their
        // demands. The words are merged in the order given, and that order can change the result,
        // as the plan test shows for fixed positions.
        IslandPlanReset();
        for (uint32_t f : flags) IslandPlanMerge(f);
        IslandBuild();
    }

    // Owns the folder with the archive for the whole life of the fixture object, which outlasts
    // TearDown.
    test_support::TempFolder folder_{"island-archive"};
    std::filesystem::path previous_;
};

// ---- The plan ---------------------------------------------------------------------------------

TEST(IslandPlan, MergesSceneFlagsInOrder) {
    // The scene words are merged one after another, and the other fields are the plan expected at
    // the end.
    struct Case {
        std::vector<uint32_t> scenes;
        int16_t placement, variant;
        IslandLocation location;
        bool calm, raft, holiday;
    };
    // The quadrant demands are the bits 4, 8, 16 and 32, and they are gathered: 0x10000 and then
    // 0x80000 give 4 | 32. The fixed positions are the bits 1 and 2. When one word asks for both,
    // as 0x300000 does, the result is 1. A word or a sequence that asks for both the night island
    // and no island ends with no island.
    const Case cases[] = {
        {{}, kPlaceUndecided, kVariantUndecided, IslandLocation::Island, false, true, true},
        {{0x3}, kPlaceUndecided, kVariantUndecided, IslandLocation::Island, false, true, true},
        {{0x10000}, 4, kVariantUndecided, IslandLocation::Island, false, true, true},
        {{0x10000, 0x80000}, 4 | 32, kVariantUndecided, IslandLocation::Island, false, true, true},
        // A fixed position replaces what was gathered; later quadrants add to it.
        {{0x30000, 0x200000}, 1, kVariantUndecided, IslandLocation::Island, false, true, true},
        {{0x200000, 0x80000}, 1 | 32, kVariantUndecided, IslandLocation::Island, false, true, true},
        {{0x100000 | 0x40000},
         2 | 16,
         kVariantUndecided,
         IslandLocation::Island,
         false,
         true,
         true},
        {{0x300000}, 1, kVariantUndecided, IslandLocation::Island, false, true, true},
        {{0x81204}, 32, 0, IslandLocation::Island, true, true, true},
        {{0x800}, kPlaceUndecided, kVariantUndecided, IslandLocation::Night, false, true, true},
        {{0x800, 0x2000},
         kPlaceUndecided,
         kVariantUndecided,
         IslandLocation::None,
         false,
         true,
         true},
        {{0x2800}, kPlaceUndecided, kVariantUndecided, IslandLocation::None, false, true, true},
        {{0x4000, 0x10},
         kPlaceUndecided,
         kVariantUndecided,
         IslandLocation::Island,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        IslandPlanReset();
        for (uint32_t f : c.scenes) IslandPlanMerge(f);
        const IslandPlan& plan = Island.plan;
        // The label carries just the first word, or 0 for an empty list. Rows that start alike,
        // such as the two with 0x10000, are told apart by the expected values in the failure.
        SCOPED_TRACE(::testing::Message()
                     << "first flags 0x" << std::hex << (c.scenes.empty() ? 0 : c.scenes[0]));
        EXPECT_EQ(plan.placement, c.placement);
        EXPECT_EQ(plan.variant, c.variant);
        EXPECT_EQ(plan.location, c.location);
        EXPECT_EQ(plan.calm, c.calm);
        EXPECT_EQ(plan.raftShown, c.raft);
        EXPECT_EQ(plan.holidayAllowed, c.holiday);
    }
    // A plain TEST has no fixture to clean up after it and the island is global, so the state is
    // reset by hand here and in the other tests of this kind.
    ResetIslandState();
}

TEST(IslandPlan, ResetForgetsTheLastDay) {
    // The plan is changed first, because the checks below would also pass on a plan that nobody
    // had touched.
    for (uint32_t f : {0x200000u, 0x200u, 0x2000u, 0x1000u, 0x4000u, 0x10u}) IslandPlanMerge(f);
    IslandPlanReset();
    EXPECT_EQ(Island.plan.placement, kPlaceUndecided);
    EXPECT_EQ(Island.plan.variant, kVariantUndecided);
    EXPECT_EQ(Island.plan.location, IslandLocation::Island);
    EXPECT_FALSE(Island.plan.calm);
    EXPECT_TRUE(Island.plan.raftShown);
    EXPECT_TRUE(Island.plan.holidayAllowed);
    ResetIslandState();
}

// The day planner picks each scene against the placement it has gathered so far, and the island
// is then placed from the same scenes merged into its plan: both must hold the same demands, or
// a day could place the island where its own scenes cannot play.
TEST(IslandPlan, HoldsTheDemandsThePlannerPickedBy) {
    // Restarting the random sequence makes the same days come up on every run, so a failure can be
    // repeated from its slot and day label.
    RandomRestart();
    int decidedDays = 0;
    for (int16_t slot = 0; slot < kIslandSlots; ++slot) {
        DayPlan plan;
        // Forty days for a slot, with the story day running from 1 to kStoryDays and starting
        // over. One DayPlan serves all forty, so BuildDayQueue also has to cope with a plan used
        // the day before.
        for (int day = 0; day < 40; ++day) {
            plan.pick.storyDay = static_cast<int8_t>(day % kStoryDays + 1);
            plan.pick.episodeDue = plan.pick.storyDay;
            BuildDayQueue(plan, slot, kDayBudget);
            IslandPlanReset();
            // Replays the planner's accepted scene words in their order. Just the first
            // mergedCount entries count.
            for (int index = 0; index < plan.mergedCount; ++index)
                IslandPlanMerge(plan.merged[index]);
            SCOPED_TRACE(::testing::Message() << "slot " << slot << " day " << day);
            // A day whose scenes demand no place must leave the island's plan undecided too;
            // otherwise the island would be tied to a place that no scene asked for.
            if (!plan.pick.placementDecided) {
                ASSERT_EQ(Island.plan.placement, kPlaceUndecided);
                continue;
            }
            ++decidedDays;
            ASSERT_EQ(Island.plan.placement, plan.pick.placement);
        }
    }
    // Guards against a test that checks next to nothing: if the planner left nearly all days
    // undecided, the comparison above would hardly ever run.
    EXPECT_GT(decidedDays, 100);
    ResetIslandState();
}

// ---- Placement --------------------------------------------------------------------------------

TEST(IslandPlacement, FixedPositionsDrawNoRandomWord) {
    // x and y are screen positions of the island body, while the engine keeps offsets from its
    // default place at (289, 279).
    struct Case {
        std::vector<uint32_t> scenes;
        int16_t x, y;
    };
    const Case cases[] = {
        {{kSceneFixedA}, 17, 309},
        {{kSceneFixedA, kSceneLowerRight}, 17, 309},
        {{kSceneFixedB}, 289, 299},
    };
    for (const Case& c : cases) {
        RandomRestart();
        IslandPlanReset();
        for (uint32_t f : c.scenes) IslandPlanMerge(f);
        // The variant is given beforehand, so the check on random words below concerns the
        // position alone.
        Island.plan.variant = 1;
        IslandPlace();
        // The first position gives 17 - 289 = -272 and 309 - 279 = 30. These numbers return in the
        // tests that build a stage there. Adding the lower right quadrant in the second row must
        // not change them.
        EXPECT_EQ(Island.dx, c.x - 289);
        EXPECT_EQ(Island.dy, c.y - 279);
        // If placing drew nothing, the next word is the first of the sequence, the same one that
        // comes right after a restart. A single word drawn would shift the comparison by one.
        uint16_t next = RandomWord();
        RandomRestart();
        EXPECT_EQ(next, RandomWord()) << "a fixed position drew a random word";
    }
    // Both fixed bits (set directly): position B wins.
    Island.plan.placement = kPlaceFixedA | kPlaceFixedB;
    // The offsets of position B are 289 - 289 = 0 and 299 - 279 = 20.
    IslandPlace();
    EXPECT_EQ(Island.dx, 0);
    EXPECT_EQ(Island.dy, 20);
    ResetIslandState();
}

// Checks where the island may land by repeating the engine's sum with the same random words.
// Demands narrow the range by halves: x runs from 67 to 292 without any, from 67 to 179 for the
// left half and from 180 to 292 for the right half.
TEST(IslandPlacement, QuadrantDemandsNarrowTheRandomRange) {
    struct Case {
        int16_t placement, variant;
        // A value is base + word % range, so the highest one is base + range - 1: 255 with a range
        // of 129 reaches 383.
        int baseX, rangeX, baseY, rangeY;
    };
    // Two demands on the same side keep that half and free the other axis: 4 | 8 takes the full
    // width in the upper half. The diagonal pair 4 | 32 contradicts itself and ends up like 4
    // alone. Zero counts the same as undecided. Variant 1 has smaller ranges of its own.
    const Case cases[] = {
        {kPlaceUndecided, 0, 67, 226, 255, 129},
        {0, 0, 67, 226, 255, 129},
        {4, 0, 67, 113, 255, 64},
        {8, 0, 180, 113, 255, 64},
        {16, 0, 67, 113, 319, 64},
        {32, 0, 180, 113, 319, 64},
        {4 | 8, 0, 67, 226, 255, 64},
        {16 | 32, 0, 67, 226, 319, 64},
        {4 | 16, 0, 67, 113, 255, 129},
        {8 | 32, 0, 180, 113, 255, 129},
        {4 | 32, 0, 67, 113, 255, 64},
        {kPlaceUndecided, 1, 168, 111, 255, 59},
        {32, 1, 223, 55, 284, 29},
        {4 | 8 | 16 | 32, 1, 168, 111, 255, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "demands " << c.placement << " variant " << c.variant);
        // Starts 0, 7 and 14 words into the random sequence, so a row is not judged by a single
        // lucky pair.
        for (int round = 0; round < 3; round++) {
            RandomRestart();
            for (int skip = 0; skip < round * 7; skip++) RandomWord();
            Island.plan.placement = c.placement;
            Island.plan.variant = c.variant;
            IslandPlace();
            // Goes back to the same point of the sequence, so the words drawn below are the ones
            // IslandPlace used.
            RandomRestart();
            for (int skip = 0; skip < round * 7; skip++) RandomWord();
            // The first word decides x and the second y. Swapping the two draws in the engine
            // would change where the island lands for a given sequence and fail here.
            int x = c.baseX + RandomWord() % c.rangeX;
            int y = c.baseY + RandomWord() % c.rangeY;
            EXPECT_EQ(Island.dx, x - 289);
            EXPECT_EQ(Island.dy, y - 279);
        }
    }
    ResetIslandState();
}

// The script offset is the island's offset with x one pixel further right: -272 + 1 = -271, while
// y stays 30. Passing true moves x by another 272, which gives 1 here, and leaves y alone.
TEST_F(IslandTest, FrameScriptOffsetFollowsTheIsland) {
    IslandPlanMerge(kSceneFixedA);
    IslandPlace();
    IslandFrameScriptOffset(false);
    EXPECT_EQ(Ttm.islandX, -271);
    EXPECT_EQ(Ttm.islandY, 30);
    IslandFrameScriptOffset(true);
    EXPECT_EQ(Ttm.islandX, 1);
    EXPECT_EQ(Ttm.islandY, 30);
    // The island is not placed again after this merge, so its old offset is still there. The
    // result must be zero all the same, because the location decides first.
    IslandPlanMerge(kSceneNoIsland);
    IslandFrameScriptOffset(true);
    EXPECT_EQ(Ttm.islandX, 0);
    EXPECT_EQ(Ttm.islandY, 0);
}

TEST(IslandFrameRate, FigureIsTenTimesFramesPerSecond) {
    struct Case {
        uint32_t frames, first, now, figure;
    };
    // The figure is frames * 10000 / elapsed milliseconds: 11 frames in 1000 ms give 110, and 1
    // frame in 2000 ms gives 5. When no time has passed the figure is 0, which avoids a division
    // by zero. In the last row the subtraction is unsigned, so 744 - 0xFFFFFF00 wraps to 1000 and
    // the figure is 110 again.
    const Case cases[] = {
        {0, 0, 1000, 0},
        {5, 100, 100, 0},
        {10, 0, 1000, 100},
        {11, 0, 1000, 110},
        {30, 500, 1500, 300},
        {1, 0, 2000, 5},
        {11, 0xFFFFFF00u, 1000 - 256, 110},  // across the clock's wrap
    };
    for (const Case& c : cases) {
        Island.frames = c.frames;
        Island.firstFrameMs = c.first;
        EXPECT_EQ(IslandFrameRateFigure(c.now), c.figure) << c.frames << " frames";
    }
    ResetIslandState();
}

// ---- Overlap rules ----------------------------------------------------------------------------

TEST(IslandOverlap, RightAndBottomEdgesTouchTheElement) {
    // The rule is not symmetric. The element covers columns 100 to 119 and rows 50 to 59. A sprite
    // at x 90 with width 10 ends in column 99 and still counts, since x + w equals 100. On the far
    // side x 119 counts and 120 does not. The same goes for rows, with y + h equal to 50 still
    // counting.
    struct Case {
        int x, y, w, h;
        bool meets;
    };
    // Element (100, 50, 20, 10).
    const Case cases[] = {
        {90, 55, 10, 2, true},    // right edge on the element's left edge
        {89, 55, 10, 2, false},   // one short
        {119, 55, 10, 2, true},   // last column of the element
        {120, 55, 10, 2, false},  // right of it
        {105, 40, 2, 10, true},   // bottom edge on the element's top edge
        {105, 39, 2, 10, false}, {105, 59, 2, 3, true},
        {105, 60, 2, 3, false},  {95, 45, 40, 30, true},  // around it
    };
    for (const Case& c : cases)
        EXPECT_EQ(IslandMeets(c.x, c.y, c.w, c.h, 100, 50, 20, 10), c.meets)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
}

TEST_F(IslandStageTest, RecoverRedrawsOnlyTheElementsInFrontInsideTheSprite) {
    struct Case {
        const char* what;
        // The variant decides which elements exist, and dx and dy move them. Both are set
        // directly, so no stage has to be built first.
        int variant, dx, dy;
        int x, y, w, h;
        // True for things out at sea or in the sky, which the whole island can cover; false for an
        // islander, who stands on the island and is covered by the palm but not by the ground.
        bool sea;
        int color;  // what the sprite's rectangle shows afterwards (0: nothing redrawn)
    };
    // An islander is behind the trunk as long as his feet are above its foot: 288 + 4 = 292 still
    // redraws it, 289 + 4 = 293 does not. Breakers count by the sprite's bottom row: breaker 1
    // starts at row 306, which a sprite of height 4 reaches from y 303 (rows 303 to 306) but not
    // from y 300.
    const Case cases[] = {
        {"sea sprite on the island", 0, 0, 0, 300, 290, 8, 4, true, kIslandColor},
        {"islander on the island", 0, 0, 0, 300, 290, 8, 4, false, 0},
        {"islander before the trunk", 0, 0, 0, 446, 200, 8, 4, false, kTrunkColor},
        {"islander's feet at the trunk foot", 0, 0, 0, 446, 289, 8, 4, false, 0},
        {"islander just above the trunk foot", 0, 0, 0, 446, 288, 8, 4, false, kTrunkColor},
        {"cloud before the crown", 0, 0, 0, 380, 130, 8, 4, true, kCrownColor},
        {"sea sprite under the fore shore", 0, 0, 0, 400, 310, 8, 4, true, kForeColor},
        {"body above a breaker, bottom row clear", 0, 0, 0, 272, 300, 8, 4, true, 0},
        {"bottom row on breaker 1", 0, 0, 0, 272, 303, 8, 4, true, kBreakerPhaseColor[1]},
        {"islet of variant 1", 1, 0, 0, 160, 335, 8, 4, true, kIsletColor},
        {"islet absent in variant 0", 0, 0, 0, 160, 335, 8, 4, true, 0},
        {"extra shore of variant 1", 1, 0, 0, 520, 335, 8, 4, true, kShoreColor},
        {"breaker 4 of variant 1", 1, 0, 0, 132, 340, 8, 4, true, kBreakerPhaseColor[1]},
        {"island moved to position A", 0, -272, 30, 30, 320, 8, 4, true, kIslandColor},
        {"default island place after the move", 0, -272, 30, 300, 290, 8, 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Colour 0 is used by no element of the fixture, so a pixel that still shows it was not
        // redrawn.
        Fill(Surface::Composite, 0);
        Island.plan.variant = static_cast<int16_t>(c.variant);
        Island.dx = static_cast<int16_t>(c.dx);
        Island.dy = static_cast<int16_t>(c.dy);
        // Phase 1 for all breakers makes their expected colour the middle entry of the phase
        // table.
        Island.phases[0] = Island.phases[1] = Island.phases[2] = 1;
        // An odd clip rectangle on purpose. IslandRecover has to keep its drawing inside the
        // sprite, and the checks at the end make sure the caller's clip is back afterwards.
        Draw.clip = ClipRectangle{10, 20, 600, 400, true};
        Sprite sprite;
        sprite.width = static_cast<int16_t>(c.w);
        sprite.height = static_cast<int16_t>(c.h);
        IslandRecover(&sprite, c.x, c.y, c.sea);
        // Both corners of the bottom row are read. In the row for breaker 1 this is the one row of
        // the sprite that overlaps the breaker, so a pixel higher up would show nothing.
        EXPECT_EQ(ColorAt(Surface::Composite, c.x, c.y + c.h - 1), c.color);
        EXPECT_EQ(ColorAt(Surface::Composite, c.x + c.w - 1, c.y + c.h - 1), c.color);
        // Nothing outside the sprite's rectangle.
        EXPECT_EQ(ColorAt(Surface::Composite, c.x - 1, c.y + c.h - 1), 0);
        EXPECT_EQ(ColorAt(Surface::Composite, c.x + c.w, c.y), 0);
        EXPECT_EQ(ColorAt(Surface::Composite, c.x, c.y + c.h), 0);
        EXPECT_EQ(Draw.clip.left, 10);
        EXPECT_EQ(Draw.clip.bottom, 400);
        EXPECT_TRUE(Draw.clip.on);
    }
}

TEST_F(IslandStageTest, RecoverDrawsTheForeShoreOverTheIsland) {
    // A sea sprite reaching down over the island body and the fore shore: the shore is drawn
    // after the island, so it stands in front; the sea above the island stays as it was.
    Fill(Surface::Composite, 0);
    // The sprite covers columns 380 to 419 and rows 270 to 289, and the island body starts at row
    // 279. That is why row 285 shows land and row 272 is left alone.
    Island.plan.variant = 0;
    Sprite sprite;
    sprite.width = 40;
    sprite.height = 20;
    IslandRecover(&sprite, 380, 270, true);
    EXPECT_EQ(ColorAt(Surface::Composite, 385, 285), kIslandColor);
    EXPECT_EQ(ColorAt(Surface::Composite, 400, 285), kForeColor);
    EXPECT_EQ(ColorAt(Surface::Composite, 385, 272), 0);
}

// ---- Set-up -----------------------------------------------------------------------------------

TEST_F(IslandTest, SetUpNeedsBothSceneryAndRaftSheets) {
    // Uses the fixture that has no archive and brings one without the raft sheet.
    test_support::TempFolder folder("island-partial");
    std::vector<ArchiveMember> members = IslandMembers();
    members.erase(members.begin() + 1);  // no "MRAFT.BMP"
    std::string error;
    ASSERT_TRUE(archive_tools::WriteArchive(folder.path().string(), members, &error)) << error;
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ResetArchiveState();
    // A failed set-up does not undo what it has loaded: the scenery sheet is still there, and the
    // caller has to give it back with IslandRelease.
    EXPECT_EQ(IslandSetUp(), 0);
    EXPECT_NE(Island.scenery, nullptr);
    EXPECT_EQ(Island.raft, nullptr);
    EXPECT_EQ(Island.holiday, nullptr) << "no holiday, so no decoration sheet";
    IslandRelease();
    EXPECT_EQ(Island.scenery, nullptr);
    ResetArchiveState();
    // Leaves the folder before its owner goes out of scope at the end of the test.
    std::filesystem::current_path(previous);
}

// ---- Building the stage -----------------------------------------------------------------------

TEST_F(IslandStageTest, NoIslandDayIsFlatColourFiveAndNeverAnimates) {
    // Asks for a fixed position together with no island, to show that the position then counts for
    // nothing.
    BuildDay({0x3, kSceneNoIsland, kSceneFixedA});
    EXPECT_EQ(Ttm.islandX, 0);
    EXPECT_EQ(Ttm.islandY, 0);
    // The corners, a spot in the sky, and spots that the island body or the trunk would cover at
    // the default place and at the first fixed position.
    const std::array<std::array<int, 2>, 6> points = {
        {{0, 0}, {639, 479}, {300, 290}, {450, 200}, {30, 320}, {400, 100}}};
    for (auto [x, y] : points) {
        EXPECT_EQ(ColorAt(Surface::Background, x, y), 5) << x << "," << y;
        EXPECT_EQ(ColorAt(Surface::Composite, x, y), 5) << x << "," << y;
    }
    // Kept from the build, so the loop below can be judged by whether the breakers moved at all.
    int16_t phases[3] = {Island.phases[0], Island.phases[1], Island.phases[2]};
    for (int frame = 0; frame < 100; frame++) {
        // Both delays are forced to zero before each frame, and 10 ms a frame is 100 frames a
        // second. Breakers would step and new waves could start if the day allowed them, so
        // stillness here comes from the missing island and not from waiting.
        BreakerDelay = 0;
        WaveDelay = 0;
        platform::ClockAdvance(10);
        IslandAnimate(false);
        IslandHolidayRedraw(false);
        FlushFrameUpdates();
    }
    EXPECT_EQ(phases[0], Island.phases[0]);
    EXPECT_EQ(phases[1], Island.phases[1]);
    EXPECT_EQ(phases[2], Island.phases[2]);
    for (const IslandWave& wave : Island.waves) EXPECT_EQ(wave.kind, 0);
    for (auto [x, y] : points) EXPECT_EQ(ColorAt(Surface::Composite, x, y), 5) << x << "," << y;
}

TEST_F(IslandStageTest, FixedPositionADrawsTheIslandThere) {
    // Clouds are placed at random and could cover the pixels read below, so this test and several
    // others switch them off.
    Settings.clouds = 0;
    BuildDay({kSceneFixedA | kSceneBareIsland});
    EXPECT_EQ(Island.dx, -272);
    EXPECT_EQ(Island.dy, 30);
    EXPECT_EQ(Ttm.islandX, -271);
    // The build has to leave the same island in both surfaces, because the background is what
    // later erases sprites from the composed scene.
    for (Surface surface : {Surface::Background, Surface::Composite}) {
        // The body starts at (17, 309) here, so (22, 314) lies five pixels inside its corner.
        EXPECT_EQ(ColorAt(surface, 22, 314), kIslandColor);
        EXPECT_EQ(ColorAt(surface, 100, 320), kIslandColor);
        // Checked as "not the island", since the sea colour depends on which ocean was drawn at
        // random.
        EXPECT_NE(ColorAt(surface, 300, 290), kIslandColor) << "nothing at the default place";
        EXPECT_EQ(ColorAt(surface, 443 - 272 + 1, 250), kTrunkColor);
    }
}

TEST_F(IslandStageTest, SkyFollowsSlotLocationAndBackgroundSetting) {
    struct Case {
        int16_t slot;
        uint32_t flags;
        int16_t background;
        int color;  // -1: the ocean chosen by the first random word
    };
    // Slots 11 and 12 stand on both sides of the change to night. With the background setting off
    // the picture is flat colour 5, even for a night scene or a night slot.
    const Case cases[] = {
        {0, 0, 1, -1},
        {11, 0, 1, -1},
        {12, 0, 1, kNightColor},
        {15, 0, 1, kNightColor},
        {0, kSceneNightIsland, 1, kNightColor},
        {5, 0, 0, 5},
        {13, kSceneNightIsland, 0, 5},
    };
    Settings.clouds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " flags 0x" << std::hex << c.flags
                                          << " background " << c.background);
        Settings.background = c.background;
        Island.slot = c.slot;
        RandomRestart();
        // Looks ahead at the first random word and then restarts, so the build draws the same word
        // for its ocean. A random draw added in front of the sky in IslandBuild would break the
        // day rows.
        int expected = c.color >= 0 ? c.color : kOceanColor[RandomWord() % 3];
        RandomRestart();
        BuildDay({c.flags | kSceneFixedB});
        // A spot near the lower left corner that the island at this position leaves free, so it
        // shows the sky and sea picture itself.
        EXPECT_EQ(ColorAt(Surface::Background, 2, 470), expected);
        EXPECT_EQ(ColorAt(Surface::Composite, 2, 470), expected);
        EXPECT_EQ(ColorAt(Surface::Composite, 300, 310), kIslandColor) << "the island is drawn";
        // Clears what the build queued, so the next row starts without pending updates.
        FlushFrameUpdates();
    }
}

TEST_F(IslandStageTest, RaftStageFollowsTheStoryDay) {
    struct Case {
        int8_t numDays;
        uint32_t flags;
        int color;
    };
    // The stage is the day minus 2, held between 0 and 4: day 3 gives 1, day 5 gives 3, and days 6
    // and 11 both give 4. Day 0 and a negative day stay at the first stage.
    const Case cases[] = {
        {0, 0, kRaftColor[0]},  {1, 0, kRaftColor[0]},  {2, 0, kRaftColor[0]},
        {3, 0, kRaftColor[1]},  {5, 0, kRaftColor[3]},  {6, 0, kRaftColor[4]},
        {11, 0, kRaftColor[4]}, {-4, 0, kRaftColor[0]}, {6, kSceneNoRaft, -1},
    };
    Settings.clouds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "day " << int{c.numDays} << " flags " << c.flags);
        Settings.numDays = c.numDays;
        BuildDay({c.flags | kSceneFixedB | kSceneBareIsland});
        // Without a raft the sea must show through. Which ocean that is depends on chance, so the
        // colour is read from a free corner instead of being written in the table.
        int sea = ColorAt(Surface::Background, 2, 470);
        int expected = c.color >= 0 ? c.color : sea;
        EXPECT_EQ(ColorAt(Surface::Background, 515, 266 + 20 + 1), expected);
        EXPECT_EQ(ColorAt(Surface::Composite, 515, 266 + 20 + 1), expected);
        FlushFrameUpdates();
    }
}

TEST_F(IslandStageTest, HolidayDecorationIsLoadedWhenFirstNeededAndDrawnWhenAllowed) {
    Settings.clouds = 0;
    // No decoration sheet is loaded by the set-up, since no holiday is set at that time.
    EXPECT_EQ(Island.holiday, nullptr);
    struct Case {
        int16_t holiday;
        uint32_t flags;
        int x, y, color;
    };
    // The sprite order differs from the holiday numbers: holiday 2 uses sprite 2, and holiday 4
    // uses sprite 1. The first row makes the sheet load, and the last two expect it to stay loaded
    // although nothing is drawn, so the fore shore shows at that spot.
    const Case cases[] = {
        {1, 0, 411, 298, kHolidayColor[0]},         {2, 0, 405, 267, kHolidayColor[2]},
        {3, 0, 362, 155, kHolidayColor[3]},         {4, 0, 334, 286, kHolidayColor[1]},
        {1, kSceneNoHoliday, 411, 298, kForeColor}, {0, 0, 411, 298, kForeColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "holiday " << c.holiday << " flags " << c.flags);
        Island.holidayNumber = c.holiday;
        BuildDay({c.flags | kSceneFixedB | kSceneBareIsland});
        EXPECT_NE(Island.holiday, nullptr);
        EXPECT_EQ(ColorAt(Surface::Composite, c.x + 1, c.y + 20 + 1), c.color);
        // The decoration is drawn over the scene only, never into the background.
        if (c.holiday && !c.flags) {
            EXPECT_NE(ColorAt(Surface::Background, c.x + 1, c.y + 20 + 1), c.color);
        }
        FlushFrameUpdates();
    }
}

TEST_F(IslandStageTest, VariantOneBuildsExtraShoreIsletAndFourBreakers) {
    Settings.clouds = 0;
    // BuildDay merges and builds in one go and leaves no room to set the variant in between, so
    // the steps are done by hand here.
    Island.plan = IslandPlan{};
    IslandPlanMerge(kSceneFixedB);
    Island.plan.variant = 1;
    IslandBuild();
    const int dy = 20;
    for (Surface surface : {Surface::Background, Surface::Composite}) {
        EXPECT_EQ(ColorAt(surface, 152, 328 + dy + 1), kIsletColor);
        // Breaker 4 shares the first phase with breaker 1, so both show phase 0, while breakers 2
        // and 3 follow the second and third phase and still show 2.
        EXPECT_EQ(ColorAt(surface, 628, 303 + dy + 1), kShoreColor);
        // The build starts the breakers at phases (2, 2, 2) and steps them once: (0, 2, 2).
        EXPECT_EQ(ColorAt(surface, 236, 323 + dy + 46), kBreakerPhaseColor[0]);  // breaker 1
        EXPECT_EQ(ColorAt(surface, 370, 356 + dy + 26), kBreakerPhaseColor[2]);  // breaker 2
        EXPECT_EQ(ColorAt(surface, 638, 323 + dy + 46), kBreakerPhaseColor[2]);  // breaker 3
        EXPECT_EQ(ColorAt(surface, 132, 340 + dy + 27), kBreakerPhaseColor[0]);  // breaker 4
    }
    // The build leaves a full delay behind, so the first frames of the day do not step the
    // breakers at once.
    EXPECT_EQ(BreakerDelay, kBreakerTicks);
}

TEST_F(IslandStageTest, BreakersStepThroughTheirPhasesWhenTheDelayRunsOut) {
    Settings.clouds = 0;
    BuildDay({kSceneFixedB | kSceneBareIsland});
    // One phase moves per step, in turn, and wraps from 2 to 0. The build ended by moving the
    // first, so the second goes next: (0, 2, 2) becomes (0, 0, 2). After nine steps each of the
    // three has gone round once and the start is reached again.
    const std::array<std::array<int16_t, 3>, 9> expected = {{{0, 0, 2},
                                                             {0, 0, 0},
                                                             {1, 0, 0},
                                                             {1, 1, 0},
                                                             {1, 1, 1},
                                                             {2, 1, 1},
                                                             {2, 2, 1},
                                                             {2, 2, 2},
                                                             {0, 2, 2}}};
    for (const auto& phases : expected) {
        FlushFrameUpdates();
        BreakerDelay = 1;  // not run out yet: nothing changes
        IslandAnimate(false);
        BreakerDelay = 0;
        IslandAnimate(false);
        EXPECT_EQ(Island.phases[0], phases[0]);
        EXPECT_EQ(Island.phases[1], phases[1]);
        EXPECT_EQ(Island.phases[2], phases[2]);
        EXPECT_EQ(BreakerDelay, kBreakerTicks);
        // Breaker 1 follows a, breaker 3 follows c; drawn into the scene, not the background.
        EXPECT_EQ(ColorAt(Surface::Composite, 272, 306 + 20 + 27), kBreakerPhaseColor[phases[0]]);
        EXPECT_EQ(ColorAt(Surface::Composite, 520, 303 + 20 + 30), kBreakerPhaseColor[phases[2]]);
        // The background keeps the phase from the build through all nine steps.
        EXPECT_EQ(ColorAt(Surface::Background, 272, 306 + 20 + 27), kBreakerPhaseColor[0]);
    }
}

TEST_F(IslandStageTest, CalmDayKeepsBreakersAndHasNoWaves) {
    Settings.clouds = 0;
    BuildDay({kSceneFixedB | kSceneBareIsland | kSceneCalmWater});
    // Calm water removes the wave slots, although the wave setting was not changed.
    EXPECT_EQ(Island.waveSlots, 0);
    for (int frame = 0; frame < 20; frame++) {
        // The delay has run out in every frame, so it is the calm day alone that holds the
        // breakers at (0, 2, 2), the phases left by the build.
        BreakerDelay = 0;
        platform::ClockAdvance(10);
        IslandAnimate(false);
        FlushFrameUpdates();
    }
    EXPECT_EQ(Island.phases[0], 0);
    EXPECT_EQ(Island.phases[1], 2);
    EXPECT_EQ(Island.phases[2], 2);
}

TEST_F(IslandStageTest, SlotsInUseFollowTheSettings) {
    struct Case {
        int16_t clouds, waves;
        uint32_t flags;
        int cloudSlots, waveSlots;
    };
    // Calm water sets the wave slots to 0 even with waves switched on, and leaves the clouds
    // alone. The second row follows one with clouds on, so it also shows that clouds from an
    // earlier day are cleared away.
    const Case cases[] = {
        {1, 1, 0, 15, 30}, {0, 1, 0, 0, 30}, {1, 0, 0, 15, 0}, {1, 1, kSceneCalmWater, 15, 0},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Settings.clouds = c.clouds;
        Settings.waves = c.waves;
        BuildDay({c.flags});
        EXPECT_EQ(Island.cloudSlots, c.cloudSlots);
        EXPECT_EQ(Island.waveSlots, c.waveSlots);
        if (!c.clouds) {
            for (const IslandCloud& cloud : Island.clouds) EXPECT_EQ(cloud.kind, 0);
        }
        FlushFrameUpdates();
    }
}

// Clouds in use and their caps add up to the day's caps.
void ExpectCloudCapsKept() {
    // A kind is counted from 1, with 0 for a free slot, while the arrays start at 0. cloudCaps
    // holds how many more of a kind may appear, so taking or freeing a slot has to change it by
    // one as well.
    int inUse[kCloudKinds] = {};
    for (const IslandCloud& cloud : Island.clouds)
        if (cloud.kind) inUse[cloud.kind - 1]++;
    for (int kind = 0; kind < kCloudKinds; kind++)
        EXPECT_EQ(inUse[kind] + Island.cloudCaps[kind], kCloudCap[kind]) << "kind " << kind + 1;
}

TEST_F(IslandStageTest, CloudsOnScreenAreDrawnIntoTheBackgroundForTheDay) {
    int drawn = 0;
    for (int day = 0; day < 4; day++) {
        // Settings.clouds is left as the reset set it, and the test needs it to be on: with it off
        // no slot has a kind and the count at the end stays 0.
        BuildDay({kSceneFixedB | kSceneBareIsland});
        ExpectCloudCapsKept();
        for (const IslandCloud& cloud : Island.clouds) {
            if (!cloud.kind) continue;
            const Sprite* sprite = SheetSprite(Island.scenery, kCloudSprite[cloud.kind - 1]);
            // Reads the middle of the cloud. A cloud can be partly or wholly off the screen, and
            // then its middle cannot be checked.
            int cx = cloud.x + sprite->width / 2, cy = cloud.y + sprite->height / 2;
            if (cx < 0 || cx >= kSceneWidth) continue;
            if (IslandMeets(cx, cy, 1, 1, 366, 122 + 20, 148, 69)) continue;  // behind the crown
            EXPECT_EQ(ColorAt(Surface::Background, cx, cy), kCloudColor);
            drawn++;
        }
        FlushFrameUpdates();
    }
    // Makes sure that at least one cloud passed the two filters above, as the loop alone would
    // also pass without any.
    EXPECT_GT(drawn, 0);
}

// Waves in use and their caps add up to the caps.
void ExpectWaveCapsKept() {
    // The same bookkeeping as for the clouds: used slots and remaining caps of a kind must add up
    // to its fixed cap.
    int inUse[kWaveKinds] = {};
    for (const IslandWave& wave : Island.waves)
        if (wave.kind) inUse[wave.kind - 1]++;
    for (int kind = 0; kind < kWaveKinds; kind++)
        EXPECT_EQ(inUse[kind] + Island.waveCaps[kind], kWaveCap[kind]) << "kind " << kind + 1;
}

int WavesInUse() {
    int count = 0;
    for (const IslandWave& wave : Island.waves) count += wave.kind != 0;
    return count;
}

TEST_F(IslandStageTest, NewWavesNeedMoreThanTenFramesPerSecond) {
    Settings.clouds = 0;
    BuildDay({kSceneFixedB | kSceneBareIsland});
    // Plays frames at a steady pace and checks the caps after each one, so a slot that is lost or
    // counted twice shows up in the frame where it happens.
    auto run = [](int frames, int msPerFrame) {
        for (int frame = 0; frame < frames; frame++) {
            platform::ClockAdvance(msPerFrame);
            IslandAnimate(false);
            FlushFrameUpdates();
            ExpectWaveCapsKept();
        }
    };
    run(200, 0);  // no time passes: no figure
    EXPECT_EQ(WavesInUse(), 0);
    // Starts the measurement afresh, because the figure is an average since the first frame. With
    // the 200 frames from before still counted, the next run would end at 400 frames in 25
    // seconds, which is 16 a second and enough for waves.
    Island.frameClockStarted = false;
    Island.frames = 0;
    run(200, 125);  // 8 frames a second
    EXPECT_EQ(WavesInUse(), 0);
    Island.frameClockStarted = false;
    Island.frames = 0;
    // 20 ms a frame is a figure of 500, well above the limit of 100.
    run(200, 20);  // 50 frames a second
    EXPECT_GT(WavesInUse(), 0);
}

TEST_F(IslandStageTest, SpriteWaveRunsItsSevenFramesAndFreesItsSlot) {
    Settings.clouds = 0;
    BuildDay({kSceneFixedB | kSceneBareIsland});
    FlushFrameUpdates();
    Island.frameClockStarted = false;  // no figure yet: no other wave starts
    Island.frames = 0;
    // Takes one off the cap of 4 by hand, to match the wave put into a slot on the next line. The
    // cap must be back at 4 when the wave ends.
    Island.waveCaps[1] = 3;
    Island.waves[0] = IslandWave{2, 100, 260, 0, 1, 1};
    int x = 100;
    // A sprite frame lasts two wave ticks: ticks 1 and 2 show frame 1, ticks 11 and 12 show frame
    // 6, the last of the seven. The loop leaves after tick 12, and the next tick is run below it,
    // since that one frees the slot.
    for (int tick = 0; tick < 14; tick++) {
        SCOPED_TRACE(tick);
        ASSERT_EQ(Island.waves[0].kind, 2);
        WaveDelay = 0;
        IslandAnimate(false);
        // The wave drifts by the wind once per wave tick, so the expected position is carried
        // along in the same way.
        x += Island.wind;
        EXPECT_EQ(Island.waves[0].x, x);
        EXPECT_EQ(Island.waves[0].frame, (tick + 1) / 2);
        EXPECT_EQ(WaveDelay, kWaveTicks);
        EXPECT_EQ(ColorAt(Surface::Composite, x + 3, 262), kWaveColor);
        FlushFrameUpdates();
        // Flushing puts the background back over the wave, so nothing of it stays behind when it
        // drifts on.
        EXPECT_NE(ColorAt(Surface::Composite, x + 3, 262), kWaveColor)
            << "erased after showing "
            << UpdateListLength(Surface::Background, Surface::Composite, 0);
        // Between wave ticks it stays where it is.
        IslandAnimate(false);
        EXPECT_EQ(Island.waves[0].x, x);
        FlushFrameUpdates();
        if (tick == 12) break;
    }
    WaveDelay = 0;
    IslandAnimate(false);
    EXPECT_EQ(Island.waves[0].kind, 0);
    EXPECT_EQ(Island.waveCaps[1], 4);
}

TEST_F(IslandStageTest, WaveInsideABreakerIsNotDrawn) {
    Settings.clouds = 0;
    BuildDay({kSceneFixedB | kSceneBareIsland});
    FlushFrameUpdates();
    Island.frameClockStarted = false;
    Island.frames = 0;
    // With the scene blanked, a pixel that is not 0 was drawn by the frames below.
    Fill(Surface::Composite, 0);
    // Breaker 2 of variant 0 is at (365, 339) for this position, 156 x 25, below the island body;
    // the wave is 8 x 4.
    Island.waves[0] = IslandWave{2, 400, 352, 0, 2, 2};
    Island.waveCaps[1] = 3;
    // Both delays are kept running, so neither the waves nor the breakers step, and what appears
    // comes from drawing the waves alone.
    WaveDelay = 5;
    BreakerDelay = 5;
    IslandAnimate(false);
    EXPECT_EQ(ColorAt(Surface::Composite, 401, 353), 0);
    EXPECT_EQ(UpdateQueuedCount(), 0) << "nothing to show";
    // One that reaches out of it on the left is drawn, and the breaker in front of its bottom row.
    Island.waves[1] = IslandWave{2, 360, 352, 0, 2, 2};
    Island.waveCaps[1] = 2;
    IslandAnimate(false);
    EXPECT_EQ(ColorAt(Surface::Composite, 361, 353), kWaveColor);
    EXPECT_EQ(ColorAt(Surface::Composite, 366, 355), kBreakerPhaseColor[2]);
}

TEST_F(IslandStageTest, SparkleShinesForItsLifeThenTheSeaIsBack) {
    Settings.clouds = 0;
    BuildDay({kSceneFixedB | kSceneBareIsland});
    FlushFrameUpdates();
    Island.frameClockStarted = false;
    Island.frames = 0;
    // Accounts for the sparkle set by hand: 29 left and one in use make the cap of 30.
    Island.waveCaps[0] = 29;
    Island.waves[3] = IslandWave{1, 50, 220, 0, 2, 2};
    // The sea colour is taken from the background, since the ocean is picked at random.
    int sea = ColorAt(Surface::Background, 50, 220);
    WaveDelay = 0;
    IslandAnimate(false);
    // A sparkle is two pixels wide in colour 15, and the third pixel must still be sea.
    EXPECT_EQ(ColorAt(Surface::Composite, 50, 220), 15);
    EXPECT_EQ(ColorAt(Surface::Composite, 51, 220), 15);
    EXPECT_EQ(ColorAt(Surface::Composite, 52, 220), sea);
    FlushFrameUpdates();
    IslandAnimate(false);  // the wave delay has not run out
    EXPECT_EQ(Island.waves[3].countdown, 1);
    FlushFrameUpdates();
    // The second wave tick uses up the countdown of 2. The slot is freed in that same frame, and
    // the sparkle is not drawn once more.
    WaveDelay = 0;
    IslandAnimate(false);
    EXPECT_EQ(Island.waves[3].kind, 0);
    EXPECT_EQ(Island.waveCaps[0], 30);
    EXPECT_EQ(ColorAt(Surface::Composite, 50, 220), sea);
    EXPECT_EQ(ColorAt(Surface::Composite, 51, 220), sea);
}

TEST_F(IslandStageTest, HolidayAndRaftAreRedrawnWhereTheScreenIsUpdated) {
    Settings.clouds = 0;
    Settings.waves = 0;
    // Day 4 is raft stage 4 - 2 = 2, the third raft colour below. Holiday 4 uses the second
    // holiday sprite.
    Settings.numDays = 4;
    Island.holidayNumber = 4;
    BuildDay({kSceneFixedB | kSceneBareIsland});
    FlushFrameUpdates();
    // Wipes the scene but not the background, so raft and decoration show up again only if they
    // are really redrawn.
    Fill(Surface::Composite, 0);
    const int raftX = 513, raftY = 266 + 20, holidayX = 334, holidayY = 286 + 20;
    BreakerDelay = 5;
    IslandAnimate(false);
    IslandHolidayRedraw(false);
    EXPECT_EQ(ColorAt(Surface::Composite, raftX + 1, raftY + 1), 0) << "nothing pending there";
    EXPECT_EQ(ColorAt(Surface::Composite, holidayX + 1, holidayY + 1), 0);
    // Something shown over both: they are drawn again, the raft with the island in front of it.
    QueueUpdate(raftX, raftY, 16, 16, Surface::Composite, Surface::Front, 0);
    // Smaller than the 16 x 8 decoration: touching a part of it is enough to have it drawn again.
    QueueUpdate(holidayX, holidayY, 8, 8, Surface::Composite, Surface::Front, 0);
    IslandAnimate(false);
    // The frame leaves the screen as the drawing target; the decoration still goes into the
    // composed scene, from where the pending copy shows it.
    Draw.target = Surface::Front;
    Fill(Surface::Front, 0);
    IslandHolidayRedraw(false);
    EXPECT_EQ(Draw.target, Surface::Front);
    EXPECT_EQ(ColorAt(Surface::Front, holidayX + 1, holidayY + 1), 0);
    Draw.target = Surface::Composite;
    EXPECT_EQ(ColorAt(Surface::Composite, raftX + 1, raftY + 1), kRaftColor[2]);
    EXPECT_EQ(ColorAt(Surface::Composite, raftX + 1, raftY + 7), kRaftColor[2]);
    // The raft covers rows 286 to 301 and the island body starts at 279 + 20 = 299, so row 300
    // shows the island in front of the raft.
    EXPECT_EQ(ColorAt(Surface::Composite, raftX + 1, 279 + 20 + 1), kIslandColor);
    EXPECT_EQ(ColorAt(Surface::Composite, holidayX + 1, holidayY + 1), kHolidayColor[1]);
    EXPECT_EQ(ColorAt(Surface::Composite, holidayX + 17, holidayY + 1), 0) << "only the sprite";
    // Always: drawn with nothing pending.
    FlushFrameUpdates();
    Fill(Surface::Composite, 0);
    IslandHolidayRedraw(true);
    EXPECT_EQ(ColorAt(Surface::Composite, holidayX + 1, holidayY + 1), kHolidayColor[1]);
}

TEST_F(IslandStageTest, CalmDayLeavesTheRaftAsBuilt) {
    Settings.clouds = 0;
    // Calm water also switches off the redraw of the raft. The pending update lies right over it,
    // and the wiped scene must still stay empty there.
    BuildDay({kSceneFixedB | kSceneBareIsland | kSceneCalmWater});
    FlushFrameUpdates();
    Fill(Surface::Composite, 0);
    QueueUpdate(513, 286, 16, 8, Surface::Composite, Surface::Front, 0);
    IslandAnimate(false);
    EXPECT_EQ(ColorAt(Surface::Composite, 514, 287), 0);
}
}  // namespace
