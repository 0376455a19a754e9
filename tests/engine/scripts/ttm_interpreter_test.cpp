// Running frame-script pages: replays, nested calls, jumps, offsets, marks, text lines, delays,
// palettes, the credits roll, and slot numbers outside the tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"
#include "scripts_fixture.h"

namespace scripts_test {
namespace {

// Builds small frame scripts from text, runs single pages of them and compares what they leave
// behind: marked rectangles, sounds, surface pixels, and the registers and outputs in Ttm. Load
// assembles the pages next to a sheet of two sprites, Seq finds a sequence by its tag, and Run
// executes one page for it. A run sets the replay flag of the sequence, and the flag belongs to
// the sequence and not to the page, so a test that needs another fresh run sets replay to 0 first.
// Marks and sounds pile up over runs until a test clears them.
constexpr uint8_t kActor = 12;  // colour of the actor sprite: 16 x 4

std::string Script(const std::string& pages) {
    return "ttm\npages\ncode\n" + pages;
}

class TtmRunTest : public ScriptsTest {
  protected:
    // A folder with the actor sheet and script A.TTM (id 1) made of `pages`, loaded and scanned.
    void Load(const std::string& pages, std::vector<archive_tools::ArchiveMember> extra = {}) {
        // Sprite 0 is 16 x 4 in the actor colour and sprite 1 is 8 x 2 in colour 3, so the size of
        // a mark tells which of them was drawn.
        extra.push_back(SheetMember("ACTOR.BMP", {{16, 4, kActor}, {8, 2, 3}}));
        extra.push_back(ScriptMember("A.TTM", Script(pages)));
        folder_ = std::make_unique<LooseFolder>(extra);
        LoadTtm("A.TTM", 1);
    }
    TtmSequence* Seq(int16_t tag = 1) { return Sequence(1, tag); }
    int Run(int16_t page, int16_t tag = 1) { return RunSequencePage(Seq(tag), page); }
    bool Actor(int x, int y) { return Pixel(Surface::Composite, x, y) == BuiltIn(kActor); }

    // Must outlive the runs: the pages read their sheets and palettes when the load instructions
    // execute, not when the script is loaded.
    std::unique_ptr<LooseFolder> folder_;
};

TEST_F(TtmRunTest, AReplayDrawsTheSameButPlaysAndLoadsNothing) {
    Load(R"(page 0
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "ACTOR.BMP"
    SPRITE 100 100 0 0
    SOUND 5
    RANDOM_DELAY 3 9
)");
    ASSERT_EQ(Run(0), 1);
    EXPECT_EQ(sounds, std::vector<int>{5});
    EXPECT_TRUE(Actor(100, 100));
    // A sprite is marked two rows taller than it is, so the 16 x 4 actor gives 16 x 6.
    EXPECT_EQ(marks, (std::vector<Rect>{{100, 100, 16, 6}}));
    EXPECT_GE(Ttm.outputs.pageDelay, 3);
    SpriteSheet* loaded = TtmCurrentScript()->sheets[0];

    // The replay: the sheet file is gone, so a reload would leave the slot empty.
    folder_->Remove("ACTOR.BMP");
    FillSurface(Surface::Composite, 0);
    marks.clear();
    ASSERT_EQ(Seq()->replay, 1);
    ASSERT_EQ(Run(0), 1);
    EXPECT_TRUE(Ttm.registers.replay);
    // The list was not cleared between the runs, so a second SOUND would show here as {5, 5}.
    EXPECT_EQ(sounds, std::vector<int>{5});
    EXPECT_EQ(TtmCurrentScript()->sheets[0], loaded);
    EXPECT_TRUE(Actor(100, 100));
    EXPECT_EQ(marks, (std::vector<Rect>{{100, 100, 16, 6}}));
    EXPECT_EQ(Ttm.outputs.pageDelay, -1);  // the random delay is chosen once
}

TEST_F(TtmRunTest, ANestedCallShiftsTheCalledPageAndKeepsTheCallerGoing) {
    Load(R"(page 0
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "ACTOR.BMP"
    SPRITE 10 10 0 0
    JUMP 3
    CALL 100 20 2
    SPRITE 30 10 0 0
    CALL 5 6 77
page 1
    LABEL 2
    SPRITE 10 10 0 0
    END_SEQUENCE
page 2
    SEQUENCE 3
    END_SEQUENCE
    CALL 100 20 2
)");
    ASSERT_EQ(Run(0), 1);
    // The called page draws its sprite at (10 + 100, 10 + 20) = (110, 30). The sprite after the
    // call is back at (30, 10), so the shift ends with the called page.
    EXPECT_EQ(marks, (std::vector<Rect>{{10, 10, 16, 6}, {110, 30, 16, 6}, {30, 10, 16, 6}}));
    EXPECT_TRUE(Actor(110, 30));
    EXPECT_FALSE(Ttm.outputs.sequenceEnded);  // the called page's end is not the caller's
    // JUMP 3 ran before the first call and would have named page 2; the call wiped that result for
    // the caller too.
    EXPECT_EQ(Ttm.outputs.jumpPage, -1);      // a nested page starts with no jump
    EXPECT_EQ(Ttm.registers.depth, 0);
    EXPECT_EQ(Ttm.registers.nestX, 5);  // the offset of the last call (to an unknown tag) stays
    EXPECT_EQ(Ttm.registers.nestY, 6);
    // An end before the call stays in force.
    ASSERT_EQ(Run(2, 3), 1);
    EXPECT_TRUE(Ttm.outputs.sequenceEnded);
}

TEST_F(TtmRunTest, ACallOfItselfStopsAtTheNestingLimit) {
    Load(R"(page 0
    SEQUENCE 1
    CALL 1 1 1
    DELAY 2
)");
    // Without a limit on the depth this page would never finish. DELAY stands after the call, so
    // its value shows that execution resumed there once the calls stopped nesting.
    ASSERT_EQ(Run(0), 1);
    EXPECT_EQ(Ttm.registers.depth, 0);
    EXPECT_EQ(Ttm.outputs.pageDelay, 2);
}

TEST_F(TtmRunTest, NestedCallsOfOnePageHaveABudget) {
    std::string page = "page 0\n    SEQUENCE 1\n    PIXEL 1 1\n";
    for (int i = 0; i < 10; ++i) page += "    CALL 0 0 1\n";
    Load(page);  // ten calls of itself, eight deep, would be 10^8 pages
    ASSERT_EQ(Run(0), 1);
    // PIXEL leaves one mark for each execution of the page, so the number of marks is the number
    // of pages run.
    EXPECT_EQ(marks.size(), 65u);  // the page itself and 64 calls
    ASSERT_EQ(Run(0), 1);          // the budget is per page run
    EXPECT_EQ(marks.size(), 130u);
}

TEST_F(TtmRunTest, AJumpNamesThePageOfItsTag) {
    Load(R"(page 0
    SEQUENCE 1
    JUMP 4
page 1
    LABEL 4
    JUMP 4
page 2
    LABEL 5
    JUMP 99
)");
    // Tag 4 labels page 1, so the jump from page 0 gives 1 and page 1 may name itself. No page
    // starts with tag 99, which gives -1. The jump is only reported in the outputs; following it
    // is left to the caller.
    struct Case {
        int16_t page, jump;
    } cases[] = {{0, 1}, {1, 1}, {2, -1}};
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.page), 1);
        EXPECT_EQ(Ttm.outputs.jumpPage, c.jump) << "page " << c.page;
    }
}

TEST_F(TtmRunTest, TheIslandOffsetMovesDrawingClipAndCommitButNotCopiesOrRegions) {
    Load(R"(page 0
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "ACTOR.BMP"
    SAVE_REGION 20 30 16 8
page 1
    SPRITE 100 100 0 0
    STRETCH 100 100 0 0 20 10
    LINE 10 20 30 40
    FILL_RECT 50 60 10 5
    FRAME_RECT 50 60 10 5
    CIRCLE 10 10 6 6
    PIXEL 5 5
    TEXT_0 5 6 7 8
    MARK_REGION 0
    DATA_BLOCK_1 01 02 03 04
    0xA0C4 1 2 3 4
    CLIP 10 20 300 400
)");
    ASSERT_EQ(Run(0), 1);  // the region is saved without an offset
    marks.clear();
    // The offset is set only now because SAVE_REGION has to store (20, 30) as written. MARK_REGION
    // later reports that stored place unchanged, which shows that regions ignore the offset.
    TtmSetIslandOffset(8, -3);
    ASSERT_EQ(Run(1), 1);
    // In the order of the page, with (8, -3) added to moved points. Lines, rectangles and texts
    // are marked 8 wider and 2 taller than their size: LINE from (10, 20) to (30, 40) spans 20 x
    // 20 and gives {18, 17, 28, 22}. STRETCH keeps its exact 20 x 10, and DATA_BLOCK_1 marks the
    // whole scene.
    const std::vector<Rect> expected = {
        {108, 97, 16, 6}, {108, 97, 20, 10}, {18, 17, 28, 22}, {58, 57, 18, 7},
        {58, 57, 18, 7},  {-2, 7, 54, 7},    {13, 2, 8, 1},    {13, 3, 15, 10},
        {20, 30, 16, 8},  {0, 0, 640, 480},  {9, -1, 11, 6},
    };
    EXPECT_EQ(marks, expected);
    // Both corners move: 10 + 8 = 18 and 20 - 3 = 17, then 300 + 8 = 308 and 400 - 3 = 397.
    EXPECT_EQ(Draw.clip.left, 18);
    EXPECT_EQ(Draw.clip.top, 17);
    EXPECT_EQ(Draw.clip.right, 308);
    EXPECT_EQ(Draw.clip.bottom, 397);
    EXPECT_TRUE(Draw.clip.on);
    // The shifted clip is also stored in the sequence, not only in the drawing state.
    EXPECT_EQ(Seq()->clipLeft, 18);
    EXPECT_EQ(Seq()->clipBottom, 397);
}

TEST_F(TtmRunTest, TheIslandOffsetMovesTheCommitRectangleButNotTheCopy) {
    Load(R"(page 0
    SEQUENCE 1
    COMMIT_RECT 40 40 8 8
    COPY_RECT 0 0 8 8 2 1
)");
    // Different colours on the two surfaces make each transfer visible: the commit brings 12 into
    // the background, the copy brings 0 into the composite.
    FillSurface(Surface::Composite, 12);
    FillSurface(Surface::Background, 0);
    TtmSetIslandOffset(8, 8);
    ASSERT_EQ(Run(0), 1);
    EXPECT_EQ(Pixel(Surface::Background, 50, 50), BuiltIn(12));  // committed at (48, 48)
    // (44, 44) lies inside the rectangle as written, 40 to 47, but outside the moved one, 48 to
    // 55.
    EXPECT_EQ(Pixel(Surface::Background, 44, 44), BuiltIn(0));
    EXPECT_EQ(Pixel(Surface::Composite, 1, 1), BuiltIn(0));  // copied at (0, 0)
    // A copy moved by (8, 8) would have cleared this pixel.
    EXPECT_EQ(Pixel(Surface::Composite, 9, 9), BuiltIn(12));
}

TEST_F(TtmRunTest, DrawingInstructionsMarkTheirRectangleInReplaysToo) {
    Load(R"(page 0
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "ACTOR.BMP"
page 1
    MARK_SPRITE_AREA 10 20 0 0 50 70 1
    DRAW_TILED 1 2 3 4
    DRAW_NOTHING 1 2
    SPRITE 5 5 9 0
    STRETCH 5 5 9 0 3 3
    SPRITE 5 5 0 3
    SPRITE_MIRROR 5 5 1 0
    SHOW_NOTHING 1 2 3 4
    SHOW_RECT 1 2 3 4 5
    CIRCLE_B 10 10 6 7
    CALL 100 20 2
    MARK_SCENE 1 2 3
page 2
    LABEL 2
    LINE 30 40 10 20
)");
    ASSERT_EQ(Run(0), 1);
    const std::vector<Rect> drawn = {
        {10, 20, 40, 50},  // the sprite area, from corner to corner
        // no tiled picture, nothing drawn, no such sprite, an empty slot: no marks
        {5, 5, 8, 4},       // the second sprite of the sheet
        {1, 2, 11, 6},      // one-shot instructions mark in every run
        {1, 2, 11, 6},      //
        {-10, 10, 54, 8},   // both circle opcodes mark alike
        {110, 40, 28, 22},  // the nested offset moves both ends of the line
    };
    std::vector<Rect> first = drawn;
    first.push_back({0, 0, 640, 480});  // the scene mark is one-shot
    marks.clear();
    // Running page 0 already set the replay flag. Without this reset the first run of page 1 would
    // be a replay and the scene mark would be missing.
    Seq()->replay = 0;
    ASSERT_EQ(Run(1), 1);
    EXPECT_EQ(marks, first);
    marks.clear();
    ASSERT_EQ(Run(1), 1);
    EXPECT_EQ(marks, drawn);
}

TEST_F(TtmRunTest, ShowingTheSceneAppliesThePendingPaletteAndKeepsItPending) {
    Load(R"(page 0
    SEQUENCE 1
    SELECT_PALETTE 0
    LOAD_PALETTE "GREEN.PAL"
    SHOW_AND_KEEP 0 0 0 0
page 1
    LOAD_PALETTE "GREEN.PAL"
    PALETTE_AND_SHOW 0 0 0 0
)",
         {PaletteMember("GREEN.PAL", 0, 63, 0)});
    // Static, so that the lambda needs no capture and can be passed as a plain function pointer.
    static std::vector<Rect> shown;
    SurfacesSetPresentObserver([](int x, int y, int w, int h) { shown.push_back({x, y, w, h}); });
    for (int16_t page : {0, 1}) {
        SCOPED_TRACE(page);
        // Removes the green of the previous pass, so that each page has to apply the palette
        // itself.
        PaletteReset();
        shown.clear();
        FillSurface(Surface::Composite, 5);
        FillSurface(Surface::Background, 0);
        Seq()->replay = 0;
        ASSERT_EQ(Run(page), 1);
        // The file stores green as 63, the top of its range, and the colour table holds it scaled
        // to 255.
        EXPECT_EQ(CurrentColorTable()[5].green, 255);
        ASSERT_NE(Ttm.pendingPalette, nullptr);
        EXPECT_EQ(Ttm.pendingPalette, TtmCurrentScript()->palettes[0]);
        EXPECT_EQ(shown, (std::vector<Rect>{{0, 0, 640, 480}}));
        // Only the first keeps the shown scene as the background.
        EXPECT_EQ(Pixel(Surface::Background, 300, 200) == Pixel(Surface::Composite, 300, 200),
                  page == 0);
    }
    SurfacesSetPresentObserver(nullptr);
}

TEST_F(TtmRunTest, ACircleIsDrawnInItsBoxAndMarkedWide) {
    Load(R"(page 0
    SEQUENCE 1
    COLORS 12 12
    CIRCLE 10 10 6 6
)");
    ASSERT_EQ(Run(0), 1);
    // The mark starts 20 left of the box and is 48 wider and 1 taller: 10 - 20 = -10, 6 + 48 = 54,
    // 6 + 1 = 7. The pixels drawn still stay inside columns and rows 10 to 15.
    EXPECT_EQ(marks, (std::vector<Rect>{{-10, 10, 54, 7}}));
    EXPECT_EQ(Pixel(Surface::Composite, 13, 13), BuiltIn(12));
    EXPECT_EQ(Pixel(Surface::Composite, 16, 13), BuiltIn(0));  // right edge excluded
    EXPECT_EQ(Pixel(Surface::Composite, 13, 16), BuiltIn(0));  // bottom edge excluded
    EXPECT_EQ(Pixel(Surface::Composite, 13, 9), BuiltIn(0));
    EXPECT_EQ(Seq()->foreground, 12);
    EXPECT_EQ(Draw.colors.background, 12);
    EXPECT_EQ(Draw.textColor, 12);
}

TEST_F(TtmRunTest, TextLinesAreSetInOrderAndCutToFortyCharacters) {
    const std::string longText(60, 'x');
    Load(R"(page 0
    SEQUENCE 1
    SET_TEXT_0 "zero"
    SET_TEXT_2 "two"
    SET_TEXT_1 "abc"
    SET_TEXT_8 ")" +
         longText + R"("
    0xF19F "nine"
    0xA294 1 2 3 4
)");
    ASSERT_EQ(Run(0), 1);
    const auto& lines = Ttm.textLines;
    EXPECT_STREQ(lines[0], "zero");
    EXPECT_STREQ(lines[1], "abc");
    for (int k = 2; k < 8; ++k) EXPECT_STREQ(lines[k], "") << k;
    EXPECT_EQ(std::string(lines[8]), std::string(40, 'x'));
    // There is no line 9: its text instruction is skipped and its drawing marks as unknown.
    EXPECT_EQ(marks, (std::vector<Rect>{{1, 2, 11, 6}}));
}

TEST_F(TtmRunTest, TheRandomDelayStaysInItsRange) {
    Load(R"(page 0
    SEQUENCE 1
    RANDOM_DELAY 5 15
page 1
    RANDOM_DELAY 9 9
page 2
    RANDOM_DELAY 9 3
)");
    int low = 100, high = -1;
    for (int i = 0; i < 2000; ++i) {
        // A replay would leave the delay at -1, which would then become the lowest value seen.
        Seq()->replay = 0;
        ASSERT_EQ(Run(0), 1);
        low = std::min<int>(low, Ttm.outputs.pageDelay);
        high = std::max<int>(high, Ttm.outputs.pageDelay);
    }
    EXPECT_EQ(low, 5);
    // The upper operand is excluded: 5 15 gives 5 to 14. The many runs make it practically certain
    // that both ends turn up.
    EXPECT_EQ(high, 14);
    // An empty range gives its low end.
    for (int16_t page : {1, 2}) {
        Seq()->replay = 0;
        ASSERT_EQ(Run(page), 1);
        EXPECT_EQ(Ttm.outputs.pageDelay, 9) << page;
    }
}

TEST_F(TtmRunTest, SelectingAPaletteSlotMakesItsPalettePending) {
    Load(R"(page 0
    SEQUENCE 1
    SELECT_PALETTE 2
    LOAD_PALETTE "GREEN.PAL"
page 1
    SELECT_PALETTE 4
page 2
    SELECT_PALETTE 2
page 3
    SELECT_PALETTE 2
    FREE_PALETTE
)",
         {PaletteMember("GREEN.PAL", 0, 63, 0)});
    ASSERT_EQ(Run(0), 1);
    Palette* green = TtmCurrentScript()->palettes[2];
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(Ttm.pendingPalette, green);
    Seq()->replay = 0;
    ASSERT_EQ(Run(1), 1);
    EXPECT_EQ(Ttm.pendingPalette, nullptr);  // an empty slot leaves nothing pending
    ASSERT_EQ(Run(2), 1);                    // a replay does not select
    EXPECT_EQ(Ttm.pendingPalette, nullptr);
    Seq()->replay = 0;
    ASSERT_EQ(Run(2), 1);
    EXPECT_EQ(Ttm.pendingPalette, green);
    // The end of the frame applies the pending palette and then forgets it, unlike the
    // instructions that show the scene, which keep it pending.
    TtmEndFrame();
    EXPECT_EQ(Ttm.pendingPalette, nullptr);
    EXPECT_EQ(CurrentColorTable()[5].green, 255);
    Seq()->replay = 0;
    ASSERT_EQ(Run(3), 1);  // releasing the pending palette clears it
    EXPECT_EQ(Ttm.pendingPalette, nullptr);
    EXPECT_EQ(TtmCurrentScript()->palettes[2], nullptr);
}

TEST_F(TtmRunTest, SavedRegionComesBackOnceAndOnlyInsideTheScene) {
    Load(R"(page 0
    SEQUENCE 1
    SAVE_REGION 0 0 16 16
page 1
    RESTORE_REGION 1 1 1 1
page 2
    SAVE_REGION 630 0 16 16
)");
    FillSurface(Surface::Composite, 12);
    ASSERT_EQ(Run(0), 1);
    ASSERT_NE(TtmCurrentScript()->regions[0], nullptr);
    FillSurface(Surface::Composite, 0);
    ASSERT_EQ(Run(1), 1);  // a replay: nothing
    EXPECT_EQ(Pixel(Surface::Composite, 5, 5), BuiltIn(0));
    Seq()->replay = 0;
    ASSERT_EQ(Run(1), 1);
    // The block returns to the place and size it was saved with. The operands 1 1 1 1 do not limit
    // it, since (5, 5) is restored as well.
    EXPECT_EQ(Pixel(Surface::Composite, 5, 5), BuiltIn(12));
    EXPECT_EQ(Pixel(Surface::Composite, 20, 5), BuiltIn(0));
    Seq()->replay = 0;
    // The block would reach column 646 of a scene 640 wide. It is refused as a whole, not cut.
    ASSERT_EQ(Run(2), 1);  // past the right edge: not saved, the old block stays
    EXPECT_EQ(TtmCurrentScript()->regionX[0], 0);
    EXPECT_NE(TtmCurrentScript()->regions[0], nullptr);
}

TEST_F(TtmRunTest, TheCreditsRollMovesEveryFrameAndEndsWhenNothingIsLeft) {
    Load(R"(page 0
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "ACTOR.BMP"
    CREDITS_START
page 1
    CREDITS_ROLL 5 100 50
)");
    ASSERT_EQ(Run(0), 1);
    EXPECT_EQ(Ttm.creditWidest, 16);
    std::vector<std::vector<Rect>> frames;
    for (int frame = 0; frame < 10; ++frame) {
        marks.clear();
        // These runs are replays, since page 0 has set the flag, and the roll still advances in
        // each of them.
        ASSERT_EQ(Run(1), 1);
        frames.push_back(marks);
        if (Ttm.outputs.sequenceEnded) break;
    }
    ASSERT_EQ(frames.size(), 7u);
    // The operands act as gap 5, step 100 and left edge 50. The first sprite starts at 480 and the
    // second 4 + 5 rows lower, at 489.
    EXPECT_EQ(frames[0], (std::vector<Rect>{{50, 480, 16, 4}}));  // the second is below the scene
    EXPECT_EQ(frames[1], (std::vector<Rect>{{50, 380, 16, 4}, {50, 389, 8, 2}}));
    // After five steps the sprites are at -20 and -11. A sprite is dropped once it is above minus
    // the widest width, here -16, so only the second is left. One step later both are gone and the
    // sequence ends.
    EXPECT_EQ(frames[5], (std::vector<Rect>{{50, -11, 8, 2}}));  // the first is above -widest
    EXPECT_TRUE(frames[6].empty());
}

TEST_F(TtmRunTest, SlotNumbersOutsideTheTablesReachNothing) {
    const std::string huge(300, 'N');
    Load(R"(page 0
    SEQUENCE 1
    SELECT_SHEET 9
    LOAD_SHEET "ACTOR.BMP"
    FREE_SHEET
    SELECT_SHEET -1
    LOAD_SHEET "ACTOR.BMP"
    SPRITE 1 1 0 9
    SPRITE 1 1 0 -1
    SPRITE 1 1 -5 0
    STRETCH 1 1 0 6 5 5
    SELECT_PALETTE 77
    LOAD_PALETTE "GREEN.PAL"
    FREE_PALETTE
    SELECT_FONT 6
    LOAD_FONT "QUILO.FON"
    FREE_FONT
    SELECT_REGION 12
    FREE_REGION
    SELECT_REGION -3
    FREE_REGION
    MARK_REGION 12
    MARK_REGION -1
    CREDITS_START
    CREDITS_ROLL 1 1 1
    LOAD_SHEET ")" +
             huge + R"("
    DATA_BLOCK_2 )" +
             [] {
                 // Builds a data block of 200 bytes, which the interpreter has to step over to
                 // reach DELAY.
                 std::string bytes;
                 for (int i = 0; i < 200; ++i) bytes += "AB ";
                 return bytes;
             }() +
             R"(
    DELAY 6
)",
         {PaletteMember("GREEN.PAL", 0, 63, 0)});
    ASSERT_EQ(Run(0), 1);
    TtmScript* s = TtmCurrentScript();
    // The sheet and palette files do exist in the folder, so the empty slots come from the refused
    // slot numbers and not from failed loads.
    for (auto* sheet : s->sheets) EXPECT_EQ(sheet, nullptr);
    for (auto* palette : s->palettes) EXPECT_EQ(palette, nullptr);
    for (auto font : s->fonts) EXPECT_EQ(font, 0);
    EXPECT_EQ(Ttm.outputs.pageDelay, 6);  // the page went on past the long operands to its end
    // The one mark comes from the data block. The sprites, the stretch, the regions and the
    // credits mark nothing.
    EXPECT_EQ(marks, (std::vector<Rect>{{0, 0, 640, 480}}));
}

TEST_F(TtmRunTest, ALongTextIsCutToTheBufferAndSkippedWhole) {
    const std::string huge(300, 'N');
    Load("page 0\n    SEQUENCE 1\n    DELAY 7\n    SOUND_NAME_1 \"" + huge + "\"\n");
    Seq()->replay = 0;
    ASSERT_EQ(Run(0), 1);
    // 127 characters of the 300 are kept in the text register, and the sound name taken from it is
    // cut again, to 12.
    EXPECT_EQ(std::string(Ttm.registers.text), std::string(127, 'N'));
    EXPECT_STREQ(Ttm.soundName, "NNNNNNNNNNNN");
    EXPECT_EQ(Ttm.outputs.pageDelay, 7);
}

TEST_F(TtmRunTest, TheTraceNamesEachInstruction) {
    Load(R"(page 0
    SEQUENCE 1
    PIXEL 3 4
    LOAD_SCREEN "NONE.SCR"
)");
    static std::vector<std::string> lines;
    lines.clear();
    // The sink is global, so it is removed right after the run to keep later tests out of this
    // list.
    SetTraceSink([](const char* line) { lines.push_back(line); });
    ASSERT_EQ(Run(0), 1);
    SetTraceSink(nullptr);
    // Each line has the opcode in hex, the mnemonic and the operands, with texts in quotes. The
    // missing screen file does not keep its instruction from being traced, and the page end gives
    // no line.
    EXPECT_EQ(lines, (std::vector<std::string>{"  1111 SEQUENCE 1", "  A002 PIXEL 3 4",
                                               "  F01F LOAD_SCREEN \"NONE.SCR\""}));
}

}  // namespace
}  // namespace scripts_test
