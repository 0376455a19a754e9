// A frame of the island as the drawing layer sees it: 40 actors of 32 x 48 drawn into the
// composite surface at scattered places, each reported with MarkDrawn, then the end-of-frame
// flush (show on the window, erase from the background). Compared, in the same run, with one
// memcpy of the whole 640 x 480 scene at the surfaces' 32 bits per pixel.
#include <benchmark/benchmark.h>
#include <winapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/graphics/graphics.h"

namespace {

constexpr int kActors = 40;
constexpr int kActorWidth = 32;
constexpr int kActorHeight = 48;

struct Actor {
    int x, y, dx, dy;
};

struct Scene {
    HDC window = nullptr;
    HBITMAP windowBitmap = nullptr;
    HGDIOBJ windowPrevious = nullptr;
    Sprite sprite{};
    std::vector<Actor> actors;
    double rectsLeft = 0;  // records the merging leaves per frame, averaged
    bool ok = false;

    Scene() {
        if (!SurfacesOpen(2) || !UpdatePoolInit(100)) return;
        window = CreateCompatibleDC(SurfaceDC(Surface::Front));
        windowBitmap = CreateCompatibleBitmap(SurfaceDC(Surface::Front), kSceneWidth, kSceneHeight);
        windowPrevious = SelectObject(window, windowBitmap);
        SurfacesSetPresentDC(window);
        // A figure with a transparent border and a few colours.
        std::vector<uint8_t> pixels(kActorWidth / 2 * kActorHeight);
        for (int y = 0; y < kActorHeight; y++)
            for (int x = 0; x < kActorWidth; x += 2) {
                auto value = [&](int px) {
                    bool body = px > 4 && px < 27 && y > 2 && y < 46;
                    return body ? 1 + (px / 4 + y / 6) % 15 : 0;
                };
                pixels[y * kActorWidth / 2 + x / 2] =
                    static_cast<uint8_t>(value(x) << 4 | value(x + 1));
            }
        sprite.width = kActorWidth;
        sprite.height = kActorHeight;
        if (!SpriteBuild(&sprite, pixels.data(), false)) return;
        uint32_t seed = 12345;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
        };
        for (int i = 0; i < kActors; i++)
            actors.push_back({next(kSceneWidth - kActorWidth), next(kSceneHeight - kActorHeight),
                              next(7) - 3, next(5) - 2});
        ok = true;
    }
    ~Scene() {
        SpriteDestroy(&sprite);
        SurfacesSetPresentDC(nullptr);
        if (window) {
            SelectObject(window, windowPrevious);
            DeleteDC(window);
        }
        if (windowBitmap) DeleteObject(windowBitmap);
        UpdatePoolFree();
        SurfacesClose();
    }

    void Frame() {
        Draw.target = Draw.source = Surface::Composite;
        for (Actor& a : actors) {
            a.x += a.dx;
            a.y += a.dy;
            if (a.x < 0 || a.x > kSceneWidth - kActorWidth) a.dx = -a.dx, a.x += 2 * a.dx;
            if (a.y < 0 || a.y > kSceneHeight - kActorHeight) a.dy = -a.dy, a.y += 2 * a.dy;
            SpriteDraw(&sprite, a.x, a.y, 0);
            MarkDrawn(a.x, a.y, kActorWidth, kActorHeight + 2);
        }
        rectsLeft = UpdateQueuedCount();
        FlushFrameUpdates();
    }
};

double g_frameNs = 0, g_copyNs = 0, g_rects = 0;

void BM_Frame(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("the surfaces could not be set up");
        return;
    }
    double rects = 0;
    for (auto _ : state) {
        scene.Frame();
        rects += scene.rectsLeft;
    }
    g_rects = rects / static_cast<double>(state.iterations());
    state.counters["rects_queued"] = g_rects;
}
// Repeated, and compared by the medians: the machines are shared and single runs wander.
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SceneMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(kSceneWidth * kSceneHeight, 0x00336699), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SceneMemcpy)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps the per-iteration times of both so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The median of the repetitions, or the single run when there are none.
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            if (run.iterations == 0) continue;
            double ns = run.GetAdjustedRealTime() * 1000.0;  // reported in microseconds
            if (run.run_name.function_name == "BM_Frame") g_frameNs = ns;
            if (run.run_name.function_name == "BM_SceneMemcpy") g_copyNs = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_frameNs > 0 && g_copyNs > 0) {
        std::printf("frame: %.1f us; whole-scene memcpy: %.1f us; ratio %.2f (target < 2)\n",
                    g_frameNs / 1000, g_copyNs / 1000, g_frameNs / g_copyNs);
        std::printf("update records queued per frame after merging: %.1f (from %d draws x 3)\n",
                    g_rects, kActors);
    }
    return 0;
}
