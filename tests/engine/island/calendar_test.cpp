// The island's half-hour slots, the holidays and the story calendar's daily advance.
#include "engine/island/calendar.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/base/random.h"
#include "platform/kernel/host_clock.h"

namespace {

TEST(IslandSlot, HalfHoursSinceTheStartTime) {
    struct Case {
        int16_t hour;
        int16_t minute;
        int16_t startTime;
        int16_t slot;
    } cases[] = {
        {16, 45, 900, 15},  // the last half hour of the day, at night
        {17, 0, 900, 0},    // eight hours on: a new island day
        {16, 29, 900, 14},
        {9, 0, 900, 0},
        {9, 29, 900, 0},
        {9, 30, 900, 1},
        {8, 59, 900, 15},  // 8:30 is eight hours after 0:30
        {1, 0, 900, 0},
        {0, 0, 0, 0},
        {23, 59, 0, 15},
        {1, 0, 2330, 3},  // across midnight
        {0, 0, 2400, 0},  // 24:00 is midnight
        {20, 0, 1000, 4},
        // A start time between half hours counts from the half hour before it.
        {13, 30, 1345, 0},
        {14, 0, 1345, 1},
        {9, 30, 950, 0},
        {9, 0, 959, 15},
        {12, 0, 1215, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IslandSlotAt(c.hour, c.minute, c.startTime), c.slot)
            << c.hour << ":" << c.minute << " from " << c.startTime;
}

TEST(IslandSlot, EveryHalfHourOfTheDayFromEveryWholeStart) {
    for (int start = 0; start < 48; ++start) {
        const int16_t startTime = static_cast<int16_t>(start / 2 * 100 + start % 2 * 30);
        for (int later = 0; later < 48; ++later) {
            const int now = (start + later) % 48;
            const int16_t hour = static_cast<int16_t>(now / 2);
            const int16_t minute = static_cast<int16_t>(now % 2 * 30);
            ASSERT_EQ(IslandSlotAt(hour, minute, startTime), later % 16)
                << hour << ":" << minute << " from " << startTime;
            ASSERT_EQ(IslandSlotAt(hour, static_cast<int16_t>(minute + 29), startTime), later % 16);
        }
    }
}

TEST(IslandSlot, DamagedTimesStayInRange) {
    const int16_t starts[] = {-1, -50, -2400, -32768, 32767, 2460, 9999, 75, 900};
    for (int16_t startTime : starts)
        for (int16_t hour = -30; hour < 400; ++hour) {
            const int16_t slot = IslandSlotAt(hour, 30, startTime);
            ASSERT_GE(slot, 0) << startTime << " at " << hour;
            ASSERT_LT(slot, 16) << startTime << " at " << hour;
        }
}

TEST(HalfHourSlot, CountsFromNine) {
    struct Case {
        int16_t time;
        int16_t slot;
    } cases[] = {{900, 0}, {930, 1},   {1630, 15}, {1700, 0}, {0, 14},    {30, 15},
                 {100, 0}, {2330, 13}, {2400, 14}, {-50, 12}, {-1000, -6}};
    for (const Case& c : cases) EXPECT_EQ(HalfHourSlot(c.time), c.slot) << c.time;
}

TEST(Holiday, FirstAndLastDaysAndTheDaysAround) {
    struct Case {
        int16_t month;
        int16_t day;
        int16_t holiday;
    } cases[] = {
        {10, 28, kNoHoliday},
        {10, 29, kHolidayAutumn},
        {10, 31, kHolidayAutumn},
        {11, 1, kNoHoliday},
        {12, 22, kNoHoliday},
        {12, 23, kHolidayMidwinter},
        {12, 24, kHolidayMidwinter},
        {12, 25, kHolidayMidwinter},
        {12, 26, kNoHoliday},
        {12, 28, kNoHoliday},
        {12, 29, kHolidayNewYear},
        {12, 31, kHolidayNewYear},
        {1, 1, kHolidayNewYear},
        {1, 2, kNoHoliday},
        {3, 14, kNoHoliday},
        {3, 15, kHolidaySpring},
        {3, 16, kHolidaySpring},
        {3, 17, kHolidaySpring},
        {3, 18, kNoHoliday},
        // The same days in other months, and dates no calendar has.
        {9, 30, kNoHoliday},
        {11, 24, kNoHoliday},
        {2, 29, kNoHoliday},
        {4, 16, kNoHoliday},
        {1, 31, kNoHoliday},
        {0, 1, kNoHoliday},
        {13, 24, kNoHoliday},
        {12, 0, kNoHoliday},
        {10, 32, kNoHoliday},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HolidayOn(c.month, c.day), c.holiday) << c.month << "-" << c.day;
}

TEST(IslandClock, SlotHolidayAndDateFromTheLocalTime) {
    const SettingsRecord saved = Settings;
    platform::ClockSetVirtual(true);
    Settings.startTime = 900;
    platform::ClockSetLocalTime(2026, 12, 31, 16, 45, 10);
    EXPECT_EQ(IslandSlotNow(), 15);
    EXPECT_EQ(HolidayToday(), kHolidayNewYear);
    const CalendarDate today = CalendarToday();
    EXPECT_EQ(today.year, 2026);
    EXPECT_EQ(today.month, 12);
    EXPECT_EQ(today.day, 31);
    platform::ClockAdvance(15 * 60 * 1000);  // 17:00
    EXPECT_EQ(IslandSlotNow(), 0);
    Settings.startTime = 1330;
    EXPECT_EQ(IslandSlotNow(), 7);
    platform::ClockSetLocalTime(2027, 3, 18, 0, 0, 0);
    EXPECT_EQ(HolidayToday(), kNoHoliday);
    platform::ClockSetVirtual(false);
    Settings = saved;
}

// The story keys and the day's marks before and after one calendar update.
struct Story {
    int8_t storyDay;
    int8_t episodeDue;
    int8_t savedProgress;
    bool dayOver;
    EpisodeState episode;
};

constexpr CalendarDate kStoredDate = {2026, 12, 18};
constexpr CalendarDate kNextDate = {2026, 12, 19};

Story Advance(const Story& before, CalendarDate today) {
    SettingsRecord settings;
    settings.numDays = before.storyDay;
    settings.introduction = before.episodeDue;
    settings.savedProgress = before.savedProgress;
    settings.currentYear = kStoredDate.year;
    settings.currentMonth = kStoredDate.month;
    settings.currentDay = kStoredDate.day;
    Story after = before;
    CalendarAdvance(settings, today, after.dayOver, after.episode);
    after.storyDay = settings.numDays;
    after.episodeDue = settings.introduction;
    after.savedProgress = settings.savedProgress;
    EXPECT_EQ(settings.currentYear, today.year);
    EXPECT_EQ(settings.currentMonth, today.month);
    EXPECT_EQ(settings.currentDay, today.day);
    // The update always hands the new day a clean start.
    EXPECT_FALSE(after.dayOver);
    EXPECT_EQ(after.episode, EpisodeState::None);
    return after;
}

TEST(CalendarAdvance, StoryKeysAcrossOneUpdate) {
    using enum EpisodeState;
    struct Case {
        const char* what;
        Story before;
        CalendarDate today;
        int8_t storyDay;
        int8_t episodeDue;
        int8_t savedProgress;
    } cases[] = {
        {"day 11 with 12 due goes to 12 and starts again",
         {11, 12, 7, false, None},
         kNextDate,
         1,
         1,
         0},
        {"day 3 with 3 due stays on a new date", {3, 3, 0, false, None}, kNextDate, 3, 3, 0},
        {"day 3 after its episode goes to 4 on a new date",
         {3, 4, 4, false, None},
         kNextDate,
         4,
         4,
         0},
        {"the same date keeps day 3 though 4 is due", {3, 4, 4, false, None}, kStoredDate, 3, 4, 4},
        {"a new year is a new date", {3, 4, 4, false, None}, {2027, 12, 18}, 4, 4, 0},
        {"a new month is a new date", {3, 4, 4, false, None}, {2026, 11, 18}, 4, 4, 0},
        {"day 1 with 2 due goes to 2", {1, 2, 0, false, None}, kNextDate, 2, 2, 0},
        {"day 1 waiting for its episode stays at 1", {1, 1, 0, false, None}, kNextDate, 1, 1, 0},
        {"no story yet starts at day 1", {0, 0, 0, false, None}, kNextDate, 1, 1, 0},
        {"a negative day starts again", {-5, 3, 0, false, None}, kNextDate, 1, 1, 0},
        {"a day past 11 starts again", {40, 40, 0, false, None}, kNextDate, 1, 1, 0},
        // The day that ran out with its episode planned, started or shown makes the next due.
        {"shown", {3, 3, 0, true, Shown}, kStoredDate, 3, 4, 4},
        {"started", {3, 3, 0, true, Started}, kStoredDate, 3, 4, 4},
        {"planned but never placed", {3, 3, 0, true, Planned}, kStoredDate, 3, 4, 4},
        {"no episode in the day", {3, 3, 0, true, None}, kStoredDate, 3, 3, 0},
        {"the day did not run out", {3, 3, 0, false, Shown}, kStoredDate, 3, 3, 0},
        {"one episode per date", {3, 4, 4, true, Shown}, kStoredDate, 3, 4, 4},
        {"a new date and a shown episode", {3, 4, 4, true, Shown}, kNextDate, 4, 5, 5},
        {"day 11's episode", {11, 11, 0, true, Shown}, kStoredDate, 11, 12, 12},
        {"a day across midnight counts its episode", {3, 3, 0, true, Shown}, kNextDate, 3, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Story after = Advance(c.before, c.today);
        EXPECT_EQ(after.storyDay, c.storyDay);
        EXPECT_EQ(after.episodeDue, c.episodeDue);
        EXPECT_EQ(after.savedProgress, c.savedProgress);
    }
}

// One island day per date with its episode shown walks the story through its eleven days and
// back to the first; more days on the same date add nothing.
TEST(CalendarAdvance, AWeekAndMoreOfDays) {
    SettingsRecord settings;  // a first start: no story and no date yet
    bool dayOver = true;
    EpisodeState episode = EpisodeState::None;
    std::vector<int> days;
    for (int16_t date = 1; date <= 14; ++date) {
        const CalendarDate today = {2027, 1, date};
        CalendarAdvance(settings, today, dayOver, episode);
        days.push_back(settings.numDays);
        ASSERT_EQ(settings.introduction, settings.numDays) << date;
        for (int day = 0; day < 3; ++day) {  // three island days on this date
            dayOver = true;
            episode = EpisodeState::Shown;
            CalendarAdvance(settings, today, dayOver, episode);
            ASSERT_EQ(settings.introduction, settings.numDays + 1) << date;
            ASSERT_EQ(settings.savedProgress, settings.introduction) << date;
        }
    }
    EXPECT_EQ(days, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2, 3}));
}

TEST(RepeatCount, NeverBeyondTheBudgetButOnceAlways) {
    RandomRestart();
    struct Case {
        int16_t length;
        int16_t budget;
        int16_t most;
    } cases[] = {
        {60, 100, 1},  // two would need 120
        {60, 120, 2}, {5, 12, 2}, {5, 300, 5}, {5, 4, 1}, {50, -10, 1},
    };
    for (const Case& c : cases) {
        std::map<int, int> counts;
        for (int draw = 0; draw < 2000; ++draw) ++counts[RepeatCount(c.length, c.budget)];
        EXPECT_EQ(counts.begin()->first, 1) << c.length << " in " << c.budget;
        EXPECT_EQ(counts.rbegin()->first, c.most) << c.length << " in " << c.budget;
        EXPECT_EQ(int(counts.size()), c.most) << c.length << " in " << c.budget;
    }
}

// Plans `days` island days in a row in `slot` on story day `storyDay` and checks what holds for
// every day: a closing scene other than the day before's last, an opening scene first, middle
// scenes between, the episode at most once, every entry marked, and the budget accounted for.
void PlanDays(DayPlan& plan, int16_t slot, int days, int8_t storyDay, int16_t budget = kDayBudget) {
    for (int day = 0; day < days; ++day) {
        SCOPED_TRACE(testing::Message() << "day " << day << " slot " << slot);
        const int16_t lastClosing = plan.lastClosing;
        plan.pick.storyDay = storyDay;
        plan.pick.episodeDue = storyDay;
        plan.episodeState = EpisodeState::None;
        plan.pick.marks.fill(0);
        BuildDayQueue(plan, slot, budget);

        ASSERT_GE(plan.queued, 1);
        ASSERT_LE(plan.queued, kQueueLimit + 1);
        ASSERT_EQ(plan.queue[plan.queued], 0);
        const int16_t closing = plan.queue[plan.queued - 1];
        const uint32_t closingFlags = SceneTable[closing].flags;
        ASSERT_NE(closingFlags & kSceneMayClose, 0u);
        EXPECT_NE(closing, lastClosing);
        EXPECT_EQ(plan.lastClosing, closing);
        // The episode that does not close the day fills it.
        const int16_t filling = plan.episodeEntry != closing ? plan.episodeEntry : 0;
        if (filling != 0) {
            EXPECT_EQ(closingFlags & kSceneMayOpen, 0u);
        }
        if (closingFlags & kSceneMayOpen) {
            EXPECT_EQ(plan.queued, 1);
        }
        if (plan.queued > 1 && plan.queue[0] != filling) {
            EXPECT_NE(SceneTable[plan.queue[0]].flags & kSceneMayOpen, 0u);
        }

        int spent = SceneTable[closing].length + (filling ? SceneTable[filling].length : 0);
        int fillingTimes = 0;
        for (int index = 0; index < plan.queued; ++index) {
            const int16_t entry = plan.queue[index];
            EXPECT_NE(plan.pick.marks[entry] & kSceneMarkQueued, 0u);
            if (entry == filling) {
                ++fillingTimes;
                continue;
            }
            if (index == plan.queued - 1) break;
            spent += SceneTable[entry].length;
            if (index > 0) {
                EXPECT_NE(SceneTable[entry].flags & kSceneMayFill, 0u) << entry;
            }
            EXPECT_LE(SceneTable[entry].firstSlot, slot) << entry;
            EXPECT_GT(SceneTable[entry].endSlot, slot) << entry;
            EXPECT_EQ(SceneTable[entry].storyDay, 0) << entry;
        }
        EXPECT_LE(fillingTimes, 1);
        EXPECT_EQ(spent, budget - plan.budgetLeft);
        // A scene is picked only while half its length is left, so the day overruns by less than
        // half of its longest scene.
        EXPECT_GT(plan.budgetLeft, -53);
        EXPECT_EQ(plan.mergedCount, plan.queued - fillingTimes + (filling ? 1 : 0));
        if (plan.episodeEntry != 0) {
            EXPECT_EQ(SceneTable[plan.episodeEntry].storyDay, storyDay);
            EXPECT_EQ(plan.episodeState, EpisodeState::Planned);
        } else {
            EXPECT_EQ(plan.episodeState, EpisodeState::None);
        }
    }
}

TEST(DayQueue, DaysInEverySlot) {
    RandomRestart();
    for (int16_t slot = 0; slot < kIslandSlots; ++slot) {
        DayPlan plan;
        PlanDays(plan, slot, 40, 4);  // day 4's episode opens and closes a day
        if (HasFatalFailure()) return;
    }
}

TEST(DayQueue, AnEpisodeThatFillsTheDayComesOnceUntilAnotherTakesItsPlace) {
    RandomRestart();
    DayPlan plan;
    int episodeDays = 0;
    for (int day = 0; day < 300; ++day) {
        PlanDays(plan, 3, 1, 2);  // day 2's episode opens and fills, and does not close
        if (HasFatalFailure()) return;
        if (plan.episodeEntry != 0) {
            EXPECT_EQ(plan.episodeEntry, 68);
            EXPECT_EQ(plan.lastEpisode, 68);
            ++episodeDays;
        }
    }
    EXPECT_EQ(episodeDays, 1);
}

// Day 2's episode (68, which fills a day) was shown today, so episode 3 is due. An episode
// pick later on the same date replays day 2's episode when it may, which sets the due episode
// back to 2 until that day is over; when the replay is refused because 68 was the last episode
// shown, episode 3 stays due, so that the next date still moves the story on.
TEST(DayQueue, ARefusedReplayLeavesTheNextEpisodeDue) {
    RandomRestart();
    int replays = 0;
    int refused = 0;
    for (int day = 0; day < 400; ++day) {
        DayPlan plan;
        plan.pick.storyDay = 2;
        plan.pick.episodeDue = 3;
        plan.lastEpisode = day % 2 == 0 ? 68 : 0;
        BuildDayQueue(plan, 3, kDayBudget);
        if (plan.episodeEntry == 68) {
            ++replays;
            EXPECT_EQ(plan.lastEpisode, 68);
            EXPECT_EQ(plan.pick.episodeDue, 2);
            EXPECT_EQ(plan.episodeState, EpisodeState::Planned);
        } else {
            if (plan.lastEpisode == 68) ++refused;
            EXPECT_EQ(plan.episodeEntry, 0);
            EXPECT_EQ(plan.pick.episodeDue, 3) << "day " << day;
            EXPECT_EQ(plan.episodeState, EpisodeState::None);
        }
    }
    EXPECT_GT(replays, 0);
    EXPECT_GT(refused, 0);
}

TEST(DayQueue, AFillingEpisodeIsPlacedOnceOrDropped) {
    RandomRestart();
    DayPlan plan;
    int first = 0;
    int later = 0;
    int dropped = 0;
    for (int day = 0; day < 600; ++day) {
        plan.lastEpisode = 0;
        PlanDays(plan, 9, 1, 6);  // day 6's episode (70) opens and fills
        if (HasFatalFailure()) return;
        if (plan.episodeEntry == 0) continue;
        int at = -1;
        for (int index = 0; index < plan.queued; ++index)
            if (plan.queue[index] == 70) at = index;
        if (at == 0)
            ++first;
        else if (at > 0)
            ++later;
        else
            ++dropped;
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(later, 0);
    EXPECT_GT(dropped, 0);
}

TEST(DayQueue, AClosingEpisodeThatOpensIsTheWholeDay) {
    RandomRestart();
    DayPlan plan;
    int episodeDays = 0;
    for (int day = 0; day < 200; ++day) {
        PlanDays(plan, 1, 1, 3);  // day 3's episode (69) opens and closes
        if (HasFatalFailure()) return;
        if (plan.episodeEntry == 0) continue;
        ++episodeDays;
        EXPECT_EQ(plan.queued, 1);
        EXPECT_EQ(plan.queue[0], 69);
        plan.lastClosing = 0;  // let it come again
    }
    EXPECT_GT(episodeDays, 5);
}

TEST(DayQueue, NeverMoreThanTheLimitAndTheClosingScene) {
    RandomRestart();
    DayPlan plan;
    PlanDays(plan, 5, 3, 1, 30000);
    EXPECT_EQ(plan.queued, kQueueLimit + 1);
    EXPECT_EQ(plan.queue[kQueueLimit + 1], 0);
}

}  // namespace
