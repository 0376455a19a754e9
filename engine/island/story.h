// The story at run time: the day planned from the scene table onto the island, the scene-script
// cache, the end of a day with its wipe to black, and the story's state between frames.
#pragma once

#include <winapi.h>

#include <array>
#include <cstdint>

#include "engine/island/calendar.h"
#include "engine/island/story_tables.h"

// The number of wipe patterns, used in turn, one per ended day.
inline constexpr int kWipePatterns = 6;

struct StoryState {
    // The day planner with the day planned last: queue, episode entry and state, the picks'
    // marks and the entries remembered across days.
    DayPlan plan;
    int16_t current = 0;   // index in plan.queue of the current entry
    bool dayOver = false;  // the queue ran out; read and cleared by CalendarUpdate
    int16_t slot = 0;      // island slot the day was planned for
    int16_t holiday = 0;

    // The script cache: the scene-script slot loaded for each AdsFileTable entry (0: none), the
    // file number loaded last and the slot of the current scene's script.
    std::array<int16_t, kAdsFileCount> scriptSlots{};
    int16_t lastScriptNumber = 0;
    int16_t scriptInUse = 0;

    int16_t wipeTurn = 0;  // the pattern the next wipe uses, 0 to 5
};
extern StoryState Story;

// Puts the record back to its start values. The scripts the cache held are the scene-script
// layer's to free (ResetAdsState); their slots are forgotten here.
void ResetStoryState();

// One frame of the story: plans a new day when the queue has run out, animates the island, walks
// the islander to where the current scene begins, runs the scene once he stands there (an idle
// entry stands for its countdown; a scripted one runs its scene until the scene is no longer
// busy), places him at its end spot and heading and moves on when it is over, redraws the holiday
// decoration, plays the episode's sound on the first frame of the day's episode, and flushes the
// frame's screen updates. The episode that played is shown when its scene is over.
void StoryStep();

// The pick of PickSceneFrom over the story's state and the island plan: the island's placement
// decides what fits, and an episode pick that comes up makes the story day's episode due in the
// settings record.
int16_t PickScene(uint32_t kind, int16_t slot, int16_t budget);
// 1 when a scene with these flags fits the island placement planned so far.
int16_t SceneFits(uint32_t flags);

// The calendar update of a new day on the settings record and the story's day-over mark and
// episode state.
void CalendarUpdate();

// Plans a new day: ends the old queue, takes the island slot and holiday, resets the island
// plan, updates the calendar, builds the queue for the slot with the day's budget, merges every
// planned scene into the island plan, puts the islander where the first entry begins and builds
// the island. The current entry is the first.
void NewIslandDay();

// Ends the planned day: wipes the window to black, unloads the script of every queued entry and
// empties the queue.
void EndDayQueue();

// The scene-script slot of a file number, loading it when the cache does not hold it; a number
// other than the one loaded last unloads the last one first. 0 when the file has no table
// entry or does not load (traced): a scene of it is then over at once.
int16_t StoryLoadScript(int number);

// Wipes with pattern `turn` (0 to 5) over the 640 x 480 scene centred in a client area of
// width x height on `dc`, pumping input after every step, and fills the whole client area black
// at the end.
void WipeToBlack(HDC dc, int width, int height, int turn);
