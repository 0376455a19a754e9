// The story at run time: the day planned onto the island, the scene-script cache and the end of a
// day with its wipe to black.
#include "engine/island/story.h"

#include "engine/base/clock.h"
#include "engine/base/hooks.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/base/sounds.h"
#include "engine/base/trace.h"
#include "engine/graphics/surfaces.h"
#include "engine/graphics/update_rects.h"
#include "engine/island/island.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"

StoryState Story;

namespace {

// An idle scene stands for 180 ticks and up to 239 more.
constexpr uint16_t kIdleTicks = 180;
constexpr uint16_t kIdleTicksRange = 240;
// The sound that marks the start of the day's episode.
constexpr int16_t kEpisodeSound = 25;

// Steps of the patterns that move by fixed fractions of the scene.
constexpr int kRectangleSteps = 50;
constexpr int kColumnSteps = 100;
constexpr int kRowSteps = 200;

// The pick state takes the island's placement as it stands and the story keys as the settings
// hold them, so a pick from the story sees what the island and the calendar see.
void LoadPickState(ScenePickState& pick) {
    pick.storyDay = Settings.numDays;
    pick.episodeDue = Settings.introduction;
    pick.placementDecided = Island.plan.placement != kPlaceUndecided;
    pick.placement = pick.placementDecided ? static_cast<uint8_t>(Island.plan.placement) : 0;
}

void UnloadCached(int index) {
    const int16_t slot = Story.scriptSlots[index];
    if (slot == 0) return;
    AdsUnload(slot);
    if (Story.scriptInUse == slot) Story.scriptInUse = 0;
    Story.scriptSlots[index] = 0;
}

// A black rectangle over [left, right) x [top, bottom) with the selected brush and pen.
void Black(HDC dc, int left, int top, int right, int bottom) {
    Rectangle(dc, left, top, right, bottom);
    InputPump();
}

bool NotStarted(int16_t entry) {
    return (Story.plan.pick.marks[entry] & kSceneMarkQueued) != 0;
}

// He stands where the scene left him. A scripted scene that leaves him anywhere (0) puts him at a
// random spot, then faces him a random way, in that order of draws; an idle scene leaves him
// exactly where its entry says.
void PlaceAtEnd(const SceneEntry& scene, bool drawForAny) {
    int16_t spot = scene.endSpot;
    int16_t heading = scene.endHeading;
    if (drawForAny && spot == 0) spot = static_cast<int16_t>(RandomWord() % kWalkSpotCount + 1);
    if (drawForAny && heading == 0) heading = static_cast<int16_t>(RandomWord() & 7);
    WalkPlace(spot, heading);
}

// The current scene is over: it may start afresh where the queue repeats it, the next entry is
// current, and an episode that was playing has been shown.
void SceneOver(int16_t entry) {
    Story.plan.pick.marks[entry] |= kSceneMarkQueued;
    ++Story.current;
    TraceOut("story: entry %d (script %d scene %d) over, he stands at spot %d heading %d", entry,
             SceneTable[entry].script, SceneTable[entry].scene, Walk.spot, Walk.heading);
    if (Story.plan.episodeState == EpisodeState::Started) {
        ++Settings.introduction;
        Settings.savedProgress = Settings.introduction;
        Story.plan.episodeState = EpisodeState::Shown;
        TraceOut("story: episode shown, episode %d due", Settings.introduction);
    }
}

void StepScene(int16_t entry) {
    const SceneEntry& scene = SceneTable[entry];
    // A scene starts only once he stands at its start spot (any, when 0) facing its way; until
    // then every frame is a walking step toward there.
    if (NotStarted(entry) && WalkTarget(scene.startSpot, scene.startHeading) == 0) {
        WalkStep();
        return;
    }
    if (scene.script == kIdleScript) {
        if (NotStarted(entry)) {
            Story.plan.pick.marks[entry] &= ~kSceneMarkQueued;
            StoryIdleCountdown = static_cast<uint16_t>(kIdleTicks + RandomWord() % kIdleTicksRange);
            WalkRestart();
            TraceOut("story: entry %d idle for %u ticks", entry,
                     static_cast<unsigned>(StoryIdleCountdown));
        }
        // No script draws him during an idle scene: the walking step shows him standing.
        WalkStep();
        if (StoryIdleCountdown == 0) {
            PlaceAtEnd(scene, false);
            SceneOver(entry);
        }
        return;
    }
    if (NotStarted(entry)) {
        Story.scriptInUse = StoryLoadScript(scene.script);
        if (Story.scriptInUse != 0) {
            AdsSelect(Story.scriptInUse);
            AdsStartScene(scene.scene);
        }
        Story.plan.pick.marks[entry] &= ~kSceneMarkQueued;
        IslandFrameScriptOffset((scene.flags & kSceneShifted) != 0);
        TraceOut("story: entry %d starts script %d scene %d%s", entry, scene.script, scene.scene,
                 Story.scriptInUse != 0 ? "" : " (not loaded)");
    }
    // A script that did not load has no scene to be busy with. (Selecting slot 0 would select
    // whatever script is current.)
    if (Story.scriptInUse != 0) {
        AdsSelect(Story.scriptInUse);
        AdsRunFrame();
        if (AdsSceneBusy(scene.scene)) return;
    }
    PlaceAtEnd(scene, true);
    SceneOver(entry);
}

}  // namespace

void StoryStep() {
    if (Story.plan.queue[Story.current] == 0) {
        Story.dayOver = true;
        NewIslandDay();
        TraceOut("\n\nNew Scene\n");
    }
    IslandAnimate(false);
    const int16_t entry = Story.plan.queue[Story.current];
    if (entry != 0) StepScene(entry);
    IslandHolidayRedraw(false);
    if (entry != 0 && entry == Story.plan.episodeEntry) {
        TraceOut("story: episode of entry %d starts", entry);
        PlaySoundEffect(kEpisodeSound);
        Story.plan.episodeEntry = 0;
        Story.plan.episodeState = EpisodeState::Started;
    }
    FlushFrameUpdates();
}

void ResetStoryState() {
    Story = StoryState{};
}

int16_t PickScene(uint32_t kind, int16_t slot, int16_t budget) {
    ScenePickState& pick = Story.plan.pick;
    LoadPickState(pick);
    const int16_t entry = PickSceneFrom(pick, kind, slot, budget);
    Settings.introduction = pick.episodeDue;
    return entry;
}

int16_t SceneFits(uint32_t flags) {
    const int16_t placement = Island.plan.placement;
    return SceneFitsPlacement(flags, placement != kPlaceUndecided,
                              placement == kPlaceUndecided ? 0 : static_cast<uint8_t>(placement));
}

void CalendarUpdate() {
    CalendarAdvance(Settings, CalendarToday(), Story.dayOver, Story.plan.episodeState);
}

void NewIslandDay() {
    EndDayQueue();
    Story.slot = IslandSlotNow();
    Story.holiday = HolidayToday();
    Island.slot = Story.slot;
    Island.holidayNumber = Story.holiday;
    IslandPlanReset();
    CalendarUpdate();

    DayPlan& plan = Story.plan;
    LoadPickState(plan.pick);
    BuildDayQueue(plan, Story.slot, kDayBudget);
    // An episode pick that came up made the story day's episode due.
    Settings.introduction = plan.pick.episodeDue;
    // The planner gathered the placement by the same merge as it picked; the island repeats the
    // merges in their order for the rest of its plan.
    for (int index = 0; index < plan.mergedCount; ++index) IslandPlanMerge(plan.merged[index]);
    // He begins the day where its first scene begins. A first scene that may start anywhere (0)
    // leaves him at the spot he stands at, so that he is always at one of the island's spots.
    const SceneEntry& first = SceneTable[plan.queue[0]];
    WalkPlace(first.startSpot != 0 ? first.startSpot : Walk.spot, first.startHeading);
    Story.current = 0;
    IslandBuild();
}

void EndDayQueue() {
    if (HWND window = SurfacesDrawWindow()) {
        RECT client = {};
        GetClientRect(window, &client);
        if (HDC dc = GetDC(window)) {
            TraceOut("story: wipe to black, pattern %d", Story.wipeTurn + 1);
            WipeToBlack(dc, client.right, client.bottom, Story.wipeTurn);
            ReleaseDC(window, dc);
        }
    }
    Story.wipeTurn = static_cast<int16_t>((Story.wipeTurn + 1) % kWipePatterns);

    DayPlan& plan = Story.plan;
    for (int16_t index = 0; index < plan.queued; ++index) {
        const int16_t entry = plan.queue[index];
        plan.pick.marks[entry] &= ~kSceneMarkQueued;
        const int file = AdsFileIndex(SceneTable[entry].script);
        if (file >= 0) UnloadCached(file);
    }
    plan.queue.fill(0);
    plan.queued = 0;
    Story.current = 0;
}

int16_t StoryLoadScript(int number) {
    if (number != Story.lastScriptNumber) {
        const int last = AdsFileIndex(Story.lastScriptNumber);
        if (last >= 0) UnloadCached(last);
        Story.lastScriptNumber = static_cast<int16_t>(number);
    }
    const int index = AdsFileIndex(number);
    if (index < 0) {
        TraceOut("Unable to load ADS file number %d", number);
        return 0;
    }
    if (Story.scriptSlots[index] == 0) {
        Story.scriptSlots[index] = static_cast<int16_t>(AdsLoad(AdsFileTable[index].name));
        if (Story.scriptSlots[index] == 0)
            TraceOut("Unable to load ADS file %s", AdsFileTable[index].name);
    }
    return Story.scriptSlots[index];
}

void WipeToBlack(HDC dc, int width, int height, int turn) {
    if (!dc) return;
    HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const int left = (width - kSceneWidth) / 2, top = (height - kSceneHeight) / 2;
    const int right = left + kSceneWidth, bottom = top + kSceneHeight;
    const int halfWidth = kSceneWidth / 2, halfHeight = kSceneHeight / 2;
    const int centreX = left + halfWidth, centreY = top + halfHeight;
    switch (turn) {
        case 0: {
            int axisX = 0, axisY = 0;
            for (int growth = 1; axisX <= halfWidth || axisY <= halfHeight; ++growth) {
                axisX += growth;
                axisY += growth;
                Ellipse(dc, centreX - axisX, centreY - axisY, centreX + axisX, centreY + axisY);
                InputPump();
            }
            break;
        }
        case 1:
            for (int step = 1; step <= kRectangleSteps; ++step) {
                const int reachX = halfWidth * step / kRectangleSteps;
                const int reachY = halfHeight * step / kRectangleSteps;
                Black(dc, centreX - reachX, centreY - reachY, centreX + reachX, centreY + reachY);
            }
            break;
        case 2:
            for (int step = 0; step < kColumnSteps; ++step)
                Black(dc, left + kSceneWidth * (kColumnSteps - 1 - step) / kColumnSteps, top,
                      left + kSceneWidth * (kColumnSteps - step) / kColumnSteps, bottom);
            break;
        case 3:
            for (int step = 0; step < kColumnSteps; ++step)
                Black(dc, left + kSceneWidth * step / kColumnSteps, top,
                      left + kSceneWidth * (step + 1) / kColumnSteps, bottom);
            break;
        case 4:
            for (int step = 0; step < kRowSteps; ++step)
                Black(dc, left, top + kSceneHeight * step / kRowSteps, right,
                      top + kSceneHeight * (step + 1) / kRowSteps);
            break;
        case 5:
            for (int step = 0; step < kRowSteps; ++step)
                Black(dc, left, top + kSceneHeight * (kRowSteps - 1 - step) / kRowSteps, right,
                      top + kSceneHeight * (kRowSteps - step) / kRowSteps);
            break;
        default:
            break;
    }
    const RECT whole = {0, 0, width, height};
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
}
