// A whole island day of the saver on the island fixture archive, run through tideplay's own
// entry, start-up and frame loop on the headless device, and measured in real time:
// - one engine frame (the story step: the day's planning when due, the island animation, the walk
//   or the scene's scripts, the holiday redraw and the flush of the frame's updates), median and
//   99th percentile over every frame of the day, against one memcpy of the 640 x 480 scene at the
//   surfaces' 32 bits per pixel, measured in the same run;
// - the start-up: from EngineStart to the end of the first frame, the one that shows the island;
// - the process's peak resident memory.
// Targets: median frame below 2 x the scene copy, start-up below 50 ms, peak below 16 MB.
#include <stdlib.h>
#include <sys/resource.h>
#include <winapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/settings.h"
#include "engine/frame/frame.h"
#include "engine/graphics/surfaces.h"
#include "engine/island/story.h"
#include "platform/headless.h"
#include "platform/kernel/host_clock.h"
#include "support/island_archive.h"

namespace {

namespace fs = std::filesystem;
namespace hl = platform::headless;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kDayLimitMs = 24ull * 3600 * 1000;

struct DayRun {
    std::vector<double> frameUs;
    Clock::time_point startUp{};
    double startUpMs = -1;
    int daysPlanned = 0;
    bool ending = false;
};
DayRun g_day;

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The story step, timed; the run ends when the first day has run out.
void TimedFrame() {
    DayRun& day = g_day;
    if (day.ending) return;
    if (day.daysPlanned > 0 && Story.plan.queue[Story.current] == 0) {
        day.ending = true;
        hl::KeyPress(VK_SPACE);
        return;
    }
    const Clock::time_point begin = Clock::now();
    StoryStep();
    const Clock::time_point end = Clock::now();
    day.frameUs.push_back(Microseconds(end - begin));
    if (day.daysPlanned == 0) {
        day.daysPlanned = 1;
        day.startUpMs = Microseconds(end - day.startUp) / 1000;
    }
}

void Watch(HWND hwnd, UINT message, WPARAM, LPARAM) {
    // The start-up runs when the saver window gets its WM_USER.
    if (message == WM_USER && hwnd == Frame.mainWindow) g_day.startUp = Clock::now();
    if (message == WM_TIMER && hwnd == Frame.mainWindow && FrameHook == StoryStep)
        FrameHook = TimedFrame;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    return values[index];
}

// The median of many copies of the whole scene, spread over the same kind of run.
double SceneCopyMedianUs() {
    std::vector<uint32_t> from(static_cast<size_t>(kSceneWidth) * kSceneHeight, 0x00336699);
    std::vector<uint32_t> to(from.size());
    std::vector<double> times;
    for (int copy = 0; copy < 2000; ++copy) {
        const Clock::time_point begin = Clock::now();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        asm volatile("" : : "r"(to.data()) : "memory");
        times.push_back(Microseconds(Clock::now() - begin));
    }
    return Percentile(times, 0.5);
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// The headless device can start a program through its WinMain; this runs tideplay's entry itself.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

int main() {
    std::string pattern = (fs::temp_directory_path() / "bench-island-day-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("bench_island_day: cannot make a folder");
        return 1;
    }
    const fs::path folder = pattern;
    for (const char* name : {"windows", "temp", "data"}) fs::create_directory(folder / name);
    setenv("WINDIR", (folder / "windows").c_str(), 1);
    setenv("TEMP", (folder / "temp").c_str(), 1);
    unsetenv("TIDE_DEBUG");
    std::string error;
    if (!test_support::WriteIslandArchive(folder / "data", &error)) {
        std::fprintf(stderr, "bench_island_day: %s\n", error.c_str());
        return 1;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(folder / "data");
    char source[260] = "";
    GetCurrentDirectoryA(sizeof source, source);
    fs::current_path(previous);
    WritePrivateProfileStringA(kSettingsSection, "SourceDir", source, kSettingsFile);
    WritePrivateProfileStringA(kSettingsSection, "StartTime", "900", kSettingsFile);

    hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
    platform::ClockSetLocalTime(2027, 5, 2, 9, 0, 0);
    hl::SetMessageObserver(Watch);
    const hl::ProgramResult result = hl::RunWinMain(TidePlayMain, "/s", kDayLimitMs);
    hl::SetMessageObserver(nullptr);
    const bool clean = g_day.ending && !hl::MessageBoxes().size();
    hl::Stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!clean || g_day.frameUs.empty()) {
        std::fprintf(stderr, "bench_island_day: the day did not run to its end (reason %d)\n",
                     static_cast<int>(result.reason));
        return 1;
    }

    const double copyUs = SceneCopyMedianUs();
    const double medianUs = Percentile(g_day.frameUs, 0.5);
    const double p99Us = Percentile(g_day.frameUs, 0.99);
    const long peak = PeakKilobytes();
    std::printf("island day: %zu frames\n", g_day.frameUs.size());
    std::printf(
        "frame: median %.1f us, 99th percentile %.1f us; whole-scene memcpy %.1f us; "
        "ratio median/copy %.2f (target < 2), 99th/copy %.2f\n",
        medianUs, p99Us, copyUs, medianUs / copyUs, p99Us / copyUs);
    std::printf("start-up: EngineStart to the first island frame %.1f ms (target < 50)\n",
                g_day.startUpMs);
    std::printf("peak resident memory: %ld kB, %.1f MB (target < 16 MB)\n", peak, peak / 1024.0);
    return 0;
}
