// The archive tool run as a program, the way users and the content build run it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/chunk_reader.h"
#include "engine/archive/resource_stream.h"
#include "resarc_fixture.h"
#include "tools/archive_tools/chunk_builder.h"

namespace {

using resarc_test::Noise;
using resarc_test::Resarc;
using resarc_test::Text;
namespace fs = std::filesystem;

// Packs loose files, extracts them again and compares bytes, then reads the same archive through
// extract by name, the listing and the engine's own reader. The later steps reuse the folder arc,
// so packing has to succeed first.
TEST_F(Resarc, PackThenExtractGivesBackEveryMemberByteForByte) {
    // Each chunk header takes 8 bytes, so BMP: has its contents at 8, INF: at 16, and BIN: at 16 +
    // 18 + 8 = 42, the offset the engine has to report at the end of the test.
    const std::vector<uint8_t> sheet = archive_tools::BuildChunks(
        {archive_tools::Container("BMP:", {archive_tools::Leaf("INF:", std::vector<uint8_t>(18, 4)),
                                           archive_tools::PackedLeaf("BIN:", 2, Noise(3000, 9))})});
    // Members are packed in this order, which puts backgrnd.bmp at offset 0 for the listing row
    // below. The others cover a member of no bytes, one of a single zero byte, and a name without
    // an extension.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"backgrnd.bmp", sheet},        {"EMPTY.TTM", {}}, {"FILES.VIN", Text(5000)},
        {"NOISE.SCR", Noise(70000, 1)}, {"A", {0}},
    };
    std::string args;
    for (const auto& [name, data] : files) {
        Write(fs::path("in") / name, data);
        args += " in/" + name;
    }
    ASSERT_EQ(Run(Tool() + " pack arc" + args), 0) << Errors();
    ASSERT_EQ(Run(Tool() + " extract arc out"), 0) << Errors();
    for (const auto& [name, data] : files) {
        // Members come out under upper-case names whatever the case they were packed with. The
        // cast to unsigned char matters because toupper is undefined for a negative char.
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Read gives an empty vector for a file that cannot be opened, so for EMPTY.TTM the
        // comparison alone would pass on a missing file; this check tells the two apart.
        EXPECT_TRUE(fs::exists(folder_ / "out" / upper)) << upper;
        EXPECT_TRUE(Read(fs::path("out") / upper) == data) << upper;
    }
    // The exact count shows that extraction wrote nothing besides the five members.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()), 5);

    // Chosen members only, named in any case.
    ASSERT_EQ(Run(Tool() + " extract arc some files.vin a"), 0) << Errors();
    EXPECT_TRUE(Read("some/FILES.VIN") == Text(5000));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "some"), fs::directory_iterator()), 2);
    EXPECT_NE(Run(Tool() + " extract arc none MISSING.BMP"), 0);
    EXPECT_NE(Errors().find("MISSING.BMP"), std::string::npos);

    // The listing: names, the key of BACKGRND.BMP, sizes and kinds.
    ASSERT_EQ(Run(Tool() + " list arc"), 0) << Errors();
    const std::string listing = Output();
    EXPECT_NE(listing.find("key positions 0 1 5 7"), std::string::npos) << listing;
    char row[80];
    // The fixed widths are part of what is tested: name, key, offset 0 as the first member, size,
    // then kind. A change to the columns of the listing has to be made here too.
    std::snprintf(row, sizeof row, "BACKGRND.BMP  0x42419E11  %10u  %10zu  BMP:", 0u, sheet.size());
    EXPECT_NE(listing.find(row), std::string::npos) << listing;
    EXPECT_NE(listing.find("FILES.VIN"), std::string::npos);
    EXPECT_NE(listing.find("plain"), std::string::npos);

    // The engine reads the packed archive.
    const fs::path previous = fs::current_path();
    // Unlike Run, which changes folder in a shell of its own, the engine works inside the test
    // process, so the current folder is moved for the whole process and put back after the chunk
    // stream is closed.
    fs::current_path(folder_ / "arc");
    ResetArchiveState();
    ResStream s = ChunkOpen("backgrnd.bmp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ChunkFind(s, "BMP:BIN:", 0), 42u);
    ChunkClose(s);
    ResetArchiveState();
    fs::current_path(previous);
}

// Two names that share a key under the usual positions must still pack into one archive and be
// told apart on extraction.
TEST_F(Resarc, CollidingKeysGetOtherKeyPositionsAndBadNamesAreRefused) {
    // Same characters at positions 0, 1, 5, 7 and the same sum and exclusive-or: one key.
    Write("in/BACKGRND.BMP", {1});
    Write("in/BAKCGRND.BMP", {2});
    ASSERT_EQ(Run(Tool() + " pack arc in/BACKGRND.BMP in/BAKCGRND.BMP"), 0) << Errors();
    // The index opens with the four key positions, a byte each, counted from 0. The names differ
    // at positions 2 and 3 alone: C, K against K, C. Counting with the last byte fastest, 0 0 0 0
    // and 0 0 0 1 see just B and A, the same in both; 0 0 0 2 is the first to set C against K.
    const std::vector<uint8_t> index = Read("arc/RESOURCE.MAP");
    // The iterators below reach four bytes in, which an empty or shorter index would not allow.
    ASSERT_GE(index.size(), 4u);
    EXPECT_NE(std::vector<uint8_t>(index.begin(), index.begin() + 4),
              (std::vector<uint8_t>{0, 1, 5, 7}));
    // The first set in counting order that separates them: the third position must see 2 or 3.
    EXPECT_EQ(std::vector<uint8_t>(index.begin(), index.begin() + 4),
              (std::vector<uint8_t>{0, 0, 0, 2}));
    ASSERT_EQ(Run(Tool() + " extract arc out"), 0) << Errors();
    // The members hold different bytes, so a lookup that mixed up the two names would show.
    EXPECT_EQ(Read("out/BACKGRND.BMP"), std::vector<uint8_t>{1});
    EXPECT_EQ(Read("out/BAKCGRND.BMP"), std::vector<uint8_t>{2});

    // An 8.3 name has at most 8 characters before the dot and 3 after it: toolongname has 11, and
    // toolong as an extension has 7. The two a.bin files differ in folder and case alone, so they
    // become the same member name.
    Write("in/toolongname.bin", {1});
    Write("in/a.bin", {1});
    Write("in2/A.BIN", {2});
    Write("in/x.toolong", {1});
    struct Case {
        std::string files;
        std::string error;
    };
    const Case cases[] = {
        {"in/toolongname.bin", "not an 8.3 file name"},
        {"in/x.toolong", "not an 8.3 file name"},
        {"in/a.bin in2/A.BIN", "appears twice"},
        {"in/missing.bin", "cannot read"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(Tool() + " pack bad " + c.files), 1) << c.files;
        EXPECT_NE(Errors().find(c.error), std::string::npos) << c.files << ": " << Errors();
    }
}

TEST_F(Resarc, EveryCommandHasHelpAndRefusesBadArguments) {
    EXPECT_EQ(Run(Tool() + " --help"), 0);
    for (const char* command : {"list", "extract", "pack", "chunks", "decode", "encode"}) {
        EXPECT_EQ(Run(Tool() + " " + command + " --help"), 0) << command;
        EXPECT_NE(Output().find(std::string("usage: resarc ") + command), std::string::npos)
            << command;
    }
    struct Case {
        std::string line;
        int status;
    };
    // Status 2 stands for a command line that is itself wrong, status 1 for a well-formed one
    // whose files fail: extract nowhere lacks its output folder and gives 2, extract nowhere out
    // gives 1. Input from /dev/null keeps decode and encode from waiting on a terminal should they
    // accept the arguments.
    const Case cases[] = {
        {"", 2},
        {" frobnicate", 2},
        {" list", 2},
        {" list nowhere", 1},
        {" extract nowhere", 2},
        {" extract nowhere out", 1},
        {" pack", 2},
        {" chunks", 2},
        {" chunks missing.bmp", 1},
        {" decode", 2},
        {" decode 3 </dev/null", 2},
        {" encode x </dev/null", 2},
        {" encode 1 2 </dev/null", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(Tool() + c.line), c.status) << c.line;
        // Run truncates err.txt each time, so the message found here belongs to this case.
        EXPECT_FALSE(Errors().empty()) << c.line;
    }
}

// The offsets shown are those of a chunk's contents, past its 8-byte header: 8 for BMP:, 16 for
// INF:, and 16 + 18 + 8 = 42 for BIN:.
TEST_F(Resarc, ChunksShowsTheTreeWithPackedSizes) {
    const std::vector<uint8_t> sheet = archive_tools::BuildChunks({archive_tools::Container(
        "BMP:", {archive_tools::Leaf("INF:", std::vector<uint8_t>(18, 4)),
                 archive_tools::PackedLeaf("BIN:", 1, std::vector<uint8_t>(10840, 7))})});
    Write("CLOUDS.BMP", sheet);
    ASSERT_EQ(Run(Tool() + " chunks CLOUDS.BMP"), 0) << Errors();
    const std::string out = Output();
    EXPECT_NE(out.find("BMP:                           8"), std::string::npos) << out;
    EXPECT_NE(out.find("container"), std::string::npos) << out;
    EXPECT_NE(out.find("BMP:INF:                      16          18  leaf"), std::string::npos)
        << out;
    EXPECT_NE(out.find("BMP:BIN:                      42"), std::string::npos) << out;
    EXPECT_NE(out.find("method 1, 10840 bytes unpacked"), std::string::npos) << out;
    // A damaged tree: what was read, then the fault.
    std::vector<uint8_t> damaged = sheet;
    // INF: has its data at 16 to 33, so a cut at 30 bytes leaves both headers whole but ends
    // inside that data. The rows already read go to standard output, the fault to standard error.
    damaged.resize(30);
    Write("DAMAGED.BMP", damaged);
    EXPECT_EQ(Run(Tool() + " chunks DAMAGED.BMP"), 1);
    EXPECT_NE(Output().find("BMP:"), std::string::npos);
    EXPECT_NE(Errors().find("runs past"), std::string::npos) << Errors();
}

TEST_F(Resarc, TheToolsOwnMethodsRoundTrip) {
    Write("mixed", Text(40000));
    // A long run followed by a short one of another byte, so the encoders also have to end one run
    // and start the next.
    std::vector<uint8_t> runs(30000, 'x');
    runs.insert(runs.end(), 5, 'y');
    Write("runs", runs);
    for (const char* file : {"mixed", "runs"}) {
        for (const char* method : {"0", "1", "2"}) {
            const std::string m = method;
            // The && keeps decode from running on the output of a failed encode, and makes the
            // status cover both programs.
            ASSERT_EQ(Run(Tool() + " encode " + m + " <" + file + " >packed && " + Tool() +
                          " decode " + m + " <packed >back"),
                      0)
                << Errors();
            EXPECT_TRUE(Read("back") == Read(file)) << file << " method " << m;
        }
    }
    // Method 1 packs runs to a handful of bytes: 30,000 / 127 runs of two bytes.
    ASSERT_EQ(Run(Tool() + " encode 1 <runs >packed"), 0);
    EXPECT_LT(Read("packed").size(), 30000u / 127 * 2 + 10);
}

// decode takes its input as it comes, from a pipe too, whose bytes cannot be read twice: inputs
// of megabytes, well past what it keeps of the bytes it has read, come back whole by every method.
TEST_F(Resarc, DecodeStreamsInputsOfAnyLengthThroughAPipe) {
    // Repetitive text, noise and one long run, 2,600,000 bytes in all, put different demands on
    // each method within a single stream.
    std::vector<uint8_t> data = Text(1500000);
    const std::vector<uint8_t> noise = Noise(700000, 10);
    data.insert(data.end(), noise.begin(), noise.end());
    data.insert(data.end(), 400000, 'r');
    Write("data", data);
    for (const char* method : {"0", "1", "2"}) {
        const std::string m = method;
        ASSERT_EQ(Run(Tool() + " encode " + m + " <data >packed"), 0) << Errors();
        // A pipeline's status is that of its last command, here cat, so a failure of decode shows
        // in the comparison of back and not in this status.
        ASSERT_EQ(Run("cat packed | " + Tool() + " decode " + m + " | cat >back"), 0)
            << m << Errors();
        EXPECT_TRUE(Read("back") == data) << "method " << m;
    }
}

// The compress program is the reference for method 2: the same code stream without the 3-byte
// header (1f 9d, then 0x8c: 12 bits, block mode).
TEST_F(Resarc, LzwMatchesTheCompressProgramBothWays) {
    if (!HaveCompress()) GTEST_SKIP() << "compress is not installed";
    std::vector<uint8_t> mixed = Text(200000);
    const std::vector<uint8_t> noise = Noise(150000, 3);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const std::vector<uint8_t> text = Text(300000);
    mixed.insert(mixed.end(), text.begin(), text.end());
    // In the run each new code covers one byte more than the one before, so n codes cover n(n+1)/2
    // bytes: 3,463 codes cover 5,997,916 of the 6,000,000, before the 3,839 entries above code 256
    // in a 12-bit table are used up.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"text", Text(250000)},
        {"binary", Noise(200000, 2)},
        {"run", std::vector<uint8_t>(6000000, 0x5A)},  // strings up to about 3,400 bytes
        {"mixed", mixed},
        {"tiny", {'Q'}},
    };
    for (const auto& [name, data] : files) {
        Write(name, data);
        // tail -c +4 starts at the fourth byte and so drops the header. The -b 12 option holds
        // compress to the 12-bit codes that method 2 uses.
        ASSERT_EQ(
            Run("compress -b 12 -c " + name + " | tail -c +4 | " + Tool() + " decode 2 >decoded"),
            0)
            << name << Errors();
        EXPECT_TRUE(Read("decoded") == data)
            << name << ": our decoder on the compress program's stream";
        for (const char* option : {"", " --no-clear"}) {
            // The octal escapes are the header bytes 1f 9d 8c. The braces join them and the
            // encoder's output into one stream for compress, which has to read it with and without
            // --no-clear.
            ASSERT_EQ(Run("{ printf '\\037\\235\\214'; " + Tool() + " encode" + option + " 2 <" +
                          name + "; } | compress -d -c >unpacked"),
                      0)
                << name << option << Errors();
            EXPECT_TRUE(Read("unpacked") == data)
                << name << option << ": the compress program on our stream";
        }
    }
}

}  // namespace
