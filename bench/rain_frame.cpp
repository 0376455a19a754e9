// The rain at 3840 x 2160, as the saver draws it: each frame flickers and steps every visible
// column, paints the changed cells from the glyph sheet straight into a full-screen window of
// the headless device, and runs the coded messages' overlay (two messages at the default speed,
// so that the timed frames cover whole reveal cycles). Also the grid's step alone, without
// painting. After the table it prints the time per frame, its share of the shortest frame period
// (10 ms, decode speed 1; target below 5 %) and the process's peak resident memory (VmHWM;
// target below 12 MB).
#include <benchmark/benchmark.h>
#include <winapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/resources.h"
#include "rain/messages.h"
#include "rain/rain_columns.h"
#include "rain/rain_draw.h"
#include "rain/rain_random.h"
#include "rain/settings_store.h"

namespace {

constexpr int kScreenWidth = 3840, kScreenHeight = 2160;
constexpr int kSheetWidth = 26 * 14, kSheetHeight = 5 * 14;
// Frames run before timing, so that the columns have started and carry streams and tails.
constexpr int kWarmUpFrames = 1500;

// A stand-in sheet of the right geometry: green levels by band, a pattern per glyph.
std::vector<unsigned char> MakeSheet() {
    std::vector<unsigned char> data(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) +
                                    size_t(kSheetWidth) * kSheetHeight);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kSheetWidth;
    header.biHeight = kSheetHeight;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    std::memcpy(data.data(), &header, sizeof header);
    auto* table = reinterpret_cast<RGBQUAD*>(data.data() + sizeof header);
    for (int i = 1; i < 6; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i == 5 ? 200 : 0), static_cast<BYTE>(60 + i * 39),
                           static_cast<BYTE>(i == 5 ? 200 : 0), 0};
    unsigned char* bits = data.data() + sizeof header + 256 * sizeof(RGBQUAD);
    for (int y = 0; y < kSheetHeight; ++y)
        for (int x = 0; x < kSheetWidth; ++x) {
            const int glyph = x / 14, band = y / 14, inX = x % 14, inY = y % 14;
            const bool ink = ((inX * 3 + inY * (glyph + 1)) % 5) < 2 && inX > 1 && inY > 1;
            bits[size_t(kSheetHeight - 1 - y) * kSheetWidth + size_t(x)] =
                static_cast<unsigned char>(ink ? band + 1 : 0);
        }
    return data;
}

struct Saver {
    std::vector<unsigned char> sheet = MakeSheet();
    platform::ResourceEntry entry{};
    platform::ResourceTable table{};
    HWND window = nullptr;
    HDC glyphSurface = nullptr;
    HGDIOBJ oldBitmap = nullptr;

    Saver() {
        entry = {{2, nullptr},
                 {kGlyphSheetResource, nullptr},
                 sheet.data(),
                 static_cast<uint32_t>(sheet.size())};
        table = {"bench_rain_frame", &entry, 1, nullptr, 0};
        platform::RegisterResourceTable(&table);
        platform::headless::Start({.width = kScreenWidth, .height = kScreenHeight});
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = "Rain Bench";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "Rain Bench", "Rain Bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                 kScreenWidth, kScreenHeight, nullptr, nullptr, nullptr, nullptr);
        HDC dc = GetDC(window);
        glyphSurface = CreateCompatibleDC(dc);
        LoadGlyphSheet(dc);
        oldBitmap = SelectObject(glyphSurface, RainDraw.glyphBitmap);
        RainDraw.glyphSurface = glyphSurface;
        ReleaseDC(window, dc);

        ResetRainSettings();
        std::snprintf(RainSettings.messages[0], kMessageSlot, "%s", "THE TIDE TURNS AT DAWN");
        std::snprintf(RainSettings.messages[1], kMessageSlot, "%s", "LOOK TO THE EAST");
        RainSettings.messageCount = 2;
        CreateMessageCanvas();
        ResetMessageState();
        SeedSparkRandom(0x7A31);
        RainDraw.overlay = AdvanceMessages;

        SeedRainRandom(0x2545);
        ResetRainGrid(kScreenWidth / cellWidth, kScreenHeight / cellHeight + 1, 32);
        InitRainColumns();
        ResizeRain(kScreenWidth, kScreenHeight);
        for (int frame = 0; frame < kWarmUpFrames; ++frame) DrawFrame(window);
    }
    ~Saver() {
        SelectObject(glyphSurface, oldBitmap);
        DeleteDC(glyphSurface);
        DeleteObject(RainDraw.glyphBitmap);
        DeleteObject(RainDraw.palette);
        RainDraw = RainDrawState{};
        DestroyMessageCanvas();
        DestroyWindow(window);
        platform::headless::Stop();
    }
};

// The process's peak resident set, VmHWM of /proc/self/status, in kB (0 if unreadable).
long PeakResidentKb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

double g_frameNs = 0, g_stepNs = 0, g_overlayNs = 0, g_cells = 0, g_storesNs = 0;
// The peak before the peer ran: its recorded cells are the benchmark's, not the saver's.
long g_saverPeakKb = 0;

// Made once: the warm-up takes seconds, and the benchmark library calls each function several
// times while it settles the iteration count.
Saver& TheSaver() {
    static Saver saver;
    return saver;
}

void BM_RainFrame(benchmark::State& state) {
    Saver& saver = TheSaver();
    for (auto _ : state) DrawFrame(saver.window);
}
BENCHMARK(BM_RainFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RainStepOnly(benchmark::State& state) {
    TheSaver();
    double cells = 0;
    for (auto _ : state)
        StepRainFrame([](void* count, const RainCell&) { ++*static_cast<double*>(count); }, &cells);
    g_cells = cells / static_cast<double>(state.iterations());
    state.counters["cells_painted"] = g_cells;
}
// The coded messages' overlay alone, over whole reveal cycles: the schedule, the sparkles, a
// render every 400 frames and the pass over the visible cells with its glyph copies.
void BM_MessageOverlay(benchmark::State& state) {
    Saver& saver = TheSaver();
    HDC dc = GetDC(saver.window);
    for (auto _ : state) AdvanceMessages(dc);
    ReleaseDC(saver.window, dc);
}
BENCHMARK(BM_MessageOverlay)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_RainStepOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The peer: the pixels a frame must store and nothing else. The cells of recorded frames are
// replayed as plain 14 x 14 copies of 32-bit words (and black fills for empty cells) straight
// into the headless device's screen, the memory the frame itself writes, so the peer adds no
// memory of its own. This is the floor any drawing of those cells into a 32-bit screen in this
// process has on this machine.
constexpr int kRecordedFrames = 16;
// A recorded cell: where it goes on the screen and where its tile lies on the sheet (-1: black).
struct StoredCell {
    uint32_t screenOffset;
    int32_t sheetOffset;
};
void BM_PixelStoresAlone(benchmark::State& state) {
    TheSaver();
    static std::vector<std::vector<StoredCell>> frames;
    if (frames.empty())
        for (int i = 0; i < kRecordedFrames; ++i) {
            std::vector<StoredCell>& frame = frames.emplace_back();
            for (const RainCell& cell : StepRainFrame())
                frame.push_back(
                    {uint32_t(cell.row * cellHeight) * kScreenWidth + uint32_t(cell.column * cellWidth),
                     cell.empty ? -1 : cell.band * cellHeight * kSheetWidth + cell.glyph * cellWidth});
        }
    // The sheet's pixels as the screen holds them, from the same colour table.
    static std::vector<uint32_t> sheet;
    if (sheet.empty()) {
        const std::vector<unsigned char> dib = MakeSheet();
        const auto* table = reinterpret_cast<const RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER));
        const unsigned char* bits = dib.data() + sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
        sheet.resize(size_t(kSheetWidth) * kSheetHeight);
        for (int y = 0; y < kSheetHeight; ++y)
            for (int x = 0; x < kSheetWidth; ++x) {
                const RGBQUAD& c = table[bits[size_t(kSheetHeight - 1 - y) * kSheetWidth + x]];
                sheet[size_t(y) * kSheetWidth + x] =
                    uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
            }
    }
    auto* screen = const_cast<uint32_t*>(platform::headless::ScreenPixels());
    static const uint32_t black[cellWidth] = {};
    size_t next = 0;
    for (auto _ : state) {
        for (const StoredCell& cell : frames[next]) {
            uint32_t* d = screen + cell.screenOffset;
            const bool empty = cell.sheetOffset < 0;
            const uint32_t* s = empty ? black : sheet.data() + cell.sheetOffset;
            const size_t sourceStride = empty ? 0 : kSheetWidth;
            for (int y = 0; y < cellHeight; ++y, d += kScreenWidth, s += sourceStride)
                std::memcpy(d, s, sizeof black);
        }
        benchmark::ClobberMemory();
        next = (next + 1) % frames.size();
    }
}
BENCHMARK(BM_PixelStoresAlone)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        if (!runs.empty() && runs.front().run_name.function_name != "BM_PixelStoresAlone")
            g_saverPeakKb = PeakResidentKb();
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            if (run.iterations == 0) continue;
            const double ns = run.GetAdjustedRealTime() * 1000.0;  // reported in microseconds
            if (run.run_name.function_name == "BM_RainFrame") g_frameNs = ns;
            if (run.run_name.function_name == "BM_RainStepOnly") g_stepNs = ns;
            if (run.run_name.function_name == "BM_MessageOverlay") g_overlayNs = ns;
            if (run.run_name.function_name == "BM_PixelStoresAlone") g_storesNs = ns;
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
    if (g_frameNs > 0) {
        std::printf(
            "rain frame at %d x %d: %.1f us (grid step alone %.1f us, %.0f cells painted; the "
            "messages' overlay alone %.1f us)\n",
            kScreenWidth, kScreenHeight, g_frameNs / 1000, g_stepNs / 1000, g_cells,
            g_overlayNs / 1000);
        std::printf("share of the 10 ms frame period: %.2f %% (target below 5 %%)\n",
                    g_frameNs / 10e6 * 100);
        if (g_storesNs > 0)
            std::printf("the same cells' pixels stored alone into the 32-bit screen: %.1f us, "
                        "%.2f %% of the period; the frame takes %.2f times that\n",
                        g_storesNs / 1000, g_storesNs / 10e6 * 100, g_frameNs / g_storesNs);
    }
    // The screen's pixels are the device's, 32 bits each; the rest is the program, the platform
    // and the libraries.
    const double screenMb = double(kScreenWidth) * kScreenHeight * 4 / (1024.0 * 1024.0);
    const double peakMb = (g_saverPeakKb ? g_saverPeakKb : PeakResidentKb()) / 1024.0;
    std::printf("peak resident memory of the rain's run: %.1f MB (target below 12 MB): the "
                "headless screen's pixels "
                "%.1f MB, the rest %.1f MB\n",
                peakMb, screenMb, peakMb - screenMb);
    return 0;
}
