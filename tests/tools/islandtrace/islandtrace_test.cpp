// The day tracer run as a program on the island fixture archive: a whole island day compared with
// the golden trace in the repository, the bad command lines, frames written as pictures, and a
// simulated week in which the calendar and the story move on and the memory stays flat.
//
// The golden trace is tests/tools/islandtrace/golden/day.trace. After a change that alters the
// day on purpose, write it afresh with
//   ISLANDTRACE_REGENERATE=1 ctest --test-dir build -R IslandTrace.GoldenDay
// and look at the difference before committing it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/island_archive.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Settings of a story in its third day with a calendar date the day before the run, so that the
// run's first day moves the calendar on.
constexpr const char* kSettings =
    "[ScreenSaver.Tidelark]\n"
    "Background=1\nClouds=1\nWaves=1\nSounds=1\nPassword=\n"
    "NumDays=3\nIntroduction=3\n"
    "CurrentYear=2027\nCurrentMonth=5\nCurrentDay=1\n"
    "StartTime=900\n";

struct Ended {
    int status = -1;  // -1: ended by a signal
    std::string out, err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class IslandTrace : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test_support::WriteIslandArchive(folder_ / "data", &error)) << error;
        std::ofstream(folder_ / "settings.ini") << kSettings;
    }

    // Runs islandtrace with these arguments (after the archive folder unless `withFolder` is
    // false) in the test folder.
    Ended Run(const std::string& arguments, bool withFolder = true) const {
        std::string command = "cd '" + folder_.path().string() + "' && '" ISLANDTRACE_PATH "'";
        if (withFolder) command += " data";
        command += " " + arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        Ended ended;
        if (status != -1 && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
        ended.out = ReadText(folder_ / "out.txt");
        ended.err = ReadText(folder_ / "err.txt");
        return ended;
    }

    test_support::TempFolder folder_{"islandtrace"};
};

// The numbers after "day " of the day lines ("day D: ..."), in order.
std::vector<int> PlannedDays(const std::vector<std::string>& lines) {
    std::vector<int> days;
    for (const std::string& line : lines) {
        int day = 0;
        char colon = 0;
        if (line.starts_with("day ") && std::sscanf(line.c_str(), "day %d%c", &day, &colon) == 2 &&
            colon == ':')
            days.push_back(day);
    }
    return days;
}

TEST_F(IslandTrace, GoldenDay) {
    const Ended ended = Run("--date 2027-05-02 --time 09:00 --settings settings.ini");
    ASSERT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    const fs::path golden = fs::path(ISLANDTRACE_GOLDEN_DIR) / "day.trace";
    const char* regenerate = std::getenv("ISLANDTRACE_REGENERATE");
    if (regenerate && std::string(regenerate) == "1") {
        std::ofstream(golden, std::ios::binary) << ended.out;
        GTEST_SKIP() << "wrote " << golden;
    }
    ASSERT_TRUE(fs::is_regular_file(golden)) << golden << " is missing; see the top of this file";
    const std::vector<std::string> expected = Lines(ReadText(golden));
    const std::vector<std::string> got = Lines(ended.out);
    for (size_t line = 0; line < std::max(expected.size(), got.size()); ++line) {
        const std::string want = line < expected.size() ? expected[line] : "(end of trace)";
        const std::string have = line < got.size() ? got[line] : "(end of trace)";
        ASSERT_EQ(want, have) << "first difference at line " << line + 1 << " of " << golden;
    }
}

TEST_F(IslandTrace, TheDayHasTheEventsOfAWholeDay) {
    const Ended ended = Run("--date 2027-05-02 --time 09:00 --settings settings.ini");
    ASSERT_EQ(ended.status, 0) << ended.err;
    const std::vector<std::string> lines = Lines(ended.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("random: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" words discarded")) << lines[0];
    EXPECT_EQ(PlannedDays(lines), std::vector<int>{1});

    // Every queued entry is taken in turn: scripted scenes start and are over, idle ones stand;
    // the islander walks legs between them; the last entry is the closing one.
    std::vector<int> queue;
    std::stringstream dayLine(ended.out.substr(ended.out.find("day 1: ")));
    std::string word;
    int slot = -1, holiday = -1;
    dayLine >> word >> word >> word >> slot >> word >> holiday >> word;
    for (int entry; dayLine >> entry && queue.size() < 300;) {
        queue.push_back(entry);
        if (dayLine.peek() == '\n') break;
    }
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(holiday, 0);
    ASSERT_FALSE(queue.empty());
    std::vector<int> over;
    int starts = 0, legs = 0, sounds = 0, wipes = 0;
    for (const std::string& line : lines) {
        int frame = 0, entry = 0;
        if (std::sscanf(line.c_str(), "frame %d story: entry %d (", &frame, &entry) == 2 &&
            line.find(") over") != std::string::npos)
            over.push_back(entry);
        starts += line.find(" starts script ") != std::string::npos;
        legs += line.find(" walk: leg ") != std::string::npos;
        sounds += line.find(" sound: ") != std::string::npos;
        wipes += line.find(" wipe to black") != std::string::npos;
    }
    EXPECT_EQ(over, queue);
    EXPECT_GT(starts, 0);
    EXPECT_GT(legs, 0);
    EXPECT_GT(sounds, 0);
    // The one at the start of the day and the one of the shutdown.
    EXPECT_EQ(wipes, 2);
    // The calendar moved on to the run's date, and the settings say so at the end.
    EXPECT_NE(ended.out.find("settings written: CurrentDay=2\n"), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("settings written: NumDays=3\n"), std::string::npos) << ended.out;
    // The settings file given is left as it was.
    EXPECT_EQ(ReadText(folder_ / "settings.ini"), kSettings);
}

TEST_F(IslandTrace, BadInputEndsWithTwoAndSaysWhatWasWrong) {
    std::ofstream(folder_ / "plain.txt") << "not a folder";
    struct Case {
        std::string arguments;
        bool withFolder;
        std::string message;
    };
    const Case cases[] = {
        {"--date 2027-05-02 --time 09:00 --colour 3", true, "unknown option --colour"},
        {"--date 2027-02-30 --time 09:00", true, "--date 2027-02-30: not a date"},
        {"--date 2026-02-29 --time 09:00", true, "--date 2026-02-29: not a date"},
        {"--date 2027-13-01 --time 09:00", true, "--date 2027-13-01: not a date"},
        {"--date 27-05-02 --time 09:00", true, "--date 27-05-02: not a date"},
        {"--date 2027-05-02 --time 25:00", true, "--time 25:00: not a time"},
        {"--date 2027-05-02 --time 09:60", true, "--time 09:60: not a time"},
        {"--date 2027-05-02 --time 9", true, "--time 9: not a time"},
        {"--date 2027-05-02 --time 09:00 --start-time 2400", true, "--start-time 2400"},
        {"--date 2027-05-02 --time 09:00 --hours 0", true, "--hours 0: not a whole number"},
        {"--date 2027-05-02 --time 09:00 --hours", true, "--hours needs a value"},
        {"--date", true, "--date needs a value"},
        {"--time 09:00", true, "--date is missing"},
        {"--date 2027-05-02", true, "--time is missing"},
        {"--date 2027-05-02 --time 09:00", false, "no archive folder given"},
        {"missing --date 2027-05-02 --time 09:00", false, "missing: no such folder"},
        {"plain.txt --date 2027-05-02 --time 09:00", false, "plain.txt: is not a folder"},
        {"--date 2027-05-02 --time 09:00 --settings none.ini", true, "none.ini"},
        {"--date 2027-05-02 --time 09:00 --frames-at 10", true, "--frames-at needs --out"},
        {"--date 2027-05-02 --time 09:00 --out frames", true, "--out needs --frames-at"},
        {"--date 2027-05-02 --time 09:00 --frames-at 10,,12 --out f", true, "--frames-at 10,,12"},
        {"--date 2027-05-02 --time 09:00 --frames-at 0 --out f", true, "--frames-at 0"},
        {"--date 2027-05-02 --time 09:00 --frames-at 24:00 --out f", true, "--frames-at 24:00"},
    };
    for (const Case& c : cases) {
        const Ended ended = Run(c.arguments, c.withFolder);
        EXPECT_EQ(ended.status, 2) << c.arguments;
        EXPECT_EQ(ended.out, "") << c.arguments;
        EXPECT_NE(ended.err.find("islandtrace: " + c.message), std::string::npos)
            << c.arguments << "\n"
            << ended.err;
    }
    EXPECT_FALSE(fs::exists(folder_ / "frames"));
}

TEST_F(IslandTrace, WritesTheFramesAskedForByNumberAndTime) {
    const Ended ended = Run(
        "--date 2027-05-02 --time 09:00 --settings settings.ini --frames-at 40,09:01 --out shots");
    ASSERT_EQ(ended.status, 0) << ended.err;
    // Frame 40 by number; 09:01 is a minute of 50 ms frames after the start.
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder_ / "shots"))
        written.insert(entry.path().filename().string());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(*written.begin(), "frame_0000040.png");
    const std::string second = *written.rbegin();
    const long frame = std::stol(second.substr(6, 7));
    EXPECT_GE(frame, 1150);
    EXPECT_LE(frame, 1250);
    for (const std::string& name : written) {
        const std::string head = ReadText(folder_ / "shots" / name).substr(0, 8);
        EXPECT_EQ(head, "\x89PNG\r\n\x1a\n") << name;
    }
}

// The sanitizers slow the run down about forty times (an hour of island time takes 85 s instead of
// 2 s), so there the week is cut to the two hours around one midnight: the date still changes and
// the story still moves on, and the leak check at the end of the process still sees every day's
// memory come back. The peak resident memory is no measure there (freed memory is held back on
// purpose), so only the plain build checks it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A week of island time: every planned day is numbered in turn, the calendar moves through the
// dates and the story days advance, and the peak memory after the first day stays where it was.
TEST_F(IslandTrace, SimulatedWeek) {
    const Ended ended =
        Run(kSanitized ? "--date 2027-05-02 --time 23:00 --settings settings.ini --hours 2"
                       : "--date 2027-05-02 --time 09:00 --settings settings.ini --hours 168");
    ASSERT_EQ(ended.status, 0) << ended.err;
    const std::vector<std::string> lines = Lines(ended.out);
    const std::vector<int> days = PlannedDays(lines);
    ASSERT_GT(days.size(), 7u);
    for (size_t index = 0; index < days.size(); ++index)
        ASSERT_EQ(days[index], static_cast<int>(index) + 1);

    std::vector<std::string> dates;
    std::vector<int> storyDays;
    std::vector<long> peaks;
    for (const std::string& line : lines) {
        int frame = 0, story = 0, due = 0;
        char date[16] = "";
        if (std::sscanf(line.c_str(), "frame %d calendar: story day %d, episode %d due, date %10s",
                        &frame, &story, &due, date) == 4) {
            const bool newDate = dates.empty() || dates.back() != date;
            if (newDate) dates.push_back(date);
            // The story day moves on only with the date, one day at a time.
            if (!storyDays.empty() && story != storyDays.back()) {
                EXPECT_EQ(story, storyDays.back() + 1) << line;
                EXPECT_TRUE(newDate) << line;
            }
            if (storyDays.empty() || story != storyDays.back()) storyDays.push_back(story);
        }
        int day = 0;
        long peak = 0;
        if (std::sscanf(line.c_str(), "day %d end: peak %ld kB", &day, &peak) == 2)
            peaks.push_back(peak);
    }
    ASSERT_FALSE(storyDays.empty());
    EXPECT_EQ(storyDays.front(), 3);
    ASSERT_EQ(peaks.size(), days.size() - 1);
    if (kSanitized) {
        EXPECT_EQ(dates, (std::vector<std::string>{"2027-05-02", "2027-05-03"}));
        EXPECT_GE(storyDays.size(), 2u) << "the story should move on with the date";
        return;
    }
    // 2 May to 8 May, and the morning of the 9th.
    EXPECT_EQ(dates.size(), 8u);
    EXPECT_GE(storyDays.size(), 4u) << "the story should move on with the dates";
    // The peak is what the process reached so far: it only grows when a day needs more than any
    // day before. After the first day it stays within a small slack.
    const long slack = std::max(1024L, peaks[0] / 20);
    EXPECT_LE(peaks.back(), peaks[0] + slack)
        << "first " << peaks[0] << " kB, last " << peaks.back() << " kB";
}

}  // namespace
