// What resarc leaves on disk when writing goes wrong: a full disk (a file size limit stands in
// for one), links already standing in the output folder, members that share a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resarc_fixture.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"

namespace {

using resarc_test::Bytes;
using resarc_test::Noise;
using resarc_test::Resarc;
namespace fs = std::filesystem;

// Runs the rest of a command line with writes past a few tens of kilobytes failing as on a full
// disk (EFBIG instead of ENOSPC; the signal that would end the program is ignored, as a shell
// can ignore it).
const std::string kFullDisk = "trap '' XFSZ; ulimit -f 32; ";

// Names in the folder that are not the given ones: temporary files left behind.
std::vector<std::string> Strays(const std::vector<std::string>& names,
                                const std::vector<std::string>& expected) {
    std::vector<std::string> strays;
    for (const std::string& name : names) {
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            strays.push_back(name);
    }
    return strays;
}

TEST_F(Resarc, AFailedPackLeavesTheArchiveThatWasThere) {
    Write("small/A.BIN", Bytes("first archive"));
    ASSERT_EQ(Run(Tool() + " pack arc small/A.BIN"), 0) << Errors();
    const std::vector<uint8_t> index = Read("arc/RESOURCE.MAP");
    const std::vector<uint8_t> data = Read("arc/RESOURCE.001");

    // The new data file outgrows the limit; its index alone would not.
    Write("big/A.BIN", Noise(100000, 4));
    Write("big/B.BIN", Noise(100000, 5));
    EXPECT_EQ(Run(kFullDisk + Tool() + " pack arc big/A.BIN big/B.BIN"), 1);
    EXPECT_NE(Errors().find("arc/RESOURCE.001"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("File too large"), std::string::npos) << Errors();
    EXPECT_TRUE(Read("arc/RESOURCE.MAP") == index);
    EXPECT_TRUE(Read("arc/RESOURCE.001") == data);
    EXPECT_EQ(Strays(Names("arc"), {"RESOURCE.MAP", "RESOURCE.001"}), std::vector<std::string>{});
    ASSERT_EQ(Run(Tool() + " extract arc out"), 0) << Errors();
    EXPECT_EQ(ReadText("out/A.BIN"), "first archive");

    // The data file is put in place first; when the index then cannot be (here a folder stands at
    // its name), the old data file is put back.
    ASSERT_EQ(Run(Tool() + " pack blocked small/A.BIN"), 0) << Errors();
    const std::vector<uint8_t> blockedData = Read("blocked/RESOURCE.001");
    fs::remove(folder_ / "blocked/RESOURCE.MAP");
    Write("blocked/RESOURCE.MAP/keep", Bytes("x"));
    EXPECT_EQ(Run(Tool() + " pack blocked big/A.BIN"), 1);
    EXPECT_NE(Errors().find("blocked/RESOURCE.MAP: cannot put the new file in place"),
              std::string::npos)
        << Errors();
    EXPECT_TRUE(Read("blocked/RESOURCE.001") == blockedData);
    EXPECT_EQ(Strays(Names("blocked"), {"RESOURCE.MAP", "RESOURCE.001"}),
              std::vector<std::string>{});

    // Without the limit the new pair replaces the old one.
    ASSERT_EQ(Run(Tool() + " pack arc big/A.BIN big/B.BIN"), 0) << Errors();
    ASSERT_EQ(Run(Tool() + " extract arc new"), 0) << Errors();
    EXPECT_TRUE(Read("new/B.BIN") == Noise(100000, 5));
    EXPECT_EQ(Strays(Names("arc"), {"RESOURCE.MAP", "RESOURCE.001"}), std::vector<std::string>{});
}

TEST_F(Resarc, ExtractWritesNoHalfFilesAndFollowsNoLinks) {
    Write("in/SEQ.TTM", Bytes("sequence"));
    Write("in/HUGE.BIN", Noise(100000, 6));
    ASSERT_EQ(Run(Tool() + " pack arc in/SEQ.TTM in/HUGE.BIN"), 0) << Errors();

    // A link planted in the output folder is replaced by the member, not written through.
    Write("victim.txt", Bytes("keep me"));
    fs::create_directory(folder_ / "out");
    fs::create_symlink("../victim.txt", folder_ / "out/SEQ.TTM");
    fs::create_symlink("../nowhere.txt", folder_ / "out/HUGE.BIN");
    ASSERT_EQ(Run(Tool() + " extract arc out"), 0) << Errors();
    EXPECT_EQ(ReadText("victim.txt"), "keep me");
    EXPECT_FALSE(fs::exists(folder_ / "nowhere.txt"));
    EXPECT_FALSE(fs::is_symlink(folder_ / "out/SEQ.TTM"));
    EXPECT_EQ(ReadText("out/SEQ.TTM"), "sequence");

    // A full disk: the member that does not fit leaves nothing behind, the one that fits is whole.
    EXPECT_EQ(Run(kFullDisk + Tool() + " extract arc full"), 1);
    EXPECT_NE(Errors().find("full/HUGE.BIN"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("File too large"), std::string::npos) << Errors();
    EXPECT_EQ(Names("full"), std::vector<std::string>{"SEQ.TTM"});
    EXPECT_EQ(ReadText("full/SEQ.TTM"), "sequence");
}

// Two members of one name: the first (the one the engine finds) is written, the second is
// reported and the exit status says so.
TEST_F(Resarc, ExtractWritesTheFirstOfTwoMembersOfOneName) {
    std::string error;
    ASSERT_TRUE(archive_tools::WriteArchive(
        (folder_ / "arc").string(), {{"ONE.BIN", Bytes("first")}, {"TWO.BIN", Bytes("second")}},
        &error))
        << error;
    // The second member's stored name becomes the first one's.
    Patch("arc/RESOURCE.001", 17 + 5, Bytes("ONE.BIN"));
    EXPECT_EQ(Run(Tool() + " extract arc out"), 1);
    EXPECT_NE(Errors().find("entries 0 and 1 are both named ONE.BIN"), std::string::npos)
        << Errors();
    EXPECT_EQ(Names("out"), std::vector<std::string>{"ONE.BIN"});
    EXPECT_EQ(ReadText("out/ONE.BIN"), "first");
}

TEST_F(Resarc, RenderReplacesALinkAtItsOutputAndSaysWhyItCannotWrite) {
    std::vector<uint8_t> nibbles(16 * 8 / 2, 0x12);
    std::string error;
    ASSERT_TRUE(archive_tools::WriteArchive(
        (folder_ / "arc").string(),
        {{"SEA.SCR", archive_tools::BuildChunks({archive_tools::Container(
                         "SCR:", {archive_tools::Leaf("DIM:", std::vector<uint8_t>{16, 0, 8, 0}),
                                  archive_tools::PackedLeaf("BIN:", 1, nibbles)})})}},
        &error))
        << error;
    Write("victim.txt", Bytes("keep me"));
    fs::create_symlink("victim.txt", folder_ / "sea.png");
    ASSERT_EQ(Run(Tool() + " render arc SEA.SCR sea.png"), 0) << Errors();
    EXPECT_EQ(ReadText("victim.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(folder_ / "sea.png"));
    const std::vector<uint8_t> png = Read("sea.png");
    ASSERT_GE(png.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));

    EXPECT_EQ(Run(Tool() + " render arc SEA.SCR nofolder/sea.png"), 1);
    EXPECT_NE(Errors().find("nofolder/sea.png"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("No such file or directory"), std::string::npos) << Errors();
}

}  // namespace
