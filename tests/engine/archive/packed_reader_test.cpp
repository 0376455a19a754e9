/*
 * Checks the reader of packed chunks from end to end: chunks built by hand or by the encoders go
 * into an archive, are opened as members, and are read back through packed-stream handles. A chunk
 * is a method byte (0 stored, 1 run-length, 2 LZW), the unpacked size in four bytes, low byte
 * first, then the packed bytes. Packed streams read at the source's current position, so a test
 * that opens several on one source has to place it itself. Besides the decoded bytes, the tests
 * pin source positions, fault kinds and offsets, the stream limit and the ownership of the work
 * area.
 */
#include "engine/archive/packed_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "engine/base/memory_blocks.h"
#include "tools/archive_tools/pack_encoders.h"

namespace {

using archive_tools::PackChunkData;

// Codes packed least-significant bit first in groups; a full group is padded to `width` bytes
// the way a writer does before a width change or after a clear.
struct CodeGroup {
    int width;
    std::vector<int> codes;
    // Eight codes of `width` bits fill exactly `width` bytes, which is what makes a full group.
    bool padToFullGroup = false;
};
// Writes code after code through a running bit index, so a code may straddle bytes. With width 9,
// the codes 0x41, 0x42 and 0x101 start at bits 0, 9 and 18 and give 41 84 04 04. Each group starts
// on a fresh byte.
std::vector<uint8_t> PackCodes(const std::vector<CodeGroup>& groups) {
    std::vector<uint8_t> out;
    for (const CodeGroup& group : groups) {
        std::vector<uint8_t> bytes((group.codes.size() * group.width + 7) / 8, 0);
        size_t bit = 0;
        for (int code : group.codes) {
            for (int i = 0; i < group.width; ++i, ++bit) {
                if (code >> i & 1) bytes[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
            }
        }
        // Three 9-bit codes take 4 bytes and are padded to 9. The resize would cut a group of more
        // than eight codes, so padded groups must stay at eight or fewer.
        if (group.padToFullGroup) bytes.resize(static_cast<size_t>(group.width), 0);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<uint8_t> WithHeader(int method, uint32_t unpacked, const std::vector<uint8_t>& packed) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(method), static_cast<uint8_t>(unpacked),
                                static_cast<uint8_t>(unpacked >> 8),
                                static_cast<uint8_t>(unpacked >> 16),
                                static_cast<uint8_t>(unpacked >> 24)};
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::vector<uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// Fixture that owns one source stream and the packed handles opened on it. Tests that open streams
// themselves put them into source_ and open_, so that the teardown closes them too.
class PackedData : public ArchiveFolderTest {
  protected:
    void TearDown() override {
        NextCase();
        ArchiveFolderTest::TearDown();
    }

    // Closes what the last case of a table opened and resets the archive layer for the next.
    void NextCase() {
        // Packed streams go before the source they read from, and the reset comes last, once
        // nothing of this case is open.
        for (int handle : open_) PackClose(handle);
        open_.clear();
        if (source_) ResClose(source_);
        source_ = nullptr;
        ResetArchiveState();
    }

    // Stores chunk (and `after`, bytes that follow it in the member) as a member, opens it and a
    // packed stream on it. Returns the handle.
    int Open(const std::vector<uint8_t>& chunk, const std::vector<uint8_t>& after = {}) {
        std::vector<uint8_t> member = chunk;
        member.insert(member.end(), after.begin(), after.end());
        WriteArchive({{"PACKED.BIN", member}});
        source_ = ResOpen("PACKED.BIN", "rb");
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns int.
        EXPECT_NE(source_, nullptr);
        // The packed size covers the 5 header bytes but not `after`, so bytes read from `after`
        // would show up as an overrun.
        const int handle = PackOpen(source_, static_cast<uint32_t>(chunk.size()));
        // A failed open gives a negative handle, which is returned to the test but not kept for
        // closing.
        if (handle >= 0) open_.push_back(handle);
        return handle;
    }

    // Collects pieces until a read gives 0 or less. An error therefore looks like the end of the
    // data here; tests that care ask for the fault afterwards. `piece` must be positive and fit
    // the 16-bit count of PackRead.
    static std::vector<uint8_t> ReadAll(int handle, int piece) {
        std::vector<uint8_t> out, buffer(static_cast<size_t>(piece));
        for (;;) {
            const int got = PackRead(handle, buffer.data(), static_cast<uint16_t>(piece));
            if (got <= 0) break;
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        }
        return out;
    }

    ResStream source_ = nullptr;
    std::vector<int> open_;
};

TEST_F(PackedData, RunLengthExampleResumesInsideARun) {
    // 0x83 is a run of 3 (high bit set, count in the low seven bits) of the byte 5; 0x02 copies
    // the next two bytes. Asking for 2 bytes first leaves one 5 of the run for the next read.
    const int h = Open(WithHeader(1, 5, {0x83, 0x05, 0x02, 0x41, 0x42}));
    ASSERT_GE(h, 0);
    EXPECT_EQ(PackSize(h), 5);
    uint8_t out[16] = {};
    ASSERT_EQ(PackRead(h, out, 2), 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{5, 5}));
    ASSERT_EQ(PackRead(h, out, 10), 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{5, 0x41, 0x42}));
    // Past the end: 0, again and again.
    EXPECT_EQ(PackRead(h, out, 10), 0);
    EXPECT_EQ(PackRead(h, out, 10), 0);
}

// Between reads the source stands right after the packed bytes taken so far, however far the
// reader looked ahead: the rest of a cut run is kept, the rest of a cut copy stays in the source.
TEST_F(PackedData, BetweenReadsTheSourceStandsAfterWhatWasConsumed) {
    struct Step {
        uint16_t ask;
        std::vector<uint8_t> expected;
        int32_t tell;  // ResTell of the source afterwards (the chunk starts at 0)
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> chunk;
        std::vector<Step> steps;
    };
    // Positions include the 5 header bytes. In the first case 0x83 0x05 is taken whole, so the
    // source stands at 7 although one 5 is still owed. In the copy case the count byte and three
    // of its four bytes are taken, giving 5 + 1 + 3 = 9, and the fourth moves it to 10. The LZW
    // case has only 4 packed bytes, fewer than a full 9-byte group, so the first read takes them
    // all and the position stays at 9.
    const Case cases[] = {
        {"a run cut by the request",
         WithHeader(1, 5, {0x83, 0x05, 0x02, 0x41, 0x42}),
         {{2, {5, 5}, 7}, {10, {5, 0x41, 0x42}, 10}, {10, {}, 10}}},
        {"a copy cut by the request",
         WithHeader(1, 6, {0x04, 1, 2, 3, 4, 0x82, 9}),
         {{3, {1, 2, 3}, 9}, {1, {4}, 10}, {5, {9, 9}, 12}}},
        {"zero counts produce nothing but are consumed",
         WithHeader(1, 1, {0x00, 0x80, 0x07, 0x01, 0x33}),
         {{4, {0x33}, 10}}},
        {"LZW takes whole groups",
         WithHeader(2, 4, {0x41, 0x84, 0x04, 0x04}),
         {{1, {0x41}, 9}, {2, {0x42, 0x41}, 9}, {9, {0x42}, 9}}},
    };
    for (const Case& c : cases) {
        NextCase();
        const int h = Open(c.chunk, Text("bytes of the next chunk"));
        ASSERT_GE(h, 0) << c.what;
        for (const Step& step : c.steps) {
            std::vector<uint8_t> out(step.ask);
            const int got = PackRead(h, out.data(), step.ask);
            // Must stop here on an error: a negative count turned into size_t would ask the resize
            // below for a huge vector.
            ASSERT_GE(got, 0) << c.what;
            out.resize(static_cast<size_t>(got));
            EXPECT_EQ(out, step.expected) << c.what << ", asking " << step.ask;
            EXPECT_EQ(ResTell(source_), step.tell) << c.what << ", asking " << step.ask;
        }
    }
}

TEST_F(PackedData, LzwCodeStreamsDecodeAsTheyShould) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        std::string expected;
    };
    // 256 is the clear code and 257 the first free one at the start; after a clear, defining
    // starts at 256 itself. In 'A', 257, 258 each code is the one just being defined, so it stands
    // for the previous string plus its own first byte: A, AA, AAA. After A, B and a clear, the
    // code 256 is likewise the entry being defined, B plus B, hence ABBBC. In the damaged case
    // only 257 exists when 300 arrives, so 258 is the highest code allowed.
    const Case cases[] = {
        {"the example: 0x101 is the string of the first two codes",
         {0x41, 0x84, 0x04, 0x04},
         "ABAB"},
        {"the same codes through the group writer", PackCodes({{9, {0x41, 0x42, 0x101}}}), "ABAB"},
        {"a code equal to the next free code", PackCodes({{9, {'A', 257, 258}}}), "AAAAAA"},
        {"codes after a clear define afresh",
         PackCodes({{9, {'A', 'B', 256}, true}, {9, {'C', 'D', 257}}}), "ABCDCD"},
        {"the rest of a group after a clear is skipped",
         PackCodes({{9, {'A', 256, 0x1FF, 0x1FF, 0x41}, true}, {9, {'B'}}}), "AB"},
        {"a clear right after the first code",
         PackCodes({{9, {'X', 256}, true}, {9, {'Y', 'Z', 257}}}), "XYZYZ"},
        {"the code after a clear is decoded even when it is 256, the code being defined",
         PackCodes({{9, {'A', 'B', 256}, true}, {9, {256, 'C'}}}), "ABBBC"},
        {"damaged: a code beyond the next free code stops the data",
         PackCodes({{9, {'A', 'B', 300, 'C'}}}), "AB"},
        {"damaged: the first code is not a byte", PackCodes({{9, {0x141, 'A'}}}), ""},
        {"empty data", {}, ""},
        {"a last byte too short for a code", {0x41, 0x00}, "A"},
        {"a lone byte holds no code", {0x41}, ""},
    };
    for (const Case& c : cases) {
        NextCase();
        // The declared size is the length of the expected text, so for the damaged cases too the
        // reader is not told of more data than it can deliver.
        const int h = Open(WithHeader(2, static_cast<uint32_t>(c.expected.size()), c.packed));
        ASSERT_GE(h, 0) << c.what;
        EXPECT_EQ(ReadAll(h, 100), Text(c.expected)) << c.what;
    }
}

TEST_F(PackedData, WidthGrowsAfterCode511AndThe12BitTableStaysFull) {
    // 256 plain codes fill the 9-bit codes (next free 512), so the 257th code is 10 bits wide.
    std::vector<int> nine, ten;
    std::string expected;
    // The first code defines nothing and the 255 after it define 257 to 511. Appending char by
    // char also keeps the zero byte, which a C string literal would end at.
    for (int i = 0; i < 256; ++i) {
        nine.push_back(i);
        expected += static_cast<char>(i);
    }
    ten = {'Q', 'R', 511, 512};  // 511 = (254, 255), 512 = (255, 'Q')
    expected += "QR\xFE\xFF\xFFQ";
    // 256 codes of 9 bits are 288 bytes, 32 whole groups, so the change of width needs no padding.
    // The declared size of 0 leaves the end of the codes to end the data.
    const int h = Open(WithHeader(2, 0, PackCodes({{9, nine}, {10, ten}})));
    ASSERT_GE(h, 0);
    EXPECT_EQ(ReadAll(h, 77), Text(expected));
}

// Data that exercises every part of the LZW decoder: growing widths, full tables, clears, runs
// whose strings outgrow the string stack.
std::vector<uint8_t> Mixed(size_t size, unsigned seed) {
    // A fixed seed makes a failing run repeatable. Each round appends at least one byte, so the
    // loop ends for any size.
    std::mt19937 random(seed);
    std::vector<uint8_t> data;
    const std::string words = "the island the sea the raft the clouds the breakers ";
    while (data.size() < size) {
        switch (random() % 4) {
            case 0:
                for (int i = 0; i < 2000; ++i) data.push_back(static_cast<uint8_t>(random()));
                break;
            case 1:
                data.insert(data.end(), words.begin(), words.end());
                break;
            case 2:
                data.insert(data.end(), 1 + random() % 3000, static_cast<uint8_t>(random()));
                break;
            default:
                // Steps of seven equal bytes through 16 values, a pattern that repeats every 112
                // bytes.
                for (int i = 0; i < 3000; ++i) data.push_back(static_cast<uint8_t>(i / 7 % 16));
        }
    }
    // The last block usually overshoots, so the data is cut to the exact size asked for.
    data.resize(size);
    return data;
}

TEST_F(PackedData, EncodedDataComesBackWhateverThePieceSize) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<int> pieces;
    };
    // In a run of one byte, LZW strings can grow by one byte per code, so n codes cover n(n+1)/2
    // bytes. 4,200,000 bytes are thus enough for strings of about 2,900 bytes.
    std::vector<uint8_t> longRun(4200000, 'Z');  // strings longer than the string stack
    std::vector<uint8_t> noise(300000);
    std::mt19937 random(7);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    const Case cases[] = {
        {"one byte", {42}, {1, 32767}},
        {"text", Text("a small text, a small text, a small text of a few words."), {1, 3, 32767}},
        {"mixed", Mixed(400000, 1), {7, 4096, 32767}},
        {"noise (full tables, clears)", noise, {1000, 32767}},
        {"one long run", longRun, {5000, 32767}},
    };
    for (const Case& c : cases) {
        // Each data set goes through all three methods and several piece sizes, so requests end at
        // many different points inside runs, copies and strings. A piece of 1 is the extreme:
        // state has to survive after each byte.
        for (int method : {0, 1, 2}) {
            for (int piece : c.pieces) {
                NextCase();
                const int h =
                    Open(PackChunkData(method, c.data), Text("trailing bytes of another chunk"));
                ASSERT_GE(h, 0);
                EXPECT_EQ(PackSize(h), static_cast<int32_t>(c.data.size()));
                // Compared as a bool, so that a mismatch reports the case and not the contents of
                // large vectors.
                EXPECT_TRUE(ReadAll(h, piece) == c.data)
                    << c.what << ", method " << method << ", pieces of " << piece;
            }
        }
    }
}

TEST_F(PackedData, TheFullTableWithoutClearsStillDecodes) {
    const std::vector<uint8_t> data = Mixed(300000, 2);
    // Twelve-bit codes end at 4095, so at most 3,839 strings (257 to 4095) can be defined before
    // the first clear. With these clears turned off, the decoder has to go on using the full table
    // without adding to it.
    const std::vector<uint8_t> packed =
        archive_tools::EncodeLzw(data, {.clearWhenRatioDrops = false});
    const int h = Open(WithHeader(2, static_cast<uint32_t>(data.size()), packed));
    ASSERT_GE(h, 0);
    EXPECT_TRUE(ReadAll(h, 32767) == data);
}

// Strings longer than the work area's stack (long runs of one byte make them) still come out in
// full pieces: callers take a short read for the end of the data.
TEST_F(PackedData, StringsLongerThanTheStackStillFillEveryPiece) {
    // 4 MiB are 128 pieces of 32,767 bytes and a last one of 128.
    const std::vector<uint8_t> data(4u << 20, 0x5A);
    const std::vector<uint8_t> packed =
        archive_tools::EncodeLzw(data, {.clearWhenRatioDrops = false});
    const int h = Open(WithHeader(2, static_cast<uint32_t>(data.size()), packed));
    ASSERT_GE(h, 0);
    std::vector<uint8_t> piece(32767);
    size_t total = 0;
    for (;;) {
        const int got = PackRead(h, piece.data(), static_cast<uint16_t>(piece.size()));
        ASSERT_GE(got, 0);
        if (got == 0) break;
        // A short piece is accepted only when it completes the data; `total` does not yet include
        // `got` here.
        ASSERT_TRUE(static_cast<size_t>(got) == piece.size() || total + got == data.size())
            << "a short piece of " << got << " bytes at " << total;
        ASSERT_TRUE(
            std::all_of(piece.begin(), piece.begin() + got, [](uint8_t b) { return b == 0x5A; }));
        total += static_cast<size_t>(got);
    }
    EXPECT_EQ(total, data.size());
}

TEST_F(PackedData, AnUnknownMethodFailsAndLeavesTheSourceAtTheMethodByte) {
    const int h = Open(WithHeader(3, 4, {1, 2, 3, 4}));
    EXPECT_EQ(h, -1);
    // The open has read the method byte to reject it, so it must have put the source back; a
    // caller can then still read the 3 itself.
    EXPECT_EQ(ResTell(source_), 0);
    EXPECT_EQ(ResGetc(source_), 3);
}

TEST_F(PackedData, BadHandlesAndTheLimitOfAHundredStreams) {
    uint8_t out[4];
    // -1 and 100 lie just outside the valid range, 0 and 99 are its ends but not open.
    for (int bad : {-1, 0, 99, 100, 1000}) {
        EXPECT_EQ(PackRead(bad, out, 4), -1);
        EXPECT_EQ(PackSize(bad), -1);
        PackClose(bad);  // ignored
    }
    WriteArchive({{"STORED.BIN", WithHeader(0, 3, {7, 8, 9})}});
    source_ = ResOpen("STORED.BIN", "rb");
    ASSERT_NE(source_, nullptr);
    for (int i = 0; i < kPackStreams; ++i) {
        // Each open reads a header at the current position, so the shared source goes back to the
        // chunk's start first. Handles are given out lowest first, which the check for `i` pins.
        ResRewind(source_);
        const int h = PackOpen(source_, 8);
        ASSERT_EQ(h, i);
        open_.push_back(h);
    }
    ResRewind(source_);
    // With no stream free the open fails and leaves the source at 0, which is why the last open
    // below needs no rewind.
    EXPECT_EQ(PackOpen(source_, 8), -1);
    EXPECT_EQ(ResTell(source_), 0);
    PackClose(open_[37]);
    EXPECT_EQ(PackRead(37, out, 4), -1);
    // The freed number is given out again. It is still in open_ from the loop, so it must not be
    // added a second time.
    EXPECT_EQ(PackOpen(source_, 8), 37);
}

TEST_F(PackedData, ThePackedSizeBoundsWhatIsRead) {
    // The chunk says 5 + 3 bytes: the stored method must not read into what follows.
    const int h = Open(WithHeader(0, 3, {1, 2, 3}), {4, 5, 6});
    ASSERT_GE(h, 0);
    EXPECT_EQ(ReadAll(h, 10), (std::vector<uint8_t>{1, 2, 3}));
    // 5 header bytes and 3 stored ones; the member itself runs on to 11.
    EXPECT_EQ(ResTell(source_), 8);
}

TEST_F(PackedData, ShortChunksDeliverWhatThereIs) {
    const std::vector<uint8_t> data = Mixed(50000, 3);
    for (int method : {1, 2}) {
        std::vector<uint8_t> chunk = PackChunkData(method, data);
        // The header still declares the full size while half of the chunk is gone, so the reader
        // must return a correct beginning and then stop.
        chunk.resize(chunk.size() / 2);
        NextCase();
        const int h = Open(chunk);
        ASSERT_GE(h, 0);
        const std::vector<uint8_t> got = ReadAll(h, 4096);
        EXPECT_LT(got.size(), data.size());
        EXPECT_GT(got.size(), 0u);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin())) << "method " << method;
    }
}

TEST_F(PackedData, ALentWorkAreaIsUsedByOneStreamAndNeverFreed) {
    const std::vector<uint8_t> data = Mixed(20000, 4);
    WriteArchive({{"LZW.BIN", PackChunkData(2, data)}});
    source_ = ResOpen("LZW.BIN", "rb");
    ASSERT_NE(source_, nullptr);
    void* loan = SmallAlloc(15044);
    ASSERT_NE(loan, nullptr);
    // Measured with the loan already taken, so a reader that freed the loan would bring the figure
    // below this mark.
    const uint32_t used = SmallHeapInUse();
    PackLendWorkArea(loan);
    // With this limit an LZW open can succeed only by using the lent block, which is what proves
    // that the loan is used.
    BigHeapSetLimit(1000);  // no large work area can be had
    const auto chunkSize = static_cast<uint32_t>(PackChunkData(2, data).size());
    const int first = PackOpen(source_, chunkSize);
    ASSERT_GE(first, 0);
    open_.push_back(first);
    ResRewind(source_);
    EXPECT_EQ(PackOpen(source_, 100), -1) << "the loan is taken; a second stream needs its own";
    EXPECT_EQ(ResTell(source_), 0);
    // The failed open put the shared source back to 0, but the first stream expects its packed
    // bytes next. They start at 5, after the header.
    ResSeek(source_, 5, 0);
    BigHeapSetLimit(0);
    EXPECT_TRUE(ReadAll(first, 32767) == data);
    PackClose(first);
    // Closed by hand, so the handle is dropped here; otherwise the teardown would close it again.
    open_.clear();
    EXPECT_GE(SmallHeapInUse(), used);  // the loan was not freed
    // Free again for the next stream.
    ResRewind(source_);
    BigHeapSetLimit(1000);
    const int second = PackOpen(source_, chunkSize);
    BigHeapSetLimit(0);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(ReadAll(second, 1000) == data);
    PackClose(second);
    // The loan is ended before the block is freed, so the reader does not keep a pointer to freed
    // memory.
    PackLendWorkArea(nullptr);
    SmallFree(loan);
    // The source is still open, so this also shows that an open member holds no block of the small
    // heap.
    EXPECT_EQ(SmallHeapInUse(), 0u);
}

TEST_F(PackedData, NoMemoryForTheStreamFailsTheOpen) {
    WriteArchive({{"LZW.BIN", PackChunkData(2, Text("abcabcabc"))}});
    source_ = ResOpen("LZW.BIN", "rb");
    ASSERT_NE(source_, nullptr);
    // An LZW stream needs a large block for its work area and a small one for its record. Each is
    // made to fail in turn, and both failures must leave the source at 0 so that the final open
    // works without a rewind. Setting a limit or capacity of 0 lifts the restriction.
    BigHeapSetLimit(1000);
    EXPECT_EQ(PackOpen(source_, 20), -1);  // no work area
    BigHeapSetLimit(0);
    EXPECT_EQ(ResTell(source_), 0);
    SmallHeapSetCapacity(16);
    EXPECT_EQ(PackOpen(source_, 20), -1);  // no record
    SmallHeapSetCapacity(0);
    EXPECT_EQ(ResTell(source_), 0);
    const int h = PackOpen(source_, 20);
    ASSERT_GE(h, 0);
    open_.push_back(h);
    EXPECT_EQ(ReadAll(h, 5), Text("abcabcabc"));
}

// Damage still gives what could be decoded before it; the fault says what was wrong and where.
TEST_F(PackedData, DamageIsReportedWithItsKindAndOffset) {
    struct Case {
        const char* what;
        std::vector<uint8_t> chunk;
        std::vector<uint8_t> after;  // bytes of the member after the chunk
        // The literals are split after \x05 where A or B follows, because a hex escape takes in
        // all hex digits that come after it.
        std::string expected;
        PackFaultKind kind;
        // Counted from the first packed byte, so the 5 header bytes are left out; 0 when there is
        // no fault.
        uint32_t offset;
    };
    // LZW offsets name the byte in which the bad code starts: the third 9-bit code starts at bit
    // 18, so byte 2, and in a second group at 9 + 2 = 11. Run-length offsets name the count byte
    // of the run or copy that is cut, as in 83 5 05 1 2, where 05 is at 2. Data that ends early is
    // reported at the length of the packed bytes. In the looping case the codes before the fault
    // give AB, AB, ABA and C; the next 257 then leads to 256 and back.
    const Case cases[] = {
        {"sound LZW",
         WithHeader(2, 4, {0x41, 0x84, 0x04, 0x04}),
         {},
         "ABAB",
         PackFaultKind::None,
         0},
        {"sound run-length",
         WithHeader(1, 5, {0x83, 0x05, 0x02, 0x41, 0x42}),
         {},
         "\x05\x05\x05"
         "AB",
         PackFaultKind::None,
         0},
        {"a first code of 300",
         WithHeader(2, 2, PackCodes({{9, {300, 'A'}}})),
         {},
         "",
         PackFaultKind::LzwFirstCodeTooHigh,
         0},
        {"a code past the next free code (258)",
         WithHeader(2, 4, PackCodes({{9, {'A', 'B', 300, 'C'}}})),
         {},
         "AB",
         PackFaultKind::LzwCodePastNextFree,
         2},
        {"a code past the next free code in a later group",
         WithHeader(2, 9, PackCodes({{9, {'A', 'B', 256}, true}, {9, {'C', 'D', 400}}})),
         {},
         "ABCD",
         PackFaultKind::LzwCodePastNextFree,
         11},
        // Before the clear 257 is "AB"; right after it 256 is defined as 257 plus 'A', and then
        // 257 as 256 plus 'C': each string's prefix is the other.
        {"a chain that loops through entries redefined after a clear",
         WithHeader(2, 20, PackCodes({{9, {'A', 'B', 257, 256}, true}, {9, {256, 'C', 257}}})),
         {},
         "ABABABAC",
         PackFaultKind::LzwLoopingChain,
         11},
        {"a copy of 5 with 2 bytes left",
         WithHeader(1, 8, {0x83, 5, 0x05, 1, 2}),
         {},
         "\x05\x05\x05\x01\x02",
         PackFaultKind::RunCutShort,
         2},
        {"a run without its byte",
         WithHeader(1, 6, {0x01, 7, 0x85}),
         {},
         "\x07",
         PackFaultKind::RunCutShort,
         2},
        {"a second copy cut by the end of the data",
         WithHeader(1, 8, {0x03, 1, 2, 3, 0x05, 1}),
         {},
         "\x01\x02\x03\x01",
         PackFaultKind::RunCutShort,
         4},
        {"run-length data ending before the declared size",
         WithHeader(1, 10, {0x83, 9}),
         {},
         "\x09\x09\x09",
         PackFaultKind::InputEnded,
         2},
        {"LZW data ending before the declared size",
         WithHeader(2, 10, {0x41, 0x84, 0x04, 0x04}),
         {},
         "ABAB",
         PackFaultKind::InputEnded,
         4},
        {"stored data ending before the declared size",
         WithHeader(0, 10, {1, 2, 3}),
         {0xEE},
         "\x01\x02\x03",
         PackFaultKind::InputEnded,
         3},
        {"LZW data whose declared size is 0 (a raw code stream)",
         WithHeader(2, 0, {0x41, 0x84, 0x04, 0x04}),
         {},
         "ABAB",
         PackFaultKind::None,
         0},
    };
    for (const Case& c : cases) {
        NextCase();
        const int h = Open(c.chunk, c.after);
        ASSERT_GE(h, 0) << c.what;
        // A fault appears only once reading reaches the damage, so a fresh stream reports none.
        EXPECT_EQ(PackStreamFault(h).kind, PackFaultKind::None) << c.what << ": before any read";
        // Small pieces make the good bytes come out over several reads; the fault must still be
        // there after the last one.
        EXPECT_EQ(ReadAll(h, 3), Text(c.expected)) << c.what;
        const PackFault fault = PackStreamFault(h);
        EXPECT_EQ(fault.kind, c.kind) << c.what << ": " << PackFaultText(fault.kind);
        EXPECT_EQ(fault.inputOffset, c.offset) << c.what;
        PackClose(h);
        open_.clear();
        // The handle is no longer valid here; asking for its fault gives None and not the old
        // fault.
        EXPECT_EQ(PackStreamFault(h).kind, PackFaultKind::None) << c.what << ": after the close";
    }
}

TEST_F(PackedData, AChunkLongerThanItsMemberIsReportedWhereTheBytesEnd) {
    for (int method : {0, 1, 2}) {
        NextCase();
        const std::vector<uint8_t> data = Mixed(3000, 5);
        std::vector<uint8_t> chunk = PackChunkData(method, data);
        const auto whole = static_cast<uint32_t>(chunk.size());
        // The open below is told the whole length, so the archive member runs out 40 bytes before
        // the chunk should. That is SourceEnded, as opposed to InputEnded, where the chunk's own
        // size is used up first.
        chunk.resize(chunk.size() - 40);
        WriteArchive({{"CUT.BIN", chunk}});
        source_ = ResOpen("CUT.BIN", "rb");
        ASSERT_NE(source_, nullptr);
        const int h = PackOpen(source_, whole);
        ASSERT_GE(h, 0);
        open_.push_back(h);
        ReadAll(h, 1000);
        const PackFault fault = PackStreamFault(h);
        EXPECT_EQ(fault.kind, PackFaultKind::SourceEnded) << "method " << method;
        // The packed bytes really present: what is left of the chunk without its 5 header bytes.
        EXPECT_EQ(fault.inputOffset, chunk.size() - 5) << "method " << method;
    }
}

TEST_F(PackedData, AFailedOpenSaysWhy) {
    struct Case {
        const char* what;
        std::vector<uint8_t> member;
        PackFaultKind kind;
    };
    // A header is cut short if any of its 5 bytes is missing. An empty chunk with a full header
    // opens without a fault, even with an unpacked size of 0.
    const Case cases[] = {
        {"method 3", WithHeader(3, 4, {1, 2, 3, 4}), PackFaultKind::BadMethod},
        {"a method byte alone", {1}, PackFaultKind::HeaderCutShort},
        {"a size of two bytes", {2, 0x10, 0}, PackFaultKind::HeaderCutShort},
        {"a sound header", WithHeader(1, 0, {}), PackFaultKind::None},
    };
    for (const Case& c : cases) {
        NextCase();
        WriteArchive({{"HEAD.BIN", c.member}});
        source_ = ResOpen("HEAD.BIN", "rb");
        ASSERT_NE(source_, nullptr) << c.what;
        const int h = PackOpen(source_, static_cast<uint32_t>(c.member.size()));
        EXPECT_EQ(h >= 0, c.kind == PackFaultKind::None) << c.what;
        // A failed open leaves no handle to ask, so its reason is kept apart from the stream
        // faults; a successful open must report None here.
        EXPECT_EQ(PackOpenFault().kind, c.kind) << c.what;
        if (h >= 0) open_.push_back(h);
    }
    // Not damage, but a reason all the same.
    NextCase();
    WriteArchive({{"LZW.BIN", PackChunkData(2, Text("abc"))}});
    source_ = ResOpen("LZW.BIN", "rb");
    ASSERT_NE(source_, nullptr);
    BigHeapSetLimit(1000);
    EXPECT_EQ(PackOpen(source_, 20), -1);
    BigHeapSetLimit(0);
    EXPECT_EQ(PackOpenFault().kind, PackFaultKind::NoMemory);
    // Takes all the streams, each with the limit lifted so that it gets its own work area. The
    // open after the loop has a good header and enough memory, which leaves the missing stream as
    // the only reason to fail.
    for (int i = 0; i < kPackStreams; ++i) {
        ResRewind(source_);
        open_.push_back(PackOpen(source_, 20));
        ASSERT_GE(open_.back(), 0);
    }
    ResRewind(source_);
    EXPECT_EQ(PackOpen(source_, 20), -1);
    EXPECT_EQ(PackOpenFault().kind, PackFaultKind::NoFreeStream);
}

TEST_F(PackedData, EveryFaultHasItsOwnText) {
    std::set<std::string> texts;
    // Relies on the kinds being numbered from 0 without gaps and on NoMemory being the last; a
    // kind added after it would not be checked.
    for (int kind = 0; kind <= static_cast<int>(PackFaultKind::NoMemory); ++kind) {
        const std::string text = PackFaultText(static_cast<PackFaultKind>(kind));
        EXPECT_FALSE(text.empty());
        // The insert reports false for a text already in the set, so two kinds sharing a text fail
        // here.
        EXPECT_TRUE(texts.insert(text).second) << text;
    }
    EXPECT_STREQ(PackFaultText(PackFaultKind::LzwFirstCodeTooHigh), "the first code is above 255");
}

}  // namespace
