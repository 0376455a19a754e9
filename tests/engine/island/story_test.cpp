// The story at run time: picks over the island plan, the planned day on the island, the
// scene-script cache over scripts made by our own assembler, the end of a day and its wipes.
#include "engine/island/story.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/clock.h"
#include "engine/base/hooks.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/island/island.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ttm.h"
#include "platform/kernel/host_clock.h"
#include "support/temp_folder.h"
#include "tools/script_tools/script_text.h"

namespace {

// How many scene scripts are loaded: a slot freed is taken again by the next load, so the count
// tells an unload where a slot number cannot.
int LoadedScripts() {
    int count = 0;
    for (int slot = 1; slot <= AdsState::kSlots; ++slot) count += AdsScriptInSlot(slot) != nullptr;
    return count;
}

// The story's own trace lines; the script layers trace every command they run as well.
std::vector<std::string> g_traced;

void Record(const char* line) {
    const std::string text = line;
    if (text.starts_with("Unable to load") || text.find("New Scene") != std::string::npos)
        g_traced.push_back(text);
}

class StoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBaseState();
        ResetDrawState();
        ResetTtmState();
        ResetAdsState();
        ResetIslandState();
        ResetStoryState();
        saved_ = Settings;
        platform::ClockSetVirtual(true);
        g_traced.clear();
        SetTraceSink(Record);
    }
    void TearDown() override {
        SetTraceSink(nullptr);
        ResetStoryState();
        ResetAdsState();
        ResetIslandState();
        ResetTtmState();
        ResetDrawState();
        ResetBaseState();
        platform::ClockSetVirtual(false);
        Settings = saved_;
        if (!previous_.empty()) {
            ResetArchiveState();
            std::filesystem::current_path(previous_);
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    // Scene scripts of one scene each over a frame script of one sequence, written as loose
    // files in a fresh folder made current.
    void WriteScripts(const std::vector<std::string>& names) {
        folder_ = test_support::FreshTempFolder("story-scripts");
        Write("SEQ.TTM",
              "ttm\npages\ncode\npage 0\n    DELAY 0\npage 1\n    SEQUENCE 1\n    DELAY 2\n"
              "page 2\n    DELAY 2\n    END_SEQUENCE\n");
        for (const std::string& name : names)
            Write(name,
                  "ads\nversion \"1.09\"\nresources\n    res 1 \"SEQ.TTM\"\nprogram\nscene 1\n"
                  "    PLAY 1 1 0 1\n    STOP_SCENE -1\n");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        ResetArchiveState();
    }

    void Write(const std::string& name, const std::string& text) {
        std::vector<uint8_t> member;
        std::string error;
        ASSERT_TRUE(script_tools::Assemble(text, member, error)) << error;
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(member.data()),
                  static_cast<std::streamsize>(member.size()));
    }

    SettingsRecord saved_;
    std::filesystem::path folder_, previous_;
};

// ---- Picks over the island plan ---------------------------------------------------------------

TEST_F(StoryTest, SceneFitsReadsTheIslandPlan) {
    IslandPlanReset();
    for (uint32_t flags : {kSceneFixedA, kSceneFixedB, kSceneUpperLeft, kSceneLowerRight})
        EXPECT_EQ(SceneFits(flags), 1) << std::hex << flags;  // undecided takes anything
    IslandPlanMerge(kSceneFixedA | kSceneMayClose);
    EXPECT_EQ(SceneFits(kSceneFixedB), 0);
    EXPECT_EQ(SceneFits(kSceneUpperRight), 0);
    EXPECT_EQ(SceneFits(kSceneLowerLeft), 1);
    EXPECT_EQ(SceneFits(kSceneMayFill), 1);
    IslandPlanReset();
    IslandPlanMerge(kSceneUpperLeft | kSceneUpperRight);
    EXPECT_EQ(SceneFits(kSceneLowerLeft), 0);
    EXPECT_EQ(SceneFits(kSceneUpperRight), 0);  // the island may stand at the left
    EXPECT_EQ(SceneFits(kSceneUpperLeft | kSceneUpperRight), 1);
}

TEST_F(StoryTest, PickSceneKeepsToTheIslandAndMakesTheEpisodeDue) {
    RandomRestart();
    IslandPlanReset();
    IslandPlanMerge(kSceneFixedA);
    for (int pick = 0; pick < 500; ++pick) {
        const int16_t entry = PickScene(kSceneMayClose, 3, 0);
        ASSERT_NE(entry, 0);
        ASSERT_EQ(SceneTable[entry].flags & kSceneFixedB, 0u) << entry;
        ASSERT_EQ(SceneFits(SceneTable[entry].flags), 1) << entry;
    }
    Settings.numDays = 6;
    int found = 0;
    for (int pick = 0; pick < 400; ++pick) {
        Settings.introduction = 4;
        const int16_t entry = PickScene(kPickEpisode, 3, 0);
        if (entry == 0) {
            ASSERT_EQ(Settings.introduction, 4);
            continue;
        }
        ++found;
        EXPECT_EQ(entry, 70);  // the episode of story day 6
        EXPECT_EQ(Settings.introduction, 6);
    }
    EXPECT_GT(found, 15);
    EXPECT_LT(found, 70);
}

// ---- The planned day --------------------------------------------------------------------------

TEST_F(StoryTest, NewIslandDayPlansTheQueueOntoTheIsland) {
    ASSERT_TRUE(SurfacesOpen(2));
    ASSERT_TRUE(UpdatePoolInit(100));
    RandomRestart();
    Settings.startTime = 900;
    Settings.numDays = 3;
    Settings.introduction = 3;
    Settings.currentYear = 2026;
    Settings.currentMonth = 12;
    Settings.currentDay = 23;
    platform::ClockSetLocalTime(2026, 12, 24, 16, 45, 0);
    for (int day = 0; day < 30; ++day) {
        SCOPED_TRACE(::testing::Message() << "day " << day);
        const int16_t spotBefore = static_cast<int16_t>(day % kWalkSpotCount + 1);
        WalkPlace(spotBefore, 3);
        NewIslandDay();
        const DayPlan& plan = Story.plan;
        EXPECT_EQ(Story.slot, 15);
        EXPECT_EQ(Island.slot, 15);
        EXPECT_EQ(Story.holiday, kHolidayMidwinter);
        EXPECT_EQ(Island.holidayNumber, kHolidayMidwinter);
        EXPECT_EQ(Story.current, 0);
        ASSERT_GE(plan.queued, 1);
        ASSERT_LE(plan.queued, kQueueLimit + 1);
        EXPECT_EQ(plan.queue[plan.queued], 0);
        EXPECT_NE(SceneTable[plan.queue[plan.queued - 1]].flags & kSceneMayClose, 0u);
        // Every queued entry is marked, and nothing else.
        for (int number = 1; number <= kSceneCount; ++number) {
            bool queued = false;
            for (int index = 0; index < plan.queued; ++index) queued |= plan.queue[index] == number;
            EXPECT_EQ((plan.pick.marks[number] & kSceneMarkQueued) != 0, queued) << number;
        }
        // The island stands where the planner picked its scenes.
        if (plan.pick.placementDecided) {
            EXPECT_EQ(Island.plan.placement, plan.pick.placement);
        } else {
            EXPECT_EQ(Island.plan.placement, kPlaceUndecided);
        }
        // The calendar took the new date on the first day, and the story stays on day 3 until
        // its episode has been shown.
        EXPECT_EQ(Settings.currentDay, 24);
        EXPECT_EQ(Settings.numDays, 3);
        // He begins the day where its first scene begins; one that may begin anywhere leaves
        // him at a spot of the island.
        const SceneEntry& first = SceneTable[plan.queue[0]];
        EXPECT_EQ(Walk.spot, first.startSpot != 0 ? first.startSpot : spotBefore);
        EXPECT_EQ(Walk.heading, first.startHeading);
        EXPECT_EQ(Walk.route, nullptr);
        EXPECT_EQ(Walk.drawFrame, WalkStandingFrame(Walk.spot, Walk.heading));
        // Day 3's episode opens and closes a day: when it comes up it is the whole day.
        if (plan.episodeEntry != 0) {
            EXPECT_EQ(plan.queued, 1);
            EXPECT_EQ(plan.queue[0], 69);
        }
    }
}

TEST_F(StoryTest, ADayThatRanOutAfterItsEpisodeMakesTheNextOneDue) {
    ASSERT_TRUE(SurfacesOpen(2));
    ASSERT_TRUE(UpdatePoolInit(100));
    Settings.numDays = 4;
    Settings.introduction = 4;
    Settings.currentYear = 2027;
    Settings.currentMonth = 5;
    Settings.currentDay = 2;
    platform::ClockSetLocalTime(2027, 5, 2, 10, 0, 0);
    Story.dayOver = true;
    Story.plan.episodeState = EpisodeState::Shown;
    NewIslandDay();
    EXPECT_EQ(Settings.numDays, 4);
    EXPECT_EQ(Settings.introduction, 5);
    EXPECT_EQ(Settings.savedProgress, 5);
    EXPECT_FALSE(Story.dayOver);
    // The next date reaches the story's day 5.
    platform::ClockSetLocalTime(2027, 5, 3, 10, 0, 0);
    NewIslandDay();
    EXPECT_EQ(Settings.numDays, 5);
    EXPECT_EQ(Settings.savedProgress, 0);
}

// ---- The script cache and the end of a day ----------------------------------------------------

TEST_F(StoryTest, ScriptCacheKeepsTheLastFileLoaded) {
    WriteScripts({"ACTIVITY.ADS", "BUILDING.ADS"});
    const int16_t activity = StoryLoadScript(101);
    ASSERT_NE(activity, 0);
    EXPECT_EQ(StoryLoadScript(101), activity);  // held, not loaded again
    EXPECT_EQ(LoadedScripts(), 1);
    const int16_t building = StoryLoadScript(102);
    ASSERT_NE(building, 0);
    EXPECT_EQ(LoadedScripts(), 1);  // another number unloads the last one
    EXPECT_NE(AdsScriptInSlot(building), nullptr);
    EXPECT_EQ(Story.scriptSlots[AdsFileIndex(101)], 0);
    EXPECT_TRUE(g_traced.empty());

    EXPECT_EQ(StoryLoadScript(104), 0);  // no FISHING.ADS in the folder
    EXPECT_EQ(LoadedScripts(), 0);
    ASSERT_EQ(g_traced.size(), 1u);
    EXPECT_EQ(g_traced[0], "Unable to load ADS file FISHING.ADS");
    EXPECT_EQ(StoryLoadScript(103), 0);  // no such file in the table
    EXPECT_EQ(g_traced.size(), 2u);
    // Back to a file unloaded before: it loads afresh.
    const int16_t again = StoryLoadScript(101);
    ASSERT_NE(again, 0);
    EXPECT_NE(AdsScriptInSlot(again), nullptr);
    EXPECT_EQ(LoadedScripts(), 1);
}

TEST_F(StoryTest, EndDayQueueUnloadsTheDaysScriptsAndEmptiesTheQueue) {
    WriteScripts({"ACTIVITY.ADS", "BUILDING.ADS"});
    DayPlan& plan = Story.plan;
    const int16_t entries[] = {14, 54, 2};  // ACTIVITY 4, an idle scene, BUILDING 1 closes
    for (int16_t entry : entries) {
        plan.queue[plan.queued++] = entry;
        plan.pick.marks[entry] |= kSceneMarkQueued;
    }
    const int16_t activity = StoryLoadScript(101);
    ASSERT_NE(activity, 0);
    // Held by hand beside the cache's last file, as a day could leave it.
    Story.scriptSlots[AdsFileIndex(102)] = static_cast<int16_t>(AdsLoad("BUILDING.ADS"));
    const int16_t building = Story.scriptSlots[AdsFileIndex(102)];
    ASSERT_NE(building, 0);
    Story.current = 2;
    ASSERT_EQ(LoadedScripts(), 2);
    EndDayQueue();
    EXPECT_EQ(LoadedScripts(), 0);
    for (int16_t slot : Story.scriptSlots) EXPECT_EQ(slot, 0);
    EXPECT_EQ(plan.queued, 0);
    EXPECT_EQ(plan.queue[0], 0);
    EXPECT_EQ(Story.current, 0);
    for (int16_t entry : entries) EXPECT_EQ(plan.pick.marks[entry] & kSceneMarkQueued, 0u);
}

// A hand-made day on the fixture scripts: each scripted scene plays its sequence of two pages
// (busy three frames of three ticks), the idle one stands for its countdown.
class StoryStepTest : public StoryTest {
  protected:
    void SetUp() override {
        StoryTest::SetUp();
        ASSERT_TRUE(SurfacesOpen(2));
        ASSERT_TRUE(UpdatePoolInit(100));
        WriteScripts({"ACTIVITY.ADS", "BUILDING.ADS"});
        platform::ClockSetLocalTime(2027, 5, 2, 10, 0, 0);
        Settings.currentYear = 2027;
        Settings.currentMonth = 5;
        Settings.currentDay = 2;
    }
    // Queues the entries, and puts him where the first begins, as a new day does.
    void Queue(std::vector<int16_t> entries) {
        DayPlan& plan = Story.plan;
        for (int16_t entry : entries) {
            plan.queue[plan.queued++] = entry;
            plan.pick.marks[entry] |= kSceneMarkQueued;
        }
        StandAtStart();
    }
    static bool NotStartedMark(int16_t entry) {
        return (Story.plan.pick.marks[entry] & kSceneMarkQueued) != 0;
    }
    // Puts him where the current entry begins, so that it starts without a walk.
    static void StandAtStart() {
        const SceneEntry& scene = SceneTable[Story.plan.queue[Story.current]];
        WalkPlace(scene.startSpot, scene.startHeading);
    }
    // One frame: the story, then three scene ticks (the walk, which moves on once every four
    // ticks, wants frames of four).
    void Frame(int ticks = 3) {
        StoryStep();
        for (int tick = 0; tick < ticks; ++tick) OnSceneTick();
    }
    // Frames until the current entry moves on; 0 when it does not within `limit`.
    int FramesOf(int limit = 400) {
        const int16_t current = Story.current;
        for (int frame = 1; frame <= limit; ++frame) {
            Frame();
            if (Story.current != current) return frame;
        }
        return 0;
    }
};

TEST_F(StoryStepTest, ScenesRunInQueueOrderAndTheEmptyQueuePlansTheNextDay) {
    RandomRestart();
    Queue({15, 54, 2});  // ACTIVITY 1, an idle scene, BUILDING 1 closes
    EXPECT_EQ(FramesOf(), 3);
    EXPECT_EQ(Story.scriptInUse, Story.scriptSlots[AdsFileIndex(101)]);
    EXPECT_NE(Story.plan.pick.marks[15] & kSceneMarkQueued, 0u);  // may start afresh
    StandAtStart();
    const int idleFrames = FramesOf();
    EXPECT_GE(idleFrames * 3, 180);
    EXPECT_LE(idleFrames * 3, 180 + 239 + 3);
    StandAtStart();
    EXPECT_EQ(FramesOf(), 3);
    EXPECT_EQ(Story.scriptSlots[AdsFileIndex(101)], 0);  // the cache moved on to BUILDING
    EXPECT_EQ(Story.current, 3);
    EXPECT_TRUE(g_traced.empty());

    Frame();  // the queue has run out: a new day
    EXPECT_EQ(Story.wipeTurn, 1);
    EXPECT_FALSE(Story.dayOver);  // taken by the calendar update
    ASSERT_GE(Story.plan.queued, 1);
    ASSERT_FALSE(g_traced.empty());
    EXPECT_EQ(g_traced[0], "\n\nNew Scene");
}

TEST_F(StoryStepTest, TheEpisodeSoundsOnItsFirstFrameAndIsShownWhenItsSceneIsOver) {
    Settings.numDays = 5;
    Settings.introduction = 5;
    Queue({15, 2});
    Story.plan.episodeEntry = 15;
    Story.plan.episodeState = EpisodeState::Planned;
    Frame();
    EXPECT_EQ(Story.plan.episodeEntry, 0);
    EXPECT_EQ(Story.plan.episodeState, EpisodeState::Started);
    EXPECT_EQ(Settings.introduction, 5);
    Frame();
    Frame();
    EXPECT_EQ(Story.current, 1);
    EXPECT_EQ(Story.plan.episodeState, EpisodeState::Shown);
    EXPECT_EQ(Settings.introduction, 6);
    EXPECT_EQ(Settings.savedProgress, 6);
}

TEST_F(StoryStepTest, AScriptThatDoesNotLoadEndsItsSceneAtOnce) {
    Queue({20, 2});  // FISHING 1: no FISHING.ADS in the folder
    EXPECT_EQ(FramesOf(), 1);
    ASSERT_EQ(g_traced.size(), 1u);
    EXPECT_EQ(g_traced[0], "Unable to load ADS file FISHING.ADS");
    StandAtStart();
    EXPECT_EQ(FramesOf(), 3);  // the next scene runs as usual
}

TEST_F(StoryStepTest, ASceneStartsOnlyOnceTheWalkHasBroughtHimToItsStart) {
    RandomRestart();
    Queue({15, 2});       // ACTIVITY 1 begins at spot 5 facing 7
    WalkPlace(1, 0);      // but he stands at spot 1 facing 0
    bool walked = false;  // a route was taken on the way
    int frames = 0;
    while (NotStartedMark(15) && frames < 2000) {
        const bool there = Walk.spot == 5 && Walk.heading == 7;
        Frame(kWalkStepTicks);
        ++frames;
        walked |= Walk.route != nullptr;
        ASSERT_EQ(!NotStartedMark(15), there) << "frame " << frames;
        if (!there) {
            ASSERT_EQ(LoadedScripts(), 0) << "frame " << frames;
            ASSERT_EQ(Walk.targetSpot, 5);
        }
    }
    EXPECT_FALSE(NotStartedMark(15));
    EXPECT_TRUE(walked);
    EXPECT_GT(frames, 10);
    EXPECT_EQ(Story.scriptInUse, Story.scriptSlots[AdsFileIndex(101)]);
    EXPECT_EQ(FramesOf(), 2);  // the scene's remaining frames
    // A scene that may begin anywhere (spot 0) waits only for his heading: ACTIVITY 8 faces 0.
    Queue({1});
    Story.current = 2;
    WalkPlace(3, 0);
    Frame();
    // It started at once, and, with no such scene in the fixture script, was over at once: he
    // stands at its end spot 4 facing 7.
    EXPECT_EQ(Story.current, 3);
    EXPECT_EQ(Walk.spot, 4);
    EXPECT_EQ(Walk.heading, 7);
}

TEST_F(StoryStepTest, AnEndSpotAndHeadingOfZeroAreDrawnSpotFirst) {
    const struct Case {
        int16_t entry;
        int draws;              // words the end of the scene takes
        int16_t spot, heading;  // the end values; -1: from the draws
    } cases[] = {
        {14, 0, 5, 7},    // ACTIVITY 4 ends where it began
        {34, 1, 6, -1},   // ACTIVITY 7: spot 6, any heading
        {15, 2, -1, -1},  // ACTIVITY 1: anywhere, any way
    };
    Queue({14, 34, 15, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "entry " << c.entry);
        ASSERT_EQ(Story.plan.queue[Story.current], c.entry);
        StandAtStart();
        RandomRestart();
        uint16_t words[3];
        for (uint16_t& word : words) word = RandomWord();
        RandomRestart();
        // The scene draws nothing while it runs (the fixture scripts have no scene of this
        // number but ACTIVITY 1's, so the others are over at once); only its end draws.
        ASSERT_GT(FramesOf(), 0);
        int next = 0;
        const int16_t spot = c.spot >= 0 ? c.spot : static_cast<int16_t>(words[next++] % 6 + 1);
        const int16_t heading =
            c.heading >= 0 ? c.heading : static_cast<int16_t>(words[next++] & 7);
        EXPECT_EQ(Walk.spot, spot);
        EXPECT_EQ(Walk.heading, heading);
        EXPECT_EQ(Walk.drawFrame, WalkStandingFrame(spot, heading));
        EXPECT_EQ(RandomWord(), words[c.draws]);  // no more words were taken
    }
    // The two draws of the last case told their order apart.
    RandomRestart();
    const uint16_t first = RandomWord(), second = RandomWord();
    EXPECT_FALSE(first % 6 + 1 == second % 6 + 1 && (first & 7) == (second & 7));
}

TEST_F(StoryStepTest, AnIdleSceneRestartsTheWalkAndShowsHimStanding) {
    RandomRestart();
    Queue({54, 2});  // idle at spot 1 facing 3
    // What a walk cut short could leave: a route, a leg and a heading to turn to.
    Walk.route = WalkFindRoute(1, 3);
    Walk.leg = WalkFindLeg(3);
    ASSERT_NE(Walk.route, nullptr);
    ASSERT_NE(Walk.leg, nullptr);
    Walk.legFrame = Walk.leg->frames;
    Walk.legStartHeading = 6;
    Walk.drawFrame = nullptr;
    WalkStepDelay = 0;
    Frame();
    EXPECT_FALSE(NotStartedMark(54));
    EXPECT_EQ(Walk.route, nullptr);
    EXPECT_EQ(Walk.leg, nullptr);
    EXPECT_EQ(Walk.legStartHeading, 3);
    const int frames = FramesOf();
    ASSERT_GT(frames, 0);
    // He stood where the scene asked all along, shown by the walking step.
    EXPECT_EQ(Walk.spot, 1);
    EXPECT_EQ(Walk.heading, 3);
    EXPECT_EQ(Walk.drawFrame, WalkStandingFrame(1, 3));
    EXPECT_EQ(Story.current, 1);
}

TEST_F(StoryTest, EachEndedDayTakesTheNextWipe) {
    for (int day = 0; day < 2 * kWipePatterns + 1; ++day) {
        EXPECT_EQ(Story.wipeTurn, day % kWipePatterns);
        EndDayQueue();
    }
}

// ---- The wipes --------------------------------------------------------------------------------

struct WipeProbe {
    HDC dc = nullptr;
    int pumps = 0;
    int probeAt = 0;  // the pump after which the probes are read
    POINT black, white;
    bool blackSeen = false, whiteSeen = false;
};
WipeProbe g_probe;

bool IsBlack(HDC dc, POINT p) {
    return GetPixel(dc, p.x, p.y) == RGB(0, 0, 0);
}

void Probe() {
    if (++g_probe.pumps != g_probe.probeAt) return;
    g_probe.blackSeen = IsBlack(g_probe.dc, g_probe.black);
    g_probe.whiteSeen =
        GetPixel(g_probe.dc, g_probe.white.x, g_probe.white.y) == RGB(255, 255, 255);
}

TEST(Wipe, SixPatternsInTheirDirectionsEndAllBlack) {
    // A client area larger than the scene: the scene is (30, 20) to (670, 500).
    constexpr int kWidth = 700, kHeight = 520;
    constexpr int kLeft = 30, kTop = 20, kRight = kLeft + 640, kBottom = kTop + 480;
    constexpr POINT kCentre = {kLeft + 320, kTop + 240};
    struct Case {
        const char* name;
        int steps;
        int probeAt;
        POINT black, white;
    } cases[] = {
        // Half-axes grow 1, 2, 3, ...: after 25 steps they reach 325, past both half sizes.
        {"ellipse", 25, 12, kCentre, {kLeft + 2, kTop + 2}},
        {"rectangle", 50, 25, kCentre, {kLeft + 2, kTop + 2}},
        {"bands leftwards", 100, 1, {kRight - 1, kCentre.y}, {kLeft, kCentre.y}},
        {"bands rightwards", 100, 1, {kLeft, kCentre.y}, {kRight - 1, kCentre.y}},
        {"bands downwards", 200, 1, {kCentre.x, kTop}, {kCentre.x, kBottom - 1}},
        {"bands upwards", 200, 1, {kCentre.x, kBottom - 1}, {kCentre.x, kTop}},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SetInputPumpHook(Probe);
    for (int turn = 0; turn < kWipePatterns; ++turn) {
        const Case& c = cases[turn];
        SCOPED_TRACE(c.name);
        const RECT whole = {0, 0, kWidth, kHeight};
        FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        g_probe = WipeProbe{dc, 0, c.probeAt, c.black, c.white};
        WipeToBlack(dc, kWidth, kHeight, turn);
        EXPECT_EQ(g_probe.pumps, c.steps);
        EXPECT_TRUE(g_probe.blackSeen);
        EXPECT_TRUE(g_probe.whiteSeen);
        for (POINT p : {POINT{0, 0}, POINT{kWidth - 1, kHeight - 1}, kCentre, c.white})
            EXPECT_TRUE(IsBlack(dc, p)) << p.x << "," << p.y;
    }
    SetInputPumpHook(nullptr);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
