// The text form: canonical texts come back exactly, any member comes back byte for byte, and bad
// texts are refused with their line.
#include "tools/script_tools/script_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/archive_tools/pack_encoders.h"

namespace {

using archive_tools::BuildChunks;
using archive_tools::ChunkNode;
using archive_tools::Container;
using archive_tools::Leaf;

// EXPECT_TRUE does not stop the test, so after a refusal the caller goes on with whatever the
// member holds by then. The same goes for the way back below.
std::vector<uint8_t> Assemble(const std::string& text) {
    std::vector<uint8_t> member;
    std::string error;
    EXPECT_TRUE(script_tools::Assemble(text, member, error)) << error;
    return member;
}

std::string Disassemble(const std::vector<uint8_t>& member) {
    std::string text, error;
    EXPECT_TRUE(script_tools::Disassemble(member, text, error)) << error;
    return text;
}

// Each word goes in low byte first, so 0xA504 becomes the bytes 04 A5.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> out;
    for (uint16_t word : words) bytes::AppendLe16(out, word);
    return out;
}

// Method byte, size and payload as given (the payload need not be what our packer makes).
std::vector<uint8_t> PackedData(int method, uint32_t size, const std::vector<uint8_t>& payload) {
    // The header is five bytes: the method, then the size in little-endian order. The size is not
    // compared with the payload, which lets the cases below state a wrong one on purpose.
    std::vector<uint8_t> out = {static_cast<uint8_t>(method)};
    bytes::AppendLe32(out, size);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Packs the code with the tools' own encoder and states its true length. The foreign packing test
// uses this as the measure for freshly packed code.
std::vector<uint8_t> Canonical(int method, const std::vector<uint8_t>& code) {
    std::vector<uint8_t> payload;
    archive_tools::EncodeMethod(method, code, &payload);
    return PackedData(method, static_cast<uint32_t>(code.size()), payload);
}

// Run-length data made only of single-byte copies: unpacks right, but is not what we write.
std::vector<uint8_t> ByteByByte(const std::vector<uint8_t>& code) {
    // Every byte b turns into the pair 01 b, so 11 11 becomes 01 11 01 11 and the result is twice
    // as long as the code.
    std::vector<uint8_t> out;
    for (uint8_t b : code) {
        out.push_back(1);
        out.push_back(b);
    }
    return out;
}

// These texts are compared character by character with the disassembler's output, so indentation,
// number form and the order of sections must be just as it writes them. A change to the output
// format needs the same change here.
const char* const kCanonicalTexts[] = {
    R"(ttm
version "4.09"
pages
code
page 0
    LOAD_SCREEN "ISLETEMP.SCR"
    SELECT_PALETTE 0
    LOAD_PALETTE "PAKKMAIN.PAL"
page 1
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "JOGGER.BMP"
    SPRITE_MIRROR 280 200 0 0
    SOUND 3
    RANDOM_DELAY 5 15
    DATA_BLOCK_1 01 02 03 04 05 06 07 08
    DATA_BLOCK_2
    0x4A14 1 -2 3 32767
    0xF19F "nine"
    SET_TEXT_0 "a \"quoted\" \\ text\x01"
page 2
page 3
    CALL 100 20 1
    END_SEQUENCE
tags
    tag 1 "jogs out from tree"
    tag 65535 ""
)",
    R"(ttm
pages 330
code method 2
page 0
    DELAY 1
page 1 unended
    bytes 08 A0 01 02
)",
    R"(ttm
chunk "XYZ:"
    bytes 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F
    bytes 10
code method 0 size 3
page 0
    bytes 1F F0 41 42 00 07
tags
chunk "BOX:" container
)",
    R"(ads
version "1.09"
resources
    res 1 "JOGGER.TTM"
    res 7 "OTHER.TTM"
program
scene 1
    IF_NOT_STARTED 1 1
    AND
    IF_VAR_AT_MOST 2 10
    OR
    IF_VAR0_AT_LEAST -3
        PLAY 1 1 3 1
        WHILE_PLAYING 1 1
            IF_PLAYING 7 2
                STOP 7 2 0
            ELSE
                RANDOM
                    PLAY 7 1 0 5
                    RANDOM_NOTHING 3
                END_RANDOM
            END_IF
        END_WHILE
    END_IF
    RERUN_POINT
    IF_FINISHED 1 1
        STOP_SCENE -1
    END_IF
scene 12
    NOP
    0x7777
    END_IF
    START_SCENE 1
scene 2
tags
    tag 1 "JOG THREE TIMES"
    tag 12 "OTHER"
)",
    R"(ads
program method 1
scene 5 unended
    PLAY 1 2 3 4
    0x2005
    NOP
inner "ZZZ:"
    bytes 01
chunk "EXT:"
)",
};

// Only a text that already has the disassembler's own form can pass, since the second text is made
// from the member's bytes alone.
TEST(ScriptText, CanonicalTextsComeBackExactly) {
    for (const char* text : kCanonicalTexts) {
        SCOPED_TRACE(text);
        const std::vector<uint8_t> member = Assemble(text);
        EXPECT_EQ(Disassemble(member), text);
    }
}

// A scene of `depth` nested IF blocks, each with a PLAY inside, as the disassembler writes it.
std::string NestedScene(int depth) {
    std::string text = "ads\nprogram\nscene 1\n";
    auto start = [](int level) {
        // Levels 0 to 15 are indented by four spaces a step, from 4 up to 64 columns. From level
        // 16 on the indentation stays at 68 columns and the depth is written as a number, so level
        // 16 starts with [16].
        if (level < 16) return std::string(4 * (level + 1), ' ');
        return std::string(68, ' ') + "[" + std::to_string(level) + "] ";
    };
    // Each level writes an IF_PLAYING at its own depth and a PLAY one deeper; the loop after this
    // one closes the blocks from the inside out.
    for (int level = 0; level < depth; ++level) {
        text += start(level) + "IF_PLAYING 1 " + std::to_string(level) + "\n";
        text += start(level + 1) + "PLAY 1 " + std::to_string(level) + " 0 1\n";
    }
    for (int level = depth - 1; level >= 0; --level) text += start(level) + "END_IF\n";
    return text;
}

// Forty levels cross the switch from indentation to depth marks, so both forms stand in one text
// and must survive the round trip.
TEST(ScriptText, DeepBlocksAreWrittenFlatWithTheirDepth) {
    const std::string text = NestedScene(40);
    const std::vector<uint8_t> member = Assemble(text);
    EXPECT_EQ(Disassemble(member), text);
    // These searches check NestedScene itself, so that the comparison above is not made against a
    // wrongly built text. Level 15 is the last one indented, at 4 * 16 = 64 columns.
    EXPECT_NE(text.find("\n" + std::string(64, ' ') + "IF_PLAYING 1 15\n"), std::string::npos);
    EXPECT_NE(text.find("\n" + std::string(68, ' ') + "[16] IF_PLAYING 1 16\n"), std::string::npos);
    // The innermost PLAY belongs to block 39 and stands one deeper, hence the mark [40].
    EXPECT_NE(text.find("\n" + std::string(68, ' ') + "[40] PLAY 1 39 0 1\n"), std::string::npos);
    // The assembler reads depth marks as it reads indentation: a hand-written text may put them
    // anywhere, with any depth, before instructions and raw words alike.
    const std::string loose =
        "ads\nprogram\nscene 1\n[3] IF_PLAYING 1 1\n  [0] 0x7777\n[99] END_IF\n";
    const std::string plain = "ads\nprogram\nscene 1\nIF_PLAYING 1 1\n0x7777\nEND_IF\n";
    EXPECT_EQ(Assemble(loose), Assemble(plain));
    std::vector<uint8_t> refused;
    std::string error;
    // A mark may not stand before a scene line, and in the next case it may not stand alone. The
    // message is compared for the second refusal only.
    EXPECT_FALSE(script_tools::Assemble("ads\nprogram\n[1] scene 1\n", refused, error));
    EXPECT_FALSE(script_tools::Assemble("ads\nprogram\nscene 1\n[1]\n", refused, error));
    EXPECT_EQ(error, "line 4: a depth mark stands before an instruction");
}

TEST(ScriptText, TheTextOfDeepNestingGrowsInProportionToTheProgram) {
    // 10,000 nested blocks: indented level by level they would take hundreds of megabytes.
    const std::vector<uint8_t> member = Assemble(NestedScene(10000));
    const std::string text = Disassemble(member);
    // 10,000 blocks of three lines each make the 30,000 lines, which puts the bound at 3,000,000
    // characters.
    EXPECT_LT(text.size(), 100u * 30000);  // lines of at most 100 characters
    EXPECT_EQ(Assemble(text), member);
}

TEST(ScriptText, CodeThatUnpacksToMoreThanAScriptMayHoldStaysRaw) {
    // 40 KB of run-length data that unpack to 2.5 MB of zero words: shown as instructions, a
    // line each, the text would be hundreds of times the member.
    std::vector<uint8_t> runs;
    // Each pair FF 00 stands for 127 zero bytes, so 20,000 pairs take 40,000 bytes and unpack to
    // 2,540,000.
    for (int i = 0; i < 20000; ++i) runs.insert(runs.end(), {0xFF, 0x00});
    // The TT3: chunk states its true unpacked size. The SCR: chunk claims 16 bytes for the same
    // data, so a check of the stated size alone would not catch it.
    for (const ChunkNode& chunk : {Leaf("TT3:", PackedData(1, 20000 * 127, runs)),
                                   Container("ADS:", {Leaf("SCR:", PackedData(1, 16, runs))})}) {
        const std::vector<uint8_t> member = BuildChunks({chunk});
        const std::string text = Disassemble(member);
        // Sixteen bytes on a hexadecimal line, as in the canonical texts, take 58 characters with
        // the newline, about 3.6 for each byte, so raw output stays under four times the member.
        EXPECT_LT(text.size(), 4 * member.size()) << text.substr(0, 200);
        EXPECT_EQ(Assemble(text), member);
    }
}

// The cases are members with foreign packing, damage or an unusual structure. The text has to
// carry enough of each oddity to rebuild the same bytes.
TEST(ScriptText, AnyMemberComesBackByteForByte) {
    // Eight words, 16 bytes, here and in program: a stated size of 16 in the cases below is right
    // for both, and 99 is not.
    const std::vector<uint8_t> code = Words({0x1111, 1, 0xA504, 10, 20, 0, 0, 0x0FF0});
    const std::vector<uint8_t> program = Words({1, 0x2005, 1, 1, 0, 1, 0xF000, 0xFFFF});
    std::vector<uint8_t> oddProgram = program;
    oddProgram.push_back(0x42);
    auto tt3 = [](const std::vector<uint8_t>& data) { return Leaf("TT3:", data); };
    auto scr = [](const std::vector<uint8_t>& data) { return Leaf("SCR:", data); };
    struct Case {
        const char* what;
        std::vector<ChunkNode> chunks;
    } cases[] = {
        {"packing of another packer", {tt3(PackedData(1, 16, ByteByByte(code)))}},
        {"a stated size that differs",
         {tt3(PackedData(1, 99, archive_tools::EncodeRunLength(code)))}},
        {"packed data that end early", {tt3(PackedData(1, 16, {0x85, 0x11}))}},
        {"a bad method", {tt3(PackedData(3, 16, {1, 2, 3}))}},
        {"a code chunk too short for its header", {tt3({1, 2})}},
        {"a text whose padding is not zero",
         {tt3(Canonical(1, {0x1F, 0xF0, 'A', 'B', 0, 9, 0xF0, 0x0F}))}},
        {"a text without its end", {tt3(Canonical(1, {0x1F, 0xF0, 'A', 'B'}))}},
        {"a cut-off instruction", {tt3(Canonical(1, {0x04, 0xA5, 1, 0, 2}))}},
        {"an odd page count chunk and version",
         {Leaf("VER:", std::string("4.09")), Leaf("PAG:", std::vector<uint8_t>{1, 2, 3}),
          tt3(Canonical(1, code))}},
        {"chunks in another order",
         {tt3(Canonical(1, code)), Leaf("PAG:", Words({7})),
          Container("TTI:", {Leaf("TAG:", Words({0})), Leaf("TAG:", Words({0}))})}},
        {"a tag list that does not add up",
         {tt3(Canonical(1, code)), Container("TTI:", {Leaf("TAG:", Words({3, 1}))})}},
        {"a scene script of another packer",
         {Container("ADS:",
                    {Leaf("RES:", Words({0})), scr(PackedData(1, 16, ByteByByte(program)))})}},
        {"a program of odd length",
         {Container("ADS:", {scr(Canonical(2, oddProgram)), Leaf("TAG:", Words({0}))})}},
        {"a program of one byte", {Container("ADS:", {scr(Canonical(2, {7}))})}},
        {"an empty program and two containers",
         {Container("ADS:", {scr(Canonical(2, {}))}),
          Container("ADS:", {Leaf("RES:", Words({0}))})}},
        {"a cut-off scene instruction",
         {Container("ADS:", {scr(Canonical(2, Words({3, 0x2005, 1, 0xFFFF})))})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> member = BuildChunks(c.chunks);
        const std::string text = Disassemble(member);
        EXPECT_EQ(Assemble(text), member) << text;
        // The text made from the rebuilt member must be the same again, so repeated conversions do
        // not drift.
        EXPECT_EQ(Disassemble(Assemble(text)), text);
    }
}

// The text of a foreign member has packed lines besides its instructions. As long as they agree,
// the original packing is written back, as the test above shows; here an instruction is changed
// and the packed lines are left stale.
TEST(ScriptText, ForeignPackingIsKeptUntilTheCodeChanges) {
    const std::vector<uint8_t> code = Words({0x1111, 1, 0x1021, 4, 0x0FF0});
    const std::vector<uint8_t> foreign = PackedData(1, 10, ByteByByte(code));
    const std::string text = Disassemble(BuildChunks({Leaf("TT3:", foreign)}));
    // The first word, 0x1111, is stored as 11 11 and comes out of ByteByByte as 01 11 01 11.
    EXPECT_NE(text.find("    packed 01 11 01 11"), std::string::npos) << text;
    std::string edited = text;
    // Both strings are seven characters long. If the text had no DELAY 4, find would give npos and
    // replace would throw, so the test cannot pass without an edit.
    edited.replace(edited.find("DELAY 4"), 7, "DELAY 5");
    const std::vector<uint8_t> member = Assemble(edited);
    std::vector<archive_tools::ChunkInfo> chunks;
    std::string error;
    ASSERT_TRUE(archive_tools::ParseChunks(member, &chunks, &error)) << error;
    const std::vector<uint8_t> data(member.begin() + chunks[0].dataOffset,
                                    member.begin() + chunks[0].dataOffset + chunks[0].size);
    // The stale packed lines give way to the tools' own packing of the new code, while method 1 is
    // kept.
    EXPECT_EQ(data, Canonical(1, Words({0x1111, 1, 0x1021, 5, 0x0FF0})));
}

TEST(ScriptText, BadTextsAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "line 1: the text is empty"},
        {"tt\n", "line 1: a script text starts with a line ttm or ads"},
        {"ttm\ncode\n    DELAY 1\n", "line 3: an instruction before the first page line"},
        {"ttm\ncode\npage 1\n", "line 3: page 1 where page 0 was expected"},
        {"ttm\ncode\npage 0\n\n    SPRITE 1 2 3\n", "line 5: SPRITE takes 4 operands"},
        {"ttm\ncode\npage 0\n    DELAY 70000\n",
         "line 4: operand 1 of DELAY is not a 16-bit number"},
        {"ttm\ncode\npage 0\n    LOAD_SHEET X.BMP\n", "line 4: LOAD_SHEET takes one quoted text"},
        {"ttm\ncode\npage 0\n    LOAD_SHEET \"X.BMP\n", "line 4: text not closed by \""},
        {"ttm\ncode\npage 0\n    FLY 1\n", "line 4: unknown instruction FLY"},
        {"ttm\ncode\npage 0\n    PAGE_END\n", "line 4: pages end where the next page line starts"},
        {"ttm\ncode\npage 0\n    0xA008\n", "line 4: opcode 0xA008 has no operand form"},
        {"ttm\ncode\npage 0\n    DATA_BLOCK_1 01 02\n",
         "line 4: DATA_BLOCK_1 takes hexadecimal bytes in groups of four"},
        {"ttm\ncode\npage 0 unended\npage 1\n", "line 4: no page can follow an unended page"},
        {"ttm\ncode\npage 0\n    DELAY 1\n    packed 01\n",
         "line 5: packed lines come before the first page"},
        {"ttm\npages\n", "line 2: pages needs a number when there is no code"},
        {"ttm\ntags\n    res 1 \"A\"\n", "line 3: expected: tag N \"NAME\""},
        {"ttm\nDELAY 1\n", "line 2: unexpected DELAY outside a section"},
        {"ttm\nchunk \"AB\"\n", "line 2: expected: chunk \"TAG:\" [container]"},
        {"ads\nprogram\n    PLAY 1 1 0 1\n", "line 3: an instruction before the first scene line"},
        {"ads\nprogram\nscene 1\n    PLAY 1 1 0\n", "line 4: PLAY takes 4 operands"},
        {"ads\nprogram\nscene 1\n    IF_VAR_EQUAL 3 1\n",
         "line 4: IF_VAR_EQUAL names variable 1 or 2 first"},
        {"ads\nprogram\nscene 1\n    END\n", "line 4: scenes end where the next scene line starts"},
        {"ads\nresources\nchunk \"X:::\"\ntags\n",
         "line 4: the parts of the ADS: container must follow one another"},
        {"ads\nprogram method 3\n", "line 2: expected method 0-2 or size N, found method"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> member;
        std::string error;
        EXPECT_FALSE(script_tools::Assemble(c.text, member, error)) << c.text;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(ScriptText, MembersOfOtherKindsAreNotScripts) {
    std::string text, error;
    EXPECT_FALSE(script_tools::Disassemble(std::vector<uint8_t>{1, 2, 3}, text, error));
    EXPECT_NE(error.find("not a chunk tree"), std::string::npos);
    // A well-formed chunk tree, unlike the three bytes above, so here the refusal rests on what
    // the tree contains.
    const std::vector<uint8_t> sheet = BuildChunks({Container("BMP:", {Leaf("INF:", Words({0}))})});
    EXPECT_FALSE(script_tools::Disassemble(sheet, text, error));
    EXPECT_EQ(script_tools::MemberKind(sheet), script_tools::ScriptKind::Unknown);
    EXPECT_EQ(script_tools::MemberKind(Assemble("ads\nresources\n")),
              script_tools::ScriptKind::Ads);
}

}  // namespace
