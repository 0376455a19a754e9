// Raster copies against memcpy of the same bytes, measured in one run:
//   - BitBlt SRCCOPY of a 640 x 480 surface (target: within 1.5 x of memcpy),
//   - the two-copy transparent sprite of 64 x 64 pixels, a monochrome mask with destination
//     AND NOT source and then the image with OR (target: within 4 x of memcpy of the sprite).
// The ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <winapi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kScreenW = 640, kScreenH = 480, kSprite = 64;

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Surface(int w, int h, int bits) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, UINT(bits), nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void BM_BitBltScreen(benchmark::State& state) {
    Surface src(kScreenW, kScreenH, 32), dst(kScreenW, kScreenH, 32);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kScreenW, kScreenH, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kScreenW * kScreenH * 4);
}
BENCHMARK(BM_BitBltScreen);

void BM_MemcpyScreen(benchmark::State& state) {
    std::vector<uint32_t> a(size_t(kScreenW) * kScreenH, 1), b(a.size(), 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kScreenW * kScreenH * 4);
}
BENCHMARK(BM_MemcpyScreen);

void BM_SpritePair(benchmark::State& state) {
    Surface scene(kScreenW, kScreenH, 32), image(kSprite, kSprite, 32), mask(kSprite, kSprite, 1);
    // A round sprite: opaque inside a circle, black around it in the image.
    PatBlt(image.dc, 0, 0, kSprite, kSprite, BLACKNESS);
    PatBlt(mask.dc, 0, 0, kSprite, kSprite, BLACKNESS);
    SelectObject(image.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(mask.dc, GetStockObject(WHITE_BRUSH));
    Ellipse(image.dc, 0, 0, kSprite, kSprite);
    Ellipse(mask.dc, 0, 0, kSprite, kSprite);
    SetTextColor(scene.dc, RGB(0, 0, 0));
    SetBkColor(scene.dc, RGB(255, 255, 255));
    for (auto _ : state) {
        BitBlt(scene.dc, 100, 100, kSprite, kSprite, mask.dc, 0, 0, 0x00220326);
        BitBlt(scene.dc, 100, 100, kSprite, kSprite, image.dc, 0, 0, SRCPAINT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSprite * kSprite * 4);
}
BENCHMARK(BM_SpritePair);

void BM_MemcpySprite(benchmark::State& state) {
    std::vector<uint32_t> a(size_t(kSprite) * kSprite, 1), b(size_t(kScreenW) * kScreenH, 2);
    for (auto _ : state) {
        // The same bytes the sprite touches: 64 rows of 64 pixels inside a 640-pixel surface.
        for (int y = 0; y < kSprite; ++y)
            std::memcpy(b.data() + size_t(100 + y) * kScreenW + 100, a.data() + size_t(y) * kSprite,
                        kSprite * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSprite * kSprite * 4);
}
BENCHMARK(BM_MemcpySprite);

// Keeps the time per iteration of every benchmark as the table is printed.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& r, const char* what, const char* a, const char* b,
                double target) {
    auto ia = r.times.find(a), ib = r.times.find(b);
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0) return;
    double ratio = ia->second / ib->second;
    std::printf("%-44s %6.2f x memcpy (target %.1f x) %s\n", what, ratio, target,
                ratio <= target ? "ok" : "SLOW");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BitBlt SRCCOPY 640 x 480", "BM_BitBltScreen", "BM_MemcpyScreen", 1.5);
    PrintRatio(reporter, "sprite pair 64 x 64 (mask AND NOT, image OR)", "BM_SpritePair",
               "BM_MemcpySprite", 4.0);
    benchmark::Shutdown();
    return 0;
}
