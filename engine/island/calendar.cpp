// The island's clock and calendar: slots, holidays and the story's daily advance.
#include "engine/island/calendar.h"

#include <winapi.h>

#include "engine/island/story_tables.h"

namespace {

constexpr int16_t kStartOfStory = 1;
// A story day below this after the date step is day 1 still waiting for its episode, or a value
// the story never writes: either way the story begins again at day 1 with episode 1 due.
constexpr int16_t kFirstKeptStoryDay = 2;

struct HolidayDates {
    int16_t month;
    int16_t firstDay;
    int16_t lastDay;
    int16_t holiday;
};

constexpr HolidayDates kHolidayDates[] = {
    {10, 29, 31, kHolidayAutumn}, {12, 23, 25, kHolidayMidwinter}, {12, 29, 31, kHolidayNewYear},
    {1, 1, 1, kHolidayNewYear},   {3, 15, 17, kHolidaySpring},
};

}  // namespace

int16_t HalfHourSlot(int16_t time) {
    // Two slots per hundred, one more from minute 30; 9:00 (slot 18 of the clock) is slot 0.
    // Signed division, so that the result stays within -15 to 15 for any value.
    const int slot = (time / 50 + (time % 100) / 30 + 14) % kIslandSlots;
    return static_cast<int16_t>(slot);
}

int16_t IslandSlotAt(int16_t hour, int16_t minute, int16_t startTime) {
    const int16_t now = static_cast<int16_t>(hour * 100 + (minute >= 30 ? 30 : 0));
    // The slot formula counts minutes 50 to 59 as the next hour; the start time is taken to its
    // whole half hour first, as the settings define it, so 9:45 starts the day at 9:30.
    int16_t startHours = 0;
    int16_t startMinutes = 0;
    StartTimeHalfHour(startTime, &startHours, &startMinutes);
    const int16_t start = static_cast<int16_t>(startHours * 100 + startMinutes);
    // Folded into 0 to 15 even for an hour that is no time of day, whose slot may be negative.
    const int slot = (HalfHourSlot(now) - HalfHourSlot(start)) % kIslandSlots;
    return static_cast<int16_t>(slot < 0 ? slot + kIslandSlots : slot);
}

int16_t IslandSlotNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return IslandSlotAt(static_cast<int16_t>(now.wHour), static_cast<int16_t>(now.wMinute),
                        Settings.startTime);
}

int16_t HolidayOn(int16_t month, int16_t day) {
    for (const HolidayDates& dates : kHolidayDates)
        if (month == dates.month && day >= dates.firstDay && day <= dates.lastDay)
            return dates.holiday;
    return kNoHoliday;
}

CalendarDate CalendarToday() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {static_cast<int16_t>(now.wYear), static_cast<int16_t>(now.wMonth),
            static_cast<int16_t>(now.wDay)};
}

int16_t HolidayToday() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return HolidayOn(static_cast<int16_t>(now.wMonth), static_cast<int16_t>(now.wDay));
}

void CalendarAdvance(SettingsRecord& settings, CalendarDate today, bool& dayOver,
                     EpisodeState& episodeState) {
    if (today.year != settings.currentYear || today.month != settings.currentMonth ||
        today.day != settings.currentDay) {
        // The episode due moves first, when the day's episode has been shown; the story day
        // follows it on the next date, so it never passes the episode due.
        if (settings.numDays < settings.introduction) ++settings.numDays;
        if (settings.numDays > kStoryDays || settings.numDays < kFirstKeptStoryDay) {
            settings.numDays = kStartOfStory;
            settings.introduction = kStartOfStory;
        }
        settings.currentYear = today.year;
        settings.currentMonth = today.month;
        settings.currentDay = today.day;
        settings.savedProgress = 0;
    }
    if (dayOver && episodeState != EpisodeState::None &&
        settings.introduction <= settings.numDays) {
        ++settings.introduction;
        settings.savedProgress = settings.introduction;
    }
    episodeState = EpisodeState::None;
    dayOver = false;
}
