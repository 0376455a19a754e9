// resarc holds no member whole where it does not have to: list and chunks read chunk headers
// only, decode streams. Peak memory is measured on the program itself (its maximum resident size
// as the system reports it when it ends).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resarc_fixture.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/archive_tools/pack_encoders.h"

namespace {

using resarc_test::Bytes;
using resarc_test::Le32;
using resarc_test::Resarc;
namespace fs = std::filesystem;

constexpr long kLimitKb = 256 * 1024;

struct Measured {
    int status = -1;  // exit status, or -1 when a signal ended it
    long peakKb = 0;
};

class Memory : public Resarc {
  protected:
    // Runs resarc with arguments in the test folder, standard input from input (or /dev/null),
    // standard output to out.txt, standard error to err.txt.
    Measured Measure(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), RESARC_PATH);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const std::string in = input.empty() ? "/dev/null" : (folder_ / input).string();
        const std::string out = (folder_ / "out.txt").string();
        const std::string err = (folder_ / "err.txt").string();
        const pid_t child = ::fork();
        if (child == 0) {
            const int inFd = ::open(in.c_str(), O_RDONLY);
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (inFd < 0 || outFd < 0 || errFd < 0 || ::chdir(folder_.c_str()) != 0) ::_exit(126);
            ::dup2(inFd, 0);
            ::dup2(outFd, 1);
            ::dup2(errFd, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        Measured measured;
        int status = 0;
        struct rusage usage {};
        if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
            measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            measured.peakKb = usage.ru_maxrss;
        }
        return measured;
    }

    void PackOne(const std::string& dir, const std::string& name, std::vector<uint8_t> data) {
        std::string error;
        ASSERT_TRUE(archive_tools::WriteArchive((folder_ / dir).string(), {{name, std::move(data)}},
                                                &error))
            << error;
    }
    // Makes the archive's only member (at offset 0) declare size bytes and the data file hold
    // them, as a sparse file.
    void Grow(const std::string& dir, uint64_t size) {
        Patch(fs::path(dir) / "RESOURCE.001", 13, Le32(static_cast<uint32_t>(size)));
        fs::resize_file(folder_ / dir / "RESOURCE.001", 17 + size);
    }
};

std::vector<uint8_t> ChunkHeader(const std::string& tag, uint32_t size) {
    std::vector<uint8_t> header = Bytes(tag);
    const std::vector<uint8_t> word = Le32(size);
    header.insert(header.end(), word.begin(), word.end());
    return header;
}

// A member of 2.5 GB, nearly all of it a hole in the file: two chunks of 2 GB and 512 MB. Holding
// it would take the memory of the machine; its kind needs two headers.
TEST_F(Memory, AMemberOfGigabytesIsListedFromItsChunkHeaders) {
    constexpr uint32_t kFirst = 0x7FFFFFF0u;
    constexpr uint64_t kSize = 0xA0000000u;
    PackOne("arc", "BIG.BIN", ChunkHeader("BIN:", kFirst));
    Grow("arc", kSize);
    Patch("arc/RESOURCE.001", 17 + 8 + uint64_t{kFirst},
          ChunkHeader("PAD:", static_cast<uint32_t>(kSize - 16 - kFirst)));
    Measured list = Measure({"list", "arc"});
    EXPECT_EQ(list.status, 0) << Errors();
    EXPECT_NE(Output().find("BIG.BIN"), std::string::npos) << Output();
    EXPECT_NE(Output().find("2684354560  BIN: PAD:"), std::string::npos) << Output();
    EXPECT_LT(list.peakKb, kLimitKb);

    // The same member as a loose file, for chunks.
    Write("HEAD.BIN", {});
    fs::resize_file(folder_ / "HEAD.BIN", kSize);
    Patch("HEAD.BIN", 0, ChunkHeader("BIN:", kFirst));
    Patch("HEAD.BIN", 8 + uint64_t{kFirst},
          ChunkHeader("PAD:", static_cast<uint32_t>(kSize - 16 - kFirst)));
    Measured chunks = Measure({"chunks", "HEAD.BIN"});
    EXPECT_EQ(chunks.status, 0) << Errors();
    EXPECT_NE(Output().find("PAD:"), std::string::npos) << Output();
    EXPECT_LT(chunks.peakKb, kLimitKb);
}

// Members of up to 1 MB built to cost the most (a chunk every 8 bytes, a single huge leaf, a code
// stream that unpacks to 64 MB) stay far below 256 MB, and cost barely more than the smallest
// input: holding a member's bytes, its chunk list or the unpacked data would show here.
TEST_F(Memory, PeakMemoryDoesNotGrowWithTheMember) {
    const std::vector<uint8_t> tiny =
        archive_tools::BuildChunks({archive_tools::Leaf("BIN:", "x")});
    std::vector<uint8_t> leaf = ChunkHeader("BIN:", (1u << 20) - 8);
    leaf.resize(1u << 20, 0x55);
    const std::vector<uint8_t> everyEight(1u << 20, 0);  // 131,072 empty chunks
    Write("TINY.BIN", tiny);
    Write("LEAF.BIN", leaf);
    Write("EIGHT.BIN", everyEight);
    PackOne("tiny", "TINY.BIN", tiny);
    PackOne("leaf", "LEAF.BIN", leaf);
    PackOne("eight", "EIGHT.BIN", everyEight);
    Write("tiny.lzw", archive_tools::EncodeLzw(Bytes("x")));
    const std::vector<uint8_t> runs = archive_tools::EncodeLzw(std::vector<uint8_t>(64u << 20, 0),
                                                               archive_tools::LzwOptions{false});
    ASSERT_LT(runs.size(), 1u << 20);
    Write("runs.lzw", runs);

    // A full-size screen stored unpacked, behind 850 KB of other chunks: a member of 1 MB.
    const auto screen = [](int width, int height, size_t padding) {
        std::vector<uint8_t> dim = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                    static_cast<uint8_t>(height),
                                    static_cast<uint8_t>(height >> 8)};
        return archive_tools::ArchiveMember{
            "SEA.SCR",
            archive_tools::BuildChunks(
                {archive_tools::Leaf("PAD:", std::vector<uint8_t>(padding, 1)),
                 archive_tools::Container(
                     "SCR:",
                     {archive_tools::Leaf("DIM:", dim),
                      archive_tools::PackedLeaf(
                          "BIN:", 0, std::vector<uint8_t>(size_t(width) * height / 2, 0x12))})})};
    };
    std::string error;
    ASSERT_TRUE(
        archive_tools::WriteArchive((folder_ / "small").string(), {screen(16, 8, 0)}, &error));
    ASSERT_TRUE(archive_tools::WriteArchive((folder_ / "full").string(), {screen(640, 480, 850000)},
                                            &error));

    struct Case {
        std::vector<std::string> baseline, large;
        std::string input, largeInput;
        long growthKb;  // what the large input may cost beyond the smallest
    };
    const Case cases[] = {
        {{"list", "tiny"}, {"list", "leaf"}, "", "", 2048},
        {{"list", "tiny"}, {"list", "eight"}, "", "", 2048},
        {{"chunks", "TINY.BIN"}, {"chunks", "LEAF.BIN"}, "", "", 2048},
        {{"chunks", "TINY.BIN"}, {"chunks", "EIGHT.BIN"}, "", "", 2048},
        {{"decode", "2"},
         {"decode", "2"},
         "tiny.lzw",
         "runs.lzw",
         // the LZW decoder's table of strings (up to 7.4 MB for long runs) and its output buffer;
         // holding the 64 MB of output would be far more
         16 * 1024},
    };
    for (const Case& c : cases) {
        const Measured small = Measure(c.baseline, c.input);
        const Measured large = Measure(c.large, c.largeInput);
        const std::string what = c.large[0] + " " + c.large[1];
        ASSERT_EQ(small.status, 0) << what;
        ASSERT_EQ(large.status, 0) << what << Errors();
        EXPECT_LT(large.peakKb, kLimitKb) << what;
        EXPECT_LT(large.peakKb - small.peakKb, c.growthKb)
            << what << ": " << large.peakKb << " KB, " << small.peakKb << " KB for the smallest";
    }
}

}  // namespace
