// The story calendar's rules that need only the clock and the settings record: the island's
// half-hour slot, the holiday of a date, and the daily advance of the story.
#pragma once

#include <cstdint>

#include "engine/base/settings.h"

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
