// The scene window and an entry's stage, in the story's order, with the island forced to a place
// through the random words its build draws.
#include "tools/playscene/scene_stage.h"

#include <algorithm>
#include <initializer_list>

#include "engine/base/base_state.h"
#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/base/sounds.h"
#include "engine/graphics/graphics.h"
#include "engine/island/island.h"
#include "engine/island/story_tables.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"
#include "platform/headless.h"

namespace playscene {
namespace {

using Generator = BaseState::RandomGenerator;

// The island ranges are a few hundred pixels wide: words below this reach every place of them.
constexpr uint16_t kProbeWords = kSceneWidth;
// The build draws for the sky and the island's variant before it places the island; at most two.
constexpr int kDrawsBeforePlacing = 2;

// Makes draw n (1 the next) of the generator answer `word`. The draw sums two words of the
// table; for the first 25 draws no earlier draw reads or writes either, so setting the one it
// adds to is enough and changes no earlier draw.
void SetDraw(int n, uint16_t word) {
    Generator& g = Base.random;
    const int j = (g.j + n - 1) % Generator::kTableWords;
    const int k = (g.k + n - 1) % Generator::kTableWords;
    g.table[static_cast<size_t>(k)] = static_cast<uint16_t>(word - g.table[static_cast<size_t>(j)]);
}

void PlanFor(const SceneEntry& entry) {
    IslandPlanReset();
    IslandPlanMerge(entry.flags);
}

// Where the engine's own placement puts the island, under the plan as it stands, when its two
// draws answer these words. The generator is left as it was.
IslandAt PlaceFor(uint16_t first, uint16_t second) {
    const Generator saved = Base.random;
    SetDraw(1, first);
    SetDraw(2, second);
    IslandPlace();
    Base.random = saved;
    return IslandNow();
}

// The placement's words that put the island at `at` with variant `variant`, if there are any.
bool WordsFor(int16_t variant, IslandAt at, uint16_t* first, uint16_t* second) {
    Island.plan.variant = variant;
    bool foundX = false, foundY = false;
    for (uint16_t word = 0; word < kProbeWords && !(foundX && foundY); ++word) {
        if (!foundX && PlaceFor(word, 0).x == at.x) foundX = true, *first = word;
        if (!foundY && PlaceFor(0, word).y == at.y) foundY = true, *second = word;
    }
    return foundX && foundY;
}

// The variants the plan of an entry leaves open.
std::vector<int16_t> Variants(const SceneEntry& entry) {
    PlanFor(entry);
    if (Island.plan.variant != kVariantUndecided) return {Island.plan.variant};
    return {0, 1};
}

// Builds the island again from the generator as it stood after seeding, with the words of the
// placement (and of the variant, when the plan leaves it open) set for each number of draws the
// build may make before placing, until the island stands at `at`. The sky and anything drawn
// before the placement stay those of the seed.
bool BuildAt(const SceneEntry& entry, const Generator& seeded, IslandAt at) {
    const int16_t drawn = Island.plan.variant;
    std::vector<int16_t> variants = Variants(entry);
    std::stable_partition(variants.begin(), variants.end(),
                          [drawn](int16_t v) { return v == drawn; });
    for (const int16_t variant : variants) {
        uint16_t first = 0, second = 0;
        PlanFor(entry);
        const bool variantOpen = Island.plan.variant == kVariantUndecided;
        if (!WordsFor(variant, at, &first, &second)) continue;
        for (int before = 0; before <= kDrawsBeforePlacing; ++before) {
            Base.random = seeded;
            PlanFor(entry);
            if (variantOpen && before > 0) SetDraw(before, static_cast<uint16_t>(variant));
            SetDraw(before + 1, first);
            SetDraw(before + 2, second);
            IslandBuild();
            if (IslandNow() == at && Island.plan.variant == variant) return true;
        }
    }
    return false;
}

}  // namespace

HWND OpenSceneWindow(const std::string& dir, WNDPROC proc, std::string* error) {
    platform::headless::Options device;
    device.width = kSceneWidth;
    device.height = kSceneHeight;
    device.programName = "playscene";
    platform::headless::Start(device);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PlaySceneWindow";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA("PlaySceneWindow", "playscene", WS_POPUP | WS_VISIBLE, 0, 0,
                              kSceneWidth, kSceneHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd || !SetCurrentDirectoryA(dir.c_str()) || !SurfacesOpen(2)) {
        if (hwnd) DestroyWindow(hwnd);
        platform::headless::Stop();
        *error = "cannot set up the scene in " + dir;
        return nullptr;
    }
    SurfacesSetDrawWindow(hwnd);
    SurfacesSetWindowSize(kSceneWidth, kSceneHeight);

    // What the engine's start-up prepares before the first scene.
    if (Palette* palette = PaletteLoad("PAKKMAIN.PAL")) {
        PaletteApply(palette);
        PaletteFree(palette);
    }
    TickStart(13);
    TickAdd(OnSceneTick, 4);
    AdsInit();
    LoadSoundsSwitched(true);
    return hwnd;
}

void CloseSceneWindow(HWND window) {
    AdsUnloadAll();
    TtmSystemShutdown();
    TickStop();
    SurfacesClose();
    DestroyWindow(window);
    platform::headless::Stop();
}

const char* EntryScriptName(int entry) {
    if (entry < 1 || entry > kSceneCount) return nullptr;
    const int file = AdsFileIndex(SceneTable[static_cast<size_t>(entry)].script);
    return file < 0 ? nullptr : AdsFileTable[static_cast<size_t>(file)].name;
}

bool SetEntryStage(const EntryStageOptions& options, std::string* error) {
    const SceneEntry& entry = SceneTable[static_cast<size_t>(options.entry)];
    // The settings the island reads (sky picture, clouds, waves, the raft's story day) are the
    // engine's defaults, not whatever a user's settings file says.
    ResetSettings();
    RandomRestart();
    for (uint32_t i = 0; i < options.seed; ++i) RandomWord();
    const Generator seeded = Base.random;

    // A day planned with this entry alone, in the island slot where its slots begin.
    Island.slot = entry.firstSlot;
    Island.holidayNumber = 0;
    if (!IslandSetUp()) {
        *error = "the island's sheets BACKGRND.BMP and MRAFT.BMP do not load";
        return false;
    }
    if (!WalkSetUp()) {
        *error = "the walking sheet PAKKWALK.BMP does not load";
        return false;
    }
    PlanFor(entry);
    WalkPlace(entry.startSpot != 0 ? entry.startSpot : Walk.spot, entry.startHeading);
    IslandBuild();
    if (options.forceIsland && !(IslandNow() == options.island) &&
        !BuildAt(entry, seeded, options.island)) {
        *error = "the island cannot stand at " + std::to_string(options.island.x) + "," +
                 std::to_string(options.island.y) + " for entry " + std::to_string(options.entry);
        return false;
    }
    IslandFrameScriptOffset((entry.flags & kSceneShifted) != 0);
    return true;
}

void ClearEntryStage() {
    WalkRelease();
    IslandRelease();
}

IslandAt IslandNow() {
    return {static_cast<int16_t>(kIslandDefaultX + Island.dx),
            static_cast<int16_t>(kIslandDefaultY + Island.dy)};
}

std::vector<IslandAt> IslandExtremes(int entry) {
    const SceneEntry& scene = SceneTable[static_cast<size_t>(entry)];
    const IslandPlan plan = Island.plan;
    const int16_t dx = Island.dx, dy = Island.dy;
    std::vector<IslandAt> places;
    for (const int16_t variant : Variants(scene)) {
        PlanFor(scene);
        Island.plan.variant = variant;
        int16_t left = 0x7FFF, right = -0x7FFF, top = 0x7FFF, bottom = -0x7FFF;
        for (uint16_t word = 0; word < kProbeWords; ++word) {
            const IslandAt x = PlaceFor(word, 0), y = PlaceFor(0, word);
            left = std::min(left, x.x);
            right = std::max(right, x.x);
            top = std::min(top, y.y);
            bottom = std::max(bottom, y.y);
        }
        for (const IslandAt corner : {IslandAt{left, top}, IslandAt{right, top},
                                      IslandAt{left, bottom}, IslandAt{right, bottom}}) {
            if (std::find(places.begin(), places.end(), corner) == places.end())
                places.push_back(corner);
        }
    }
    Island.plan = plan;
    Island.dx = dx;
    Island.dy = dy;
    return places;
}

void EntryFrame() {
    TickRun();
    IslandAnimate(false);
    AdsRunFrame();
    IslandHolidayRedraw(false);
    FlushFrameUpdates();
}

}  // namespace playscene
