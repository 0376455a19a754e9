// playscene: plays one scene of a scene script from an archive on the headless device, with the
// engine's surfaces, frame-script layer and scene interpreter, in virtual time.
//   playscene DIR SCRIPT.ADS SCENE [--ticks N] [--frames-every K --out FOLDER] [--sound-log FILE]
// Exit status: 0 the scene ended, 1 still busy at the tick limit, 2 bad input.
#include <winapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/sounds.h"
#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ads.h"
#include "platform/headless.h"

namespace {

constexpr const char* kUsage =
    "usage: playscene DIR SCRIPT.ADS SCENE [--ticks N] [--frames-every K --out FOLDER]\n"
    "                 [--sound-log FILE] [--trace]\n"
    "Plays scene SCENE of SCRIPT.ADS from the archive (or loose files) in DIR until it is over,\n"
    "or for N scene ticks (default 18750, five minutes), and prints how many frames it took.\n"
    "  --frames-every K --out FOLDER   write every K-th frame of the window as "
    "FOLDER/frame_NNNNN.png\n"
    "  --sound-log FILE                write a line per sound played (ms since the start)\n"
    "  --trace                         print every instruction run to standard error\n"
    "Exit status: 0 the scene ended, 1 it was still busy at the limit, 2 bad input.\n";

constexpr uint32_t kDefaultTicks = 18750;
constexpr UINT kFrameTimer = 1;
constexpr UINT kFrameMs = 50;

struct Options {
    std::string dir, script, out, soundLog;
    int16_t scene = 0;
    uint32_t ticks = kDefaultTicks;
    long framesEvery = 0;
    bool trace = false;
};

struct Run {
    Options options;
    uint32_t startTicks = 0;
    uint64_t startMs = 0;
    long frames = 0;
    bool ended = false;
    bool captureFailed = false;
};
Run g_run;

bool ParseLong(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    value = v;
    return true;
}

bool ParseArguments(int argc, char** argv, Options& o) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long v = 0;
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--ticks") {
            const char* t = next();
            if (!t || !ParseLong(t, 1, 0x7FFFFFFF, v)) return false;
            o.ticks = static_cast<uint32_t>(v);
        } else if (a == "--frames-every") {
            const char* t = next();
            if (!t || !ParseLong(t, 1, 0x7FFFFFFF, v)) return false;
            o.framesEvery = v;
        } else if (a == "--out") {
            const char* t = next();
            if (!t) return false;
            o.out = t;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--sound-log") {
            const char* t = next();
            if (!t) return false;
            o.soundLog = t;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            if (positional == 2 && ParseLong(a.c_str(), -32768, 32767, v)) {
                o.scene = static_cast<int16_t>(v);
                ++positional;
                continue;
            }
            return false;
        } else if (positional == 0) {
            o.dir = a;
            ++positional;
        } else if (positional == 1) {
            o.script = a;
            ++positional;
        } else if (positional == 2 && ParseLong(a.c_str(), -32768, 65535, v)) {
            o.scene = static_cast<int16_t>(v);
            ++positional;
        } else {
            return false;
        }
    }
    if (positional != 3) return false;
    if ((o.framesEvery > 0) != !o.out.empty()) return false;
    return true;
}

void Frame(HWND hwnd) {
    Run& r = g_run;
    TickRun();
    AdsRunFrame();
    FlushFrameUpdates();
    ++r.frames;
    if (r.options.framesEvery > 0 && r.frames % r.options.framesEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05ld.png", r.frames);
        const std::string path = (std::filesystem::path(r.options.out) / name).string();
        if (!platform::headless::CaptureScreen(path.c_str())) r.captureFailed = true;
    }
    if (!AdsSceneBusy(r.options.scene)) {
        r.ended = true;
        KillTimer(hwnd, kFrameTimer);
        PostQuitMessage(0);
    } else if (SceneTicks - r.startTicks >= r.options.ticks) {
        KillTimer(hwnd, kFrameTimer);
        PostQuitMessage(0);
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kFrameTimer) {
        Frame(hwnd);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The number of the sound whose wave file these bytes are, or 0.
int SoundNumber(const platform::headless::SoundPlay& play) {
    for (int n = 1; n <= kSoundCount; ++n) {
        const void* data = SoundData(n);
        if (data && play.data.size() == play.bytes &&
            std::memcmp(data, play.data.data(), play.bytes) == 0) {
            return n;
        }
    }
    return 0;
}

bool WriteSoundLog(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    for (const auto& play : platform::headless::Sounds()) {
        std::fprintf(file, "%llu ms sound %d %zu bytes%s\n",
                     static_cast<unsigned long long>(play.timeMs - g_run.startMs),
                     SoundNumber(play), play.bytes, play.cutOff ? " cut off" : "");
    }
    return std::fclose(file) == 0;
}

bool SceneExists(int slot, int16_t scene) {
    const AdsScript* script = AdsScriptInSlot(slot);
    for (int k = 0; script && k < script->sceneCount; ++k) {
        if (script->scenes[k].number == scene) return true;
    }
    return false;
}

int Fail(const char* format, const std::string& what) {
    std::fprintf(stderr, "playscene: ");
    std::fprintf(stderr, format, what.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

// The headless device can start a program through its WinMain; playscene drives the device itself
// and has none to start.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options& o = g_run.options;
    if (!ParseArguments(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(o.dir, ec)) return Fail("%s is not a folder", o.dir);
    if (!o.out.empty()) {
        std::filesystem::create_directories(o.out, ec);
        if (!std::filesystem::is_directory(o.out, ec)) {
            return Fail("cannot make the folder %s", o.out);
        }
        o.out = std::filesystem::absolute(o.out).string();
    }
    if (!o.soundLog.empty()) o.soundLog = std::filesystem::absolute(o.soundLog).string();

    platform::headless::Options device;
    device.width = kSceneWidth;
    device.height = kSceneHeight;
    device.programName = "playscene";
    platform::headless::Start(device);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PlaySceneWindow";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA("PlaySceneWindow", "playscene", WS_POPUP | WS_VISIBLE, 0, 0,
                              kSceneWidth, kSceneHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd || !SetCurrentDirectoryA(o.dir.c_str()) || !SurfacesOpen(2)) {
        platform::headless::Stop();
        return Fail("cannot set up the scene in %s", o.dir);
    }
    SurfacesSetDrawWindow(hwnd);
    SurfacesSetWindowSize(kSceneWidth, kSceneHeight);

    // What the engine's start-up prepares before the first scene.
    if (Palette* palette = PaletteLoad("PAKKMAIN.PAL")) {
        PaletteApply(palette);
        PaletteFree(palette);
    }
    SpriteSheet* walking = SheetLoad("PAKKWALK.BMP", true);
    TtmSetWalkingSheet(walking);
    TickStart(13);
    TickAdd(OnSceneTick, 4);
    AdsInit();
    LoadSoundsSwitched(true);
    if (o.trace) SetTraceSink(TraceToStandardError);

    int result = 2;
    const int slot = AdsLoad(o.script.c_str());
    if (!slot) {
        Fail("cannot load %s (or a frame script it names)", o.script);
    } else if (AdsSelect(slot) != slot || !SceneExists(slot, o.scene)) {
        Fail("%s has no such scene", o.script);
    } else {
        AdsStartScene(o.scene);
        g_run.startTicks = SceneTicks;
        g_run.startMs = platform::headless::Now();
        SetTimer(hwnd, kFrameTimer, kFrameMs, nullptr);
        platform::headless::RunFor(0xFFFFFFFFull);
        const uint32_t ticks = SceneTicks - g_run.startTicks;
        std::printf("playscene: scene %d of %s %s after %ld frames (%u scene ticks)\n", o.scene,
                    o.script.c_str(), g_run.ended ? "ended" : "was still busy", g_run.frames,
                    ticks);
        result = g_run.ended ? 0 : 1;
        if (g_run.captureFailed) {
            std::fprintf(stderr, "playscene: some frames could not be written to %s\n",
                         o.out.c_str());
            result = 2;
        }
        if (!o.soundLog.empty() && !WriteSoundLog(o.soundLog)) {
            std::fprintf(stderr, "playscene: cannot write %s\n", o.soundLog.c_str());
            result = 2;
        }
    }

    AdsUnloadAll();
    TtmSystemShutdown();
    TickStop();
    TtmSetWalkingSheet(nullptr);
    if (walking) SheetRelease(walking);
    SurfacesClose();
    DestroyWindow(hwnd);
    platform::headless::Stop();
    return result;
}
