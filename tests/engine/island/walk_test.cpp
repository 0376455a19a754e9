// The walking step: routes and legs taken from spot to spot, turns on the spot, the step delay
// against the scene clock, and the islander drawn and erased on surfaces, over a small archive
// made by our own packer.
#include "engine/island/walk.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/island/island.h"
#include "engine/scripts/ttm.h"
#include "platform/kernel/host_clock.h"
#include "support/builtin_colors.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"

namespace walk_step_test {
namespace {

using test_support::BuiltInValueOf;
using test_support::Rgb;

using archive_tools::ArchiveMember;

// ---- Fixture archive --------------------------------------------------------------------------

// Every walking sprite is 8 x 10, its left half one colour and its right half another, so that a
// mirrored draw shows in the pixels.
constexpr int kWalkerWidth = 8, kWalkerHeight = 10;
constexpr uint8_t kWalkerLeft = 12, kWalkerRight = 9;
constexpr uint8_t kTrunkColor = 14, kSeaColor = 1;
constexpr int kWalkSprites = 33;  // the legs use sprite numbers up to 32

void PutWord(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

struct Picture {
    int width, height;
    uint8_t left, right;  // colours of the left and right half
};

ArchiveMember SheetOf(const std::string& name, const std::vector<Picture>& sprites) {
    std::vector<uint8_t> info, bin;
    PutWord(info, static_cast<int>(sprites.size()));
    for (const Picture& p : sprites) PutWord(info, p.width);
    for (const Picture& p : sprites) PutWord(info, p.height);
    for (const Picture& p : sprites)
        for (int row = 0; row < p.height; ++row)
            for (int pair = 0; pair < p.width / 2; ++pair) {
                const uint8_t color = pair < p.width / 4 ? p.left : p.right;
                bin.push_back(static_cast<uint8_t>(color << 4 | color));
            }
    return ArchiveMember{name, archive_tools::BuildChunks({archive_tools::Container(
                                   "BMP:", {archive_tools::Leaf("INF:", info),
                                            archive_tools::PackedLeaf("BIN:", 2, bin)})})};
}

std::vector<ArchiveMember> WalkMembers(bool withWalkingSheet) {
    std::vector<Picture> scenery(15, Picture{8, 4, 7, 7});
    scenery[kPalmTrunk.sprite] = Picture{kPalmTrunk.w, kPalmTrunk.h, kTrunkColor, kTrunkColor};
    std::vector<ArchiveMember> members = {SheetOf("BACKGRND.BMP", scenery),
                                          SheetOf("MRAFT.BMP", {{16, 16, 3, 3}})};
    if (withWalkingSheet)
        members.push_back(SheetOf(
            "PAKKWALK.BMP",
            std::vector<Picture>(kWalkSprites,
                                 Picture{kWalkerWidth, kWalkerHeight, kWalkerLeft, kWalkerRight})));
    return members;
}

int ColorAt(Surface surface, int x, int y) {
    COLORREF c = GetPixel(SurfaceDC(surface), x, y);
    return BuiltInValueOf(Rgb(GetRValue(c), GetGValue(c), GetBValue(c)));
}

void Fill(Surface surface, uint8_t color) {
    const Surface target = Draw.target;
    Draw.target = surface;
    Draw.colors.background = color;
    DrawRect(0, 0, kSceneWidth, kSceneHeight);
    Draw.target = target;
}

std::vector<std::string> g_traced;
void Collect(const char* line) {
    g_traced.emplace_back(line);
}

// One walking step on a frame that comes long enough after the previous one.
void StepNow() {
    WalkStepDelay = 0;
    WalkStep();
}

// Every layer the walk touches reset; no archive, no surfaces (the walk's decisions need none).
class WalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBaseState();
        ResetTtmState();
        ResetIslandState();
        ResetWalkState();
        RandomRestart();
        g_traced.clear();
    }
    void TearDown() override {
        SetTraceSink(nullptr);
        ResetWalkState();
        ResetIslandState();
        ResetTtmState();
        ResetBaseState();
    }
};

// The same with surfaces open, the fixture archive current and the island and walking sheets
// loaded.
class WalkDrawTest : public WalkTest {
  protected:
    void SetUp() override {
        WalkTest::SetUp();
        ResetDrawState();
        ASSERT_TRUE(SurfacesOpen(2));
        ASSERT_TRUE(UpdatePoolInit(100));
        std::string error;
        ASSERT_TRUE(archive_tools::WriteArchive(folder_.path().string(), WalkMembers(true), &error))
            << error;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        ResetArchiveState();
        ASSERT_EQ(IslandSetUp(), 1);
        ASSERT_EQ(WalkSetUp(), 1);
        Draw.source = Surface::Background;
        Draw.target = Surface::Composite;
        for (Surface s : {Surface::Front, Surface::Composite, Surface::Background})
            Fill(s, kSeaColor);
        // The window that copies to the front surface show on.
        window_ = CreateCompatibleDC(SurfaceDC(Surface::Front));
        windowBitmap_ =
            CreateCompatibleBitmap(SurfaceDC(Surface::Front), kSceneWidth, kSceneHeight);
        windowPrevious_ = SelectObject(window_, windowBitmap_);
        HBRUSH sea = CreateSolidBrush(ColorRGB(kSeaColor));
        RECT all = {0, 0, kSceneWidth, kSceneHeight};
        FillRect(window_, &all, sea);
        DeleteObject(sea);
        SurfacesSetPresentDC(window_);
        SurfacesSetWindowSize(0, 0);
    }
    void TearDown() override {
        WalkTest::TearDown();
        ResetDrawState();
        SelectObject(window_, windowPrevious_);
        DeleteDC(window_);
        DeleteObject(windowBitmap_);
        ResetArchiveState();
        std::filesystem::current_path(previous_);
    }

    // The colour value the window shows at a scene point.
    int ShownAt(int x, int y) const {
        COLORREF c = GetPixel(window_, x, y);
        return BuiltInValueOf(Rgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }

    HDC window_ = nullptr;
    HBITMAP windowBitmap_ = nullptr;
    HGDIOBJ windowPrevious_ = nullptr;
    test_support::TempFolder folder_{"walk-archive"};
    std::filesystem::path previous_;
};

// ---- Set-up, target, restart ------------------------------------------------------------------

TEST_F(WalkDrawTest, SetUpLoadsTheMirroredSheetAndLendsItToTheFrameScripts) {
    ASSERT_NE(Walk.sheet, nullptr);
    EXPECT_EQ(TtmWalkingSheet(), Walk.sheet);
    EXPECT_EQ(SheetCount(Walk.sheet), kWalkSprites);
    EXPECT_NE(SheetSprite(Walk.sheet, 0)->mirroredImage, nullptr);

    // A second set-up keeps the loaded sheet and puts him back at spot 1 facing heading 0.
    SpriteSheet* sheet = Walk.sheet;
    WalkPlace(4, 3);
    WalkTarget(5, 6);
    EXPECT_EQ(WalkSetUp(), 1);
    EXPECT_EQ(Walk.sheet, sheet);
    EXPECT_EQ(Walk.spot, 1);
    EXPECT_EQ(Walk.targetSpot, 1);
    EXPECT_EQ(Walk.heading, 0);

    WalkRelease();
    EXPECT_EQ(Walk.sheet, nullptr);
    EXPECT_EQ(TtmWalkingSheet(), nullptr);
}

TEST_F(WalkTest, SetUpFailsWithoutTheWalkingSheet) {
    test_support::TempFolder folder("walk-missing");
    std::string error;
    ASSERT_TRUE(archive_tools::WriteArchive(folder.path().string(), WalkMembers(false), &error))
        << error;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ResetArchiveState();
    EXPECT_EQ(WalkSetUp(), 0);
    EXPECT_EQ(Walk.sheet, nullptr);
    EXPECT_EQ(TtmWalkingSheet(), nullptr);
    ResetArchiveState();
    std::filesystem::current_path(previous);
}

TEST_F(WalkTest, TargetSetsWhatIsGivenAndTellsWhetherHeIsThere) {
    struct Case {
        int16_t spot, heading;  // asked
        int16_t result, targetSpot, targetHeading;
    };
    // He stands at spot 3 facing heading 2; the target was spot 6, heading 7.
    const Case cases[] = {
        {0, -1, 1, 6, 7},  // anywhere, any way
        {3, -1, 1, 3, 7}, {0, 2, 1, 6, 2}, {3, 2, 1, 3, 2},  {4, -1, 0, 4, 7}, {4, 2, 0, 4, 2},
        {0, 5, 0, 6, 5},  {3, 5, 0, 3, 5}, {3, 10, 1, 3, 2},  // once round the circle is heading 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spot " << c.spot << " heading " << c.heading);
        WalkPlace(3, 2);
        Walk.targetSpot = 6;
        Walk.targetHeading = 7;
        EXPECT_EQ(WalkTarget(c.spot, c.heading), c.result);
        EXPECT_EQ(Walk.targetSpot, c.targetSpot);
        EXPECT_EQ(Walk.targetHeading, c.targetHeading);
    }
}

TEST_F(WalkTest, RestartForgetsTheWalkAndKeepsTheHeading) {
    WalkPlace(1, 0);
    WalkTarget(3, 2);
    for (int i = 0; i < 5 && Walk.leg == nullptr; ++i) StepNow();
    ASSERT_NE(Walk.route, nullptr);
    ASSERT_NE(Walk.leg, nullptr);
    Walk.heading = 5;
    WalkRestart();
    EXPECT_EQ(Walk.route, nullptr);
    EXPECT_EQ(Walk.leg, nullptr);
    EXPECT_EQ(Walk.legFrame, nullptr);
    EXPECT_EQ(Walk.legStartHeading, 5);
}

TEST_F(WalkTest, PlacedHeStandsThereOnTheNextDraw) {
    // After a walk elsewhere, placing him (the end of a scene) and an idle step at the new spot
    // show him standing there, not where the walk left him.
    WalkPlace(1, 0);
    WalkTarget(3, 2);
    for (int i = 0; i < 20; ++i) StepNow();
    WalkPlace(5, 3);
    EXPECT_EQ(WalkTarget(5, 3), 1);
    WalkRestart();
    StepNow();
    EXPECT_EQ(Walk.drawFrame, WalkStandingFrame(5, 3));
    EXPECT_EQ(Walk.route, nullptr);
    EXPECT_EQ(Walk.spot, 5);
    EXPECT_EQ(Walk.heading, 3);
}

// ---- Walks ------------------------------------------------------------------------------------

struct TakenLeg {
    int16_t leg, fromSpot;
};

// Walks until WalkTarget says he is there; the legs taken, read from the trace. Fails the test
// when he is not there within `limit` steps.
std::vector<TakenLeg> WalkTo(int16_t spot, int16_t heading, int limit = 2000) {
    g_traced.clear();
    SetTraceSink(Collect);
    int steps = 0;
    while (WalkTarget(spot, heading) == 0 && steps < limit) {
        StepNow();
        ++steps;
    }
    SetTraceSink(nullptr);
    EXPECT_LT(steps, limit) << "did not arrive at spot " << spot;
    std::vector<TakenLeg> legs;
    for (const std::string& line : g_traced) {
        int leg = 0, from = 0, to = 0, toward = 0;
        if (std::sscanf(line.c_str(), "walk: leg %d from spot %d to spot %d (toward %d)", &leg,
                        &from, &to, &toward) == 4)
            legs.push_back({static_cast<int16_t>(leg), static_cast<int16_t>(from)});
    }
    return legs;
}

TEST_F(WalkTest, FromOneTowardThreeReachingFourGoesOnByLeg18AndArrives) {
    const WalkRoute* route = WalkFindRoute(1, 3);
    const WalkLeg* leg18 = WalkFindLeg(18);
    ASSERT_NE(route, nullptr);
    ASSERT_NE(leg18, nullptr);
    int throughFour = 0;
    for (int draw = 0; draw < 120; ++draw) {
        SCOPED_TRACE(testing::Message() << "after " << draw << " words");
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        WalkPlace(1, 0);
        WalkTarget(3, 2);

        // Step by step: the route stays the walk's row until he arrives, and leg 18 shows its
        // ten frames in order and leaves him at spot 3.
        int leg18Frames = 0;
        bool sawFour = false;
        int steps = 0;
        while (WalkTarget(3, 2) == 0 && steps++ < 2000) {
            StepNow();
            if (Walk.spot != 3) {
                EXPECT_EQ(Walk.route, route);
            }
            if (Walk.spot == 4) sawFour = true;
            if (Walk.drawFrame >= leg18->frames &&
                Walk.drawFrame < leg18->frames + leg18->frameCount) {
                EXPECT_EQ(Walk.drawFrame, leg18->frames + leg18Frames);
                ++leg18Frames;
                EXPECT_EQ(Walk.spot, leg18Frames == leg18->frameCount ? 3 : 4);
            }
        }
        EXPECT_EQ(Walk.spot, 3);
        EXPECT_EQ(Walk.heading, 2);
        EXPECT_EQ(Walk.route, nullptr);
        // No leg ends at spot 3 facing heading 2, so the walk ends with a turn to it.
        EXPECT_EQ(Walk.drawFrame, WalkStandingFrame(3, 2));
        if (sawFour) {
            ++throughFour;
            EXPECT_EQ(leg18Frames, 10);
        }

        // The same walk again, by its traced legs: each leg leaves from where the one before
        // ended, and every leg from spot 4 is leg 18.
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        WalkPlace(1, 0);
        const std::vector<TakenLeg> legs = WalkTo(3, 2);
        ASSERT_FALSE(legs.empty());
        int16_t at = 1;
        for (const TakenLeg& taken : legs) {
            EXPECT_EQ(taken.fromSpot, at);
            if (taken.fromSpot == 4) {
                EXPECT_EQ(taken.leg, 18);
            }
            at = WalkFindLeg(taken.leg)->endSpot;
        }
        EXPECT_EQ(at, 3);
    }
    EXPECT_GT(throughFour, 0);
}

TEST_F(WalkTest, EveryWalkBetweenTwoSpotsArrivesFacingTheTarget) {
    for (int16_t from = 1; from <= kWalkSpotCount; ++from)
        for (int16_t to = 1; to <= kWalkSpotCount; ++to)
            for (int draw = 0; draw < 6; ++draw) {
                if (from == to) continue;
                SCOPED_TRACE(testing::Message() << from << " to " << to << " draw " << draw);
                RandomRestart();
                for (int skip = 0; skip < draw * 7; ++skip) RandomWord();
                WalkPlace(from, static_cast<int16_t>(draw));
                const int16_t heading = static_cast<int16_t>((from + to + draw) % 8);
                WalkTo(to, heading);
                EXPECT_EQ(Walk.spot, to);
                EXPECT_EQ(Walk.heading, heading);
            }
}

TEST_F(WalkTest, TargetMovedOnTheWayIsStillReached) {
    // Sent toward 3, then, once he has left spot 1, back to 1: the route toward 3 gives way to
    // one toward 1 at the latest where it ends.
    for (int draw = 0; draw < 20; ++draw) {
        SCOPED_TRACE(testing::Message() << "after " << draw << " words");
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        WalkPlace(1, 0);
        WalkTarget(3, 2);
        for (int i = 0; i < 2000 && Walk.spot == 1; ++i) StepNow();
        ASSERT_NE(Walk.spot, 1);
        WalkTo(1, 4);
        EXPECT_EQ(Walk.spot, 1);
        EXPECT_EQ(Walk.heading, 4);
    }
}

TEST_F(WalkTest, AtTheEndOfALegHeTurnsFromTheWayItLeftHim) {
    // Leg 4 starts facing 6 and leaves him at spot 2 facing 7; asked to face 0 there, he turns
    // 7 to 0 in one step and never back through 6.
    const WalkLeg* leg = WalkFindLeg(4);
    ASSERT_NE(leg, nullptr);
    WalkPlace(1, 6);
    WalkTarget(2, 0);
    Walk.route = WalkFindRoute(1, 2);
    Walk.leg = leg;
    Walk.legFrame = leg->frames;
    Walk.legStartHeading = leg->startHeading;
    Walk.legEndHeading = leg->endHeading;
    Walk.legEndSpot = leg->endSpot;
    for (int i = 0; i < leg->frameCount; ++i) {
        StepNow();
        EXPECT_EQ(Walk.drawFrame, leg->frames + i);
    }
    EXPECT_EQ(Walk.spot, 2);
    EXPECT_EQ(Walk.heading, 7);
    std::vector<int16_t> headings;
    while (WalkTarget(2, 0) == 0 && headings.size() < 10) {
        StepNow();
        headings.push_back(Walk.heading);
    }
    EXPECT_EQ(headings, std::vector<int16_t>{0});
    EXPECT_EQ(Walk.drawFrame, WalkStandingFrame(2, 0));
}

// ---- Turns ------------------------------------------------------------------------------------

struct Drawn {
    int16_t heading;
    const WalkFrame* frame;
    bool operator==(const Drawn&) const = default;
};

// Turning on the target spot: what each step shows until he faces the target heading.
std::vector<Drawn> TurnAtSpot(int16_t spot, int16_t from, int16_t to) {
    WalkPlace(spot, from);
    std::vector<Drawn> drawn;
    while (WalkTarget(spot, to) == 0 && drawn.size() < 10) {
        StepNow();
        drawn.push_back({Walk.heading, Walk.drawFrame});
    }
    return drawn;
}

std::vector<Drawn> StandingAt(int16_t spot, std::vector<int16_t> headings) {
    std::vector<Drawn> drawn;
    for (int16_t heading : headings) drawn.push_back({heading, WalkStandingFrame(spot, heading)});
    return drawn;
}

TEST_F(WalkTest, TurnFromZeroToFourGoesEitherWayByTheLowBitOfOneWord) {
    bool sawMinus = false, sawPlus = false;
    for (int draw = 0; draw < 16; ++draw) {
        SCOPED_TRACE(testing::Message() << "after " << draw << " words");
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        const uint16_t word = RandomWord();
        const uint16_t next = RandomWord();
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();

        const std::vector<Drawn> drawn = TurnAtSpot(3, 0, 4);
        if (word & 1) {
            sawMinus = true;
            EXPECT_EQ(drawn, StandingAt(3, {7, 6, 5, 4}));
        } else {
            sawPlus = true;
            EXPECT_EQ(drawn, StandingAt(3, {1, 2, 3, 4}));
        }
        // Only the first step, facing exactly away, drew a word.
        EXPECT_EQ(RandomWord(), next);
    }
    EXPECT_TRUE(sawMinus);
    EXPECT_TRUE(sawPlus);
}

TEST_F(WalkTest, TurnFromOneToThreeGoesPlusOneTwiceWithoutAWord) {
    for (int16_t spot : {int16_t{1}, int16_t{4}, int16_t{6}}) {
        SCOPED_TRACE(testing::Message() << "spot " << spot);
        RandomRestart();
        const uint16_t first = RandomWord();
        RandomRestart();
        EXPECT_EQ(TurnAtSpot(spot, 1, 3), StandingAt(spot, {2, 3}));
        EXPECT_EQ(RandomWord(), first);
    }
}

TEST_F(WalkTest, TurningTowardALegShowsTheTurningFramesThenItsFirstFrame) {
    // Facing 0 at spot 1, bound for 2: every leg from 1 there starts facing 5 or 6, which he
    // turns to by -1; the step that reaches the start heading already shows the leg's first frame.
    for (int draw = 0; draw < 12; ++draw) {
        SCOPED_TRACE(testing::Message() << "after " << draw << " words");
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        WalkPlace(1, 0);
        WalkTarget(2, 3);
        StepNow();
        ASSERT_NE(Walk.leg, nullptr);
        const WalkLeg* leg = Walk.leg;
        std::vector<Drawn> drawn = {{Walk.heading, Walk.drawFrame}};
        while (Walk.drawFrame != leg->frames && drawn.size() < 10) {
            StepNow();
            drawn.push_back({Walk.heading, Walk.drawFrame});
        }
        std::vector<Drawn> expected;
        for (int16_t heading = 7; heading > leg->startHeading; --heading)
            expected.push_back({heading, WalkTurningFrame(1, heading)});
        expected.push_back({leg->startHeading, leg->frames});
        EXPECT_EQ(drawn, expected);
    }
}

// ---- The step delay ---------------------------------------------------------------------------

struct Snapshot {
    int16_t spot, heading;
    const WalkFrame* legFrame;
    const WalkFrame* drawFrame;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    return {Walk.spot, Walk.heading, Walk.legFrame, Walk.drawFrame};
}

TEST_F(WalkTest, StepDelayHoldsHimForFourTicksAndIsSetAgainAtEveryDraw) {
    WalkPlace(1, 0);
    WalkTarget(3, 2);
    WalkStep();
    EXPECT_EQ(WalkStepDelay, kWalkStepTicks);
    for (int ticks : {3, 2, 1}) {
        SCOPED_TRACE(testing::Message() << ticks << " ticks");
        const Snapshot before = Take();
        for (int i = 0; i < ticks; ++i) OnSceneTick();
        WalkStep();
        EXPECT_EQ(Take(), before);  // drawn again where he is
        EXPECT_EQ(WalkStepDelay, kWalkStepTicks);
    }
    const Snapshot before = Take();
    for (int i = 0; i < 4; ++i) OnSceneTick();
    WalkStep();
    EXPECT_NE(Take(), before);
    EXPECT_EQ(WalkStepDelay, kWalkStepTicks);
}

TEST_F(WalkTest, FramesFiftyMillisecondsApartAdvanceOnlyAfterFourTicks) {
    platform::ClockSetVirtual(true);
    ASSERT_EQ(TickStart(13), 1);
    ASSERT_EQ(TickAdd(OnSceneTick, 4), 1);
    TickRun();  // aligns

    WalkPlace(1, 0);
    WalkTarget(3, 2);
    WalkStep();
    uint32_t ticksAtStep = SceneTicks;
    int advanced = 0, held = 0;
    for (int frame = 0; frame < 80; ++frame) {
        platform::ClockAdvance(50);
        TickRun();
        const uint32_t ticks = SceneTicks - ticksAtStep;
        SCOPED_TRACE(testing::Message() << "frame " << frame << ", " << ticks << " ticks");
        EXPECT_TRUE(ticks == 3 || ticks == 4);
        const Snapshot before = Take();
        WalkStep();
        ticksAtStep = SceneTicks;
        if (ticks >= kWalkStepTicks) {
            EXPECT_NE(Take(), before);
            ++advanced;
        } else {
            EXPECT_EQ(Take(), before);
            ++held;
        }
    }
    EXPECT_GT(advanced, 0);
    EXPECT_GT(held, advanced);
    TickStop();
    platform::ClockSetVirtual(false);
}

// ---- Drawing ----------------------------------------------------------------------------------

// Draws a frame as the walking step does on a frame inside the step delay.
void DrawFrame(const WalkFrame& frame) {
    Walk.drawFrame = &frame;
    WalkStepDelay = 1;
    WalkStep();
    EXPECT_EQ(WalkStepDelay, kWalkStepTicks);
}

TEST_F(WalkDrawTest, IslanderIsShownAndErasedThroughTheUpdateRectangles) {
    Island.dx = 10;
    Island.dy = 5;
    // At (110, 105) on the scene: drawn mirrored, the right half's colour on the left.
    const WalkFrame first = {Mirrored(5), 100, 100};
    Draw.target = Surface::Front;
    DrawFrame(first);
    EXPECT_EQ(Draw.target, Surface::Front);
    EXPECT_EQ(ColorAt(Surface::Composite, 110, 105), kWalkerRight);
    EXPECT_EQ(ColorAt(Surface::Composite, 117, 114), kWalkerLeft);
    EXPECT_EQ(ColorAt(Surface::Composite, 109, 105), kSeaColor);
    EXPECT_EQ(ColorAt(Surface::Composite, 110, 115), kSeaColor);
    EXPECT_EQ(ShownAt(110, 105), kSeaColor);
    Draw.target = Surface::Composite;

    FlushFrameUpdates();
    EXPECT_EQ(ShownAt(110, 105), kWalkerRight);
    EXPECT_EQ(ShownAt(117, 114), kWalkerLeft);
    EXPECT_EQ(ColorAt(Surface::Composite, 110, 105), kSeaColor);  // erased after the show
    EXPECT_TRUE(UpdatePending(110, 105, kWalkerWidth, kWalkerHeight, Surface::Front, 0));

    // He moves on: the new place shows him, the old one shows the sea again.
    const WalkFrame second = {5, 200, 100};
    DrawFrame(second);
    FlushFrameUpdates();
    EXPECT_EQ(ShownAt(210, 105), kWalkerLeft);
    EXPECT_EQ(ShownAt(217, 105), kWalkerRight);
    EXPECT_EQ(ShownAt(110, 105), kSeaColor);
    EXPECT_EQ(ShownAt(117, 114), kSeaColor);
    EXPECT_EQ(ColorAt(Surface::Composite, 210, 105), kSeaColor);
    FlushFrameUpdates();
    EXPECT_EQ(UpdateQueuedCount(), 0);
}

TEST_F(WalkDrawTest, PalmTrunkStandsInFrontOfHimUnlessHisFeetAreBelowItsFoot) {
    struct Case {
        const char* what;
        int dx, dy;
        WalkFrame frame;
        int x, y;  // a pixel in both the islander and the trunk
        int color;
    };
    // The trunk covers x 443 to 464, y 148 to 292 at the island's default place.
    const Case cases[] = {
        {"before the trunk", 0, 0, {5, 440, 200}, 445, 205, kTrunkColor},
        {"before the moved trunk", 30, -20, {5, 440, 200}, 475, 185, kTrunkColor},
        {"feet below the trunk's foot", 0, 0, {5, 440, 283}, 445, 288, kWalkerRight},
        {"feet just above it", 0, 0, {5, 440, 282}, 445, 288, kTrunkColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(Surface::Composite, kSeaColor);
        Island.dx = static_cast<int16_t>(c.dx);
        Island.dy = static_cast<int16_t>(c.dy);
        DrawFrame(c.frame);
        EXPECT_EQ(ColorAt(Surface::Composite, c.x, c.y), c.color);
        // Left of the trunk he is himself, and the trunk is not drawn outside him.
        EXPECT_EQ(ColorAt(Surface::Composite, c.frame.x + c.dx, c.y), kWalkerLeft);
        EXPECT_EQ(ColorAt(Surface::Composite, c.x, c.frame.y + c.dy - 1), kSeaColor);
    }
}

TEST_F(WalkDrawTest, NothingToDrawLeavesSurfacesQueueAndDelayAlone) {
    Walk.drawFrame = nullptr;
    WalkPlace(0, 0);  // a spot of 0 has no picture
    WalkStep();
    EXPECT_EQ(UpdateQueuedCount(), 0);
    EXPECT_EQ(WalkStepDelay, 0);
    EXPECT_EQ(ColorAt(Surface::Composite, 300, 243), kSeaColor);
}

}  // namespace
}  // namespace walk_step_test
