// Loading frame scripts: code layout, the page table, the tag scan, unloading, the opcode table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"
#include "scripts_fixture.h"
#include "tools/script_tools/script_text.h"

namespace scripts_test {
namespace {

// Assembles scripts from text and checks them at three levels: the bytes the assembler makes, what
// the loader builds from them, and the opcode table both rely on. CodeOf serves the byte tests,
// which need no engine state. The loader tests put assembled files in a loose folder and inspect
// the global Ttm, its script and sequence lists and its page tables. Most go through LoadTtm;
// those that expect a scan to stop early call TtmLoad, set the id and call TtmScanTags themselves,
// in that order, because a fresh script has id 0.
std::vector<uint8_t> CodeOf(const std::string& text) {
    script_tools::ScriptKind kind;
    std::vector<uint8_t> code;
    std::string error;
    EXPECT_TRUE(script_tools::AssembleCode(text, kind, code, error)) << error;
    return code;
}

TEST(TtmCode, InstructionsAreEncodedAsTheFormNibbleSays) {
    // The first bytes of a typical script: texts of 12 characters take 14 bytes.
    const std::vector<uint8_t> code = CodeOf(R"(ttm
code
page 0
    LOAD_SCREEN "ISLETEMP.SCR"
    SELECT_PALETTE 0
    LOAD_PALETTE "PAKKMAIN.PAL"
page 1
    SEQUENCE 1
    SELECT_REGION 0
    INERT_4214 280 200 304 150
)");
    // Words are stored low byte first, so LOAD_SCREEN, 0xF01F, begins with 1F F0. Its low nibble
    // 15 announces a text, while a low nibble of 1 or 4 is the number of 16-bit operands.
    std::vector<uint8_t> expected = {0x1F, 0xF0};
    for (char c : std::string("ISLETEMP.SCR")) expected.push_back(static_cast<uint8_t>(c));
    // Two zeros end and pad the text of 12 characters. SELECT_PALETTE follows with its operand 0,
    // then the opcode of LOAD_PALETTE.
    expected.insert(expected.end(), {0, 0, 0x61, 0x10, 0, 0, 0x5F, 0xF0});
    for (char c : std::string("PAKKMAIN.PAL")) expected.push_back(static_cast<uint8_t>(c));
    // F0 0F is the end of a page and closes both pages. The operands of INERT_4214 show the byte
    // order: 280 is 0x0118 and is stored as 18 01.
    expected.insert(expected.end(),
                    {0,    0,    0xF0, 0x0F, 0x11, 0x11, 0x01, 0x00, 0x21, 0x11, 0,    0,
                     0x14, 0x42, 0x18, 0x01, 0xC8, 0x00, 0x30, 0x01, 0x96, 0x00, 0xF0, 0x0F});
    EXPECT_EQ(code, expected);
}

TEST(TtmCode, TextFieldsArePaddedToEvenLength) {
    struct Case {
        std::string text;
        // The length with its closing zero, rounded up to even: 12 + 1 gives 14, 11 + 1 stays 12,
        // and an empty text still takes 2.
        size_t field;  // bytes after the opcode
    } cases[] = {{"ISLETEMP.SCR", 14}, {"ISLETEMP.SC", 12}, {"", 2}, {"A", 2}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> code =
            CodeOf("ttm\ncode\npage 0\n    LOAD_SHEET \"" + c.text + "\"\n");
        // Opcode, text field and page end.
        EXPECT_EQ(code.size(), 2 + c.field + 2) << c.text;
        EXPECT_EQ(code[2 + c.field], 0xF0) << c.text;  // the page end follows the field
    }
}

class TtmLoaderTest : public ScriptsTest {};

TEST_F(TtmLoaderTest, PageTableHoldsEachPageStartAndEndsWithAnEmptyEntry) {
    LooseFolder folder({ScriptMember("A.TTM", R"(ttm
pages
code
page 0
    LOAD_SCREEN "ISLETEMP.SCR"
    LOAD_SHEET "ISLETEMP.SC"
page 1
    SEQUENCE 1
    DELAY 3
page 2
    SEQUENCE 2
)")});
    LoadTtm("A.TTM", 4);
    TtmScript* s = TtmCurrentScript();
    ASSERT_EQ(s->pageCount, 3);
    EXPECT_EQ(s->pageTable[0], s->code);
    // Page 0 holds two texts, of 12 and 11 characters, each behind a 2-byte opcode, and the 2-byte
    // page end: page 1 starts at offset 32.
    EXPECT_EQ(s->pageTable[1], s->code + 2 + 14 + 2 + 12 + 2);
    // SEQUENCE and DELAY take 4 bytes each and the page end 2, so page 2 starts at 42.
    EXPECT_EQ(s->pageTable[2], s->pageTable[1] + 4 + 4 + 2);
    // The table has one entry more than there are pages, and the last one stays null.
    EXPECT_EQ(s->pageTable[3], nullptr);
    // Points at the last byte, not past it: the code is 48 bytes long and codeEnd is code + 47.
    EXPECT_EQ(s->codeEnd, s->code + 2 + 14 + 2 + 12 + 2 + 10 + 6 - 1);
    ASSERT_NE(Sequence(4, 1), nullptr);
    EXPECT_EQ(Sequence(4, 1)->startPage, 1);
    EXPECT_EQ(Sequence(4, 1)->currentPage, 1);
    // No page has run yet; 0 would be a valid page number.
    EXPECT_EQ(Sequence(4, 1)->lastPageRun, -1);
    EXPECT_EQ(Sequence(4, 2)->startPage, 2);
    EXPECT_EQ(TtmFindTag(2), 2);
    EXPECT_EQ(TtmFindTag(9), -1);
}

TEST_F(TtmLoaderTest, WithoutAPageCount330PagesAreAssumedAndTheRestStayEmpty) {
    LooseFolder folder({ScriptMember("A.TTM", R"(ttm
code
page 0
    DELAY 1
page 1
    SEQUENCE 1
)")});
    ASSERT_EQ(TtmLoad("A.TTM"), 1);
    // The scan and the sequences it makes go by this id, so it has to be set before TtmScanTags.
    TtmCurrentScript()->id = 1;
    EXPECT_EQ(TtmScanTags(1), 0);  // the code ends with pages left
    TtmScript* s = TtmCurrentScript();
    EXPECT_EQ(s->pageCount, 330);
    EXPECT_NE(s->pageTable[1], nullptr);
    // Includes index 330, the closing entry behind the assumed pages.
    for (int p = 2; p <= 330; ++p) EXPECT_EQ(s->pageTable[p], nullptr) << p;
    TtmSequence* seq = Sequence(1, 1);
    EXPECT_EQ(RunSequencePage(seq, 1), 1);
    // A null entry and a number outside the table are refused alike, with result 0.
    EXPECT_EQ(RunSequencePage(seq, 2), 0);
    EXPECT_EQ(RunSequencePage(seq, 330), 0);
    EXPECT_EQ(RunSequencePage(seq, -1), 0);
}

TEST_F(TtmLoaderTest, WithAPageCountOfZeroTheSequencesExistButNoPageRuns) {
    LooseFolder folder({ScriptMember("A.TTM", R"(ttm
pages 0
code
page 0
    SEQUENCE 1
page 1
    SEQUENCE 2
)")});
    ASSERT_EQ(TtmLoad("A.TTM"), 1);
    TtmCurrentScript()->id = 1;
    EXPECT_EQ(TtmScanTags(1), 0);  // the code ends before the stated page count is reached
    EXPECT_EQ(TtmCurrentScript()->pageTable[0], nullptr);
    // The scan makes sequences from the code itself and counts the pages as it goes, so sequence 2
    // gets start page 1 although the table has no entry for it.
    ASSERT_NE(Sequence(1, 1), nullptr);
    ASSERT_NE(Sequence(1, 2), nullptr);
    EXPECT_EQ(Sequence(1, 2)->startPage, 1);
    // The tag lookup and the page run both need the page table, which is empty here.
    EXPECT_EQ(TtmFindTag(1), -1);
    EXPECT_EQ(RunSequencePage(Sequence(1, 1), 0), 0);
}

TEST_F(TtmLoaderTest, TagsAreFoundOnlyAtThePageStart) {
    LooseFolder folder({ScriptMember("A.TTM", R"(ttm
pages
code
page 0
    DELAY 1
    SEQUENCE 7
    LABEL 8
page 1
    SEQUENCE 5
page 2
    SEQUENCE 5
page 3
    LABEL 8
)")});
    LoadTtm("A.TTM", 1);
    // A sequence start that is not first on its page still makes a sequence ...
    std::vector<int> tags;
    for (TtmSequence* s = TtmSequenceList(); s; s = s->next) tags.push_back(s->tag);
    // The list keeps the order of the code, two sequences may share a tag, and LABEL makes no
    // sequence.
    EXPECT_EQ(tags, (std::vector<int>{7, 5, 5}));
    // ... but the tag lookup does not find it; of two pages with one tag it finds the first.
    EXPECT_EQ(TtmFindTag(7), -1);
    EXPECT_EQ(TtmFindTag(5), 1);
    // Page 0 has this label too, but behind other instructions, so page 3 is the one found.
    EXPECT_EQ(TtmFindTag(8), 3);
}

TEST_F(TtmLoaderTest, AnInvalidOperandFormStopsTheScan) {
    LooseFolder folder({ScriptMember("A.TTM", R"(ttm
pages 3
code
page 0
    SEQUENCE 1
page 1
    DELAY 1
    bytes 08 A0
page 2
    SEQUENCE 2
)")});
    ASSERT_EQ(TtmLoad("A.TTM"), 1);
    TtmCurrentScript()->id = 3;
    // -1 tells an unreadable instruction from code that merely ends early, which gives 0. The
    // bytes 08 A0 form the word 0xA008, and its low nibble 8 is no valid operand form.
    EXPECT_EQ(TtmScanTags(3), -1);
    TtmScript* s = TtmCurrentScript();
    // An entry is set when its page is reached, so page 1 has one although the scan fails inside
    // it, and page 2 has none.
    EXPECT_NE(s->pageTable[1], nullptr);
    EXPECT_EQ(s->pageTable[2], nullptr);
    EXPECT_EQ(Sequence(3, 2), nullptr);
    TtmSequence* seq = Sequence(3, 1);
    EXPECT_EQ(RunSequencePage(seq, 1), 1);  // runs up to the instruction it cannot read
    EXPECT_EQ(Ttm.outputs.pageDelay, 1);
    EXPECT_EQ(RunSequencePage(seq, 2), 0);
}

TEST_F(TtmLoaderTest, LoadFailuresAddNoScriptAndSayWhy) {
    const std::vector<uint8_t> good = Assembled("ttm\ncode\npage 0\n    DELAY 1\n");
    // The stated size is 500 bytes, but only 6 follow: 4 for DELAY and 2 for the page end.
    std::vector<uint8_t> shortCode = Assembled("ttm\ncode size 500\npage 0\n    DELAY 1\n");
    std::vector<uint8_t> hugeCode = Assembled("ttm\ncode size 2000000\npage 0\n    DELAY 1\n");
    std::vector<uint8_t> badMethod =
        Assembled("ttm\nchunk \"TT3:\"\n    bytes 07 02 00 00 00 01\n");
    LooseFolder folder({ScriptMember("NOCODE.TTM", "ttm\nversion \"4.09\"\npages 1\n"),
                        {"SHORT.TTM", shortCode},
                        {"HUGE.TTM", hugeCode},
                        {"METHOD.TTM", badMethod},
                        {"GOOD.TTM", good}});
    struct Case {
        const char* name;
        ScriptFault fault;
    } cases[] = {
        {"NOCODE.TTM", ScriptFault::NoCode},      {"SHORT.TTM", ScriptFault::CodeCut},
        {"HUGE.TTM", ScriptFault::CodeTooLarge},  {"METHOD.TTM", ScriptFault::CodeUnreadable},
        {"MISSING.TTM", ScriptFault::CannotOpen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TtmLoad(c.name), -1) << c.name;
        EXPECT_EQ(Ttm.loadFault, c.fault) << c.name;
    }
    // The failed loads leave neither a script in the list nor bytes charged to the budget.
    EXPECT_EQ(TtmScriptList(), nullptr);
    EXPECT_EQ(Ttm.loadedBytes, 0u);
    EXPECT_EQ(TtmLoad("GOOD.TTM"), 1);
    // A successful load clears the fault of the one before.
    EXPECT_EQ(Ttm.loadFault, ScriptFault::None);
    EXPECT_NE(TtmScriptList(), nullptr);
    EXPECT_EQ(TtmScriptList()->id, 0);
    EXPECT_FALSE(TtmSelect(5));
    // A failed selection leaves no current script instead of keeping the old one, and running a
    // page then gives 0.
    EXPECT_EQ(TtmCurrentScript(), nullptr);
    EXPECT_EQ(TtmRunPage(0), 0);
}

TEST_F(TtmLoaderTest, AllLoadedFrameScriptsShareOneMemoryBudget) {
    // Each load of this script takes a page table of 65,536 entries (512 KB).
    LooseFolder folder(
        {ScriptMember("BIG.TTM", "ttm\npages 65535\ncode\npage 0\n    SEQUENCE 1\n")});
    // Counts the page table alone: 65,535 pages and the closing entry. The code comes on top, so
    // the number of loads may fall slightly below the plain quotient, which the lower bound below
    // allows for.
    const uint32_t perLoad = 65536 * sizeof(uint8_t*);
    int loaded = 0;
    // The cap of 1000 only keeps the loop finite; the fault checked after it shows that the budget
    // ended it.
    while (loaded < 1000 && TtmLoad("BIG.TTM") == 1) {
        TtmCurrentScript()->id = static_cast<int16_t>(loaded);
        TtmScanTags(static_cast<int16_t>(loaded));
        ++loaded;
    }
    EXPECT_EQ(Ttm.loadFault, ScriptFault::OverBudget);
    EXPECT_GE(loaded, static_cast<int>(TtmState::kMaxLoadedBytes / perLoad) - 2);
    EXPECT_LE(loaded, static_cast<int>(TtmState::kMaxLoadedBytes / perLoad));
    EXPECT_LE(Ttm.loadedBytes, TtmState::kMaxLoadedBytes);
    // Unloading gives the budget back.
    TtmUnloadAll();
    EXPECT_EQ(Ttm.loadedBytes, 0u);
    EXPECT_EQ(TtmLoad("BIG.TTM"), 1);
}

TEST_F(TtmLoaderTest, TheResetFreesTheListsAndStartsTheLayerAfresh) {
    LooseFolder folder({ScriptMember("A.TTM", R"(ttm
pages
code
page 0
    SEQUENCE 1
    SET_TEXT_0 "changed"
    CALL 4 5 9
    DELAY 3
)")});
    LoadTtm("A.TTM", 1);
    TtmSetIslandOffset(3, 4);
    // The page leaves traces for the reset to remove: a changed text line, a delay of 3 and,
    // through a call to an unknown tag, a nest offset of 4 and 5.
    ASSERT_EQ(RunSequencePage(Sequence(1, 1), 0), 1);
    ASSERT_STREQ(Ttm.textLines[0], "changed");
    ResetTtmState();
    EXPECT_EQ(TtmScriptList(), nullptr);
    EXPECT_EQ(TtmSequenceList(), nullptr);
    EXPECT_EQ(Ttm.loadedBytes, 0u);
    EXPECT_EQ(Ttm.sequence, nullptr);
    EXPECT_EQ(Ttm.islandX, 0);
    EXPECT_EQ(Ttm.registers.nestX, 0);
    EXPECT_EQ(Ttm.outputs.pageDelay, -1);
    // The reset also drops the observer and the sound hook, so code that needs them has to install
    // them again afterwards.
    EXPECT_EQ(Ttm.markObserver, nullptr);
    EXPECT_EQ(Ttm.soundHook, nullptr);
    for (const auto& line : Ttm.textLines) {
        EXPECT_STREQ(line, "1234567890123456789012345678901234567890");
    }
}

TEST_F(TtmLoaderTest, UnloadKeepsTheSharedWalkingSheet) {
    LooseFolder folder({SheetMember("PAKKWALK.BMP", {{16, 4, 9}}),
                        SheetMember("OWN.BMP", {{8, 2, 3}}), ScriptMember("A.TTM", R"(ttm
pages
code
page 0
    SELECT_SHEET 0
    LOAD_SHEET "pakkWalk.bmp"
    SELECT_SHEET 1
    LOAD_SHEET "OWN.BMP"
    SPRITE 40 50 0 0
)")});
    SpriteSheet* walking = SheetLoad("PAKKWALK.BMP", true);
    ASSERT_NE(walking, nullptr);
    // Has to come before the page runs, since LOAD_SHEET then gives slot 0 this sheet. The script
    // spells the name in other letter case, and it still matches.
    TtmSetWalkingSheet(walking);
    LoadTtm("A.TTM", 2);
    // The page has no SEQUENCE, so the scan makes none. A local one with only the script id set is
    // enough to run it.
    TtmSequence scratch;
    scratch.scriptId = 2;
    EXPECT_EQ(RunSequencePage(&scratch, 0), 1);
    EXPECT_EQ(Pixel(Surface::Composite, 40, 50), BuiltIn(9));  // slot 0 draws the walking sheet
    EXPECT_NE(TtmCurrentScript()->sheets[1], nullptr);
    TtmUnload(2);
    EXPECT_EQ(TtmScriptList(), nullptr);
    EXPECT_EQ(SheetCount(walking), 1);
    // SpriteDraw is called directly here, without a page run to choose the surface.
    Draw.target = Surface::Composite;
    SpriteDraw(SheetSprite(walking, 0), 100, 100, 0);  // still a live sheet
    EXPECT_EQ(Pixel(Surface::Composite, 100, 100), BuiltIn(9));
    // The pointer is taken out of Ttm before the sheet is released, so that it never refers to a
    // freed sheet.
    TtmSetWalkingSheet(nullptr);
    SheetRelease(walking);
}

TEST_F(TtmLoaderTest, UnloadAllReleasesScriptsAndSequences) {
    LooseFolder folder({ScriptMember("A.TTM", "ttm\npages\ncode\npage 0\n    SEQUENCE 1\n"),
                        ScriptMember("B.TTM", "ttm\npages\ncode\npage 0\n    SEQUENCE 1\n")});
    LoadTtm("A.TTM", 1);
    LoadTtm("B.TTM", 2);
    EXPECT_NE(TtmScriptList()->next, nullptr);
    TtmUnload(1);
    ASSERT_NE(TtmScriptList(), nullptr);
    EXPECT_EQ(TtmScriptList()->id, 2);
    // Both scripts use tag 1, so a sequence is identified by script id and tag together. Only
    // TtmUnloadAll clears the sequence list as well.
    EXPECT_NE(Sequence(1, 1), nullptr);  // the sequences of a script are not touched
    TtmUnloadAll();
    EXPECT_EQ(TtmScriptList(), nullptr);
    EXPECT_EQ(TtmSequenceList(), nullptr);
}

TEST(TtmOpcodeTable, EveryEntryIsConsistentAndAssemblesBack) {
    std::set<uint16_t> opcodes;
    std::set<std::string> names;
    std::string page;
    for (const TtmOpcodeInfo& info : TtmOpcodeTable()) {
        SCOPED_TRACE(info.name);
        const uint16_t word = info.word();
        EXPECT_TRUE(opcodes.insert(word).second);
        EXPECT_TRUE(names.insert(info.name).second);
        EXPECT_EQ(info.operands, word & 15);
        // Compares addresses: a lookup has to return the entry of the table itself, not an equal
        // copy.
        EXPECT_EQ(TtmFindOpcode(word), &info);
        EXPECT_EQ(TtmFindMnemonic(info.name), &info);
        const bool drawing = word >= 0xA000 && word <= 0xAFFF;
        EXPECT_EQ(info.group == TtmGroup::Drawing, drawing);
        if (drawing && info.opcode != TtmOp::DrawNothing) {
            EXPECT_NE(info.mark, nullptr);  // drawing instructions report what they drew
        }
        if (info.group == TtmGroup::Sound) {
            EXPECT_TRUE(info.Has(kTtmOneShot));
        }
        // Only drawings are moved by a nested call, and a second point only with a first.
        EXPECT_TRUE(!info.Has(kTtmNestedPoint) || drawing);
        EXPECT_TRUE(!info.Has(kTtmNestedSecond) || info.Has(kTtmNestedPoint));
        EXPECT_TRUE(!info.Has(kTtmIslandSecond) || info.Has(kTtmIslandPoint));
        // A point takes an x and a y, so an instruction that can be moved needs at least two
        // operands.
        EXPECT_TRUE(!(info.Has(kTtmNestedPoint) || info.Has(kTtmIslandPoint)) ||
                    info.operands >= 2);
        EXPECT_EQ(info.Has(kTtmDataBlock), TtmFormOf(word) == TtmForm::DataBlock);
        EXPECT_TRUE(!info.Has(kTtmStartsSequence) || info.Has(kTtmNamesTag));
        // Page ends are written by the assembler when a page closes, so they are not listed as
        // instructions in the text.
        if (info.Has(kTtmEndsPage)) continue;
        std::string line = std::string("    ") + info.name;
        if (info.operands == 15) {
            line += info.Has(kTtmDataBlock) ? " 01 02 03 04" : " \"X.BMP\"";
        } else {
            // Negative and distinct values, for example -7 -14 -21 for three operands, so that a
            // lost sign or a changed order shows up in the text.
            for (int i = 1; i <= info.operands; ++i) line += " " + std::to_string(-i * 7);
        }
        page += line + "\n";
    }
    EXPECT_EQ(TtmFindOpcode(0x1234), nullptr);
    // Every mnemonic goes through the assembler and comes back from the disassembler.
    const std::string text = "ttm\npages\ncode\npage 0\n" + page;
    std::string again, error;
    ASSERT_TRUE(script_tools::Disassemble(Assembled(text), again, error)) << error;
    // The texts are compared character by character, so the lines built above have to follow the
    // disassembler's own layout, including the indent of four spaces.
    EXPECT_EQ(again, text);
}

}  // namespace
}  // namespace scripts_test
