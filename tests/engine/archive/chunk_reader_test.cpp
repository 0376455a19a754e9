#include "engine/archive/chunk_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "tools/archive_tools/chunk_builder.h"

namespace {

using archive_tools::BuildChunks;
using archive_tools::Container;
using archive_tools::Leaf;

std::vector<uint8_t> Filled(size_t size, uint8_t value) {
    return std::vector<uint8_t>(size, value);
}

class Chunks : public ArchiveFolderTest {
  protected:
    void TearDown() override {
        for (ResStream s : open_) ChunkClose(s);
        ArchiveFolderTest::TearDown();
    }

    ResStream OpenMember(const std::string& name, const std::vector<uint8_t>& data) {
        WriteArchive({{name, data}});
        ResStream s = ChunkOpen(name.c_str());
        EXPECT_NE(s, nullptr);
        if (s) open_.push_back(s);
        return s;
    }

    // A sprite sheet laid out as the clouds sheet: a container holding an 18-byte "INF:" and a
    // 1,530-byte "BIN:" (1,572 bytes in all).
    static std::vector<uint8_t> CloudsSheet() {
        std::vector<uint8_t> bin = Filled(1530, 0x11);
        bin[0] = 2;
        return BuildChunks(
            {Container("BMP:", {Leaf("INF:", Filled(18, 0x04)), Leaf("BIN:", bin)})});
    }

    // A frame script: version, pages, code, and the authoring labels in a container at the end.
    static std::vector<uint8_t> FrameScript() {
        return BuildChunks({Leaf("VER:", std::string("4.09")), Leaf("PAG:", Filled(2, 1)),
                            Leaf("TT3:", Filled(40, 3)),
                            Container("TTI:", {Leaf("TAG:", std::string("labels"))})});
    }

    std::vector<ResStream> open_;
};

TEST_F(Chunks, TheCloudsSheetLayoutGivesItsOffsetsInOrder) {
    const std::vector<uint8_t> sheet = CloudsSheet();
    ASSERT_EQ(sheet.size(), 1572u);
    ResStream s = OpenMember("CLOUDS.BMP", sheet);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ChunkFind(s, "BMP:INF:", 0), 16u);
    EXPECT_EQ(ChunkSize(s), 18u);
    EXPECT_EQ(ResTell(s), 16);
    EXPECT_EQ(ChunkFind(s, "BMP:BIN:", 0), 42u);
    EXPECT_EQ(ChunkSize(s), 1530u);
    EXPECT_EQ(ResGetc(s), 2);  // the method byte
    // Nothing after BIN: the search fails and everything stays where it was.
    const int32_t before = ResTell(s);
    EXPECT_EQ(ChunkFind(s, "BMP:INF:", 0), kChunkNotFound);
    EXPECT_EQ(ResTell(s), before);
    EXPECT_EQ(ChunkSize(s), 1530u);
    EXPECT_EQ(ChunkFind(s, "BMP:BIN:", -1), 42u);
    EXPECT_EQ(ResTell(s), 42);
    // Counting from the start finds INF: again.
    EXPECT_EQ(ChunkFind(s, "BMP:INF:", 1), 16u);
    EXPECT_EQ(ChunkSize(s), 18u);
}

TEST_F(Chunks, ContainersAreEnteredAndPathsMustBeWholeTags) {
    ResStream s = OpenMember("CLOUDS.BMP", CloudsSheet());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ChunkFind(s, "BMP:", 0), 8u);
    EXPECT_EQ(ChunkSize(s), 1564u);
    EXPECT_EQ(ChunkFind(s, "BMP:INF:", 0), 16u);
    ResSeek(s, 20, 0);
    for (const char* bad : {"BMP:IN", "", "BMP", "A:B:C:D:E:F:"}) {
        EXPECT_EQ(ChunkFind(s, bad, 0), kChunkNotFound) << '"' << bad << '"';
        EXPECT_EQ(ResTell(s), 20);
        EXPECT_EQ(ChunkSize(s), 18u);
    }
    EXPECT_EQ(ChunkFind(s, "INF:", 0), kChunkNotFound);  // INF: is not at the top level
    EXPECT_EQ(ResTell(s), 20);
}

TEST_F(Chunks, AFrameScriptIsReadInStoredOrder) {
    ResStream s = OpenMember("SCENE.TTM", FrameScript());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ChunkFind(s, "PAG:", 0), 20u);
    EXPECT_EQ(ChunkFind(s, "TT3:", 0), 30u);
    EXPECT_EQ(ChunkSize(s), 40u);
    EXPECT_EQ(ChunkFind(s, "TTI:TAG:", 0), 86u);
    char label[7] = {};
    EXPECT_EQ(ResRead(label, 1, 6, s), 6u);
    EXPECT_STREQ(label, "labels");
    // Out of order with n = 0: PAG: lies behind.
    EXPECT_EQ(ChunkFind(s, "PAG:", 0), kChunkNotFound);
}

TEST_F(Chunks, RepeatedSearchesFollowTheCursor) {
    // Three TAG: chunks at the top level, with other chunks between them.
    const std::vector<uint8_t> data = BuildChunks(
        {Leaf("TAG:", Filled(4, 1)), Leaf("RES:", Filled(3, 9)), Leaf("TAG:", Filled(4, 2)),
         Container("ADS:", {Leaf("TAG:", Filled(1, 7))}), Leaf("TAG:", Filled(4, 3))});
    ResStream s = OpenMember("SCENES.ADS", data);
    ASSERT_NE(s, nullptr);
    const uint32_t first = 8, second = 8 + 4 + 8 + 3 + 8, third = second + 4 + 8 + 8 + 1 + 8;
    struct Step {
        const char* path;
        int16_t n;
        bool readFirst;  // take a byte of the current chunk before the call
        uint32_t expected;
        int firstByte;  // of the found chunk, or -1 when not found
    };
    const Step steps[] = {
        {"TAG:", 0, false, first, 1},
        {"TAG:", 0, false, first, 1},   // not read: the same chunk again
        {"TAG:", 0, true, second, 2},   // read: the next one
        {"TAG:", 1, false, first, 1},   // counted from the start
        {"TAG:", 3, false, third, 3},   // from the known occurrence onwards
        {"TAG:", 2, false, second, 2},  // behind: from the start again
        {"TAG:", 2, true, second, 2},   // the known occurrence: back to its data
        {"TAG:", -1, true, second, 2},  // the current chunk again
        {"TAG:", 0, true, third, 3},
        {"TAG:", 0, true, kChunkNotFound, -1},
        {"ADS:TAG:", 0, false, kChunkNotFound, -1},  // after the third TAG: nothing follows
        {"ADS:TAG:", 1, false, third - 8 - 1, 7},
        {"TAG:", -1, false, third, 3},  // another path: -1 acts as 0
        {"TAG:", 4, false, kChunkNotFound, -1},
        {"RES:", 1, false, first + 4 + 8, 9},
    };
    for (const Step& step : steps) {
        if (step.readFirst) ResGetc(s);
        const int32_t before = ResTell(s);
        EXPECT_EQ(ChunkFind(s, step.path, step.n), step.expected) << step.path << " " << step.n;
        if (step.expected == kChunkNotFound) {
            EXPECT_EQ(ResTell(s), before);
        } else {
            EXPECT_EQ(ResTell(s), static_cast<int32_t>(step.expected));
            EXPECT_EQ(ResGetc(s), step.firstByte);
            ResSeek(s, static_cast<int32_t>(step.expected), 0);
        }
    }
}

TEST_F(Chunks, DamagedTreesFailAndPutEverythingBack) {
    std::vector<uint8_t> deep = BuildChunks({Container(
        "AAA:",
        {Container(
            "BBB:",
            {Container(
                "CCC:",
                {Container("DDD:", {Container("EEE:", {Leaf("FFF:", std::string("x"))})})})})})});
    std::vector<uint8_t> truncated =
        BuildChunks({Leaf("ONE:", Filled(4, 1)), Leaf("TWO:", Filled(4, 2))});
    truncated.resize(truncated.size() - 8);  // TWO: loses its data and half its size word
    truncated.resize(truncated.size() + 2);
    std::vector<uint8_t> oversized =
        BuildChunks({Leaf("ONE:", Filled(4, 1)), Leaf("TWO:", Filled(4, 2))});
    oversized[16] = 0xFF;  // TWO:'s size, far beyond the resource
    oversized[17] = 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* start;  // found first, then partly read
        const char* path;   // the search that fails
    };
    const Case cases[] = {
        {"nesting deeper than 5 levels", deep, "AAA:", "ZZZ:"},
        {"a truncated header", truncated, "ONE:", "TWO:"},
        {"a size beyond the resource", oversized, "ONE:", "TWO:"},
        {"a chunk that is not there", CloudsSheet(), "BMP:INF:", "BMP:VGA:"},
    };
    for (const Case& c : cases) {
        ResetArchiveState();
        open_.clear();
        ResStream s = OpenMember("DAMAGED.BIN", c.data);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(ChunkFind(s, c.start, 0), kChunkNotFound) << c.what;
        ResGetc(s);
        const int32_t before = ResTell(s);
        const uint32_t size = ChunkSize(s);
        ChunkCursor saved;
        ChunkSave(&saved, s);
        EXPECT_EQ(ChunkFind(s, c.path, 0), kChunkNotFound) << c.what;
        EXPECT_EQ(ResTell(s), before) << c.what;
        EXPECT_EQ(ChunkSize(s), size) << c.what;
        ChunkCursor after;
        ChunkSave(&after, s);
        EXPECT_EQ(std::memcmp(&saved, &after, sizeof saved), 0) << c.what;
    }
    // Five levels are fine.
    ResetArchiveState();
    open_.clear();
    ResStream s = OpenMember("DEEP.BIN", deep);
    EXPECT_EQ(ChunkFind(s, "AAA:BBB:CCC:DDD:EEE:", 0), 40u);
}

TEST_F(Chunks, CursorsAreLimitedAndUnknownStreamsFail) {
    WriteArchive({{"CLOUDS.BMP", CloudsSheet()}});
    std::vector<ResStream> streams;
    for (int i = 0; i < kChunkCursors; ++i) {
        streams.push_back(ChunkOpen("CLOUDS.BMP"));
        ASSERT_NE(streams.back(), nullptr);
        EXPECT_TRUE(ChunkIsOpen(streams.back()));
    }
    EXPECT_EQ(ChunkOpen("CLOUDS.BMP"), nullptr);
    // The resource itself is not left open by the failed call: five more plain opens fit.
    std::vector<ResStream> plain;
    for (int i = kChunkCursors; i < kResStreamSlots; ++i)
        plain.push_back(ResOpen("CLOUDS.BMP", "rb"));
    for (ResStream p : plain) EXPECT_NE(p, nullptr);
    for (ResStream p : plain) {
        EXPECT_FALSE(ChunkIsOpen(p));
        EXPECT_EQ(ChunkFind(p, "BMP:", 0), kChunkNotFound);
        EXPECT_EQ(ChunkSize(p), kChunkNotFound);
        EXPECT_EQ(ChunkClose(p), 0);
        ResClose(p);
    }
    EXPECT_EQ(ChunkClose(nullptr), 0);
    EXPECT_EQ(ChunkOpen("MISSING.BMP"), nullptr);
    EXPECT_EQ(ChunkClose(streams[2]), 1);
    EXPECT_FALSE(ChunkIsOpen(streams[2]));
    EXPECT_EQ(ChunkClose(streams[2]), 0);
    streams[2] = ChunkOpen("CLOUDS.BMP");
    EXPECT_NE(streams[2], nullptr);
    for (ResStream s : streams) EXPECT_EQ(ChunkClose(s), 1);
}

TEST_F(Chunks, SaveAndRestoreReturnToAnEarlierChunk) {
    ResStream s = OpenMember("CLOUDS.BMP", CloudsSheet());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(ChunkFind(s, "BMP:INF:", 0), 16u);
    ResGetc(s);
    ChunkCursor saved;
    ChunkSave(&saved, s);
    ASSERT_EQ(ChunkFind(s, "BMP:BIN:", 0), 42u);
    ResSeek(s, 100, 0);
    EXPECT_EQ(ChunkRestore(&saved), 1);
    EXPECT_EQ(ResTell(s), 16);
    EXPECT_EQ(ChunkSize(s), 18u);
    EXPECT_EQ(ChunkFind(s, "BMP:BIN:", 0), 42u);  // the walk goes on from INF: again
    // A record of a closed stream restores nothing.
    ChunkClose(s);
    open_.clear();
    EXPECT_EQ(ChunkRestore(&saved), 0);
    ChunkCursor none;
    ChunkSave(&none, nullptr);
    EXPECT_EQ(none.stream, nullptr);
    EXPECT_EQ(ChunkRestore(&none), 0);
}

TEST_F(Chunks, LooseResourcesAreWalkedToo) {
    // Without an index the resource is a plain file; its size comes from the file.
    WriteFile("CLOUDS.BMP", CloudsSheet());
    ResStream s = ChunkOpen("CLOUDS.BMP");
    ASSERT_NE(s, nullptr);
    open_.push_back(s);
    EXPECT_EQ(ChunkFind(s, "BMP:BIN:", 0), 42u);
    EXPECT_EQ(ChunkFind(s, "BMP:INF:", 1), 16u);
    EXPECT_EQ(ChunkFind(s, "BMP:INF:", 2), kChunkNotFound);
    EXPECT_EQ(ResTell(s), 16);
}

}  // namespace
