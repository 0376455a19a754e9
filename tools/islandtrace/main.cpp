// islandtrace: runs tideplay's own start-up and frame loop on the headless device, in virtual time
// from a given local date and time, and prints what the island does, one line per event.
//   islandtrace DIR --date YYYY-MM-DD --time HH:MM [--start-time HHMM] [--settings FILE]
//               [--hours H] [--frames-at LIST --out FOLDER]
// Exit status: 0 a clean run, 1 the saver did not run its course, 2 bad input.
#include <stdlib.h>
#include <sys/resource.h>
#include <win_crt.h>
#include <winapi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/settings.h"
#include "engine/base/trace.h"
#include "engine/frame/frame.h"
#include "engine/island/story.h"
#include "platform/headless.h"
#include "platform/kernel/host_clock.h"
#include "tools/tool_io/tool_io.h"

namespace {

namespace fs = std::filesystem;
namespace hl = platform::headless;

constexpr const char* kUsage =
    "usage: islandtrace DIR --date YYYY-MM-DD --time HH:MM [--start-time HHMM]\n"
    "                   [--settings FILE] [--hours H] [--frames-at LIST --out FOLDER]\n"
    "Runs the island saver on the archive in DIR on the headless device, in virtual time from\n"
    "that local date and time, and prints one line per event: the random words discarded, each\n"
    "day planned, scenes started and over, walking legs, sounds, wipes, the episode, and the\n"
    "settings written at the end.\n"
    "  --start-time HHMM   the \"StartTime\" of the island day (default: the settings' value)\n"
    "  --settings FILE     start from these settings (the file itself is not changed)\n"
    "  --hours H           run H hours of island time (default: until the first day ends);\n"
    "                      the peak memory is printed at each day's end\n"
    "  --frames-at LIST    frames to write as PNG, by number or clock time: 120,14:30\n"
    "  --out FOLDER        where they go, as frame_NNNNNNN.png\n"
    "Exit status: 0 a clean run, 1 the saver did not run its course, 2 bad input.\n";

constexpr uint64_t kMsPerHour = 3600ull * 1000;
constexpr int kMaxHours = 24 * 366;
// A day that has not ended after this long never will: the run stops and says so.
constexpr uint64_t kFirstDayLimitMs = 24 * kMsPerHour;
// Time the saver gets past the end of the run to close and write its settings.
constexpr uint64_t kClosingMs = 60 * 1000;

struct Capture {
    bool byTime = false;
    long frame = 0;         // by number
    int clockMinutes = 0;   // by time: the minute of the day
    uint64_t offsetMs = 0;  // by time: ms after the start of the run
    bool done = false;
};

struct Options {
    std::string dir, settings, out;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    bool dateGiven = false, timeGiven = false;
    int startTime = -1;  // -1: the settings' value
    int hours = 0;       // 0: until the first day ends
    std::vector<Capture> captures;
    bool capturesGiven = false;
};

struct Run {
    Options options;
    fs::path privateFolder;  // the saver's own Windows and temporary folders
    fs::path staging;        // a private folder inside the frames folder
    uint64_t startMs = 0;
    long frame = 0;
    int daysPlanned = 0;
    bool ending = false;
    std::string captureError;
};
Run g_run;

// ---- arguments --------------------------------------------------------------------------------

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool ParseDate(const std::string& text, Options& o) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return false;
    o.year = std::stoi(y);
    o.month = std::stoi(m);
    o.day = std::stoi(d);
    // The engine's calendar keeps years as 16-bit numbers, and the clock counts from 1970.
    if (o.year < 1970 || o.month < 1 || o.month > 12) return false;
    return o.day >= 1 && o.day <= DaysInMonth(o.year, o.month);
}

// "HH:MM", 00:00 to 23:59.
bool ParseClock(const std::string& text, int& hour, int& minute) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() - colon != 3)
        return false;
    const std::string h = text.substr(0, colon), m = text.substr(colon + 1);
    if (!AllDigits(h) || !AllDigits(m)) return false;
    hour = std::stoi(h);
    minute = std::stoi(m);
    return hour < 24 && minute < 60;
}

// "HHMM" as "StartTime" writes it: hours x 100 + minutes, 0 to 2359.
bool ParseStartTime(const std::string& text, int& value) {
    if (!AllDigits(text) || text.size() > 4) return false;
    value = std::stoi(text);
    return value / 100 < 24 && value % 100 < 60;
}

bool ParseCaptures(const std::string& list, std::vector<Capture>& captures) {
    std::stringstream items(list);
    std::string item;
    bool any = false;
    while (std::getline(items, item, ',')) {
        Capture capture;
        int hour = 0, minute = 0;
        if (AllDigits(item) && item.size() <= 9) {
            capture.frame = std::stol(item);
            if (capture.frame < 1) return false;
        } else if (ParseClock(item, hour, minute)) {
            capture.byTime = true;
            capture.clockMinutes = hour * 60 + minute;
        } else {
            return false;
        }
        captures.push_back(capture);
        any = true;
    }
    return any && list.back() != ',';
}

// Parses the command line; on bad input returns false with *error naming what was wrong.
bool ParseArguments(int argc, char** argv, Options& o, std::string* error) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool takesValue = a == "--date" || a == "--time" || a == "--start-time" ||
                                a == "--settings" || a == "--hours" || a == "--frames-at" ||
                                a == "--out";
        if (takesValue) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            const std::string v = argv[++i];
            if (a == "--date") {
                if (!ParseDate(v, o)) {
                    *error = "--date " + v + ": not a date of the form YYYY-MM-DD";
                    return false;
                }
                o.dateGiven = true;
            } else if (a == "--time") {
                if (!ParseClock(v, o.hour, o.minute)) {
                    *error = "--time " + v + ": not a time of day of the form HH:MM";
                    return false;
                }
                o.timeGiven = true;
            } else if (a == "--start-time") {
                if (!ParseStartTime(v, o.startTime)) {
                    *error = "--start-time " + v + ": not a time of day of the form HHMM";
                    return false;
                }
            } else if (a == "--settings") {
                o.settings = v;
            } else if (a == "--hours") {
                if (!AllDigits(v) || v.size() > 5 || std::stoi(v) < 1 || std::stoi(v) > kMaxHours) {
                    *error = "--hours " + v + ": not a whole number of hours from 1 to " +
                             std::to_string(kMaxHours);
                    return false;
                }
                o.hours = std::stoi(v);
            } else if (a == "--frames-at") {
                if (!ParseCaptures(v, o.captures)) {
                    *error = "--frames-at " + v +
                             ": not a list of frame numbers and HH:MM times, separated by commas";
                    return false;
                }
                o.capturesGiven = true;
            } else {
                o.out = v;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else if (positional++ == 0) {
            o.dir = a;
        } else {
            *error = "more than one folder: " + a;
            return false;
        }
    }
    if (o.dir.empty())
        *error = "no archive folder given";
    else if (!o.dateGiven)
        *error = "--date is missing";
    else if (!o.timeGiven)
        *error = "--time is missing";
    else if (o.capturesGiven && o.out.empty())
        *error = "--frames-at needs --out FOLDER";
    else if (!o.capturesGiven && !o.out.empty())
        *error = "--out needs --frames-at LIST";
    return error->empty();
}

// ---- the run ----------------------------------------------------------------------------------

uint64_t ElapsedMs() {
    return hl::Now() - g_run.startMs;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on this system
}

// The day line: the day's number in this run, the island slot and holiday it was planned for and
// its queue of table entries, the closing one last.
void PrintDay() {
    ++g_run.daysPlanned;
    std::string line = "day " + std::to_string(g_run.daysPlanned) + ": slot " +
                       std::to_string(Story.slot) + " holiday " + std::to_string(Story.holiday) +
                       " queue";
    for (int index = 0; index < Story.plan.queued; ++index)
        line += " " + std::to_string(Story.plan.queue[index]);
    std::printf("%s\n", line.c_str());
    std::printf("frame %ld calendar: story day %d, episode %d due, date %04d-%02d-%02d%s\n",
                g_run.frame, Settings.numDays, Settings.introduction, Settings.currentYear,
                Settings.currentMonth, Settings.currentDay,
                Story.plan.episodeState == EpisodeState::Planned ? ", the episode is planned" : "");
}

// The engine's trace, cut down to the events: the start-up's random draws and memory notes, the
// story's and the walk's events and the sounds. Every instruction the script layers trace is
// left out.
void TraceSink(const char* line) {
    const std::string text = line;
    if (text.find("New Scene") != std::string::npos) {
        PrintDay();
        return;
    }
    if (text.starts_with("random: ")) {
        std::printf("%s\n", line);
        return;
    }
    for (const char* prefix : {"story: ", "walk: ", "sound: ", "Unable to load", "Insufficent"}) {
        if (text.starts_with(prefix)) {
            std::printf("frame %ld %s\n", g_run.frame, line);
            return;
        }
    }
}

// A frame is captured in the private staging folder, where nothing else can stand, and renamed
// into the frames folder: a link already standing at its name is replaced, never followed.
void CaptureFrame() {
    Run& run = g_run;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%07ld.png", run.frame);
    const fs::path staged = run.staging / name;
    const fs::path path = fs::path(run.options.out) / name;
    std::string error;
    if (!hl::CaptureScreen(staged.c_str())) {
        error = tool_io::FileError(path, "cannot write the picture: " + tool_io::SystemReason());
    } else if (std::rename(staged.c_str(), path.c_str()) != 0) {
        error = tool_io::FileError(path, tool_io::SystemReason());
    }
    if (!error.empty()) {
        std::error_code ignored;
        fs::remove(staged, ignored);
        if (run.captureError.empty()) run.captureError = error;
        return;
    }
    std::printf("frame %ld written to %s\n", run.frame, path.c_str());
}

void CaptureDue() {
    bool due = false;
    for (Capture& capture : g_run.options.captures) {
        if (capture.done) continue;
        if (capture.byTime ? ElapsedMs() >= capture.offsetMs : g_run.frame >= capture.frame) {
            capture.done = true;
            due = true;
        }
    }
    if (due) CaptureFrame();
}

// Ends the saver as a user would, with a key press; its window closes, the shutdown runs and the
// settings are written.
void EndTheRun() {
    g_run.ending = true;
    hl::KeyPress(VK_SPACE);
}

void PrintPeak(const char* what) {
    std::printf("day %d %s: peak %ld kB\n", g_run.daysPlanned, what, PeakKilobytes());
}

// The frame hook in place of the story step: the story step itself, with the frame counted,
// the day's end noticed and the frames asked for written.
void TracedFrame() {
    Run& run = g_run;
    if (run.ending) return;
    const bool multiDay = run.options.hours > 0;
    const bool dayOver = run.daysPlanned > 0 && Story.plan.queue[Story.current] == 0;
    if (dayOver) {
        // The sounds played are recorded by the device; a long run forgets them day by day.
        hl::ForgetSounds();
        if (multiDay) PrintPeak("end");
        if (!multiDay) {
            EndTheRun();
            return;
        }
    }
    if (multiDay && ElapsedMs() >= static_cast<uint64_t>(run.options.hours) * kMsPerHour) {
        PrintPeak("cut off at the end of the run");
        EndTheRun();
        return;
    }
    ++run.frame;
    StoryStep();
    CaptureDue();
}

// The saver's frame hook is the story step once its start-up has run; the tracer puts its own
// in its place when the first frame comes.
void WatchMessages(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message == WM_TIMER && hwnd == Frame.mainWindow && FrameHook == StoryStep)
        FrameHook = TracedFrame;
}

// The settings file the saver wrote, a line per key.
void PrintSettings() {
    const fs::path windows = g_run.privateFolder / "windows";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(windows, error)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name != kSettingsFile) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '[' || line.starts_with("SourceDir=")) continue;
            std::printf("settings written: %s\n", line.c_str());
        }
    }
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "islandtrace: %s\n", message.c_str());
    return 2;
}

// The saver's Windows and temporary folders, private to this run, with the settings to start
// from and the archive folder as "SourceDir".
std::string PrepareSaverFolders(const Options& o) {
    std::string pattern = (fs::temp_directory_path() / "islandtrace-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return "cannot make a private folder: " + tool_io::SystemReason();
    g_run.privateFolder = pattern;
    for (const char* name : {"windows", "temp"}) fs::create_directory(g_run.privateFolder / name);
    setenv("WINDIR", (g_run.privateFolder / "windows").c_str(), 1);
    setenv("TEMP", (g_run.privateFolder / "temp").c_str(), 1);
    // The trace goes to the tracer, not to standard error.
    unsetenv("TIDE_DEBUG");

    std::vector<uint8_t> settings;
    std::string error;
    if (!o.settings.empty() && !tool_io::ReadWholeFile(o.settings, &settings, &error, 1 << 20))
        return error;
    if (!tool_io::WriteWholeFile(g_run.privateFolder / "windows" / kSettingsFile, settings, &error))
        return error;

    // "SourceDir" in the engine's own form of the archive folder.
    const fs::path previous = fs::current_path();
    if (!SetCurrentDirectoryA(o.dir.c_str())) return tool_io::FileError(o.dir, "cannot enter it");
    char folder[260] = "";
    const bool named = _getcwd(folder, sizeof folder) != nullptr;
    fs::current_path(previous);
    if (!named) return tool_io::FileError(o.dir, "cannot name it");
    WritePrivateProfileStringA(kSettingsSection, "SourceDir", folder, kSettingsFile);
    if (o.startTime >= 0)
        WritePrivateProfileStringA(kSettingsSection, "StartTime",
                                   std::to_string(o.startTime).c_str(), kSettingsFile);
    return std::string();
}

std::string PrepareFolders(Options& o) {
    std::error_code error;
    const fs::file_status dir = fs::status(o.dir, error);
    if (!fs::exists(dir)) return tool_io::FileError(o.dir, "no such folder");
    if (!fs::is_directory(dir)) return tool_io::FileError(o.dir, "is not a folder");
    o.dir = fs::absolute(o.dir, error).string();
    if (!o.settings.empty()) {
        std::string why;
        if (!tool_io::CheckRegularFile(o.settings, &why)) return why;
    }
    if (!o.out.empty()) {
        std::error_code made;
        fs::create_directories(o.out, made);
        if (!fs::is_directory(o.out, error))
            return tool_io::FileError(
                o.out, "cannot make the folder: " + (made ? made.message() : "not a folder"));
        o.out = fs::absolute(o.out, error).string();
        std::string pattern = (fs::path(o.out) / ".islandtrace-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return tool_io::FileError(o.out,
                                      "cannot make a folder in it: " + tool_io::SystemReason());
        g_run.staging = pattern;
    }
    return std::string();
}

int IslandTraceMain(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options& o = g_run.options;
    std::string error;
    if (!ParseArguments(argc, argv, o, &error)) {
        Fail(error);
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Times to capture at count from the start of the run.
    for (Capture& capture : o.captures) {
        if (!capture.byTime) continue;
        const long minutes =
            (capture.clockMinutes - (o.hour * 60 + o.minute) + 24 * 60) % (24 * 60);
        capture.offsetMs = static_cast<uint64_t>(minutes) * 60 * 1000;
    }
    // The folders the run made go however it ends.
    struct Remover {
        ~Remover() {
            std::error_code ignored;
            if (!g_run.staging.empty()) fs::remove_all(g_run.staging, ignored);
            if (!g_run.privateFolder.empty()) fs::remove_all(g_run.privateFolder, ignored);
        }
    } remover;
    if (const std::string why = PrepareFolders(o); !why.empty()) return Fail(why);
    if (const std::string why = PrepareSaverFolders(o); !why.empty()) return Fail(why);

    hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
    platform::ClockSetLocalTime(o.year, o.month, o.day, o.hour, o.minute, 0);
    SetTraceSink(TraceSink);
    hl::SetMessageObserver(WatchMessages);
    g_run.startMs = hl::Now();
    const uint64_t runMs =
        o.hours > 0 ? static_cast<uint64_t>(o.hours) * kMsPerHour : kFirstDayLimitMs;
    const hl::ProgramResult result = hl::RunWinMain(TidePlayMain, "/s", runMs + kClosingMs);
    hl::SetMessageObserver(nullptr);
    SetTraceSink(nullptr);
    std::fflush(stdout);

    int status = 0;
    for (const hl::MessageBoxShown& box : hl::MessageBoxes()) {
        std::printf("message box: %s\n", box.text.c_str());
        status = 1;
    }
    PrintSettings();
    hl::Stop();
    std::fflush(stdout);
    if (result.reason == hl::EndReason::TimeLimit || result.reason == hl::EndReason::Idle) {
        std::fprintf(stderr, "islandtrace: the saver was still running at the end of the run%s\n",
                     o.hours > 0 ? "" : " (the first day did not end within 24 hours)");
        status = 1;
    } else if (!g_run.ending && status == 0) {
        std::fprintf(stderr, "islandtrace: the saver ended by itself after %ld frames\n",
                     g_run.frame);
        status = 1;
    }
    if (!g_run.captureError.empty()) {
        std::fprintf(stderr, "islandtrace: some frames could not be written; the first: %s\n",
                     g_run.captureError.c_str());
        status = 1;
    }
    for (const Capture& capture : o.captures) {
        if (capture.done) continue;
        if (capture.byTime)
            std::fprintf(stderr, "islandtrace: the run ended before %02d:%02d\n",
                         capture.clockMinutes / 60, capture.clockMinutes % 60);
        else
            std::fprintf(stderr, "islandtrace: the run ended before frame %ld\n", capture.frame);
        status = 1;
    }
    return status;
}

}  // namespace

// The headless device can start a program through its WinMain; islandtrace runs tideplay's entry
// itself and has none to start.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

int main(int argc, char** argv) {
    return tool_io::RunGuarded("islandtrace", IslandTraceMain, argc, argv);
}
