// The scenes of the pack, each scripted scene-table entry played on its island (or on the plain
// stage of the episodes away from it) as the story plays it: the scene ends in about the time its
// length promises, it begins with him exactly as the walk leaves him standing at its start spot
// and leaves him as the walk will show him at its end spot, and nothing it draws falls outside
// the scene, wherever the island may stand for it; started again on the same loaded script, it
// plays to its end again.
#include <gtest/gtest.h>
#include <win_crt.h>
#include <winapi.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/clock.h"
#include "engine/frame/frame.h"
#include "engine/graphics/graphics.h"
#include "engine/island/island.h"
#include "engine/island/story.h"
#include "engine/island/story_tables.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ttm.h"
#include "pack_fixture.h"
#include "platform/headless.h"
#include "tools/playscene/scene_stage.h"

namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace {

// Every scripted entry of the table is checked; the idle entries have no script to play.
constexpr uint32_t kTickMs = 16;
constexpr uint64_t kFrameMs = 50;
// Seeds of the runs at the place the island build chooses, which look at his pictures too; the
// corners of the island's range get one run each, with seeds of their own.
constexpr uint32_t kSeeds[] = {1, 2};
constexpr uint32_t kExtremeSeedBase = 10;

std::vector<int> CheckedEntries() {
    std::vector<int> entries;
    for (int entry = 1; entry <= kSceneCount; ++entry)
        if (SceneTable[static_cast<size_t>(entry)].script != kIdleScript) entries.push_back(entry);
    return entries;
}

bool PlaysWithoutIsland(int entry) {
    return (SceneTable[static_cast<size_t>(entry)].flags & kSceneNoIsland) != 0;
}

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

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// What the frame scripts report drawn, in the frame being run.
struct Marks {
    int frame = 0;
    int drawnThisFrame = 0;
    std::vector<std::string> outside;  // the first few rectangles outside the scene
    int outsideCount = 0;
};
Marks g_marks;

void ObserveMark(int x, int y, int w, int h) {
    Marks& marks = g_marks;
    if (w <= 0 || h <= 0) return;
    ++marks.drawnThisFrame;
    if (x >= 0 && y >= 0 && x + w <= kSceneWidth && y + h <= kSceneHeight) return;
    if (++marks.outsideCount > 3) return;
    char text[96];
    std::snprintf(text, sizeof text, "frame %d: (%d, %d) %d x %d", marks.frame, x, y, w, h);
    marks.outside.push_back(text);
}

std::vector<uint32_t> ScreenIn(const Rect& r) {
    std::vector<uint32_t> pixels;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) pixels.push_back(hl::ScreenPixel(x, y));
    return pixels;
}

// The islander as the walk shows him standing at a spot, on this island: the pixels of his
// sprite's rectangle where he changes the picture (where the palm trunk stands in front of him,
// or his colour is the island's own, the picture does not tell him apart, and those pixels are
// left out).
struct Standing {
    int spot = 0, heading = 0;
    Rect rect;
    std::vector<bool> his;
    std::vector<uint32_t> pixels;

    // Empty when the picture shows him exactly so; else what differs.
    std::string Compare(const std::vector<uint32_t>& shown) const {
        int differ = 0, count = 0, first = -1;
        for (size_t i = 0; i < his.size(); ++i) {
            if (!his[i]) continue;
            ++count;
            if (shown[i] != pixels[i] && differ++ == 0) first = static_cast<int>(i);
        }
        if (count == 0) return "the walk's standing frame changes nothing on this island";
        if (differ == 0) return std::string();
        char text[200];
        std::snprintf(text, sizeof text,
                      "%d of his %d pixels of the standing frame at spot %d heading %d differ; "
                      "the first at (%d, %d) is 0x%06X, not 0x%06X",
                      differ, count, spot, heading, rect.x + first % rect.w,
                      rect.y + first / rect.w, shown[static_cast<size_t>(first)],
                      pixels[static_cast<size_t>(first)]);
        return text;
    }
};

// Draws him standing with the walking layer's own step and takes the picture; the screen and the
// surfaces are as they were afterwards (his rectangle is shown once more from the restored
// composite surface).
std::optional<Standing> StandingAt(int spot, int heading) {
    const WalkFrame* frame =
        WalkStandingFrame(static_cast<int16_t>(spot), static_cast<int16_t>(heading));
    const Sprite* sprite = frame ? SheetSprite(Walk.sheet, frame->SpriteNumber()) : nullptr;
    if (!sprite) return std::nullopt;
    Standing standing;
    standing.spot = spot;
    standing.heading = heading;
    standing.rect = {frame->x + Island.dx, frame->y + Island.dy, sprite->width, sprite->height};
    const std::vector<uint32_t> before = ScreenIn(standing.rect);
    WalkPlace(static_cast<int16_t>(spot), static_cast<int16_t>(heading));
    WalkTarget(static_cast<int16_t>(spot), static_cast<int16_t>(heading));
    WalkStep();
    FlushFrameUpdates();
    standing.pixels = ScreenIn(standing.rect);
    FlushFrameUpdates();
    WalkStepDelay = 0;
    for (size_t i = 0; i < before.size(); ++i)
        standing.his.push_back(before[i] != standing.pixels[i]);
    return standing;
}

struct RunOptions {
    int entry = 0;
    uint32_t seed = 0;
    std::optional<playscene::IslandAt> island;  // the place the build chooses, without
    bool pictures = true;                       // compare his first and last frames
};

// One play of an entry; every fault is reported as a failure naming the run.
void Play(const RunOptions& options) {
    const SceneEntry& entry = SceneTable[static_cast<size_t>(options.entry)];
    const std::string script = playscene::EntryScriptName(options.entry);
    std::string name = "entry " + std::to_string(options.entry) + " (" + script + " scene " +
                       std::to_string(entry.scene) + ", seed " + std::to_string(options.seed);
    ResetEngine();
    const fs::path previous = fs::current_path();
    std::string error;
    HWND window =
        playscene::OpenSceneWindow(content_test::PackDir().string(), DefWindowProcA, &error);
    ASSERT_NE(window, nullptr) << name << "): " << error;
    struct Closer {
        HWND window;
        fs::path previous;
        ~Closer() {
            TtmSetMarkObserver(nullptr);
            playscene::ClearEntryStage();
            playscene::CloseSceneWindow(window);
            ResetEngine();
            fs::current_path(previous);
        }
    } closer{window, previous};

    playscene::EntryStageOptions stage;
    stage.entry = options.entry;
    stage.seed = options.seed;
    if (options.island) {
        stage.forceIsland = true;
        stage.island = *options.island;
    }
    ASSERT_TRUE(playscene::SetEntryStage(stage, &error)) << name << "): " << error;
    const playscene::IslandAt at = playscene::IslandNow();
    name += PlaysWithoutIsland(options.entry)
                ? std::string(", no island)")
                : ", island at " + std::to_string(at.x) + "," + std::to_string(at.y) + ")";

    const int slot = AdsLoad(script.c_str());
    ASSERT_NE(slot, 0) << name << ": " << script << " does not load ("
                       << ScriptFaultText(Ads.loadFault) << ")";
    AdsSelect(slot);
    const AdsScript* loaded = AdsScriptInSlot(slot);
    ASSERT_TRUE(std::any_of(loaded->scenes, loaded->scenes + loaded->sceneCount,
                            [&](const AdsScene& s) { return s.number == entry.scene; }))
        << name << ": " << script << " has no scene " << static_cast<int>(entry.scene);

    // The walk's pictures of him, taken on the stage before the scene starts. A scene that may
    // leave him anywhere, or facing any way (0), is not held to an end picture.
    FlushFrameUpdates();
    std::optional<Standing> last, first;
    if (options.pictures && entry.endSpot != 0 && entry.endHeading != 0)
        last = StandingAt(entry.endSpot, entry.endHeading);
    if (options.pictures && entry.startSpot != 0)
        first = StandingAt(entry.startSpot, entry.startHeading);
    WalkPlace(entry.startSpot != 0 ? entry.startSpot : Walk.spot, entry.startHeading);

    // A run of the scene from its start. The second run starts it again on the script still
    // loaded, as the story does when the next entry of the day comes from the same file: the
    // scene is no longer fresh then, and must still play to its end in its time.
    for (int run = 0; run < 2; ++run) {
        const std::string which = run == 0 ? name : name + ", started again";
        const bool look = run == 0;
        g_marks = Marks{};
        TtmSetMarkObserver(ObserveMark);
        AdsStartScene(entry.scene);
        const uint32_t startTicks = SceneTicks;
        const uint32_t limitTicks = 2000u * entry.length / kTickMs + 1;
        std::vector<uint32_t> lastDrawn;  // his end rectangle in the last frame that drew anything
        bool ended = false;
        uint32_t ticks = 0;
        while (!ended && ticks <= limitTicks) {
            ++g_marks.frame;
            g_marks.drawnThisFrame = 0;
            hl::Advance(kFrameMs);
            playscene::EntryFrame();
            ended = !AdsSceneBusy(entry.scene);
            ticks = SceneTicks - startTicks;
            if (look && g_marks.frame == 1 && first) {
                const std::string fault = first->Compare(ScreenIn(first->rect));
                EXPECT_TRUE(fault.empty()) << which << ": on its first frame " << fault;
            }
            if (look && last && g_marks.drawnThisFrame > 0) lastDrawn = ScreenIn(last->rect);
        }

        EXPECT_EQ(g_marks.outsideCount, 0)
            << which << ": " << g_marks.outsideCount << " rectangles drawn outside the scene, "
            << "first " << content_test::Joined(g_marks.outside);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f s", ticks * kTickMs / 1000.0);
        ASSERT_TRUE(ended) << which << ": still busy after " << seconds << ", twice its length of "
                           << static_cast<int>(entry.length) << " units";
        EXPECT_GE(ticks * kTickMs, 500u * entry.length)
            << which << ": over after " << ticks << " ticks (" << seconds
            << "), less than half its length of " << static_cast<int>(entry.length) << " units";
        if (look && last) {
            ASSERT_FALSE(lastDrawn.empty()) << which << ": draws nothing at all";
            const std::string fault = last->Compare(lastDrawn);
            EXPECT_TRUE(fault.empty()) << which << ": on the last frame that draws, " << fault;
        }
    }
}

// The places where the island's offset is at its extremes. What the frame scripts draw moves
// with the offset alone, so a drawing inside the scene at the corners of the range of offsets is
// inside everywhere between them: where the ranges of the island's variants nest, the corners of
// the outer one are enough.
std::vector<playscene::IslandAt> RangeCorners(int entry) {
    const std::vector<playscene::IslandAt> places = playscene::IslandExtremes(entry);
    int16_t left = 0x7FFF, right = -0x7FFF, top = 0x7FFF, bottom = -0x7FFF;
    for (const playscene::IslandAt& place : places) {
        left = std::min(left, place.x);
        right = std::max(right, place.x);
        top = std::min(top, place.y);
        bottom = std::max(bottom, place.y);
    }
    std::vector<playscene::IslandAt> corners;
    for (const playscene::IslandAt& place : places)
        if ((place.x == left || place.x == right) && (place.y == top || place.y == bottom))
            corners.push_back(place);
    const size_t wanted = (left == right ? 1u : 2u) * (top == bottom ? 1u : 2u);
    return corners.size() == wanted ? corners : places;
}

class SceneChecks : public ::testing::TestWithParam<int> {};

TEST_P(SceneChecks, EndsInTimeAndKeepsHimAndItsDrawingInPlace) {
    SKIP_UNLESS_PACK_COMPLETE();
    const int entry = GetParam();
    for (const uint32_t seed : kSeeds) {
        Play({.entry = entry, .seed = seed, .island = std::nullopt, .pictures = true});
        // A script without the scene, or one that does not load, says so once.
        if (HasFatalFailure()) return;
    }
    // Away from the island the frame scripts draw at the scene's own origin, wherever the
    // island's place would have been: there are no places to try.
    if (PlaysWithoutIsland(entry)) return;
    uint32_t seed = kExtremeSeedBase;
    for (const playscene::IslandAt place : RangeCorners(entry))
        Play({.entry = entry, .seed = seed++, .island = place, .pictures = false});
}

INSTANTIATE_TEST_SUITE_P(Entries, SceneChecks, ::testing::ValuesIn(CheckedEntries()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const SceneEntry& scene = SceneTable[static_cast<size_t>(info.param)];
                             std::string script = playscene::EntryScriptName(info.param);
                             script = script.substr(0, script.find('.'));
                             return "entry_" + std::to_string(info.param) + "_" + script + "_" +
                                    std::to_string(scene.scene);
                         });

}  // namespace
