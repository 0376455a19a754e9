// The island stage: plan, placement, building the day's stage, its animations and the redrawing
// of the elements that stand in front of whatever moves over them.
#include "engine/island/island.h"

#include <winapi.h>

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"

// Plans, places and draws the day's stage, then steps its animations over it. IslandPlanMerge
// gathers the scene flags, IslandPlace turns them into the offset dx, dy, and IslandBuild paints
// the background surface and copies it to the composite one, where later frames draw.
// IslandAnimate steps the moving parts there and queues their rectangles for the screen, and
// IslandRecover puts back what stands in front of them. The steps share the Island record and the
// global Draw state, which they borrow and restore. The sheets must be loaded by IslandSetUp
// before the build, which otherwise gets no waves or clouds.
IslandState Island;

namespace island_internal {
namespace {

// The rows sea sprites may reach that the island's elements can cover, relative to the island.
constexpr int kBandTop = 214;
constexpr int kBandHeight = 266;
// PlaceCloudRows keeps a cloud's bottom edge within this many rows: y is at most 139 - height.
constexpr int kCloudTopRows = 139;
// Width of the strip beyond the screen edge in which CloudStep starts new clouds, so that they
// enter spread out in time.
constexpr int kCloudEntryRange = 1000;

struct Rect {
    int x, y, w, h;
};

Rect Placed(const IslandElement& element) {
    return {element.x + Island.dx, element.y + Island.dy, element.w, element.h};
}

bool Meets(const Rect& r, const Rect& element) {
    return IslandMeets(r.x, r.y, r.w, r.h, element.x, element.y, element.w, element.h);
}

bool Inside(const Rect& r, const Rect& outer) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w &&
           r.y + r.h <= outer.y + outer.h;
}

// RandomWord mod n for a range that a damaged sheet may have made empty.
int RandomBelow(int n) {
    // An empty range gives 0 without drawing a random word.
    return n > 0 ? RandomWord() % n : 0;
}

const Sprite* ScenerySprite(int number) {
    return SheetSprite(Island.scenery, number);
}

int Variant() {
    // An undecided variant (-1) counts as the plain island, so the result can index the two-entry
    // tables at any time.
    return Island.plan.variant == 1 ? 1 : 0;
}

int BreakerCount() {
    // The plain island's fourth table entry is only a filler with sprite -1, so loops must stop at
    // three there.
    return Variant() == 1 ? 4 : 3;
}

const IslandElement& Breaker(int index) {
    return kBreakers[Variant()][index];
}

int BreakerSprite(int index) {
    // Breaker 1 of the plain island follows phase b, so it shows sprites 6, 7 and 8 for phases 0,
    // 1 and 2.
    return Breaker(index).sprite + Island.phases[kBreakerPhase[index]];
}

void DrawScenery(int number, const IslandElement& at) {
    if (const Sprite* sprite = ScenerySprite(number))
        SpriteDraw(sprite, at.x + Island.dx, at.y + Island.dy, 0);
}

bool FrontPending(const Rect& r) {
    return UpdatePending(r.x, r.y, r.w, r.h, Surface::Front, 0);
}

void QueueForScreen(int x, int y, int w, int h) {
    QueueUpdate(x, y, w, h, Surface::Composite, Surface::Front, 0);
}

bool Stepping(uint16_t& delay) {
    // Only tests the counter. BreakerStep and WaveStep reload their own delay after a step.
    return delay == 0;
}

// ---- Breakers ---------------------------------------------------------------------------------

void AdvancePhases() {
    // One counter moves per call, in the order a, b, c, so the breakers do not change together.
    // From 2,2,2 the calls give 0,2,2, then 0,0,2, then 0,0,0, then 1,0,0; the pattern repeats
    // after nine calls.
    int16_t* phase = Island.phases;
    if (phase[0] == phase[2])
        phase[0]++;
    else if (phase[1] == phase[0])
        phase[2]++;
    else
        phase[1]++;
    for (int i = 0; i < 3; i++)
        if (phase[i] > 2) phase[i] = 0;
}

// Draws every breaker when the phases advance. Between advances it redraws just those under a
// pending screen update, because something may have been drawn over them.
void BreakerStep() {
    bool advanced = false;
    if (Stepping(BreakerDelay)) {
        BreakerDelay = kBreakerTicks;
        AdvancePhases();
        advanced = true;
    }
    for (int i = 0; i < BreakerCount(); i++) {
        Rect area = Placed(Breaker(i));
        if (!advanced && !FrontPending(area)) continue;
        const Sprite* sprite = ScenerySprite(BreakerSprite(i));
        if (!sprite) continue;
        SpriteDraw(sprite, area.x, area.y, 0);
        QueueForScreen(area.x, area.y, sprite->width, sprite->height);
        // On calm days nothing erases the breakers' places, so what is drawn must stay. While the
        // stage is built the drawing goes into the background itself and needs no copy (a copy
        // from the composite surface would put the previous day over it).
        if (Island.plan.calm && Draw.target != Surface::Background)
            CommitToBackground(area.x, area.y, sprite->width, sprite->height);
    }
}

// The raft of the story day (stages 1 to 5), or none when the day shows no raft.
const Sprite* RaftSprite() {
    if (!Island.plan.raftShown || !Island.raft) return nullptr;
    // Days 1 and 2 both give stage 1 (sprite 0), day 4 gives stage 3 (sprite 2), and from day 6 on
    // it stays at stage 5 (sprite 4).
    int stage = std::clamp(Settings.numDays - 1, 1, kRaftStages);
    return SheetSprite(Island.raft, stage - 1);
}

int RaftX() {
    return kRaftX[Variant()] + Island.dx;
}

int RaftY() {
    return kRaftY[Variant()] + Island.dy;
}

// Queues nothing itself: it acts only when an update is already pending over the raft, and that
// update carries the new drawing to the screen.
void RaftRedraw() {
    const Sprite* sprite = RaftSprite();
    if (!sprite ||
        !UpdatePending(RaftX(), RaftY(), sprite->width, sprite->height, Surface::Front, 0))
        return;
    SpriteDraw(sprite, RaftX(), RaftY(), 0);
    // The raft lies behind the island, as in DrawIsland, so whatever overlaps it is drawn again on
    // top.
    IslandRecover(sprite, RaftX(), RaftY(), true);
}

// ---- Clouds -----------------------------------------------------------------------------------

const Sprite* CloudSprite(int kind) {
    return kind >= 1 && kind <= kCloudKinds ? ScenerySprite(kCloudSprite[kind - 1]) : nullptr;
}

// Takes a kind from its cap; a used-up kind falls to the next smaller one when `fall`.
int TakeCloudKind(int kind, bool fall) {
    // With the large kind used up, a request for kind 1 falls to 2, then 3, and gives 0 when those
    // are gone too. A kind is returned only if its sprite exists, which is why callers use the
    // sprite unchecked. The cap taken here must be given back when the cloud leaves.
    while (kind >= 1 && kind <= kCloudKinds) {
        if (Island.cloudCaps[kind - 1] > 0 && CloudSprite(kind)) {
            Island.cloudCaps[kind - 1]--;
            return kind;
        }
        if (!fall) return 0;
        kind++;
    }
    return 0;
}

void PlaceCloudRows(IslandCloud& cloud, const Sprite* sprite) {
    cloud.y = static_cast<int16_t>(1 + RandomBelow(kCloudTopRows - sprite->height));
    // A period of 6 to 10. The countdown runs through zero before a move, so a cloud moves one
    // pixel every period + 1 steps.
    cloud.period = static_cast<int16_t>(6 + RandomWord() % 5);
}

// Needs cloudSlots set beforehand. The caps and all the slots are reset together, so no cloud of
// the previous day still holds a share of a cap.
void CloudSetUp() {
    std::copy(std::begin(kCloudCap), std::end(kCloudCap), Island.cloudCaps);
    Island.wind = RandomChance(50, 0) == 1 ? -1 : 1;
    for (IslandCloud& cloud : Island.clouds) cloud = IslandCloud{};
    for (int i = 0; i < Island.cloudSlots; i++) {
        IslandCloud& cloud = Island.clouds[i];
        if (RandomChance(30, 0) != 1) continue;
        int kind = TakeCloudKind(RandomChance(5, 10, 15, 0), true);
        if (!kind) continue;
        const Sprite* sprite = CloudSprite(kind);
        cloud.kind = static_cast<int16_t>(kind);
        cloud.x = static_cast<int16_t>(RandomBelow(kSceneWidth - sprite->width));
        PlaceCloudRows(cloud, sprite);
        // A random start within the period keeps the clouds from moving in step.
        cloud.countdown = static_cast<int16_t>(RandomWord() % cloud.period);
    }
}

// Works in three passes: fill free slots, move, then draw. Moving all clouds before drawing lets a
// cloud that stood still notice the updates queued by its neighbours and be redrawn with them.
void CloudStep() {
    const int count = Island.cloudSlots;
    for (int i = 0; i < count; i++) {
        IslandCloud& cloud = Island.clouds[i];
        if (cloud.kind) continue;
        // Without the fall to a smaller kind, a used-up kind leaves the slot free until a later
        // step.
        int kind = TakeCloudKind(RandomChance(20, 30, 50, 0), false);
        if (!kind) continue;
        const Sprite* sprite = CloudSprite(kind);
        cloud.kind = static_cast<int16_t>(kind);
        // The cloud starts wholly off screen on the side the wind comes from. Blowing right, x
        // lies between -1000 and -1 - width; blowing left, it starts at the right edge or beyond.
        cloud.x = static_cast<int16_t>((Island.wind == 1 ? -kCloudEntryRange : kSceneWidth) +
                                       RandomBelow(kCloudEntryRange - sprite->width));
        PlaceCloudRows(cloud, sprite);
        cloud.countdown = 0;
    }
    bool moved[kCloudSlots] = {};
    for (int i = 0; i < count; i++) {
        IslandCloud& cloud = Island.clouds[i];
        if (!cloud.kind) continue;
        const Sprite* sprite = CloudSprite(cloud.kind);
        if (cloud.countdown > 0) {
            cloud.countdown--;
            continue;
        }
        cloud.countdown = cloud.period;
        cloud.x = static_cast<int16_t>(cloud.x + Island.wind);
        moved[i] = true;
        QueueForScreen(cloud.x, cloud.y, sprite->width, sprite->height);
        bool gone = Island.wind == 1 ? cloud.x >= kSceneWidth : cloud.x + sprite->width <= 0;
        if (gone) {
            // The cap goes back before the slot is cleared, since clearing sets the kind to 0 and
            // would lose the index.
            Island.cloudCaps[cloud.kind - 1]++;
            cloud = IslandCloud{};
            moved[i] = false;
        }
    }
    for (int i = 0; i < count; i++) {
        IslandCloud& cloud = Island.clouds[i];
        if (!cloud.kind) continue;
        const Sprite* sprite = CloudSprite(cloud.kind);
        Rect area = {cloud.x, cloud.y, sprite->width, sprite->height};
        bool onScreen = area.x + area.w > 0 && area.x < kSceneWidth;
        if (!onScreen || !(moved[i] || FrontPending(area))) continue;
        SpriteDraw(sprite, area.x, area.y, Island.wind == 1 ? kFlipMirrored : 0);
        QueueForScreen(area.x, area.y, area.w, area.h);
        CommitToBackground(area.x, area.y, area.w, area.h);
        IslandRecover(sprite, area.x, area.y, true);
    }
}

// ---- Waves ------------------------------------------------------------------------------------

bool OnPalm(int x, int y) {
    for (const IslandElement* element : {&kPalmTrunk, &kPalmCrown}) {
        Rect r = Placed(*element);
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    }
    return false;
}

bool WavesMayStart() {
    // The figure is ten times the frame rate, so the limit of 10 frames per second is compared as
    // 100. The figure is 0 until a second frame has been counted, so no wave starts on the first
    // one.
    return IslandFrameRateFigure(timeGetTime()) >
           static_cast<uint32_t>(kWaveMinFramesPerSecond * 10);
}

// A start lies at From plus 0 to Range - 1. Kind 2 starts at x -10 to 639 and y 249 to 288. The y
// bands of the kinds follow one another without a gap: sparkles 214 to 248, then 249, 289 and 382
// onwards.
struct WaveStart {
    int xFrom, xRange, yFrom, yRange;
};
// Kinds 2 to 4.
constexpr WaveStart kWaveStarts[3] = {
    {-10, 650, 249, 40}, {-40, 680, 289, 93}, {-70, 710, 382, 142}};

// Leaves the slot free when no kind comes up or the kind's cap is used up; the slot gets another
// chance at a later step.
void StartWave(IslandWave& wave) {
    int kind = RandomChance(35, 5, 5, 5, 0);
    if (!kind || Island.waveCaps[kind - 1] <= 0) return;
    Island.waveCaps[kind - 1]--;
    wave.kind = static_cast<int16_t>(kind);
    if (kind == 1) {
        wave.x = static_cast<int16_t>(RandomWord() % kSceneWidth);
        wave.y = static_cast<int16_t>(214 + RandomWord() % 35);
        wave.period = wave.countdown = static_cast<int16_t>(10 + RandomWord() % 30);
        // Sparkles are plain pixels that never pass through IslandRecover, so one placed on the
        // palm would shine in front of it. It is dropped and its cap returned.
        if (OnPalm(wave.x, wave.y)) {
            Island.waveCaps[0]++;
            wave = IslandWave{};
        }
        return;
    }
    const WaveStart& start = kWaveStarts[kind - 2];
    wave.x = static_cast<int16_t>(start.xFrom + RandomWord() % start.xRange);
    wave.y = static_cast<int16_t>(start.yFrom + RandomWord() % start.yRange);
    wave.frame = 0;
    // The period is the number of extra ticks each frame is held: with period p a frame lasts p +
    // 1 ticks.
    wave.period = wave.countdown = RandomChance(30, 50, 0);
}

void FreeWave(IslandWave& wave) {
    // Must come before the slot is cleared, because the kind is the index of the cap.
    Island.waveCaps[wave.kind - 1]++;
    wave = IslandWave{};
}

// The life runs down on wave ticks only, but the two pixels are drawn and queued on every call
// until it ends.
void SparkleStep(IslandWave& wave, bool tick) {
    if (tick && --wave.countdown <= 0) {
        // The composite surface keeps a sparkle between frames; put the sea back under it.
        Surface source = Draw.source, target = Draw.target;
        Draw.source = Surface::Background;
        Draw.target = Surface::Composite;
        CopyRect(wave.x, wave.y, 2, 1);
        Draw.source = source;
        Draw.target = target;
        QueueForScreen(wave.x, wave.y, 2, 1);
        FreeWave(wave);
        return;
    }
    DrawPixel(wave.x, wave.y, kSparkleColor);
    DrawPixel(wave.x + 1, wave.y, kSparkleColor);
    QueueForScreen(wave.x, wave.y, 2, 1);
}

void SpriteWaveStep(IslandWave& wave, bool tick) {
    // Drift and frame change go by ticks, while the drawing below happens on every call.
    if (tick) {
        wave.x = static_cast<int16_t>(wave.x + Island.wind);
        if (wave.countdown > 0) {
            wave.countdown--;
        } else {
            wave.countdown = wave.period;
            wave.frame++;
        }
    }
    // Tested before the sprite table is read, as the frame may just have reached 7, one past the
    // last entry.
    if (wave.frame >= kWaveFrames) {
        FreeWave(wave);
        return;
    }
    const Sprite* sprite = ScenerySprite(kWaveSprites[wave.kind - 2][wave.frame]);
    if (!sprite) return;
    Rect area = {wave.x, wave.y, sprite->width, sprite->height};
    // A wave wholly within one of the first three breakers is not drawn, but it keeps its slot and
    // goes on ageing.
    for (int i = 0; i < 3; i++)
        if (Inside(area, Placed(Breaker(i)))) return;
    SpriteDraw(sprite, area.x, area.y, 0);
    IslandRecover(sprite, area.x, area.y, true);
    QueueForScreen(area.x, area.y, area.w, area.h);
    // The second update, from background to composite, takes the wave out of the composite picture
    // again so that it leaves no trail as it drifts.
    QueueUpdate(area.x, area.y, area.w, area.h, Surface::Background, Surface::Composite, 0);
}

void WaveStep() {
    // Read once for the whole pass and reloaded after the loop, so that every wave sees the same
    // tick. A wave started in this pass is also stepped in it.
    bool tick = Stepping(WaveDelay);
    bool mayStart = WavesMayStart();
    for (int i = 0; i < Island.waveSlots; i++) {
        IslandWave& wave = Island.waves[i];
        // The chance is drawn for every free slot even while the frame rate holds waves back.
        if (!wave.kind && RandomChance(35, 0) == 1 && mayStart) StartWave(wave);
        if (!wave.kind) continue;
        if (wave.kind == 1)
            SparkleStep(wave, tick);
        else
            SpriteWaveStep(wave, tick);
    }
    if (tick) WaveDelay = kWaveTicks;
}

void ClearWaves() {
    std::copy(std::begin(kWaveCap), std::end(kWaveCap), Island.waveCaps);
    for (IslandWave& wave : Island.waves) wave = IslandWave{};
}

// ---- Building ---------------------------------------------------------------------------------

void PaintSky() {
    // A day without an island, or with the background setting off, gets a plain one-colour fill
    // instead of a picture.
    bool flat = !Settings.background || Island.plan.location == IslandLocation::None;
    if (flat) {
        ColorPair colors = Draw.colors;
        bool fill = Draw.fill;
        Draw.colors.background = 5;
        Draw.colors.foreground = 5;
        Draw.fill = true;
        DrawRect(0, 0, kSceneWidth, kSceneHeight);
        Draw.colors = colors;
        Draw.fill = fill;
        return;
    }
    static const char* const kOceans[3] = {"OCEAN00.SCR", "OCEAN01.SCR", "OCEAN02.SCR"};
    // The night picture serves both a plan that asks for night and slots from 12 on. Only the day
    // branch draws a random word.
    if (Island.plan.location == IslandLocation::Island && Island.slot < 12)
        ScreenLoad(kOceans[RandomWord() % 3]);
    else
        ScreenLoad("NIGHT.SCR");
}

// Paints from back to front: the raft first, so that the island covers part of it, and the fore
// shore and palm last, over the breakers.
void DrawIsland() {
    if (const Sprite* raft = RaftSprite()) SpriteDraw(raft, RaftX(), RaftY(), 0);
    DrawScenery(kIslandBody.sprite, kIslandBody);
    if (Variant() == 1) {
        DrawScenery(kExtraShore.sprite, kExtraShore);
        DrawScenery(kIslet.sprite, kIslet);
    }
    // With all phases at 2 and no delay left, BreakerStep advances at once to 0,2,2 and therefore
    // draws every breaker, whatever updates are pending.
    Island.phases[0] = Island.phases[1] = Island.phases[2] = 2;
    BreakerDelay = 0;
    BreakerStep();
    DrawScenery(kForeShore.sprite, kForeShore);
    DrawScenery(kPalmTrunk.sprite, kPalmTrunk);
    DrawScenery(kPalmCrown.sprite, kPalmCrown);
}

}  // namespace
}  // namespace island_internal

using namespace island_internal;

void ResetIslandState() {
    // The sheets are released first because the assignment below overwrites the only pointers kept
    // here.
    SheetRelease(Island.scenery);
    SheetRelease(Island.raft);
    SheetRelease(Island.holiday);
    Island = IslandState{};
}

// Sheets that are already loaded are kept, so repeated calls load only what is lacking. A holiday
// sheet that fails to load does not change the result.
int IslandSetUp() {
    if (!Island.scenery) Island.scenery = SheetLoad("BACKGRND.BMP", false);
    if (!Island.raft) Island.raft = SheetLoad("MRAFT.BMP", false);
    if (Island.holidayNumber && !Island.holiday) Island.holiday = SheetLoad("HOLIDAY.BMP", false);
    return Island.scenery && Island.raft ? 1 : 0;
}

void IslandRelease() {
    SheetRelease(Island.scenery);
    SheetRelease(Island.raft);
    Island.scenery = nullptr;
    Island.raft = nullptr;
    // With no slots in use, the wave and cloud steps do not look for sprites in the sheet just
    // released.
    Island.cloudSlots = 0;
    Island.waveSlots = 0;
}

void IslandPlanReset() {
    Island.plan = IslandPlan{};
}

// Flags only add up: calm, no raft and no holiday stay set until IslandPlanReset. A scene that
// asks for both night and no island gets no island, as that flag is tested last.
void IslandPlanMerge(uint32_t flags) {
    IslandPlan& plan = Island.plan;
    bool decided = plan.placement != kPlaceUndecided;
    uint8_t placement = decided ? static_cast<uint8_t>(plan.placement) : 0;
    MergePlacement(decided, placement, flags);
    if (decided) plan.placement = placement;
    if (flags & kSceneBareIsland) plan.variant = 0;
    if (flags & kSceneNightIsland) plan.location = IslandLocation::Night;
    if (flags & kSceneNoIsland) plan.location = IslandLocation::None;
    if (flags & kSceneCalmWater) plan.calm = true;
    if (flags & kSceneNoRaft) plan.raftShown = false;
    if (flags & kSceneNoHoliday) plan.holidayAllowed = false;
}

void IslandPlace() {
    int demands = Island.plan.placement == kPlaceUndecided ? 0 : Island.plan.placement;
    int x, y;
    // Fixed position B wins when both fixed positions are demanded; neither draws random words.
    if (demands & kPlaceFixedB) {
        x = kFixedBX;
        y = kFixedBY;
    } else if (demands & kPlaceFixedA) {
        x = kFixedAX;
        y = kFixedAY;
    } else {
        bool extra = Island.plan.variant == 1;
        // Without demands the plain island lands at x 67 to 292 and y 255 to 383. The variant with
        // the extra shore gets a narrower range.
        int baseX = extra ? 168 : 67, baseY = 255;
        int rangeX = extra ? 111 : 226, rangeY = extra ? 59 : 129;
        if (demands) {
            auto has = [demands](int bits) { return (demands & bits) == bits; };
            // The base moves by half the full range, so this must precede the halving. With demand
            // 32 on the plain island, y starts at 255 + 64 = 319 and its range becomes 64, giving
            // 319 to 382; likewise x runs from 180 to 292.
            if (demands == 16 || demands == 32 || demands == 48) baseY += rangeY / 2;
            if (!has(kPlaceUpperLeft | kPlaceLowerLeft) &&
                !has(kPlaceUpperRight | kPlaceLowerRight))
                rangeY /= 2;
            if (demands == 8 || demands == 32 || demands == 40) baseX += rangeX / 2;
            if (!has(kPlaceUpperLeft | kPlaceUpperRight) &&
                !has(kPlaceLowerLeft | kPlaceLowerRight))
                rangeX /= 2;
        }
        x = baseX + RandomWord() % rangeX;
        y = baseY + RandomWord() % rangeY;
    }
    // Elements are stored at their default positions, so only the difference is kept: fixed
    // position B gives dx 0 and dy 20.
    Island.dx = static_cast<int16_t>(x - kIslandDefaultX);
    Island.dy = static_cast<int16_t>(y - kIslandDefaultY);
}

void IslandBuild() {
    if (Island.holidayNumber && !Island.holiday) Island.holiday = SheetLoad("HOLIDAY.BMP", false);
    Surface source = Draw.source, target = Draw.target;

    Draw.target = Surface::Background;
    PaintSky();
    // Settled before IslandPlace, whose ranges depend on the variant. A scene that demanded the
    // bare island has already set it to 0.
    if (Island.plan.variant == kVariantUndecided)
        Island.plan.variant = static_cast<int16_t>(RandomWord() % 2);
    IslandPlace();
    // Must follow IslandPlace, as it passes the new dx and dy to the frame scripts.
    IslandFrameScriptOffset(false);
    if (Island.plan.location != IslandLocation::None) DrawIsland();

    // The finished background becomes the first composite picture. From here on drawing goes to
    // the composite surface, and the background serves for putting things back.
    Draw.source = Surface::Background;
    Draw.target = Surface::Composite;
    CopyRect(0, 0, kSceneWidth, kSceneHeight);
    QueueForScreen(0, 0, kSceneWidth, kSceneHeight);

    bool loaded = Island.scenery != nullptr;
    // The slot counts are set before the slots are reset, because CloudSetUp fills as many as
    // cloudSlots allows.
    Island.waveSlots = loaded && Settings.waves && !Island.plan.calm ? kWaveSlots : 0;
    ClearWaves();
    Island.cloudSlots = loaded && Settings.clouds ? kCloudSlots : 0;
    CloudSetUp();

    // The one full step of the day: it includes the clouds, and it redraws breakers and raft even
    // on a calm day.
    IslandAnimate(true);
    IslandHolidayRedraw(true);
    Draw.source = source;
    Draw.target = target;
}

void IslandAnimate(bool full) {
    uint32_t now = timeGetTime();
    // Counting the frames after the first one over the time since it gives the true rate from the
    // second frame on (counting the first as well would double the figure of the second frame).
    if (!Island.frameClockStarted) {
        Island.frameClockStarted = true;
        Island.firstFrameMs = now;
    } else {
        Island.frames++;
    }
    // Returns only after the frame was counted, so days without an island still feed the frame
    // rate figure.
    if (Island.plan.location == IslandLocation::None) return;

    Surface source = Draw.source, target = Draw.target;
    Draw.source = Surface::Background;
    Draw.target = Surface::Composite;
    WaveStep();
    if (full) CloudStep();
    // Waves need no such test, as a calm day has no wave slots.
    if (full || !Island.plan.calm) {
        BreakerStep();
        RaftRedraw();
    }
    Draw.source = source;
    Draw.target = target;
}

void IslandHolidayRedraw(bool always) {
    int holiday = Island.holidayNumber;
    // The range test also protects the table index below, which is the holiday number minus one.
    if (holiday < 1 || holiday > 4 || !Island.holiday || !Island.plan.holidayAllowed) return;
    // The decoration stands on the island; a day without one has nowhere to put it.
    if (Island.plan.location == IslandLocation::None) return;
    const IslandElement& decoration = kHolidayDecoration[holiday - 1];
    Rect area = Placed(decoration);
    if (!always && !FrontPending(area)) return;
    // Into the composed scene, whatever the frame left as the target: the pending copies show it
    // from there. Drawn straight onto the screen it would be wiped piece by piece by those very
    // copies as the islander and the scenes pass over it.
    const Surface target = Draw.target;
    Draw.target = Surface::Composite;
    if (const Sprite* sprite = SheetSprite(Island.holiday, decoration.sprite))
        SpriteDraw(sprite, area.x, area.y, 0);
    Draw.target = target;
}

void IslandFrameScriptOffset(bool shifted) {
    if (Island.plan.location == IslandLocation::None) {
        TtmSetIslandOffset(0, 0);
        return;
    }
    // With dx 0 the scripts are moved by 1, or by 273 for a shifted scene. The shift is horizontal
    // only and is ignored on a day without an island.
    TtmSetIslandOffset(static_cast<int16_t>(Island.dx + 1 + (shifted ? 272 : 0)), Island.dy);
}

void IslandRecover(const Sprite* sprite, int x, int y, bool sea) {
    if (!sprite || !Island.scenery) return;
    const Rect r = {x, y, sprite->width, sprite->height};
    // Breakers are tested against the sprite's lowest row alone, so one that overlaps just its
    // upper part is not drawn over it.
    const Rect bottomRow = {x, y + r.h - 1, r.w, 1};
    ClipRectangle previous = Draw.clip;
    // Whole elements are redrawn below, and without the clip they would also paint over things
    // beside the sprite. The clip edges are inclusive, hence the - 1.
    Draw.clip =
        ClipRectangle{static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<int16_t>(x + r.w - 1), static_cast<int16_t>(y + r.h - 1), true};
    auto redraw = [](const IslandElement& element) { DrawScenery(element.sprite, element); };
    auto redrawBreaker = [&](int index) {
        if (Meets(bottomRow, Placed(Breaker(index))))
            DrawScenery(BreakerSprite(index), Breaker(index));
    };
    if (!sea) {
        // The trunk's foot is at 148 + 145 = 293 by default. An islander whose feet are above it
        // stands behind the trunk; lower down he is in front and nothing is redrawn.
        if (y + r.h < Island.dy + 293 && Meets(r, Placed(kPalmTrunk))) redraw(kPalmTrunk);
    } else {
        if (Meets(r, {Island.dx, Island.dy + kBandTop, kSceneWidth, kBandHeight})) {
            // The redraw order repeats the layers from back to front. Breaker 3 exists only in
            // this variant and lies behind the island body.
            if (Variant() == 1) {
                if (Meets(r, Placed(kIslet))) redraw(kIslet);
                redrawBreaker(3);
                if (Meets(r, Placed(kIslandBody))) redraw(kIslandBody);
                if (Meets(r, Placed(kExtraShore))) redraw(kExtraShore);
            } else {
                if (Meets(r, Placed(kIslandBody))) redraw(kIslandBody);
            }
            for (int i = 0; i < 3; i++) redrawBreaker(i);
        }
        // Outside the band test because the crown starts at row 122, well above the band, where
        // clouds can pass behind it.
        for (const IslandElement* element : {&kPalmTrunk, &kPalmCrown, &kForeShore})
            if (Meets(r, Placed(*element))) redraw(*element);
    }
    Draw.clip = previous;
}

bool IslandMeets(int x, int y, int w, int h, int px, int py, int pw, int ph) {
    // The edges differ by side: a rectangle at x 0 with width 10 meets an element at x 10, but one
    // at x 10 does not meet an element that covers 0 to 9.
    return x + w >= px && x < px + pw && y + h >= py && y < py + ph;
}

uint32_t IslandFrameRateFigure(uint32_t nowMs) {
    // Unsigned subtraction gives the right span even when the millisecond clock wraps around
    // between the two readings.
    uint32_t elapsed = nowMs - Island.firstFrameMs;
    if (Island.frames == 0 || elapsed == 0) return 0;
    // 50 frames in 2500 ms give 5000000 / 2500 / 10 = 200, or 20 frames per second. The product
    // needs 64 bits, as 32 would overflow from 42950 frames on.
    return static_cast<uint32_t>(static_cast<uint64_t>(Island.frames) * 100000 / elapsed / 10);
}
