// The eleven-day story as tideplay tells it on the pack: the saver is started on twelve dates in a
// row from story day 1, as often each date as it takes for that day's episode to come, and the
// trace must show each date's episodes to be the entry of its story day, the story days in order,
// and on the twelfth date the story begun again at day 1.
#include <gtest/gtest.h>
#include <win_crt.h>
#include <winapi.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/settings.h"
#include "engine/base/trace.h"
#include "engine/frame/frame.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/sprite_draw.h"
#include "engine/island/island.h"
#include "engine/island/story.h"
#include "engine/island/story_tables.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ttm.h"
#include "pack_fixture.h"
#include "platform/headless.h"
#include "platform/kernel/host_clock.h"
#include "support/temp_folder.h"

namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace {

// The episode of each story day, day 1 first.
constexpr int kEpisodeOfDay[kStoryDays] = {9, 68, 69, 10, 11, 70, 12, 13, 71, 72, 73};
// Episodes that only fill the middle of a day: when the day's budget runs out before the planner
// places one, the day passes without it and the story still moves on.
constexpr int kMayBeDropped[] = {68, 70};

// Twelve dates without a holiday, from 3 May 2027: one more than the story has days.
constexpr int kYear = 2027, kMonth = 5, kFirstDay = 3;
constexpr int kDates = kStoryDays + 1;
// A date's sessions start at 9:00, the island day's start, and every three hours after, so that
// by the third the island stands in the afternoon and night slots some episodes are made for;
// each ends once the day's episode is over, or after its three hours. The episode comes up in
// about one planned day of ten, and a day lasts some minutes: twelve hours on the island are
// dozens of days, so a date without its episode is the story's fault, not the run's.
constexpr int kFirstHour = 9;
constexpr int kSessionHours = 3;
constexpr int kSessionsPerDate = 4;
constexpr uint64_t kMsPerHour = 3600ull * 1000;
constexpr uint64_t kClosingMs = 60 * 1000;

void ResetEngine() {
    ResetStoryState();
    ResetWalkState();
    ResetIslandState();
    ResetAdsState();
    ResetTtmState();
    ResetDrawState();
    SetFlipEnabled(true);
    ResetArchiveState();
    ResetFrameState();
    ResetBaseState();
}

std::string CurrentFolder() {
    char folder[260] = "";
    return _getcwd(folder, sizeof folder) ? folder : "";
}

// What one session of the saver shows of the story.
struct Session {
    bool dayPlanned = false;  // the first day of the session is planned, its calendar updated
    bool ending = false;
    std::vector<std::string> story;  // the story's trace lines
};
Session g_session;

void Collect(const char* line) {
    const std::string text = line;
    if (text.find("New Scene") != std::string::npos) g_session.dayPlanned = true;
    if (text.starts_with("story: ")) g_session.story.push_back(text);
}

void EndSession() {
    if (g_session.ending) return;
    g_session.ending = true;
    hl::KeyPress(VK_SPACE);
}

// The day's episode is over once the episode due has passed the story day: shown, or dropped
// by the planner and counted at the end of its island day. The user comes back then.
void EndWhenTheEpisodeIsOver(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_TIMER && g_session.dayPlanned && Settings.introduction > Settings.numDays)
        EndSession();
}

struct DateRecord {
    std::string date;
    int storyDay = 0;            // as the calendar set it on this date
    bool episodeOver = false;    // the episode due passed the story day
    std::vector<int> episodes;   // the entries whose episode started, in order
    std::vector<int> notLoaded;  // episode entries whose script did not load
};

class StoryCalendar : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"windows", "temp", "start"})
            fs::create_directories(folder_ / name);
        setenv("WINDIR", (folder_ / "windows").c_str(), 1);
        setenv("TEMP", (folder_ / "temp").c_str(), 1);
        previous_ = fs::current_path();
        fs::current_path(content_test::PackDir());
        packFolder_ = CurrentFolder();
        fs::current_path(folder_ / "start");
    }
    void TearDown() override {
        SetTraceSink(nullptr);
        hl::SetMessageObserver(nullptr);
        ResetEngine();
        fs::current_path(previous_);
        unsetenv("WINDIR");
        unsetenv("TEMP");
    }

    // Writes a setting into the saver's file, as the settings dialog would.
    void Set(const char* key, int value) {
        WritePrivateProfileStringA(kSettingsSection, key, std::to_string(value).c_str(),
                                   kSettingsFile);
    }

    // One session of the saver on this date from this hour; the settings it writes at its end
    // are where the next session starts.
    void RunSession(int day, int hour, bool first, DateRecord& record) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetEngine();
        platform::ClockSetLocalTime(kYear, kMonth, day, hour, 0, 0);
        WritePrivateProfileStringA(kSettingsSection, "SourceDir", packFolder_.c_str(),
                                   kSettingsFile);
        if (first) {
            // Story day 1 with its episode due, last seen the day before the first date.
            Set("Background", 1);
            Set("Clouds", 1);
            Set("Waves", 1);
            Set("Sounds", 1);
            Set("NumDays", 1);
            Set("Introduction", 1);
            Set("CurrentYear", kYear);
            Set("CurrentMonth", kMonth);
            Set("CurrentDay", kFirstDay - 1);
            Set("StartTime", kFirstHour * 100);
        }
        g_session = Session{};
        hl::After(1, [] { SetTraceSink(Collect); });
        hl::SetMessageObserver(EndWhenTheEpisodeIsOver);
        const uint64_t sessionMs = kSessionHours * kMsPerHour;
        hl::After(sessionMs, EndSession);
        const hl::ProgramResult result = hl::RunWinMain(TidePlayMain, "/s", sessionMs + kClosingMs);
        hl::SetMessageObserver(nullptr);
        SetTraceSink(nullptr);
        const std::string name = record.date + " from " + std::to_string(hour) + ":00";
        EXPECT_TRUE(hl::MessageBoxes().empty()) << name << ": " << hl::MessageBoxes().front().text;
        EXPECT_TRUE(result.reason == hl::EndReason::Returned ||
                    result.reason == hl::EndReason::Exited)
            << name << ": the saver did not end with the key (" << static_cast<int>(result.reason)
            << ")";
        if (g_session.dayPlanned) record.storyDay = Settings.numDays;
        record.episodeOver = record.episodeOver || Settings.introduction > Settings.numDays;
        hl::Stop();
        ResetEngine();

        for (const std::string& line : g_session.story) {
            int entry = 0, script = 0, scene = 0;
            if (std::sscanf(line.c_str(), "story: episode of entry %d starts", &entry) == 1)
                record.episodes.push_back(entry);
            if (std::sscanf(line.c_str(), "story: entry %d starts script %d scene %d", &entry,
                            &script, &scene) == 3 &&
                line.ends_with("(not loaded)") &&
                std::find(std::begin(kEpisodeOfDay), std::end(kEpisodeOfDay), entry) !=
                    std::end(kEpisodeOfDay))
                record.notLoaded.push_back(entry);
        }
    }

    test_support::TempFolder folder_{"story-calendar"};
    fs::path previous_;
    std::string packFolder_;
};

std::string Listed(const std::vector<int>& entries) {
    std::string text;
    for (const int entry : entries) text += (text.empty() ? "" : " ") + std::to_string(entry);
    return text.empty() ? "none" : text;
}

bool ScriptInThePack(int entry) {
    const int file = AdsFileIndex(SceneTable[static_cast<size_t>(entry)].script);
    if (file < 0) return false;
    const std::vector<std::string> members = content_test::DeclaredMembers();
    return std::find(members.begin(), members.end(),
                     AdsFileTable[static_cast<size_t>(file)].name) != members.end();
}

TEST_F(StoryCalendar, EpisodesComeInStoryOrderOnePerDateAndTheStoryBeginsAgain) {
    SKIP_UNLESS_PACK_COMPLETE();
    std::vector<DateRecord> records;
    for (int index = 0; index < kDates; ++index) {
        DateRecord record;
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", kYear, kMonth, kFirstDay + index);
        record.date = date;
        for (int session = 0; session < kSessionsPerDate && !record.episodeOver; ++session)
            RunSession(kFirstDay + index, kFirstHour + session * kSessionHours,
                       index == 0 && session == 0, record);
        if (HasFailure()) return;
        records.push_back(record);

        // After day 11 the calendar starts the story again.
        const int day = index % kStoryDays + 1;
        const int episode = kEpisodeOfDay[day - 1];
        const std::string name = record.date + " (story day " + std::to_string(day) + ")";
        ASSERT_EQ(record.storyDay, day) << record.date << ": the calendar is on the wrong day";
        ASSERT_TRUE(record.episodeOver)
            << name << ": its episode was not over after " << kSessionsPerDate * kSessionHours
            << " hours of island time; episodes started: " << Listed(record.episodes);
        // Replays of the day's own episode are the story's; any other entry is out of order.
        for (const int started : record.episodes)
            EXPECT_EQ(started, episode) << name << ": episodes started " << Listed(record.episodes);
        const bool droppable = std::find(std::begin(kMayBeDropped), std::end(kMayBeDropped),
                                         episode) != std::end(kMayBeDropped);
        if (!droppable) {
            EXPECT_FALSE(record.episodes.empty())
                << name << ": entry " << episode << " never started";
        }
        // A file still being written ends its episodes at once, and the order holds all the same;
        // one in the pack must play them.
        if (ScriptInThePack(episode)) {
            EXPECT_TRUE(record.notLoaded.empty()) << name << ": the script of entry " << episode
                                                  << " is in the pack but did not load";
        }
    }
}

}  // namespace
