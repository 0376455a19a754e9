#include "engine/archive/resource_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "engine/archive/chunk_reader.h"
#include "engine/archive/packed_reader.h"
#include "engine/base/hooks.h"
#include "engine/base/memory_blocks.h"
#include "tools/archive_tools/pack_encoders.h"

namespace {

using archive_tools::ArchiveMember;

class ResourceStreams : public ArchiveFolderTest {
  protected:
    // Reads the whole stream with ResGetc.
    static std::vector<uint8_t> Drain(ResStream stream) {
        std::vector<uint8_t> data;
        for (int c; (c = ResGetc(stream)) >= 0;) data.push_back(static_cast<uint8_t>(c));
        return data;
    }
};

TEST(NameKeys, FollowTheKeyPositionsSumAndExclusiveOr) {
    const uint8_t shipped[4] = {0, 1, 5, 7};
    struct Case {
        const char* name;
        uint32_t key;
    };
    // "BARD" from positions 0, 1, 5, 7, plus the low 16 bits of sum 841 x exclusive-or 101.
    const Case cases[] = {
        {"BACKGRND.BMP", 0x42419E11u},
        {"backgrnd.bmp", 0x42419E11u},            // upper-cased first
        {"C:\\DATA\\BACKGRND.BMP", 0x42419E11u},  // only the base name counts
        {"A:BACKGRND.BMP", 0x42419E11u},
        {"BAKCGRND.BMP", 0x42419E11u},  // same characters at the key positions, same sum and xor
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameKeyWith(c.name, shipped), c.key) << c.name;
        EXPECT_EQ(NameKey(c.name), c.key) << c.name << " (no index: the shipped positions)";
    }
    // Characters above 127 count as negative bytes; positions past the name read as zero.
    const uint8_t far[4] = {0, 12, 200, 3};
    const char high[] = {'\xC1', 'B', '\0'};
    // bytes: 0xC1 -> -63 at position 0, zeros elsewhere, sum -63 + 66 = 3, xor = 0xFFC1 ^ 0x42.
    const auto sum = static_cast<int16_t>(-63 + 66);
    const auto exclusive = static_cast<int16_t>(static_cast<uint16_t>(0xFFC1) ^ 0x42);
    const uint32_t expected =
        (0xFFFFFFC1u << 24) +
        static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(sum * exclusive)));
    EXPECT_EQ(NameKeyWith(high, far), expected);
    // The caller's string is left as it was.
    char name[] = "intro.scr";
    NameKey(name);
    EXPECT_STREQ(name, "intro.scr");
}

TEST_F(ResourceStreams, MembersOpenByNameInAnyCaseButNeverThroughAPath) {
    WriteArchive({{"BACKGRND.BMP", Bytes("background")}, {"INTRO.SCR", Bytes("intro!")}});
    const char* opens[] = {"BACKGRND.BMP", "backgrnd.bmp", "BackGrnd.Bmp"};
    for (const char* name : opens) {
        ResStream s = ResOpen(name, "rb");
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(Drain(s), Bytes("background")) << name;
        EXPECT_EQ(ResClose(s), 0);
    }
    EXPECT_TRUE(ArchiveHasIndex());
    EXPECT_EQ(NameKey("BACKGRND.BMP"), 0x42419E11u);
    // Same key, but the stored name decides and the lookup does not try other entries.
    EXPECT_EQ(ResOpen("C:\\DATA\\BACKGRND.BMP", "rb"), nullptr);
    EXPECT_EQ(ResOpen("BAKCGRND.BMP", "rb"), nullptr);
    EXPECT_EQ(ResOpen("MISSING.BMP", "rb"), nullptr);
    ResStream intro = ResOpen("intro.scr", "rb");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(Drain(intro), Bytes("intro!"));
    ResClose(intro);
}

TEST_F(ResourceStreams, ALooseFileInTheCurrentFolderWinsOverTheMember) {
    WriteArchive({{"BACKGRND.BMP", Bytes("from the archive")}});
    WriteFile("backgrnd.bmp", Bytes("loose"));
    ResStream s = ResOpen("BACKGRND.BMP", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Drain(s), Bytes("loose"));
    EXPECT_TRUE(ResEof(s));
    // A loose stream is a plain file: seeks and tells are the file's own.
    EXPECT_EQ(ResSeek(s, 2, 0), 0);
    EXPECT_EQ(ResTell(s), 2);
    EXPECT_EQ(ResGetc(s), 'o');
    EXPECT_EQ(ResClose(s), 0);
    std::filesystem::remove(folder_ / "backgrnd.bmp");
    s = ResOpen("BACKGRND.BMP", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Drain(s), Bytes("from the archive"));
    ResClose(s);
}

TEST_F(ResourceStreams, WithoutAnIndexEveryOpenIsAPlainFileOpen) {
    EXPECT_EQ(ResOpen("INTRO.SCR", "rb"), nullptr);
    EXPECT_FALSE(ArchiveHasIndex());
    WriteFile("INTRO.SCR", Bytes("plain"));
    ResStream s = ResOpen("INTRO.SCR", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Drain(s), Bytes("plain"));
    EXPECT_NE(ResEof(s), 0);
    EXPECT_EQ(ResClose(s), 0);
    // The failed index load is not repeated: an index written later is not seen.
    WriteArchive({{"LATER.BMP", Bytes("x")}});
    EXPECT_EQ(ResOpen("LATER.BMP", "rb"), nullptr);
    // More than ten plain files may be open: there are no slots without an index.
    std::vector<ResStream> streams;
    for (int i = 0; i < 12; ++i) streams.push_back(ResOpen("INTRO.SCR", "rb"));
    for (ResStream stream : streams) {
        EXPECT_NE(stream, nullptr);
        ResClose(stream);
    }
}

TEST_F(ResourceStreams, ReadsDeliverOnlyWholeItemsThatFitInTheMember) {
    const std::vector<uint8_t> hundred = Counting(100);
    WriteArchive({{"FIRST.BIN", hundred}, {"NEXT.BIN", Bytes("following member")}});
    ResStream s = ResOpen("FIRST.BIN", "rb");
    ASSERT_NE(s, nullptr);
    uint8_t buffer[128] = {};
    EXPECT_EQ(ResRead(buffer, 45, 2, s), 2u);
    EXPECT_EQ(ResTell(s), 90);
    // 10 bytes left: 4 x 3 gives 2 items, then 1 x 5 gives the last 2 bytes.
    EXPECT_EQ(ResRead(buffer, 4, 3, s), 2u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8),
              std::vector<uint8_t>(hundred.begin() + 90, hundred.begin() + 98));
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(ResRead(buffer, 1, 5, s), 2u);
    EXPECT_EQ(buffer[0], 98);
    EXPECT_EQ(buffer[1], 99);
    EXPECT_EQ(buffer[2], 0xEE);  // nothing of the next member
    EXPECT_TRUE(ResEof(s));
    EXPECT_EQ(ResRead(buffer, 1, 1, s), 0u);
    EXPECT_EQ(ResGetc(s), -1);
    // An item larger than the whole member is never read.
    ResRewind(s);
    EXPECT_EQ(ResRead(buffer, 101, 1, s), 0u);
    EXPECT_EQ(ResTell(s), 0);
    ResClose(s);
}

TEST_F(ResourceStreams, SeeksOnMembersStayInsideTheMember) {
    WriteArchive({{"HUNDRED.BIN", Counting(100)}});
    ResStream s = ResOpen("HUNDRED.BIN", "rb");
    ASSERT_NE(s, nullptr);
    struct Case {
        int32_t offset;
        int origin;
        int32_t position;  // after the seek
    };
    // Each seek is followed by a ResGetc, which moves one byte on unless at the end.
    const Case cases[] = {
        {5000, 0, 100},  // past the end: the end
        {10, 0, 10},    {15, 1, 26},  {-5, 1, 22},
        {0, 2, 100},    {-30, 2, 70}, {7, 9, 7},  // an unknown origin counts from the start
        {-1, 0, 100},  // a negative position is a huge unsigned one: the end
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResSeek(s, c.offset, c.origin), 0);
        EXPECT_EQ(ResTell(s), c.position) << c.offset << " from " << c.origin;
        EXPECT_EQ(ResEof(s) != 0, c.position == 100);
        EXPECT_EQ(ResGetc(s), c.position < 100 ? c.position % 251 : -1);
    }
    ResClose(s);
}

TEST_F(ResourceStreams, InterleavedMembersEachReadTheirOwnBytes) {
    // Two members read in turn share the one open data file: every switch must seek.
    WriteArchive(
        {{"A.BIN", Counting(300, 0)}, {"B.BIN", Counting(300, 100)}, {"C.BIN", Counting(5)}});
    ResStream a = ResOpen("A.BIN", "rb");
    ResStream b = ResOpen("B.BIN", "rb");
    ASSERT_TRUE(a && b);
    std::vector<uint8_t> gotA, gotB;
    uint8_t piece[7];
    while (gotA.size() < 300 || gotB.size() < 300) {
        const unsigned na = ResRead(piece, 1, 7, a);
        gotA.insert(gotA.end(), piece, piece + na);
        const int c = ResGetc(b);
        if (c >= 0) gotB.push_back(static_cast<uint8_t>(c));
        if (na == 0 && c < 0) break;
    }
    EXPECT_EQ(gotA, Counting(300, 0));
    EXPECT_EQ(gotB, Counting(300, 100));
    ResClose(a);
    ResClose(b);
}

TEST_F(ResourceStreams, TheEleventhStreamFails) {
    WriteArchive({{"ONE.BIN", Counting(3)}});
    std::vector<ResStream> streams;
    for (int i = 0; i < kResStreamSlots; ++i) {
        streams.push_back(ResOpen("ONE.BIN", "rb"));
        ASSERT_NE(streams.back(), nullptr) << i;
    }
    EXPECT_EQ(ResOpen("ONE.BIN", "rb"), nullptr);
    WriteFile("LOOSE.BIN", Bytes("l"));
    EXPECT_EQ(ResOpen("LOOSE.BIN", "rb"), nullptr);  // loose files need a slot too
    EXPECT_EQ(ResClose(streams[4]), 0);
    // A closed slot is no longer a stream.
    EXPECT_EQ(ResClose(streams[4]), -1);
    EXPECT_EQ(ResGetc(streams[4]), -1);
    streams[4] = ResOpen("LOOSE.BIN", "rb");
    EXPECT_NE(streams[4], nullptr);
    for (ResStream s : streams) EXPECT_EQ(ResClose(s), 0);
    EXPECT_EQ(ResClose(nullptr), -1);
}

TEST_F(ResourceStreams, WritesReachPlainAndLooseFilesButNeverMembers) {
    WriteArchive({{"MEMBER.BIN", Bytes("unchanged")}});
    ResStream member = ResOpen("MEMBER.BIN", "rb");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(ResWrite("xyz", 1, 3, member), 0u);
    EXPECT_EQ(ResPutc('x', member), -1);
    EXPECT_EQ(Drain(member), Bytes("unchanged"));
    ResClose(member);

    ResStream loose = ResOpen("NOTES.TXT", "wb");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(ResWrite("abc", 1, 3, loose), 3u);
    EXPECT_EQ(ResPutc('d', loose), 'd');
    EXPECT_EQ(ResClose(loose), 0);
    ResStream back = ResOpen("NOTES.TXT", "rb");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Drain(back), Bytes("abcd"));
    ResClose(back);
}

int g_pumps = 0;

TEST_F(ResourceStreams, EveryReadFirstPumpsInput) {
    WriteArchive({{"PUMP.BIN", Counting(4)}});
    WriteFile("LOOSE.BIN", Bytes("ab"));
    SetInputPumpHook([] { ++g_pumps; });
    g_pumps = 0;
    ResStream member = ResOpen("PUMP.BIN", "rb");
    ResStream loose = ResOpen("LOOSE.BIN", "rb");
    uint8_t buffer[8];
    ResRead(buffer, 1, 2, member);
    ResGetc(member);
    ResRead(buffer, 1, 8, member);  // past the end still pumps
    ResGetc(member);
    ResGetc(loose);
    ResRead(buffer, 1, 1, loose);
    EXPECT_EQ(g_pumps, 6);
    SetInputPumpHook(nullptr);
    ResClose(member);
    ResClose(loose);
}

TEST_F(ResourceStreams, DamagedOrUnallocatableIndexMeansNoIndex) {
    WriteArchive({{"BACKGRND.BMP", Bytes("bg")}});
    const std::vector<uint8_t> index = [&] {
        std::ifstream in(folder_ / "RESOURCE.MAP", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    for (size_t cut : {size_t{3}, size_t{10}, index.size() - 1}) {
        ResetArchiveState();
        WriteFile("RESOURCE.MAP",
                  std::vector<uint8_t>(index.begin(), index.begin() + static_cast<ptrdiff_t>(cut)));
        EXPECT_EQ(ResOpen("BACKGRND.BMP", "rb"), nullptr) << "index cut to " << cut;
        EXPECT_FALSE(ArchiveHasIndex());
    }
    // The entry table cannot be allocated: treated as no index.
    ResetArchiveState();
    WriteFile("RESOURCE.MAP", index);
    BigHeapSetLimit(4);
    ArchiveLoadIndex();
    BigHeapSetLimit(0);
    EXPECT_FALSE(ArchiveHasIndex());
    EXPECT_EQ(ResOpen("BACKGRND.BMP", "rb"), nullptr);
    // The sound index is read again after a reset.
    ResetArchiveState();
    ResStream s = ResOpen("BACKGRND.BMP", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Drain(s), Bytes("bg"));
    ResClose(s);
}

// Writes an index by hand: several data files, each with (key, offset) pairs.
struct HandIndexFile {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
};
std::vector<uint8_t> HandIndex(const std::vector<HandIndexFile>& files) {
    std::vector<uint8_t> out = {0, 1, 5, 7, static_cast<uint8_t>(files.size()), 0};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const HandIndexFile& file : files) {
        uint8_t name[13] = {};
        std::memcpy(name, file.name.data(), std::min<size_t>(file.name.size(), 12));
        out.insert(out.end(), name, name + 13);
        out.push_back(static_cast<uint8_t>(file.entries.size()));
        out.push_back(0);
        for (auto [key, offset] : file.entries) {
            put32(key);
            put32(offset);
        }
    }
    return out;
}
std::vector<uint8_t> Member(const std::string& name, const std::string& data) {
    std::vector<uint8_t> out(13, 0);
    std::memcpy(out.data(), name.data(), name.size());
    out[name.size() + 1] = 'Z';  // leftovers after the NUL are ignored
    const auto size = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST_F(ResourceStreams, LookupSearchesTheCurrentDataFileThenHigherAndLowerNeighbours) {
    const uint32_t kOne = NameKey("ONE.BIN"), kTwo = NameKey("TWO.BIN"),
                   kThree = NameKey("THREE.BIN");
    // THREE.BIN is listed in data files 1 and 3, at different places: which one is found
    // depends on the current data file.
    std::vector<uint8_t> first = Member("ONE.BIN", "one");
    const auto firstThree = static_cast<uint32_t>(first.size());
    for (uint8_t b : Member("THREE.BIN", "three in 1")) first.push_back(b);
    const std::vector<uint8_t> second = Member("TWO.BIN", "two");
    const std::vector<uint8_t> third = Member("THREE.BIN", "three in 3");
    WriteFile("DATA.001", first);
    WriteFile("DATA.002", second);
    WriteFile("DATA.003", third);
    WriteFile("RESOURCE.MAP", HandIndex({{"DATA.001", {{kOne, 0}, {kThree, firstThree}}},
                                         {"DATA.002", {{kTwo, 0}}},
                                         {"DATA.003", {{kThree, 0}}}}));
    ArchiveLoadIndex();
    uint16_t file = 0;
    uint32_t offset = 0;
    EXPECT_EQ(ArchiveLookup(kThree, &file, &offset), 1);  // none current: data file 1 first
    EXPECT_EQ(file, 1);
    EXPECT_EQ(offset, firstThree);
    EXPECT_EQ(ArchiveLookup(0, &file, &offset), 0);
    EXPECT_EQ(ArchiveLookup(0x12345678, &file, &offset), 0);

    ResStream two = ResOpen("TWO.BIN", "rb");  // data file 2 becomes current
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Drain(two), Bytes("two"));
    EXPECT_EQ(ArchiveLookup(kThree, &file, &offset), 1);  // higher neighbour first
    EXPECT_EQ(file, 3);
    EXPECT_EQ(ArchiveLookup(kOne, &file, &offset), 1);
    EXPECT_EQ(file, 1);
    ResStream three = ResOpen("THREE.BIN", "rb");
    ASSERT_NE(three, nullptr);
    ResStream one = ResOpen("ONE.BIN", "rb");
    ASSERT_NE(one, nullptr);
    // Reading switches data files back and forth.
    EXPECT_EQ(ResGetc(three), 't');
    EXPECT_EQ(ResGetc(one), 'o');
    EXPECT_EQ(Drain(three), Bytes("hree in 3"));
    EXPECT_EQ(Drain(one), Bytes("ne"));
    ResClose(one);
    ResClose(two);
    ResClose(three);
}

TEST_F(ResourceStreams, ADataFileNamedWithAPathIsNeverOpened) {
    std::filesystem::create_directories(folder_ / "sub");
    const std::vector<uint8_t> member = Member("EVIL.BIN", "outside");
    WriteFile("sub/DATA.001", member);
    WriteFile("RESOURCE.MAP", HandIndex({{"sub/DATA.001", {{NameKey("EVIL.BIN"), 0}}}}));
    EXPECT_EQ(ResOpen("EVIL.BIN", "rb"), nullptr);
}

std::vector<std::string> g_hookCalls;

TEST_F(ResourceStreams, ALostDataFileIsRetriedThenReportedAndFoundAgainWhenBack) {
    WriteArchive({{"FIRST.BIN", Bytes("first")}, {"SECOND.BIN", Bytes("second")}});
    g_hookCalls.clear();
    SetDataFileRetryHook([](const char* name, int attempt) {
        g_hookCalls.push_back(std::string("retry ") + name + " " + std::to_string(attempt));
    });
    SetDataFileLostHook(
        [](const char* name) { g_hookCalls.push_back(std::string("lost ") + name); });
    ResStream s = ResOpen("FIRST.BIN", "rb");
    ASSERT_NE(s, nullptr);
    ResClose(s);
    std::filesystem::rename(folder_ / "RESOURCE.001", folder_ / "AWAY.001");
    EXPECT_EQ(ResOpen("SECOND.BIN", "rb"), nullptr);
    std::vector<std::string> expected;
    for (int attempt = 2; attempt <= kDataFileAttempts; ++attempt) {
        expected.push_back("retry RESOURCE.001 " + std::to_string(attempt));
    }
    expected.push_back("lost RESOURCE.001");
    EXPECT_EQ(g_hookCalls, expected);
    // The medium is back: the next open finds it again.
    std::filesystem::rename(folder_ / "AWAY.001", folder_ / "RESOURCE.001");
    s = ResOpen("SECOND.BIN", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Drain(s), Bytes("second"));
    ResClose(s);
    EXPECT_EQ(g_hookCalls.size(), expected.size());
}

int g_resetPumps = 0;
int g_resetHookCalls = 0;

TEST_F(ResourceStreams, OneResetReturnsTheWholeLayerToItsStart) {
    const std::vector<uint8_t> packed = archive_tools::PackChunkData(2, Bytes("abcabcabcabc"));
    WriteArchive({{"PACKED.BIN", packed}, {"PLAIN.BIN", Bytes("plain")}});
    const uint32_t smallBefore = SmallHeapInUse();
    SetDataFileRetryHook([](const char*, int) { ++g_resetHookCalls; });
    SetDataFileLostHook([](const char*) { ++g_resetHookCalls; });
    SetInputPumpHook([] { ++g_resetPumps; });
    void* loan = SmallAlloc(kLzwWorkAreaSize);
    ASSERT_NE(loan, nullptr);
    PackLendWorkArea(loan);

    ResStream member = ResOpen("PLAIN.BIN", "rb");
    ResStream chunked = ChunkOpen("PACKED.BIN");
    ASSERT_TRUE(member && chunked);
    const int pack = PackOpen(chunked, static_cast<uint32_t>(packed.size()));
    ASSERT_GE(pack, 0);
    ASSERT_EQ(PackOpen(member, 5), -1);  // "plain" has no method byte: a reason is left behind
    ASSERT_EQ(PackOpenFault().kind, PackFaultKind::BadMethod);
    ASSERT_TRUE(ArchiveHasIndex());

    ResetArchiveState();

    // Nothing that was open is open.
    EXPECT_EQ(ResGetc(member), -1);
    EXPECT_FALSE(ChunkIsOpen(chunked));
    EXPECT_EQ(PackSize(pack), -1);
    EXPECT_EQ(PackOpenFault().kind, PackFaultKind::None);
    SmallFree(loan);  // the loan stays the lender's; everything else the layer held is freed
    EXPECT_EQ(SmallHeapInUse(), smallBefore);
    // The index is forgotten and read again: an archive written now is seen.
    EXPECT_FALSE(ArchiveHasIndex());
    WriteArchive({{"LATER.BIN", packed}});
    std::vector<ResStream> streams;
    for (int i = 0; i < kResStreamSlots; ++i) {
        streams.push_back(ResOpen("LATER.BIN", "rb"));
        EXPECT_TRUE(streams.back()) << "slot " << i << " is free again";
    }
    for (ResStream s : streams) ResClose(s);
    // The loan has ended: with no large block to be had, an LZW stream cannot open.
    ResStream again = ResOpen("LATER.BIN", "rb");
    ASSERT_TRUE(again);
    BigHeapSetLimit(1000);
    EXPECT_EQ(PackOpen(again, static_cast<uint32_t>(packed.size())), -1);
    BigHeapSetLimit(0);
    ResClose(again);
    // The hooks are gone; the input pump belongs to the base layer and stays.
    g_resetHookCalls = 0;
    std::filesystem::rename(folder_ / "RESOURCE.001", folder_ / "AWAY.001");
    EXPECT_FALSE(ResOpen("LATER.BIN", "rb"));
    EXPECT_EQ(g_resetHookCalls, 0);
    g_resetPumps = 0;
    ResGetc(nullptr);
    EXPECT_EQ(g_resetPumps, 1);
    SetInputPumpHook(nullptr);
}

std::vector<std::string> g_lost;

// Folders where files are expected, and data files that end early: every open fails cleanly (or
// finds the member instead of a folder), and a data file that is a folder counts as lost.
TEST_F(ResourceStreams, FoldersAndCutDataFilesFailTheOpen) {
    const std::vector<uint8_t> second = Counting(100, 7);
    WriteArchive({{"FIRST.BIN", Bytes("first")}, {"SECOND.BIN", second}});
    const auto dataSize = std::filesystem::file_size(folder_ / "RESOURCE.001");
    const std::vector<uint8_t> data = [&] {
        std::ifstream in(folder_ / "RESOURCE.001", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_EQ(data.size(), dataSize);
    auto cutDataFile = [&](size_t size) {
        WriteFile("RESOURCE.001", std::vector<uint8_t>(data.begin(), data.begin() + size));
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool firstOpens;
        bool secondOpens;
        bool lost;  // the lost hook was called
    };
    const size_t secondHeader = dataSize - second.size() - 17;
    const Case cases[] = {
        {"sound", [] {}, true, true, false},
        {"the second member's data cut by one byte", [&] { cutDataFile(dataSize - 1); }, true,
         false, false},
        {"the second member's header cut", [&] { cutDataFile(secondHeader + 10); }, true, false,
         false},
        {"the data file ends where the second member starts", [&] { cutDataFile(secondHeader); },
         true, false, false},
        {"the data file is a folder",
         [&] {
             std::filesystem::remove(folder_ / "RESOURCE.001");
             std::filesystem::create_directory(folder_ / "RESOURCE.001");
         },
         false, false, true},
        {"a folder named like a member: the member is read",
         [&] { std::filesystem::create_directory(folder_ / "SECOND.BIN"); }, true, true, false},
    };
    for (const Case& c : cases) {
        ResetArchiveState();
        std::filesystem::remove_all(folder_ / "RESOURCE.001");
        std::filesystem::remove_all(folder_ / "SECOND.BIN");
        WriteFile("RESOURCE.001", data);
        c.damage();
        g_lost.clear();
        SetDataFileLostHook([](const char* name) { g_lost.push_back(name); });
        ResStream first = ResOpen("FIRST.BIN", "rb");
        EXPECT_EQ(static_cast<bool>(first), c.firstOpens) << c.what;
        if (first) {
            EXPECT_EQ(Drain(first), Bytes("first")) << c.what;
        }
        ResClose(first);
        ResStream s = ResOpen("SECOND.BIN", "rb");
        EXPECT_EQ(static_cast<bool>(s), c.secondOpens) << c.what;
        if (s) {
            EXPECT_EQ(Drain(s), second) << c.what;
        }
        ResClose(s);
        EXPECT_EQ(!g_lost.empty(), c.lost) << c.what;
    }
}

TEST_F(ResourceStreams, WithoutAnIndexAFolderIsNoFile) {
    std::filesystem::create_directory(folder_ / "INTRO.SCR");
    EXPECT_FALSE(ResOpen("INTRO.SCR", "rb"));
    EXPECT_FALSE(ResOpen("intro.scr", "rb")) << "found without case, refused all the same";
    // An index that is a folder is no index.
    std::filesystem::create_directory(folder_ / "RESOURCE.MAP");
    ResetArchiveState();
    ArchiveLoadIndex();
    EXPECT_FALSE(ArchiveHasIndex());
}

// A file the caller opened goes through the same calls as a member, index or not, and is never
// taken for one of the archive's slots.
TEST_F(ResourceStreams, APlainFileStreamWorksBesideTheArchive) {
    WriteArchive({{"MEMBER.BIN", Bytes("member")}});
    WriteFile("OWN.BIN", Bytes("own file"));
    ResStream member = ResOpen("MEMBER.BIN", "rb");
    ASSERT_TRUE(member);
    ASSERT_TRUE(ArchiveHasIndex());
    ResStream own = ResStreamFromFile(std::fopen((folder_ / "OWN.BIN").c_str(), "rb"));
    ASSERT_TRUE(own);
    EXPECT_NE(own, member);
    EXPECT_EQ(ResGetc(own), 'o');
    uint8_t buffer[3];
    EXPECT_EQ(ResRead(buffer, 1, 3, own), 3u);
    EXPECT_EQ(std::string(buffer, buffer + 3), "wn ");
    EXPECT_EQ(ResTell(own), 4);
    EXPECT_EQ(ResSeek(own, -1, 2), 0);
    EXPECT_EQ(ResGetc(own), 'e');
    EXPECT_EQ(ResGetc(own), -1);
    EXPECT_NE(ResEof(own), 0);
    EXPECT_EQ(Drain(member), Bytes("member")) << "the member's slot is untouched";
    EXPECT_EQ(ResClose(own), 0);
    EXPECT_EQ(ResClose(member), 0);
    // No file is no stream; a stream that is none fails every call.
    ResStream none = ResStreamFromFile(nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ResGetc(none), -1);
    EXPECT_EQ(ResRead(buffer, 1, 1, none), 0u);
    EXPECT_EQ(ResSeek(none, 0, 0), -1);
    EXPECT_EQ(ResTell(none), -1);
    EXPECT_NE(ResEof(none), 0);
    EXPECT_EQ(ResClose(none), -1);
}

}  // namespace
