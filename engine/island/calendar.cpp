// The island's clock and calendar: slots, holidays, the story's daily advance and the planning
// of a day's scenes.
#include "engine/island/calendar.h"

#include <winapi.h>

#include "engine/base/random.h"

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

// Charges an entry to the day and merges its flags into the plan.
void Apply(DayPlan& plan, int16_t entry, int16_t& budget) {
    const SceneEntry& scene = SceneTable[entry];
    budget = static_cast<int16_t>(budget - scene.length);
    MergePlacement(plan.pick.placementDecided, plan.pick.placement, scene.flags);
    if (plan.mergedCount < static_cast<int16_t>(plan.merged.size()))
        plan.merged[plan.mergedCount++] = scene.flags;
}

void Queue(DayPlan& plan, int16_t entry) {
    plan.queue[plan.queued++] = entry;
}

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

int16_t RepeatCount(int16_t length, int16_t budget) {
    int16_t count = 0;
    do {
        count = RandomChance(10, 20, 30, 20, 10, 0);
    } while (count == 0 || (count != 1 && count * length > budget));
    return count;
}

void BuildDayQueue(DayPlan& plan, int16_t slot, int16_t budget) {
    plan.pick.placementDecided = false;
    plan.pick.placement = 0;
    plan.queue.fill(0);
    plan.queued = 0;
    plan.mergedCount = 0;
    plan.episodeEntry = 0;

    int16_t closing = 0;
    int16_t episode = 0;
    const int8_t dueBeforePick = plan.pick.episodeDue;
    const int16_t found = PickSceneFrom(plan.pick, kPickEpisode, slot, 0);
    if (found != 0 && found != plan.lastClosing && found != plan.lastEpisode) {
        if (SceneTable[found].flags & kSceneMayClose)
            closing = found;
        else
            episode = found;
        plan.episodeEntry = found;
    } else {
        // The pick set the due episode back to today's to replay it; when nothing is replayed
        // (today's episode was the last one shown) it must not stay set back, or the next date
        // would find the story not advanced and the saver would stay on that day for good.
        plan.pick.episodeDue = dueBeforePick;
    }
    // The table offers at least two closing scenes that do not open a day in every slot (and
    // the placement is still undecided), so this ends.
    while (closing == 0 || closing == plan.lastClosing ||
           (episode != 0 && (SceneTable[closing].flags & kSceneMayOpen) != 0))
        closing = PickSceneFrom(plan.pick, kSceneMayClose, slot, 0);

    Apply(plan, closing, budget);
    plan.lastClosing = closing;
    if (episode != 0) {
        Apply(plan, episode, budget);
        plan.lastEpisode = episode;
    }
    if (SceneTable[closing].storyDay == plan.pick.episodeDue ||
        (episode != 0 && SceneTable[episode].storyDay == plan.pick.episodeDue))
        plan.episodeState = EpisodeState::Planned;

    if ((SceneTable[closing].flags & kSceneMayOpen) == 0) {
        bool episodePlaced = false;
        if (episode != 0 && (SceneTable[episode].flags & kSceneMayOpen) &&
            RandomChance(50, 0) == 1) {
            Queue(plan, episode);
            episodePlaced = true;
        } else {
            // Every slot has opening scenes that ask nothing of the island, so this finds one;
            // a day without it would simply start with its middle.
            const int16_t opening = PickSceneFrom(plan.pick, kSceneMayOpen, slot, budget);
            if (opening != 0) {
                Apply(plan, opening, budget);
                Queue(plan, opening);
            }
        }
        while (budget != 0 && plan.queued < kQueueLimit) {
            if (episode != 0 && !episodePlaced && RandomChance(5, 0) == 1) {
                Queue(plan, episode);
                episodePlaced = true;
                continue;
            }
            const int16_t middle = PickSceneFrom(plan.pick, kSceneMayFill, slot, budget);
            if (middle == 0) break;
            const int16_t times = (SceneTable[middle].flags & kSceneRepeatable)
                                      ? RepeatCount(SceneTable[middle].length, budget)
                                      : int16_t{1};
            for (int16_t time = 0; time < times && plan.queued < kQueueLimit; ++time) {
                Queue(plan, middle);
                Apply(plan, middle, budget);
            }
        }
    }
    Queue(plan, closing);
    plan.queue[plan.queued] = 0;
    plan.budgetLeft = budget;
    for (int16_t index = 0; index < plan.queued; ++index)
        plan.pick.marks[plan.queue[index]] |= kSceneMarkQueued;
}
