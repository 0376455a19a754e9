// Unpacking speed of the packed-data reader, against peers measured in the same run:
//  - method 2 (LZW) with PackRead in 32,767-byte pieces, against the compress program's own
//    decoder on the same code stream (its 3-byte header added back), run as a child process and
//    timed by the wall clock; target: ours at least as fast (ratio >= 1.0);
//  - method 1 (run-length) with PackRead in the same pieces, against memcpy of the unpacked bytes
//    and against ResRead of the same bytes stored unpacked.
// Both decode about 24 MB of mixed data: text, 4-bit sprite pixels, noise and long runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/base/memory_blocks.h"
#include "engine/archive/packed_reader.h"
#include "engine/archive/resource_stream.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/pack_encoders.h"

namespace {

namespace fs = std::filesystem;
// 24 << 20 is 25,165,824 bytes. In pieces of 32,767 that makes 768 full pieces and a last one of
// 768 bytes, so each peer that copies or reads in pieces also meets a short one.
constexpr size_t kDataSize = 24u << 20;
constexpr uint16_t kPiece = 32767;

// The fixed seed gives one build the same bytes on every run, so results can be compared between
// runs. Segments of four kinds are appended at random until the size is reached, then the excess
// is cut off.
std::vector<uint8_t> MixedData() {
    std::mt19937 random(20240601);
    std::vector<uint8_t> data;
    // The size is tested only before a segment is started, so the last one can overshoot. The
    // longest is a run of 59,999 bytes, which the extra 65,536 cover without a reallocation.
    data.reserve(kDataSize + 65536);
    const char* words[] = {"island ", "sea ",      "raft ",   "clouds ", "breakers ", "the ",
                           "a ",      "islander ", "fishes ", "builds ", "sleeps ",   "\r\n"};
    while (data.size() < kDataSize) {
        switch (random() % 4) {
            case 0:  // text
                for (int i = 0; i < 4000; ++i) {
                    const char* w = words[random() % 12];
                    data.insert(data.end(), w, w + std::strlen(w));
                }
                break;
            case 1:  // sprite rows: runs of a few colours, two pixels per byte
                for (int row = 0; row < 200; ++row) {
                    uint8_t colour = static_cast<uint8_t>(random() % 16);
                    for (int x = 0; x < 160; ++x) {
                        // The colour is redrawn about once in nine bytes, and one redraw in
                        // sixteen picks the same colour again, so runs stay short. Colour 5 is
                        // stored as 0x55, two equal pixels.
                        if (random() % 9 == 0) colour = static_cast<uint8_t>(random() % 16);
                        data.push_back(static_cast<uint8_t>(colour << 4 | colour));
                    }
                }
                break;
            case 2:  // noise
                for (int i = 0; i < 8000; ++i) data.push_back(static_cast<uint8_t>(random()));
                break;
            default:  // a long run
                data.insert(data.end(), 20000 + random() % 40000, static_cast<uint8_t>(random()));
        }
    }
    // Drops the overshoot: the checks and byte counts below rely on the exact size.
    data.resize(kDataSize);
    return data;
}

// The archive (three members: the data packed with methods 2 and 1, and stored unpacked) and the
// compress program's input, in a folder of their own.
struct Fixture {
    fs::path folder;
    std::vector<uint8_t> data;
    // The sizes of the encoders' bare output, not of the archive members. They are only reported,
    // as packed_MB.
    size_t lzwBytes = 0;
    size_t runLengthBytes = 0;
    bool haveCompress = false;

    Fixture() {
        // The random suffix keeps runs going on at the same time out of each other's folder, which
        // the destructor deletes whole.
        folder = fs::temp_directory_path() /
                 ("tide-bench-archive-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        data = MixedData();
        // PackChunkData below is given the unpacked data, so this separate encoding serves only
        // data.Z and the reported size.
        const std::vector<uint8_t> lzw = archive_tools::EncodeLzw(data);
        const std::vector<uint8_t> runLength = archive_tools::EncodeRunLength(data);
        lzwBytes = lzw.size();
        runLengthBytes = runLength.size();
        std::string error;
        if (!archive_tools::WriteArchive(folder.string(),
                                         {{"LZW.BIN", archive_tools::PackChunkData(2, data)},
                                          {"RLE.BIN", archive_tools::PackChunkData(1, data)},
                                          {"STORED.BIN", data}},
                                         &error)) {
            std::fprintf(stderr, "cannot write the archive: %s\n", error.c_str());
            std::exit(1);
        }
        std::FILE* z = std::fopen((folder / "data.Z").string().c_str(), "wb");
        // The compress format's magic number, 1F 9D, then a flag byte: 0x80 for block mode, where
        // code 256 clears the table, plus 12 for the widest code in bits. It has to agree with
        // what EncodeLzw emits, or the child process misreads the codes.
        const uint8_t header[3] = {0x1F, 0x9D, 0x8C};
        std::fwrite(header, 1, 3, z);
        std::fwrite(lzw.data(), 1, lzw.size(), z);
        // Closing flushes the file, which another process is going to read.
        std::fclose(z);
        haveCompress = std::system("command -v compress >/dev/null 2>&1") == 0;
        // From here on data.Z and the archive's members are named without a folder, so the
        // benchmarks depend on this current directory.
        fs::current_path(folder);
    }
    ~Fixture() {
        std::error_code ec;
        // Steps out of the folder before deleting it. The error_code overloads report failure
        // without throwing, which a destructor must not do.
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(folder, ec);
    }
};

// Built on the first call and destroyed at normal program exit. main makes that first call, so no
// benchmark's time includes the set-up.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Opens a member, unpacks it in pieces into one large block and checks the result.
void Unpack(benchmark::State& state, const char* member) {
    Fixture& f = TheFixture();
    // Each PackRead is offered a full piece, even the final call that finds nothing left, so the
    // block has one piece of room past the data.
    auto* out = static_cast<uint8_t*>(BigAlloc(static_cast<uint32_t>(f.data.size() + kPiece), 0));
    for (auto _ : state) {
        ResStream s = ResOpen(member, "rb");
        // Seeking to the end and asking for the position gives the packed size that PackOpen
        // needs. The rewind then puts the stream back at the first packed byte.
        ResSeek(s, 0, 2);
        const auto size = static_cast<uint32_t>(ResTell(s));
        ResRewind(s);
        const int pack = PackOpen(s, size);
        size_t total = 0;
        // Zero and negative results both end the loop. A decoder that stops early therefore shows
        // up as a wrong total below.
        for (int got; (got = PackRead(pack, out + total, kPiece)) > 0;)
            total += static_cast<size_t>(got);
        // The pack was opened on the stream, so it is closed first.
        PackClose(pack);
        ResClose(s);
        if (total != f.data.size()) state.SkipWithError("wrong unpacked size");
        benchmark::DoNotOptimize(out);
    }
    // Every iteration overwrites the same block, so this checks what the last one left, outside
    // the timed loop.
    if (std::memcmp(out, f.data.data(), f.data.size()) != 0)
        state.SkipWithError("wrong unpacked data");
    BigFree(out);
    // Counts unpacked bytes, as the peers do. The rates then compare output speed, whatever the
    // packed size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}

void BM_Lzw_PackRead(benchmark::State& state) {
    Unpack(state, "LZW.BIN");
    state.counters["packed_MB"] = static_cast<double>(TheFixture().lzwBytes) / 1e6;
}

void BM_Lzw_CompressProgram(benchmark::State& state) {
    Fixture& f = TheFixture();
    // A skipped benchmark leaves no rate, and its ratio is printed as "not measured".
    if (!f.haveCompress) {
        state.SkipWithError("the compress program is not installed");
        return;
    }
    const std::string command = "compress -d -c data.Z >/dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The time includes starting the shell and the program as well as decoding.
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) state.SkipWithError("compress -d failed");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}

void BM_RunLength_PackRead(benchmark::State& state) {
    Unpack(state, "RLE.BIN");
    state.counters["packed_MB"] = static_cast<double>(TheFixture().runLengthBytes) / 1e6;
}

void BM_RunLength_Memcpy(benchmark::State& state) {
    Fixture& f = TheFixture();
    std::vector<uint8_t> out(f.data.size());
    for (auto _ : state) {
        for (size_t at = 0; at < f.data.size(); at += kPiece) {
            std::memcpy(out.data() + at, f.data.data() + at,
                        std::min<size_t>(kPiece, f.data.size() - at));
        }
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so the copies are not dropped as dead
        // stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}

void BM_RunLength_ResReadStored(benchmark::State& state) {
    Fixture& f = TheFixture();
    std::vector<uint8_t> out(f.data.size() + kPiece);
    for (auto _ : state) {
        ResStream s = ResOpen("STORED.BIN", "rb");
        size_t total = 0;
        // With an element size of 1 the returned count is in bytes, so it can be added to the
        // offset directly.
        for (unsigned got; (got = ResRead(out.data() + total, 1, kPiece, s)) > 0;) total += got;
        ResClose(s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data.size()));
}

BENCHMARK(BM_Lzw_PackRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// UseManualTime makes the library take the times given to SetIterationTime. The child's work would
// not appear in this process's own CPU time.
BENCHMARK(BM_Lzw_CompressProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_RunLength_PackRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RunLength_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RunLength_ResReadStored)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Remembers each benchmark's bytes per second for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Failed and skipped runs carry no usable rate.
            if (run.error_occurred) continue;
            // SetBytesProcessed creates this counter, and it is already divided by the time when
            // it gets here.
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

// Divides our rate by the peer's, so above 1 means ours is faster: 300 MB/s against 200 MB/s
// prints 1.50. A rate missing on either side, as after a filtered run, prints "not measured". MB
// here means 1,000,000 bytes.
void PrintRatio(const RatioReporter& reporter, const char* what, const std::string& ours,
                const std::string& peer, const char* target) {
    const auto a = reporter.rates.find(ours);
    const auto b = reporter.rates.find(peer);
    if (a == reporter.rates.end() || b == reporter.rates.end()) {
        std::printf("%s: not measured\n", what);
        return;
    }
    std::printf("%s: ours %.1f MB/s, %s %.1f MB/s, ratio %.2f%s\n", what, a->second / 1e6,
                peer.c_str(), b->second / 1e6, a->second / b->second, target);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the library's own options from argv, so whatever remains is a
    // mistake.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TheFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Names carry the options; look them up by prefix.
    auto find = [&](const char* prefix) {
        for (const auto& [name, rate] : reporter.rates) {
            // Takes the first name that starts with the prefix. This works because no benchmark's
            // name here begins with another's.
            if (name.rfind(prefix, 0) == 0) return name;
        }
        // Without a match the bare prefix is returned. It is not a key in the map either, so
        // PrintRatio reports the pair as not measured.
        return std::string(prefix);
    };
    PrintRatio(reporter, "method 2 (LZW) against the compress program", find("BM_Lzw_PackRead"),
               find("BM_Lzw_CompressProgram"), " (target >= 1.0)");
    PrintRatio(reporter, "method 1 (run-length) against memcpy", find("BM_RunLength_PackRead"),
               find("BM_RunLength_Memcpy"), "");
    PrintRatio(reporter, "method 1 (run-length) against reading the stored bytes",
               find("BM_RunLength_PackRead"), find("BM_RunLength_ResReadStored"), "");
    benchmark::Shutdown();
    return 0;
}
