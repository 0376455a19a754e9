// The story calendar's rules that need only the clock, the settings record and the scene table:
// the island's half-hour slot, the holiday of a date, the daily advance of the story and the
// planning of one island day's queue of scenes.
#pragma once

#include <cstdint>

#include "engine/base/settings.h"
#include "engine/island/story_tables.h"

// The half-hour slot of a time written as hours x 100 + minutes, counted so that 9:00 is slot 0:
// 9:30 is 1, 16:30 is 15, and 17:00 is 0 again (the island day is eight hours long). Any value
// gives -15 to 15; a negative result comes only from a value that is no time.
int16_t HalfHourSlot(int16_t time);

// The island slot, 0 to 15, at hour:minute for a day that begins at `startTime` ("StartTime"):
// the whole half hours since the start, modulo 16. Both times count in whole half hours; a start
// time between half hours counts from the half hour before it.
int16_t IslandSlotAt(int16_t hour, int16_t minute, int16_t startTime);

// The island slot now, from the local time and Settings.startTime.
int16_t IslandSlotNow();

// Holidays the island is decorated for.
inline constexpr int16_t kNoHoliday = 0;
inline constexpr int16_t kHolidayAutumn = 1;     // 29 to 31 October
inline constexpr int16_t kHolidayMidwinter = 2;  // 23 to 25 December
inline constexpr int16_t kHolidayNewYear = 3;    // 29 December to 1 January
inline constexpr int16_t kHolidaySpring = 4;     // 15 to 17 March

// The holiday of a date (month 1 to 12), kNoHoliday on any other (or no real) date.
int16_t HolidayOn(int16_t month, int16_t day);

// The holiday of today's local date.
int16_t HolidayToday();

// How far the day's episode has come.
enum class EpisodeState : uint8_t {
    None,     // no episode in the day planned
    Planned,  // the day's queue was planned around it
    Started,  // its sound has played: it is the current scene
    Shown,    // its scene is over
};

struct CalendarDate {
    int16_t year;
    int16_t month;
    int16_t day;
};

// Today's local date.
CalendarDate CalendarToday();

// The calendar update of a new day, on the settings record's story keys ("NumDays" the story day,
// "Introduction" the episode due, the calendar date, the saved progress) and the story's
// day-over mark and episode state:
// - on a date other than the stored one the story moves on one day, but only up to the episode
//   due; out of 2 to 11 it starts again at day 1 with episode 1 due;
// - a day that ran out after its episode was planned, started or shown makes the next episode
//   due (at most one past the story day), and that is the progress to save;
// - the new day starts with no episode and not over.
void CalendarAdvance(SettingsRecord& settings, CalendarDate today, bool& dayOver,
                     EpisodeState& episodeState);

// Scenes a day may queue before its closing scene.
inline constexpr int kQueueLimit = 298;
// The length budget of an island day.
inline constexpr int16_t kDayBudget = 300;

// The day planner: what it remembers across days and the day it planned last.
struct DayPlan {
    ScenePickState pick;
    int16_t lastClosing = 0;   // the closing entry of the day before
    int16_t lastEpisode = 0;   // the last episode entry that filled a day (one that does not close)
    int16_t episodeEntry = 0;  // this day's episode entry, 0 for none
    EpisodeState episodeState = EpisodeState::None;
    // The queue: entry numbers, the closing entry last, then 0.
    std::array<int16_t, kQueueLimit + 2> queue{};
    int16_t queued = 0;  // entries in the queue, the closing one included
    // The flags of the planned entries in the order they were merged into the island plan,
    // which the island repeats; an episode entry that found no place in the queue is among them.
    std::array<uint32_t, kQueueLimit + 2> merged{};
    int16_t mergedCount = 0;
    int16_t budgetLeft = 0;
};

// How many times in a row a repeatable scene of `length` goes into the queue with `budget` left:
// 1 to 5 by chance (10, 20, 30, 20, 10 in a hundred), drawn again until the count is 1 or fits
// the budget.
int16_t RepeatCount(int16_t length, int16_t budget);

// Plans one island day in `slot` with `budget`: first the episode pick (an episode that closes
// a day closes this one; one that does not is placed somewhere in the day, or dropped), then a
// closing scene other than the last day's, then an opening scene and the middle of the day until
// the budget is spent or the queue is full. The closing scene goes last and every queued entry is
// marked queued. Expects the island plan just reset: the pick's placement starts undecided.
void BuildDayQueue(DayPlan& plan, int16_t slot, int16_t budget);
