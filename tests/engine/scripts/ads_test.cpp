// Scene scripts: loading, the scene index, play modes frame by frame, blocks, test chains, random
// choices, scene states, and the busy rule.
#include "engine/scripts/ads.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/base/trace.h"
#include "engine/graphics/update_rects.h"
#include "scripts_fixture.h"

namespace scripts_test {
namespace {

// Frame script "SEQ.TTM" (id 1): sequences 1 to `count`, each two pages. The first page plays
// sound 10 x tag + 1, the second 10 x tag + 2 and ends the sequence; both stay 2 ticks.
std::string SequencesTtm(int count) {
    // Page 0 holds a delay and no SEQUENCE line, so sequence n takes pages 2n - 1 and 2n. For
    // example, sequence 3 is pages 5 and 6 with sounds 31 and 32, which lets a test tell from a
    // sound number which sequence and page ran.
    std::string text = "ttm\npages\ncode\npage 0\n    DELAY 0\n";
    int page = 1;
    for (int tag = 1; tag <= count; ++tag) {
        text += "page " + std::to_string(page++) + "\n    SEQUENCE " + std::to_string(tag) +
                "\n    SOUND " + std::to_string(10 * tag + 1) + "\n    DELAY 2\n";
        text += "page " + std::to_string(page++) + "\n    SOUND " + std::to_string(10 * tag + 2) +
                "\n    DELAY 2\n    END_SEQUENCE\n";
    }
    return text;
}

// The default resource list gives SEQ.TTM the id 1, the first operand of the PLAY and IF lines in
// the tests. A test that passes its own list has to name every frame script its program refers to.
std::string SceneScript(const std::string& program,
                        const std::string& resources = "    res 1 \"SEQ.TTM\"\n") {
    return "ads\nversion \"1.09\"\nresources\n" + resources + "program\n" + program;
}

// Fixture for tests that run a small scene script against numbered two-page sequences. Load comes
// first, because the helpers below look things up in the selected script and in slot_; Frame then
// moves the scripts and the clock on together.
class AdsTest : public ScriptsTest {
  protected:
    // Loads and selects SCENES.ADS made of `program` over SEQ.TTM.
    void Load(const std::string& program, int sequences = 8,
              std::vector<archive_tools::ArchiveMember> extra = {}) {
        extra.push_back(ScriptMember("SEQ.TTM", SequencesTtm(sequences)));
        extra.push_back(ScriptMember("SCENES.ADS", SceneScript(program)));
        // The folder has to be in place before AdsLoad, which finds both scripts by name. A loaded
        // script gets a slot number from 1 up, and 0 means that the load failed.
        folder_ = std::make_unique<LooseFolder>(extra);
        slot_ = AdsLoad("SCENES.ADS");
        ASSERT_NE(slot_, 0);
        ASSERT_EQ(AdsSelect(slot_), slot_);
    }
    // One frame: the scene interpreter, then 3 scene ticks pass (a 50 ms frame).
    void Frame() {
        // The scripts run before the clock moves, so frame n of a test sees the starting tick plus
        // 3 x (n - 1). A test that wants the tick a frame ran at must read SceneTicks before
        // calling this.
        AdsRunFrame();
        SceneTicks += 3;
    }
    // Looks in the frame script with id 1. Mode and Started use the result directly, so their tag
    // must be one of the sequences that Load made.
    TtmSequence* Seq(int16_t tag) { return AdsFindSequence(1, tag); }
    int16_t Mode(int16_t tag) { return Seq(tag)->playMode; }
    int16_t Started(int16_t tag) { return Seq(tag)->startCount; }
    // Searches by the scene's own number, since the index keeps the order of the script and not of
    // the numbers. Null means that the scene was not indexed, which the table limit test relies
    // on.
    AdsScene* Scene(int16_t number) {
        AdsScript* script = AdsScriptInSlot(slot_);
        for (int k = 0; k < script->sceneCount; ++k) {
            if (script->scenes[k].number == number) return &script->scenes[k];
        }
        return nullptr;
    }

    // Kept for the whole test, so that a later AdsLoad in the test body still finds the same
    // scripts.
    std::unique_ptr<LooseFolder> folder_;
    int slot_ = 0;
};

TEST_F(AdsTest, LoadingListsTheFrameScriptsAndIndexesTheScenes) {
    // Scene 3 stands before scene 1 to show that the index follows the script's order. Scene 1
    // plays sequence 1 twice and a sequence 99 that does not exist, so its set should come out as
    // just sequences 1 and 2.
    Load(R"(scene 3
    STOP_SCENE -1
    PLAY 1 2 0 1
scene 1
    PLAY 1 1 0 1
    PLAY 1 1 5 1
    PLAY_FROM_START 1 2 0 1
    PLAY 1 99 0 1
)");
    AdsScript* script = AdsScriptInSlot(slot_);
    ASSERT_EQ(script->sceneCount, 2);
    // STOP_SCENE -1 carries the word 0xFFFF; stepping by instructions does not take it for an end.
    EXPECT_EQ(script->scenes[0].number, 3);
    EXPECT_EQ(script->scenes[1].number, 1);
    EXPECT_EQ(script->scenes[1].sequenceSet[0], Seq(1));
    EXPECT_EQ(script->scenes[1].sequenceSet[1], Seq(2));
    EXPECT_EQ(script->scenes[1].sequenceSet[2], nullptr);  // each once; missing ones left out
    for (const AdsScene& scene : script->scenes) EXPECT_EQ(scene.state, kAdsFreshMark);
    // The index reset every sequence.
    EXPECT_EQ(Seq(1)->nextPage, -1);
    EXPECT_EQ(Seq(1)->foreground, 15);
    EXPECT_TRUE(Seq(1)->clipOn);
    EXPECT_EQ(Seq(1)->clipRight, 639);
    // Asking for slot 0 answers with the slot that is current. Slots that hold no script are
    // answered with 0.
    EXPECT_EQ(AdsSelect(0), slot_);
    EXPECT_EQ(AdsSelect(11), 0);
    EXPECT_EQ(AdsSelect(slot_ + 1), 0);
}

TEST_F(AdsTest, AScriptThatDoesNotLoadCompletelyLeavesNoScriptLoaded) {
    // The last two fields keep their defaults when the fault lies in the scene script itself, so
    // the checks below also see that no frame script is blamed then.
    struct Case {
        const char* what;
        std::string text;
        ScriptFault fault;
        const char* frameScript = "";  // the one that did not load
        ScriptFault frameScriptFault = ScriptFault::None;
    } cases[] = {
        {"a missing frame script",
         SceneScript("scene 1\n    END_SCENE\n",
                     "    res 1 \"SEQ.TTM\"\n    res 2 \"MISSING.TTM\"\n"),
         ScriptFault::FrameScriptFailed, "MISSING.TTM", ScriptFault::CannotOpen},
        {"a frame script without code",
         SceneScript("scene 1\n    END_SCENE\n", "    res 7 \"NOCODE.TTM\"\n"),
         ScriptFault::FrameScriptFailed, "NOCODE.TTM", ScriptFault::NoCode},
        {"no RES:", "ads\nprogram\nscene 1\n    END_SCENE\n", ScriptFault::NoResourceList},
        {"a RES: list cut short", "ads\ninner \"RES:\"\n    bytes 02 00 01 00 41\n",
         ScriptFault::ResourceListCut},
        {"no SCR:", "ads\nresources\n    res 1 \"SEQ.TTM\"\n", ScriptFault::NoProgram},
        {"a short program", "ads\nresources\nprogram size 40\nscene 1\n    END_SCENE\n",
         ScriptFault::CodeCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder with a good script beside the bad one. The good one is
        // loaded and selected first, so that the failing load has something to take down with it.
        LooseFolder folder({ScriptMember("SEQ.TTM", SequencesTtm(2)),
                            ScriptMember("NOCODE.TTM", "ttm\npages 1\n"),
                            ScriptMember("GOOD.ADS", SceneScript("scene 1\n    END_SCENE\n")),
                            ScriptMember("BAD.ADS", c.text)});
        const int good = AdsLoad("GOOD.ADS");
        ASSERT_NE(good, 0);
        AdsSelect(good);
        EXPECT_EQ(AdsLoad("BAD.ADS"), 0);
        // The failed load empties the whole table, the slot of the good script included, and not
        // just the slot it was going to use.
        for (int slot = 1; slot <= AdsState::kSlots; ++slot) {
            EXPECT_EQ(AdsScriptInSlot(slot), nullptr);
        }
        EXPECT_EQ(AdsCurrentSlot(), 0);
        EXPECT_EQ(TtmScriptList(), nullptr);
        EXPECT_EQ(TtmSequenceList(), nullptr);
        // Why, for the tools that say so.
        EXPECT_EQ(::Ads.loadFault, c.fault);
        EXPECT_STREQ(::Ads.faultFrameScriptName, c.frameScript);
        EXPECT_EQ(::Ads.frameScriptFault, c.frameScriptFault);
        // A scene script that cannot be opened replaces the earlier fault, and the frame script
        // name left by the case before is cleared with it.
        EXPECT_EQ(AdsLoad("NONE.ADS"), 0);
        EXPECT_EQ(::Ads.loadFault, ScriptFault::CannotOpen);
        EXPECT_STREQ(::Ads.faultFrameScriptName, "");
        // The table is empty again, so the good script lands in slot 1, and a load that succeeds
        // sets the fault back to None.
        EXPECT_EQ(AdsLoad("GOOD.ADS"), 1);
        EXPECT_EQ(::Ads.loadFault, ScriptFault::None);
    }
}

TEST_F(AdsTest, TheResetFreesEveryScriptAndStartsTheLayerAfresh) {
    Load("scene 1\n    PLAY 1 1 0 1\n    IF_PLAYING 1 1\n    END_IF\n");
    // Loading the same name again does not reuse the first slot, so the reset has two scene
    // scripts and their frame scripts to free.
    ASSERT_NE(AdsLoad("SCENES.ADS"), 0);  // a second slot
    AdsSetVariable(2, 9);
    AdsStartScene(1);
    Frame();
    // Both counters must have moved before the reset, or finding them at 0 afterwards would show
    // nothing.
    ASSERT_GT(::Ads.lookups, 0u);
    ASSERT_GT(::Ttm.loadedBytes, 0u);
    ResetAdsState();
    for (int slot = 1; slot <= AdsState::kSlots; ++slot) {
        EXPECT_EQ(AdsScriptInSlot(slot), nullptr);
    }
    EXPECT_EQ(AdsCurrentSlot(), 0);
    EXPECT_EQ(::Ads.lookups, 0u);
    EXPECT_EQ(::Ads.variables[2], 0);
    // The frame scripts both scene scripts held are freed with them.
    EXPECT_EQ(TtmScriptList(), nullptr);
    EXPECT_EQ(::Ttm.loadedBytes, 0u);
}

TEST_F(AdsTest, ASceneStaysBusyUntilItsSequenceHasFinished) {
    Load(R"(scene 1
    PLAY 1 1 0 1
    STOP_SCENE -1
)");
    AdsStartScene(1);
    // Until its first run a scene still carries the fresh mark beside its start state, so the mark
    // is masked off here. After the frame below the state compares equal without the mask.
    EXPECT_EQ(Scene(1)->state & ~kAdsFreshMark, kSceneStartWithReset);
    Frame();
    EXPECT_EQ(Scene(1)->state, kSceneStopped);
    EXPECT_EQ(Mode(1), kPlayOnce);
    int frames = 1;
    // The scene itself stopped in the first frame; what keeps it busy from here on is its
    // sequence. The limit of 50 ends the loop if that sequence never finishes.
    while (AdsSceneBusy(1) && frames < 50) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 3);  // page 1, page 1 again (its 2 ticks), page 2
    EXPECT_EQ(Mode(1), kPlayFinished);
    // Page 1 stays for two frames but its sound is played once.
    EXPECT_EQ(sounds, (std::vector<int>{11, 12}));
    EXPECT_EQ(AdsSceneBusy(42), 0);
}

TEST_F(AdsTest, PlayWithACountRunsThatManyTimesAndFinishedLastsOneFrame) {
    // Without an END_SCENE the program runs again in each frame, so IF_NOT_STARTED is what keeps
    // PLAY from starting sequence 1 over and over.
    Load(R"(scene 1
    IF_NOT_STARTED 1 1
        PLAY 1 1 3 1
    END_IF
    IF_FINISHED 1 1
        PLAY 1 2 0 1
    END_IF
)");
    AdsStartScene(1);
    std::vector<int16_t> modes;
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
        modes.push_back(Mode(1));
    }
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 11), 3);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 12), 3);
    // Three passes take six frames in mode 2 and end in the seventh with mode 4. The eighth frame
    // already shows 0, which is why IF_FINISHED holds once and sequence 2 starts once.
    const std::vector<int16_t> expected = {2, 2, 2, 2, 2, 2, 4, 0, 0, 0};
    EXPECT_EQ(modes, expected);
    EXPECT_EQ(Seq(1)->repeatCount, 0);
    // The finished test held in the one frame after the sequence finished, and only then.
    EXPECT_EQ(Started(2), 1);
}

TEST_F(AdsTest, PlayForNegativeCountLoopsForThatManyTicks) {
    Load(R"(scene 1
    PLAY 1 1 -160 1
    END_SCENE
)");
    AdsStartScene(1);
    uint32_t finishedAt = 0;
    for (int frame = 0; frame < 100 && !finishedAt; ++frame) {
        // Read before the frame, because Frame moves the clock after running the scripts.
        // finishedAt can use 0 for not yet, since a play of 160 ticks cannot end in the frame at
        // tick 0.
        const uint32_t now = SceneTicks;
        Frame();
        if (Mode(1) == kPlayFinished) {
            finishedAt = now;
        } else {
            ASSERT_EQ(Mode(1), kPlayUntil) << now;
        }
    }
    // Frames run at ticks 0, 3, 6 and so on, so the first one at or past the deadline of 160 is at
    // 162. The window is one frame step wide.
    EXPECT_GE(finishedAt, 160u);
    EXPECT_LT(finishedAt, 163u);
    EXPECT_GT(std::count(sounds.begin(), sounds.end(), 11), 10);  // it looped all along
    EXPECT_EQ(Seq(1)->deadline, 160u);
}

TEST_F(AdsTest, AWhileLoopHoldsTheSceneFrameByFrame) {
    // Sequence 2 stands behind the loop, so its start count tells when the scene gets past
    // END_WHILE. The guard at the top lets sequence 1 start once.
    Load(R"(scene 1
    IF_NOT_STARTED 1 1
        PLAY 1 1 0 1
    END_IF
    WHILE_PLAYING 1 1
    END_WHILE
    PLAY 1 2 0 1
    END_SCENE
)");
    AdsStartScene(1);
    for (int frame = 1; frame <= 3; ++frame) {
        Frame();
        EXPECT_EQ(Started(2), 0) << frame;
        EXPECT_EQ(Scene(1)->loopCounter, frame);
        EXPECT_NE(Scene(1)->resume, nullptr);
    }
    // The scene's program runs before the pages of its sequences. In frame 3 the loop therefore
    // still found sequence 1 playing, and the sequence finished later in that same frame.
    EXPECT_EQ(Mode(1), kPlayFinished);
    // In the fourth frame the test fails, the scene goes on behind the loop, and both the counter
    // and the resume point are cleared.
    Frame();
    EXPECT_EQ(Started(2), 1);
    EXPECT_EQ(Scene(1)->loopCounter, 0);
    EXPECT_EQ(Scene(1)->resume, nullptr);
    EXPECT_EQ(Scene(1)->state, kSceneStopped);
}

TEST_F(AdsTest, TestChainsStopLookingOnceTheirValueIsKnown) {
    Load(R"(scene 1
    IF_NOT_STARTED 1 1
    OR
    IF_PLAYING 1 2
    OR
    IF_PLAYING 1 3
        START_SCENE 9
    END_IF
scene 2
    IF_STARTED 1 1
    OR
    IF_PLAYING 1 2
    OR
    IF_NOT_PLAYING 1 3
        START_SCENE 9
    END_IF
scene 3
    IF_STARTED 1 1
    AND
    IF_PLAYING 1 2
    AND
    IF_PLAYING 1 3
        START_SCENE 9
    END_IF
scene 4
    IF_NOT_STARTED 1 1
    AND
    IF_PLAYING 1 2
    OR
    IF_NOT_PLAYING 1 3
        START_SCENE 9
    END_IF
scene 5
    IF_NOT_STARTED 1 1
    AND
    IF_NOT_PLAYING 1 2
    OR
    IF_PLAYING 1 3
        START_SCENE 9
    END_IF
scene 9
    END_SCENE
)");
    // Nothing has started or is playing, so IF_NOT_STARTED and IF_NOT_PLAYING hold and the other
    // tests fail. Chains are read from left to right: scene 3 fails at once and needs 1 lookup,
    // scene 4 is true AND false, then OR true, and needs 3, and scene 5 is already true after 2
    // and skips the OR.
    struct Case {
        int16_t scene;
        uint32_t lookups;
        bool taken;
    } cases[] = {{1, 1, true}, {2, 3, true}, {3, 1, false}, {4, 3, true}, {5, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene));
        // These scenes have no END_SCENE and would run again in the next case, adding their own
        // lookups. Setting all of them back also gives scene 9 a known state to compare with.
        for (int16_t k : {1, 2, 3, 4, 5, 9}) Scene(k)->state = kSceneNeverStarted;
        AdsStartScene(c.scene);
        // Taken after the start, so that the difference covers the frame alone.
        const uint32_t before = ::Ads.lookups;
        Frame();
        EXPECT_EQ(::Ads.lookups - before, c.lookups);
        // Scene 9 may already have run to its END_SCENE in this frame, so the check asks for any
        // state other than never started.
        EXPECT_EQ(Scene(9)->state != kSceneNeverStarted, c.taken);
    }
}

TEST_F(AdsTest, IfBlocksNestWithTheirElseBranches) {
    // The first test fails, and skipping its branch must step over the whole inner block. If the
    // skip stopped at the inner ELSE, sequence 4 would start.
    Load(R"(scene 1
    IF_STARTED 1 1
        PLAY 1 2 0 1
        IF_NOT_STARTED 1 3
            PLAY 1 3 0 1
        ELSE
            PLAY 1 4 0 1
        END_IF
    ELSE
        IF_NOT_STARTED 1 1
            PLAY 1 5 0 1
        ELSE
            PLAY 1 6 0 1
        END_IF
        PLAY 1 7 0 1
    END_IF
    PLAY 1 8 0 1
    END_SCENE
)");
    AdsStartScene(1);
    Frame();
    std::vector<int> started;
    for (int16_t tag = 1; tag <= 8; ++tag) {
        if (Started(tag)) started.push_back(tag);
    }
    // In the outer ELSE sequence 1 has not started, so 5 plays and 6 is skipped; 7 follows inside
    // the branch and 8 behind it.
    EXPECT_EQ(started, (std::vector<int>{5, 7, 8}));
    EXPECT_EQ(Scene(1)->state, kSceneStopped);
}

TEST_F(AdsTest, RandomBlocksChooseByWeight) {
    Load(R"(scene 1
    RANDOM
        PLAY 1 1 0 5
        PLAY 1 2 0 3
        PLAY 1 3 0 3
        PLAY 1 4 0 3
        PLAY 1 5 0 2
        PLAY 1 6 0 1
        PLAY 1 7 0 0
    END_RANDOM
scene 2
    RANDOM
        RANDOM_NOTHING 0
        STOP 1 1 0
    END_RANDOM
    END_SCENE
)");
    AdsStartScene(1);
    // The last operand of PLAY is its weight. The weights add up to 17, so 17000 draws give about
    // 1000 starts for each unit of weight, such as 5000 for sequence 1 and 3000 for sequence 2.
    constexpr int kDraws = 17000;
    // Calls the interpreter directly, so the clock stands still. A chosen PLAY counts as a start
    // even when its sequence is already playing.
    for (int i = 0; i < kDraws; ++i) AdsRunFrame();
    const int weights[] = {5, 3, 3, 3, 2, 1, 0};
    for (int16_t tag = 1; tag <= 7; ++tag) {
        const double expected = kDraws * weights[tag - 1] / 17.0;
        EXPECT_NEAR(Started(tag), expected, 300) << "alternative " << tag;
    }
    // A block whose weights sum to 0 runs nothing and draws no random number.
    Scene(1)->state = kSceneStopped;
    // Notes the first word of the random sequence and then rewinds it. If the block in scene 2
    // drew a word, the read at the end would return the second one; scene 1 is stopped because its
    // own block would draw in that frame.
    RandomRestart();
    const uint16_t first = RandomWord();
    RandomRestart();
    AdsStartScene(2);
    Frame();
    EXPECT_EQ(RandomWord(), first);
}

TEST_F(AdsTest, LaterRunsStartAfterTheRerunPoint) {
    Load(R"(scene 1
    PLAY 1 1 0 1
    RERUN_POINT
    PLAY 1 2 0 1
)");
    AdsStartScene(1);
    Frame();  // the first frame after indexing runs the whole scene
    EXPECT_EQ(Started(1), 1);
    EXPECT_EQ(Started(2), 1);
    Frame();
    Frame();
    // The second and third frames begin behind RERUN_POINT, so sequence 2 gains two more starts
    // while sequence 1 keeps its one.
    EXPECT_EQ(Started(1), 1);
    EXPECT_EQ(Started(2), 3);
}

TEST_F(AdsTest, RestartingASceneResetsItsSequencesButStartingDoesNot) {
    Load(R"(scene 2
    IF_NOT_STARTED 1 1
        PLAY 1 1 0 1
    END_IF
    STOP_SCENE -1
scene 3
    START_SCENE 2
    END_SCENE
scene 4
    RESTART_SCENE 2
    END_SCENE
)");
    AdsStartScene(2);
    // Six frames are enough for the sequence to finish and fall back to idle, which the asserts
    // below need as the starting point for both kinds of start.
    for (int i = 0; i < 6; ++i) Frame();
    ASSERT_EQ(Started(1), 1);
    ASSERT_EQ(Mode(1), kPlayIdle);
    EXPECT_FALSE(AdsSceneBusy(2));

    AdsStartScene(3);  // scene 2 starts again without a reset: already started, nothing plays
    Frame();
    // Scene 2 stands before scenes 3 and 4 in the script, so its turn in the first frame may
    // already be over when they start it. The second frame makes sure that it has run.
    Frame();
    EXPECT_EQ(Started(1), 1);
    EXPECT_EQ(Mode(1), kPlayIdle);

    AdsStartScene(4);  // with a reset: the sequence counts as never started and plays again
    Frame();
    Frame();
    // The count is 1 because the reset took it back to 0 before the new start; without the reset a
    // second play would have made it 2.
    EXPECT_EQ(Started(1), 1);
    EXPECT_EQ(Mode(1), kPlayOnce);
    EXPECT_TRUE(AdsSceneBusy(2));
}

TEST_F(AdsTest, AnUnknownWordEndsOnlyItsOwnScenesRun) {
    Load(R"(scene 1
    PLAY 1 1 0 1
    0x7777
    PLAY 1 2 0 1
scene 2
    PLAY 1 3 0 1
    AND
    PLAY 1 4 0 1
scene 3
    PLAY 1 5 0 1
    WHILE_NOT_PLAYING 1 6
    PLAY 1 6 0 1
)");
    for (int16_t k : {1, 2, 3}) AdsStartScene(k);
    Frame();
    Frame();
    // An unlisted word ends the run for the current frame and does not stop the scene. The next
    // frame starts from the top again, which gives two starts in two frames.
    EXPECT_EQ(Started(1), 2);
    EXPECT_EQ(Started(2), 0);
    EXPECT_EQ(Started(3), 2);
    EXPECT_EQ(Started(4), 0);  // an AND out of place ends the run too
    // A WHILE without END_WHILE: its body runs while the test holds; the scene stays held.
    EXPECT_EQ(Started(5), 1);
    // In the first frame sequence 6 is not playing, so the body starts it; in the second it is, so
    // the body is skipped. Sequence 5 stays at one start because the held scene does not go back
    // to its top.
    EXPECT_EQ(Started(6), 1);
    EXPECT_TRUE(AdsSceneBusy(3));
}

TEST_F(AdsTest, DrawFirstAndDrawLastChangeTheRunOrder) {
    Load(R"(scene 1
    DRAW_LAST 1 1 0
    DRAW_FIRST 1 3 0
    END_SCENE
)",
         3);
    AdsStartScene(1);
    Frame();
    std::vector<int> order;
    for (TtmSequence* s = AdsScriptInSlot(slot_)->sequenceList; s; s = s->next) {
        order.push_back(s->tag);
    }
    // Moving 1 to the end and then 3 to the front leaves 3, 2, 1, whatever the order was before.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    // The first sequence may have changed, so the frame script layer's list has to start at the
    // same one as the script's own.
    EXPECT_EQ(TtmSequenceList(), AdsScriptInSlot(slot_)->sequenceList);
}

TEST_F(AdsTest, PausedSequencesKeepTheirPageAndASequenceStuckOnItselfIsNotBusy) {
    std::vector<archive_tools::ArchiveMember> extra = {ScriptMember("LOOP.TTM", R"(ttm
pages
code
page 0
    SEQUENCE 1
    DELAY 0
page 1
    LABEL 9
    JUMP 9
)")};
    extra.push_back(ScriptMember("SEQ.TTM", SequencesTtm(2)));
    extra.push_back(
        ScriptMember("SCENES.ADS", SceneScript(R"(scene 1
    IF_NOT_STARTED 2 1
        PLAY 2 1 0 1
        PLAY 1 1 0 1
    END_IF
    IF_PLAYING 1 1
        PAUSE 1 1 0
    END_IF
    STOP_SCENE -1
)",
                                               "    res 1 \"SEQ.TTM\"\n    res 2 \"LOOP.TTM\"\n")));
    // This test needs a second frame script with id 2, which Load does not offer, so it builds its
    // folder and loads the script by hand.
    LooseFolder folder(extra);
    slot_ = AdsLoad("SCENES.ADS");
    ASSERT_NE(slot_, 0);
    AdsSelect(slot_);
    AdsStartScene(1);
    // STOP_SCENE ends the scene in its first frame, so the PLAY, the IF_PLAYING test and the PAUSE
    // all happen in that one run. The other nine frames show that the pause holds.
    for (int i = 0; i < 10; ++i) Frame();
    TtmSequence* loop = AdsFindSequence(2, 1);
    EXPECT_EQ(loop->currentPage, 1);
    EXPECT_EQ(loop->playMode, kPlayOnce);
    EXPECT_TRUE(loop->wentToItself);
    EXPECT_EQ(Mode(1), kPlayPaused);
    EXPECT_EQ(Seq(1)->currentPage, Seq(1)->startPage);  // paused on its first page
    EXPECT_EQ(Seq(1)->lastPageRun, Seq(1)->startPage);
    EXPECT_TRUE(AdsSceneBusy(1));  // the paused one keeps it busy, the stuck one would not
    // With the paused sequence set idle by hand, only the one that jumps to itself is left. It is
    // still in kPlayOnce, yet the scene no longer counts as busy.
    Seq(1)->playMode = kPlayIdle;
    EXPECT_FALSE(AdsSceneBusy(1));
}

TEST_F(AdsTest, ASequenceStaysStuckUntilItIsReset) {
    // Page 0 jumps on to page 1, which jumps to itself.
    std::vector<archive_tools::ArchiveMember> extra = {ScriptMember("HOP.TTM", R"(ttm
pages
code
page 0
    SEQUENCE 1
    JUMP 5
page 1
    LABEL 5
    JUMP 5
)")};
    extra.push_back(ScriptMember("SEQ.TTM", SequencesTtm(1)));
    extra.push_back(
        ScriptMember("SCENES.ADS", SceneScript(R"(scene 1
    PLAY 2 1 0 1
    STOP_SCENE -1
scene 3
    START_SCENE 2
    END_SCENE
scene 2
    PLAY_FROM_START 2 1 0 1
    STOP_SCENE -1
)",
                                               "    res 1 \"SEQ.TTM\"\n    res 2 \"HOP.TTM\"\n")));
    LooseFolder folder(extra);
    slot_ = AdsLoad("SCENES.ADS");
    ASSERT_NE(slot_, 0);
    AdsSelect(slot_);
    // The pointer is used through all three starts, since a reset clears the sequence in place and
    // does not replace it.
    TtmSequence* hop = AdsFindSequence(2, 1);
    AdsStartScene(1);
    Frame();  // page 0 jumps to page 1: not stuck
    EXPECT_FALSE(hop->wentToItself);
    EXPECT_TRUE(AdsSceneBusy(1));
    Frame();  // page 1 jumps to itself
    EXPECT_TRUE(hop->wentToItself);
    EXPECT_FALSE(AdsSceneBusy(1));

    // Scene 3 starts scene 2 without a reset; its rewind runs page 0 again, which jumps away,
    // and the sequence still counts as stuck.
    AdsStartScene(3);
    // One frame is enough here, because scene 2 stands behind scene 3 in the script and gets its
    // turn in the same frame.
    Frame();
    EXPECT_EQ(hop->currentPage, 1);
    EXPECT_EQ(hop->playMode, kPlayOnce);
    EXPECT_TRUE(hop->wentToItself);
    EXPECT_FALSE(AdsSceneBusy(2));

    // A restart resets the sequences of the scene, and with them the stuck mark.
    AdsStartScene(2);
    // AdsStartScene asks for a reset, unlike START_SCENE in a script. Page 0 now runs on a cleared
    // sequence and jumps to page 1, so the sequence counts as playing again until page 1 jumps to
    // itself.
    Frame();
    EXPECT_FALSE(hop->wentToItself);
    EXPECT_TRUE(AdsSceneBusy(2));
}

TEST_F(AdsTest, ScriptsBeyondTheTableLimitsKeepWithinThem) {
    std::string program;
    // Together with scene 100 this makes 86 scenes for a table of 80. The first 80 in script order
    // are indexed, and 81 to 85 and 100 are left out.
    for (int k = 1; k <= 85; ++k) program += "scene " + std::to_string(k) + "\n    END_SCENE\n";
    program += "scene 100\n";
    for (int tag = 1; tag <= 120; ++tag) program += "    PLAY 1 " + std::to_string(tag) + " 0 1\n";
    Load(program, 120);
    AdsScript* script = AdsScriptInSlot(slot_);
    EXPECT_EQ(script->sceneCount, AdsState::kScenes);
    EXPECT_EQ(Scene(81), nullptr);
    AdsStartScene(100);  // not indexed: ignored
    for (int k = 1; k <= 80; ++k) AdsStartScene(static_cast<int16_t>(k));
    Frame();
    for (int k = 1; k <= 80; ++k) EXPECT_EQ(Scene(static_cast<int16_t>(k))->state, kSceneStopped);
}

TEST_F(AdsTest, ASequenceSetHoldsAtMost99Sequences) {
    std::string program = "scene 1\n";
    for (int tag = 1; tag <= 120; ++tag) program += "    PLAY 1 " + std::to_string(tag) + " 0 1\n";
    Load(program, 120);
    const AdsScene* scene = Scene(1);
    // Counts up to the null entry that ends the set. With 120 sequences played, 99 are kept and
    // the last 21 are dropped, and the null must still follow the 99th.
    int members = 0;
    while (scene->sequenceSet[members]) ++members;
    EXPECT_EQ(members, AdsState::kSequenceSet);
}

TEST_F(AdsTest, ShuttingTheFrameScriptLayerDownFirstLeavesNothingDangling) {
    Load("scene 1\n    PLAY 1 1 0 1\n    STOP_SCENE -1\n");
    AdsStartScene(1);
    Frame();
    ASSERT_TRUE(AdsSceneBusy(1));
    TtmSystemShutdown();  // frees the current script's frame scripts and sequences
    // The sequences in the scene's set are freed by now, so the busy test must not reach them any
    // more.
    EXPECT_FALSE(AdsSceneBusy(1));
    EXPECT_EQ(AdsScriptInSlot(slot_)->sequenceList, nullptr);
    EXPECT_EQ(AdsRunFrame(), 0);
    // The scene script is still in its slot, but its frame scripts are already gone, and unloading
    // must not free them a second time.
    AdsUnloadAll();
    EXPECT_EQ(AdsScriptInSlot(slot_), nullptr);
    ASSERT_TRUE(UpdatePoolInit(100));  // for the fixture's tear-down
}

TEST_F(AdsTest, TheTraceNamesEachSceneInstruction) {
    // The negative count shows that operands are traced as signed words, as -5 and not as 65531.
    Load("scene 7\n    PLAY 1 2 -5 1\n    END_SCENE\n");
    // The sink is a plain function pointer, so its lambda cannot capture anything and the list has
    // to be static. It is cleared because a static list keeps its lines when the test is repeated
    // in one process.
    static std::vector<std::string> lines;
    lines.clear();
    SetTraceSink([](const char* line) { lines.push_back(line); });
    AdsStartScene(7);
    Frame();
    SetTraceSink(nullptr);
    // The scene's instructions, then the page of the sequence it started, indented under them.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"scene 7: 2005 PLAY 1 2 -5 1", "scene 7: F000 END_SCENE",
                                        "  1111 SEQUENCE 2", "  C051 SOUND 21", "  1021 DELAY 2"}));
}

TEST(AdsOpcodeTable, EveryWordHasItsOperandCountAndItsRules) {
    for (const AdsOpcodeInfo& info : AdsOpcodeTable()) {
        SCOPED_TRACE(info.name);
        // Compares addresses, so two entries with the same word would fail here: the search can
        // return just one of them.
        EXPECT_EQ(AdsFindOpcode(info.word()), &info);
        EXPECT_EQ(AdsRoleOf(info.word()), info.role);
        EXPECT_EQ(AdsInstructionWords(info.word()), 1 + info.operands);
        EXPECT_LE(info.operands, 4);
        const bool test = info.role == AdsRole::WhileTest || info.role == AdsRole::IfTest;
        EXPECT_EQ(info.condition != AdsCondition::None, test);
        EXPECT_LE(info.weightOperand, info.operands);
        if (info.handler || info.joinsSequenceSet) {
            EXPECT_EQ(info.role, AdsRole::Instruction);
        }
        // A sequence is named by a frame script id and a tag, so an instruction that adds one to
        // the scene's set needs at least two operands.
        if (info.joinsSequenceSet) {
            EXPECT_GE(info.operands, 2);
        }
        // Tests on different variables share one name in the text, so the name alone does not tell
        // the entries apart and the variable number has to go into the search.
        if (info.textNamesVariable) {
            EXPECT_EQ(AdsFindVariableTest(info.name, info.variable), &info);
        } else {
            EXPECT_EQ(AdsFindMnemonic(info.name), &info);
        }
    }
    // An unlisted word counts as one word long, so stepping through a program still moves forward
    // when it meets one.
    EXPECT_EQ(AdsInstructionWords(0x7777), 1);
    EXPECT_EQ(AdsRoleOf(0x7777), AdsRole::Unlisted);
    EXPECT_EQ(AdsFindMnemonic("PLAY")->opcode, AdsOp::Play);
    // By name alone the entry for variable 1 is found; the one for variable 2 needs its number.
    EXPECT_EQ(AdsFindMnemonic("IF_VAR_AT_MOST")->opcode, AdsOp::IfVar1AtMost);
    EXPECT_EQ(AdsFindVariableTest("IF_VAR_AT_MOST", 2)->opcode, AdsOp::IfVar2AtMost);
}

}  // namespace
}  // namespace scripts_test
