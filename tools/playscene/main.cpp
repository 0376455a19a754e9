// playscene: plays one scene of a scene script from an archive on the headless device, with the
// engine's surfaces, frame-script layer and scene interpreter, in virtual time: over an empty
// scene, or as a scene-table entry on its island as the story plays it.
//   playscene DIR SCRIPT.ADS SCENE [--ticks N] [--frames-every K --out FOLDER] [--sound-log FILE]
//   playscene DIR --entry N [--seed S] [--island-at X,Y] [the same options]
//   playscene --entries
// Exit status: 0 the scene ended, 1 still busy at the tick limit, 2 bad input.
#include <stdlib.h>
#include <winapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "engine/archive/archive_format.h"
#include "engine/base/bytes.h"
#include "engine/base/clock.h"
#include "engine/base/sounds.h"
#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/island/island.h"
#include "engine/island/story_tables.h"
#include "engine/scripts/ads.h"
#include "platform/headless.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/playscene/scene_stage.h"
#include "tools/tool_io/tool_io.h"

namespace {

constexpr const char* kUsage =
    "usage: playscene DIR SCRIPT.ADS SCENE [--ticks N] [--frames-every K --out FOLDER]\n"
    "                 [--sound-log FILE] [--trace]\n"
    "       playscene DIR --entry N [--seed S] [--island-at X,Y] [the same options]\n"
    "       playscene --entries\n"
    "Plays scene SCENE of SCRIPT.ADS from the archive (or loose files) in DIR over an empty\n"
    "scene until it is over, or for N scene ticks (default 18750, five minutes), and prints how\n"
    "many frames and scene ticks it took.\n"
    "  --entry N                       play scene-table entry N (1 to 79) instead: its script and\n"
    "                                  scene, on the island built for a day of that entry alone\n"
    "  --seed S                        the random words discarded first (0 to 65535, default 0)\n"
    "  --island-at X,Y                 the island body's top left corner there (289,279 is its\n"
    "                                  default place), when the entry lets it stand there\n"
    "  --frames-every K --out FOLDER   write every K-th frame of the window as "
    "FOLDER/frame_NNNNN.png\n"
    "  --frames-at LIST --out FOLDER   write the frames of the list (\"1,40,80\"; from 1) too\n"
    "  --entries                       print the scene table's entries that play a script\n"
    "  --sound-log FILE                write a line per sound played (ms since the start)\n"
    "  --trace                         print every instruction run to standard error\n"
    "Exit status: 0 the scene ended, 1 it was still busy at the limit, 2 bad input.\n";

// 18750 ticks at 16 ms each make 300000 ms, the five minutes the usage text names. The limit
// counts scene ticks, not frames.
constexpr uint32_t kDefaultTicks = 18750;
// Used only to turn the tick count into seconds for the closing report; it does not drive the
// clock.
constexpr uint32_t kSceneTickMs = 16;
constexpr UINT kFrameTimer = 1;
// The period asked of the timer behind Frame, in virtual milliseconds. It sets how often a frame
// is run, whereas the length of a run is limited in scene ticks.
constexpr UINT kFrameMs = 50;

// Filled by ParseArguments, then completed in place: PrepareFolders makes the paths absolute, and
// with a scene-table entry PlaySceneMain sets script and scene from the table.
struct Options {
    std::string dir, script, out, soundLog;
    int16_t scene = 0;
    uint32_t ticks = kDefaultTicks;
    // 0 means no regular capture. It combines with framesAt: a frame is written when either one
    // selects it.
    long framesEvery = 0;
    std::set<long> framesAt;
    bool trace = false;
    playscene::EntryStageOptions stage;  // stage.entry 0: the scene over an empty scene
};

// Held in one global because the window procedure is called by the device with no pointer to a
// run; Frame and CaptureFrame reach their state through it.
struct Run {
    Options options;
    std::filesystem::path staging;  // a private folder inside the frames folder
    uint32_t startTicks = 0;
    uint64_t startMs = 0;
    long frames = 0;
    // Stays false when the run stops at the tick limit, which is how the exit status tells 0 from
    // 1.
    bool ended = false;
    std::string captureError;  // the first frame that could not be written, and why
};
Run g_run;

// Accepts a decimal number only if it takes up the whole text: "12x" fails because strtol stops at
// the x, and an empty text fails on the first test. On failure value keeps what it held.
bool ParseLong(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    value = v;
    return true;
}

// Frame numbers from 1, separated by commas.
bool ParseFrameList(const char* text, std::set<long>& frames) {
    std::string list = text;
    // The <= lets one more pass run when the text ends in a comma or is empty, so that ParseLong
    // sees an empty piece and refuses it. For "1,40" start goes 0, 2, 5 and the loop ends; for
    // "1," it goes 0, 2 and the piece at 2 is empty.
    for (size_t start = 0; start <= list.size();) {
        // Without a further comma find returns npos, which min cuts back to the end of the text,
        // so the last piece needs no special case.
        const size_t comma = std::min(list.find(',', start), list.size());
        long frame = 0;
        if (!ParseLong(list.substr(start, comma - start).c_str(), 1, 0x7FFFFFFF, frame))
            return false;
        // A set, so a frame named twice is kept once and the list may come in any order.
        frames.insert(frame);
        start = comma + 1;
    }
    return true;
}

// "X,Y" with both in the 16-bit range.
bool ParsePlace(const char* text, playscene::IslandAt& at) {
    // Splits at the first comma; a second one, as in "1,2,3", is left in the Y part and makes
    // ParseLong refuse it.
    const char* comma = std::strchr(text, ',');
    if (!comma) return false;
    long x = 0, y = 0;
    const std::string first(text, comma);
    if (!ParseLong(first.c_str(), -32768, 32767, x) || !ParseLong(comma + 1, -32768, 32767, y))
        return false;
    // Written only once both halves have parsed, so a bad text leaves the caller's place as it
    // was.
    at = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return true;
}

// One pass in which options and plain arguments may be mixed in any order; the rules between
// options are checked after the loop, when all are known. On false, o may be partly filled and
// must not be used.
bool ParseArguments(int argc, char** argv, Options& o) {
    int positional = 0;
    bool seedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long v = 0;
        // Takes the following argument by moving i past it, so the loop does not see it again, or
        // gives null at the end of the line. The value may begin with a dash, as in "--island-at
        // -5,10".
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--ticks") {
            const char* t = next();
            if (!t || !ParseLong(t, 1, 0x7FFFFFFF, v)) return false;
            o.ticks = static_cast<uint32_t>(v);
        } else if (a == "--frames-every") {
            const char* t = next();
            if (!t || !ParseLong(t, 1, 0x7FFFFFFF, v)) return false;
            o.framesEvery = v;
        } else if (a == "--frames-at") {
            const char* t = next();
            if (!t || !ParseFrameList(t, o.framesAt)) return false;
        } else if (a == "--out") {
            const char* t = next();
            if (!t) return false;
            o.out = t;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--entry") {
            const char* t = next();
            if (!t || !ParseLong(t, 1, kSceneCount, v)) return false;
            o.stage.entry = static_cast<int>(v);
        } else if (a == "--seed") {
            const char* t = next();
            if (!t || !ParseLong(t, 0, 0xFFFF, v)) return false;
            o.stage.seed = static_cast<uint32_t>(v);
            // Recorded apart from the value because "--seed 0" equals the default, and a seed
            // without an entry must still be refused below.
            seedGiven = true;
        } else if (a == "--island-at") {
            const char* t = next();
            if (!t || !ParsePlace(t, o.stage.island)) return false;
            o.stage.forceIsland = true;
        } else if (a == "--sound-log") {
            const char* t = next();
            if (!t) return false;
            o.soundLog = t;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            // After DIR and SCRIPT, a text such as "-1" is a negative scene number and not an
            // option. Anywhere else an unknown word with a leading dash is an error.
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
    // An entry brings its own script and scene, so only DIR may be given with it. Without an entry
    // all three arguments are needed, and the seed and island place are refused.
    if (o.stage.entry != 0) {
        if (positional != 1) return false;
    } else if (positional != 3 || seedGiven || o.stage.forceIsland) {
        return false;
    }
    // Both sides must agree: choosing frames needs a folder to write them to, and a folder needs
    // some choice of frames.
    if ((o.framesEvery > 0 || !o.framesAt.empty()) != !o.out.empty()) return false;
    return true;
}

// A frame is captured in the private staging folder, where nothing else can stand, and renamed
// into the frames folder: a link already standing at its name is replaced, never followed.
void CaptureFrame(long frame) {
    Run& run = g_run;
    char name[32];
    // Padded to five digits so that names sort in frame order: frame 7 becomes frame_00007.png.
    // From 100000 on the name simply grows longer.
    std::snprintf(name, sizeof name, "frame_%05ld.png", frame);
    // The same file name serves in both folders; messages use the final path, since the staging
    // folder is gone when the run is over.
    const std::filesystem::path staged = run.staging / name;
    const std::filesystem::path path = std::filesystem::path(run.options.out) / name;
    std::string error;
    if (!platform::headless::CaptureScreen(staged.c_str())) {
        error = tool_io::FileError(path, "cannot write the picture: " + tool_io::SystemReason());
    } else if (std::rename(staged.c_str(), path.c_str()) != 0) {
        error = tool_io::FileError(path, tool_io::SystemReason());
    }
    // A failed capture does not stop the scene. The half-made picture is removed, and only the
    // first reason is kept, which PlaySceneMain reports after the run and turns into exit status
    // 2.
    if (!error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(staged, ignored);
        if (run.captureError.empty()) run.captureError = error;
    }
}

// One beat of the timer: advance the engine, count the frame, capture it if chosen, then decide
// whether to stop. Capturing comes before the stop test so that the last frame can be written too.
void Frame(HWND hwnd) {
    Run& run = g_run;
    if (run.options.stage.entry != 0) {
        // With an entry, this one call takes the place of the three engine steps used for a bare
        // scene.
        playscene::EntryFrame();
    } else {
        TickRun();
        AdsRunFrame();
        FlushFrameUpdates();
    }
    // Counted before the capture test, so the first frame is number 1, as --frames-at expects.
    ++run.frames;
    // The test for 0 guards the remainder against division by zero. With K = 3, frames 3, 6 and 9
    // are written; a frame that is also in the list is still captured once.
    if ((run.options.framesEvery > 0 && run.frames % run.options.framesEvery == 0) ||
        run.options.framesAt.count(run.frames)) {
        CaptureFrame(run.frames);
    }
    // Asked before the tick limit, so a scene that finishes on the very frame that reaches the
    // limit counts as ended.
    if (!AdsSceneBusy(run.options.scene)) {
        run.ended = true;
        KillTimer(hwnd, kFrameTimer);
        PostQuitMessage(0);
    } else if (SceneTicks - run.startTicks >= run.options.ticks) {
        KillTimer(hwnd, kFrameTimer);
        PostQuitMessage(0);
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // All playing happens inside this message: each timer beat runs one whole frame.
    if (message == WM_TIMER && wParam == kFrameTimer) {
        Frame(hwnd);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // Nothing is drawn here; the pair marks the window as painted. Without it the update
        // region would stay invalid and WM_PAINT would keep coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The number of the sound whose wave file these bytes are, or 0.
int SoundNumber(const platform::headless::SoundPlay& play) {
    // Stops at the first match, so if two numbers hold the same wave data the lower one is
    // reported.
    for (int n = 1; n <= kSoundCount; ++n) {
        const void* data = SoundData(n);
        if (data && play.data.size() == play.bytes &&
            std::memcmp(data, play.data.data(), play.bytes) == 0) {
            return n;
        }
    }
    return 0;
}

// Builds the log after the run from the device's list of plays, with times relative to the start
// of the scene: a play at 1500 ms in a run started at 300 ms is logged at 1200 ms. A run without
// sounds gives an empty file.
bool WriteSoundLog(const std::string& path, std::string* error) {
    std::string log;
    for (const auto& play : platform::headless::Sounds()) {
        char line[96];
        std::snprintf(line, sizeof line, "%llu ms sound %d %zu bytes%s\n",
                      static_cast<unsigned long long>(play.timeMs - g_run.startMs),
                      SoundNumber(play), play.bytes, play.cutOff ? " cut off" : "");
        log += line;
    }
    return tool_io::WriteWholeFile(
        path, std::span(reinterpret_cast<const uint8_t*>(log.data()), log.size()), error);
}

// Compares scene numbers, not positions in the script. An empty slot, with a null script, gives
// false because the loop never starts.
bool SceneExists(int slot, int16_t scene) {
    const AdsScript* script = AdsScriptInSlot(slot);
    for (int k = 0; script && k < script->sceneCount; ++k) {
        if (script->scenes[k].number == scene) return true;
    }
    return false;
}

// Returns the exit status for bad input, so a caller can print and leave in one statement; where
// cleanup must still follow, the value is stored or dropped instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "playscene: %s\n", message.c_str());
    return 2;
}

// ---- why a script did not load -------------------------------------------------------------

// The file of the folder whose name matches without regard to case, as the engine opens it.
std::filesystem::path LooseFile(const std::filesystem::path& dir, const std::string& name) {
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened yields no entries, and so an
    // empty path, not an exception. Names differing only in case match alike, and the directory's
    // own order picks between them.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (bytes::AsciiEqualNoCase(entry.path().filename().string(), name)) return entry.path();
    }
    return {};
}

// Where the engine looked for a member it could not open, and what stands there: a loose file of
// the folder first, then the archive. Empty when the member can be read after all.
std::string WhyNotOpened(const std::filesystem::path& dir, const std::string& name) {
    std::string error;
    const std::filesystem::path loose = LooseFile(dir, name);
    // A loose file settles the matter by itself: the archive is not looked at, even if it has a
    // member of that name.
    if (!loose.empty()) {
        return tool_io::CheckRegularFile(loose, &error) ? std::string() : error;
    }
    const std::string noFile = "no file of that name in " + dir.string();
    std::filesystem::path index = LooseFile(dir, archive_format::kIndexName);
    // Falls back to the plain index name so that the check below has a path to name in its message
    // when there is no index at all.
    if (index.empty()) index = dir / archive_format::kIndexName;
    if (!tool_io::CheckRegularFile(index, &error)) {
        return noFile + ", and no archive index (" + error + ")";
    }
    archive_tools::ArchiveListing listing;
    if (!archive_tools::ReadArchive(dir.string(), &listing, &error)) {
        return noFile + ", and the archive cannot be read: " + error;
    }
    for (const archive_tools::ArchiveEntry& entry : listing.entries) {
        if (!bytes::AsciiEqualNoCase(entry.name, name)) continue;
        std::vector<uint8_t> data;
        if (!archive_tools::ReadMember(dir.string(), listing, entry, &data, &error)) {
            return "its member of " + index.string() + " cannot be read: " + error;
        }
        // The member can be read here, so opening it is not explained by this search; WhyNotRead
        // then falls back to the engine's own fault text.
        return std::string();
    }
    return noFile + " and no member of that name in " + index.string();
}

// Why the member of that name did not load, given the engine's fault: a loose file in the way
// that is no regular file (the engine would read it for the member), where the engine looked for
// a member it could not open, or what the engine found wrong inside.
std::string WhyNotRead(const std::filesystem::path& dir, const std::string& name,
                       ScriptFault fault) {
    const std::filesystem::path loose = LooseFile(dir, name);
    std::string error;
    if (!loose.empty() && !tool_io::CheckRegularFile(loose, &error)) return error;
    if (fault == ScriptFault::CannotOpen) {
        const std::string why = WhyNotOpened(dir, name);
        if (!why.empty()) return why;
    }
    return ScriptFaultText(fault);
}

std::string WhyNotLoaded(const std::filesystem::path& dir, const std::string& name) {
    // The fault left in Ads says whose fault it was. For a frame script that failed, the search is
    // repeated for that file with its own fault, and the message names both its number and its
    // file.
    if (Ads.loadFault != ScriptFault::FrameScriptFailed) {
        return WhyNotRead(dir, name, Ads.loadFault);
    }
    const std::string frameScript = Ads.faultFrameScriptName;
    return "its frame script " + std::to_string(Ads.faultFrameScriptId) + " \"" + frameScript +
           "\": " + WhyNotRead(dir, frameScript, Ads.frameScriptFault);
}

// Checks the folders and prepares the frames folder. An empty text when all is well.
std::string PrepareFolders(Options& o) {
    std::error_code error;
    const std::filesystem::file_status dir = std::filesystem::status(o.dir, error);
    if (!std::filesystem::exists(dir)) {
        return tool_io::FileError(o.dir, error ? error.message() : "does not exist");
    }
    if (!std::filesystem::is_directory(dir)) return tool_io::FileError(o.dir, "is not a folder");
    // Absolute paths keep naming the same places even if the working directory changes before the
    // files are used.
    o.dir = std::filesystem::absolute(o.dir, error).string();
    if (!o.out.empty()) {
        std::error_code made;
        std::filesystem::create_directories(o.out, made);
        // The folder is judged by what stands there now, so one that already existed is accepted;
        // the error from making it only supplies the reason in the message.
        if (!std::filesystem::is_directory(o.out, error)) {
            return tool_io::FileError(
                o.out, "cannot make the folder: " + (made ? made.message() : "not a folder"));
        }
        o.out = std::filesystem::absolute(o.out, error).string();
        std::string pattern = (std::filesystem::path(o.out) / ".playscene-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself with a unique ending, which is why it gets
        // a writable buffer and why pattern holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data())) {
            return tool_io::FileError(o.out,
                                      "cannot make a folder in it: " + tool_io::SystemReason());
        }
        // Set only after the folder was really made, because the cleanup in PlaySceneMain deletes
        // whatever this names, with all its contents.
        g_run.staging = pattern;
    }
    if (!o.soundLog.empty()) o.soundLog = std::filesystem::absolute(o.soundLog, error).string();
    return std::string();
}

// One line per entry that plays a script, for scripts that go through the scenes of a file.
void PrintEntries() {
    for (int entry = 1; entry <= kSceneCount; ++entry) {
        const char* script = playscene::EntryScriptName(entry);
        if (!script) continue;
        // The table is indexed by the entry number itself, with no shift by one, although entries
        // start at 1.
        const SceneEntry& e = SceneTable[static_cast<size_t>(entry)];
        std::printf("entry %d %s scene %d length %d from %d/%d to %d/%d flags 0x%X\n", entry,
                    script, e.scene, e.length, e.startSpot, e.startHeading, e.endSpot, e.endHeading,
                    static_cast<unsigned>(e.flags));
    }
}

// Before the window is open a failure returns at once. From then on every outcome runs on to the
// shared teardown at the end, so a new failure after that point should set result and not return.
int PlaySceneMain(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--entries") == 0) {
        PrintEntries();
        return 0;
    }
    Options& o = g_run.options;
    if (!ParseArguments(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (const std::string error = PrepareFolders(o); !error.empty()) return Fail(error);
    // The staging folder goes however the run ends.
    struct StagingRemover {
        ~StagingRemover() {
            std::error_code ignored;
            if (!g_run.staging.empty()) std::filesystem::remove_all(g_run.staging, ignored);
        }
    } stagingRemover;

    // The table's script and scene go into the options here, so loading, playing and reporting
    // below work the same way for both kinds of run.
    playscene::EntryStageOptions& stage = o.stage;
    if (stage.entry != 0) {
        const char* script = playscene::EntryScriptName(stage.entry);
        if (!script) {
            return Fail("entry " + std::to_string(stage.entry) + " plays no scene script");
        }
        o.script = script;
        o.scene = SceneTable[static_cast<size_t>(stage.entry)].scene;
    }

    std::string error;
    HWND hwnd = playscene::OpenSceneWindow(o.dir, WindowProc, &error);
    if (!hwnd) return Fail(error);
    if (o.trace) {
        SetTraceSink(TraceToStandardError);
    } else {
        TraceFromEnvironment();
    }
    // Stays null with an entry, so the teardown releases a sheet only when this function loaded
    // it.
    SpriteSheet* walking = nullptr;
    bool staged = true;
    if (stage.entry != 0) {
        staged = playscene::SetEntryStage(stage, &error);
        if (!staged) Fail(error);
    } else {
        walking = SheetLoad("PAKKWALK.BMP", true);
        TtmSetWalkingSheet(walking);
    }

    // Starts as bad input, so the failing branches below only have to print their message; a scene
    // that was played replaces it.
    int result = 2;
    const int slot = staged ? AdsLoad(o.script.c_str()) : 0;
    // Left empty because the reason was already printed when the stage could not be set; the
    // branch keeps the slot of 0 from being reported as a load failure.
    if (!staged) {
    } else if (!slot) {
        Fail("cannot load " + o.script + ": " + WhyNotLoaded(o.dir, o.script));
    } else if (AdsSelect(slot) != slot || !SceneExists(slot, o.scene)) {
        Fail(stage.entry != 0 ? o.script + " has no scene " + std::to_string(o.scene) + " (entry " +
                                    std::to_string(stage.entry) + ")"
                              : o.script + " has no such scene");
    } else {
        if (stage.entry != 0) {
            const playscene::IslandAt at = playscene::IslandNow();
            std::printf(
                "playscene: entry %d is scene %d of %s; island at %d,%d, variant %d, "
                "seed %u\n",
                stage.entry, o.scene, o.script.c_str(), at.x, at.y, Island.plan.variant,
                stage.seed);
        }
        AdsStartScene(o.scene);
        // Both starting points are read after the scene is started and before the timer is set, so
        // the report and the sound log count from the start of the scene and leave out loading.
        g_run.startTicks = SceneTicks;
        g_run.startMs = platform::headless::Now();
        SetTimer(hwnd, kFrameTimer, kFrameMs, nullptr);
        // The span, about 49 days of virtual time, is only an upper bound; the run normally ends
        // when Frame posts the quit message.
        platform::headless::RunFor(0xFFFFFFFFull);
        // Shown as seconds with two decimals by whole-number arithmetic: 95 ticks are 1520 ms,
        // giving 1 and 520 / 10 = 52, printed as 1.52 s.
        const uint32_t ticks = SceneTicks - g_run.startTicks;
        std::printf("playscene: scene %d of %s %s after %ld frames (%u scene ticks, %u.%02u s)\n",
                    o.scene, o.script.c_str(), g_run.ended ? "ended" : "was still busy",
                    g_run.frames, ticks, ticks * kSceneTickMs / 1000,
                    ticks * kSceneTickMs % 1000 / 10);
        result = g_run.ended ? 0 : 1;
        // A lost picture outweighs how the scene ended: the status becomes 2 even after a full
        // run. The sound log is still written afterwards, so both problems can be reported.
        if (!g_run.captureError.empty()) {
            result = Fail("some frames could not be written; the first: " + g_run.captureError);
        }
        if (!o.soundLog.empty() && !WriteSoundLog(o.soundLog, &error)) {
            result = Fail("cannot write the sound log " + error);
        }
    }

    SetTraceSink(nullptr);
    if (stage.entry != 0) playscene::ClearEntryStage();
    // The frame-script layer lets go of the sheet before it is released, so it is not left
    // pointing at a freed one.
    TtmSetWalkingSheet(nullptr);
    if (walking) SheetRelease(walking);
    playscene::CloseSceneWindow(hwnd);
    return result;
}

}  // namespace

// The headless device can start a program through its WinMain; playscene drives the device itself
// and has none to start.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

int main(int argc, char** argv) {
    return tool_io::RunGuarded("playscene", PlaySceneMain, argc, argv);
}
