// The scene-script interpreter: every frame each running scene runs again from its start (or from
// the WHILE that holds it), then every playing sequence runs one page of its frame script. How
// each instruction behaves comes from the opcode table (ads_opcodes.cpp); this file walks the
// block structure the table's roles describe.
#include <cstdio>

#include "engine/base/bytes.h"
#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/base/trace.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ads_internal.h"

using namespace ads_internal;

namespace {

// Next means that i stands on the following instruction. BlockEnd leaves i on the END_IF itself,
// for RunTestBlock to step over. EndRun unwinds every open block and finishes the scene for this
// frame.
enum class Flow { Next, EndRun, BlockEnd };

bool IsTest(AdsRole role) {
    return role == AdsRole::WhileTest || role == AdsRole::IfTest;
}
bool IsJoin(AdsRole role) {
    return role == AdsRole::And || role == AdsRole::Or;
}

// One scene's run through its program for one frame.
struct SceneRun {
    AdsScript* script;
    AdsScene* scene;

    uint16_t WordAtIndex(uint32_t i) const { return WordAt(script, i); }
    int16_t OperandAt(uint32_t i) const { return static_cast<int16_t>(WordAt(script, i)); }
    AdsRole RoleAt(uint32_t i) const { return AdsRoleOf(WordAtIndex(i)); }
    // Whether the instruction at i has all its operand words inside the program.
    bool Fits(uint32_t i) const {
        return i + AdsInstructionWords(WordAtIndex(i)) <= WordCount(script);
    }
    uint32_t Step(uint32_t i) const { return i + AdsInstructionWords(WordAtIndex(i)); }

    void TraceAt(uint32_t i) const {
        if (!TraceEnabled()) return;
        const uint16_t word = WordAtIndex(i);
        const AdsOpcodeInfo* info = AdsFindOpcode(word);
        char line[160];
        int n = std::snprintf(line, sizeof line, "scene %d: %04X %s", scene->number, word,
                              info ? info->name : "?");
        for (int k = 1; info && k <= info->operands; ++k) {
            n += std::snprintf(line + n, sizeof line - n, " %d", OperandAt(i + k));
        }
        TraceOut("%s", line);
    }

    // ---- tests ----
    bool Test(uint32_t& i) {
        // Operands and fit are read before i moves. i then moves on whatever the result, so Chain
        // finds the following AND or OR even when the test is false or the word is no test at all.
        const AdsOpcodeInfo* info = AdsFindOpcode(WordAtIndex(i));
        const int16_t a = OperandAt(i + 1), b = OperandAt(i + 2);
        const bool fits = Fits(i);
        i = Step(i);
        if (!fits || !info || !IsTest(info->role)) return false;
        const uint16_t value = static_cast<uint16_t>(a);
        const uint16_t variable = Ads.variables[info->variable];
        switch (info->condition) {
            case AdsCondition::LoopCountAtMost:
                // RunTestBlock raises the counter only after the test has passed. With a = 3 and a
                // counter of 0, a WHILE passes at 0, 1, 2 and 3, so its body runs four times. A
                // test inside the body already sees the raised value.
                return scene->loopCounter <= a;
            // Variable 0 is compared signed, variables 1 and 2 unsigned.
            case AdsCondition::VariableAtMost:
                return info->variable == 0 ? static_cast<int16_t>(variable) <= a
                                           : variable <= value;
            case AdsCondition::VariableAtLeast:
                return info->variable == 0 ? static_cast<int16_t>(variable) >= a
                                           : variable >= value;
            case AdsCondition::VariableEqual:
                return variable == value;
            default:
                break;
        }
        // Only sequence conditions get this far, so loop and variable tests count no look-up. A
        // sequence that is not in the script passes NotPaused, NotStarted and NotPlaying and fails
        // the other conditions.
        const TtmSequence* sequence = LookUp(script, a, b);
        switch (info->condition) {
            case AdsCondition::Paused:
                return sequence && sequence->playMode == kPlayPaused;
            case AdsCondition::NotPaused:
                return !sequence || sequence->playMode != kPlayPaused;
            case AdsCondition::NotStarted:
                return !sequence || sequence->startCount == 0;
            case AdsCondition::Started:
                return sequence && sequence->startCount != 0;
            case AdsCondition::Finished:
                return sequence && sequence->playMode == kPlayFinished;
            case AdsCondition::NotPlaying:
                return !sequence || sequence->playMode == kPlayIdle ||
                       sequence->playMode == kPlayFinished;
            default:
                // A paused sequence fails this test and NotPlaying alike, so the two are not exact
                // opposites.
                return sequence &&
                       (sequence->playMode == kPlayOnce || sequence->playMode == kPlayCount ||
                        sequence->playMode == kPlayUntil);
        }
    }

    // Evaluates a test and those joined to it strictly from left to right, with no precedence for
    // AND, and leaves i just past the last one. "A OR B AND C" with A true is true without looking
    // at B or C. "A AND B OR C" with A false skips B but still tests C.
    bool Chain(uint32_t& i) {
        bool value = Test(i);
        while (IsJoin(RoleAt(i))) {
            const bool isOr = RoleAt(i) == AdsRole::Or;
            i++;
            if (value && isOr) {
                // i already stands on the test after the OR. That one is stepped over first, then
                // each further join together with its test (i + 1), so that the block starts at
                // the right word.
                i = Step(i);
                while (IsJoin(RoleAt(i))) i = Step(i + 1);
                return true;
            }
            if (value || isOr) {
                value = Test(i);
            } else {
                i = Step(i);
            }
        }
        return value;
    }

    // Passes a whole chain without evaluating it. SkipToElseOrEndIf needs this because joined IF
    // tests share one END_IF and may add only one level of depth.
    void SkipChain(uint32_t& i) const {
        i = Step(i);
        while (IsJoin(RoleAt(i))) i = Step(i + 1);
    }

    // Steps to the ELSE or END_IF of this level (stopAtElse) or to its END_IF. False when the end
    // word comes first.
    bool SkipToElseOrEndIf(uint32_t& i, bool stopAtElse) const {
        // Counts the nested IFs still open. An ELSE or END_IF met at depth 1 or more belongs to an
        // inner IF and is passed over. WHILE tests add nothing, since END_IF does not close them.
        // On success i stays on the word found, not past it.
        int depth = 0;
        for (;;) {
            const AdsRole role = RoleAt(i);
            if (role == AdsRole::End) return false;
            if (IsTest(role)) {
                if (role == AdsRole::IfTest) depth++;
                SkipChain(i);
                continue;
            }
            if (depth == 0 && (role == AdsRole::EndIf || (stopAtElse && role == AdsRole::Else))) {
                return true;
            }
            if (role == AdsRole::EndIf) depth--;
            i = Step(i);
        }
    }

    // ---- random blocks ----
    // Weight of a random alternative.
    int Weight(uint32_t i) const {
        const AdsOpcodeInfo* info = AdsFindOpcode(WordAtIndex(i));
        const int weight = info && info->weightOperand ? OperandAt(i + info->weightOperand) : 0;
        return weight > 0 ? weight : 0;  // a negative weight counts as none
    }

    // Runs at most one alternative of the block, chosen by weight, then goes on after END_RANDOM.
    // The first walk adds up the weights and finds the end in j; the second finds the choice.
    Flow RunRandom(uint32_t& i, int depth) {
        const uint32_t first = i + 1;
        int32_t sum = 0;
        uint32_t j = first;
        while (RoleAt(j) != AdsRole::EndRandom && RoleAt(j) != AdsRole::End) {
            sum += Weight(j);
            j = Step(j);
        }
        const bool closed = RoleAt(j) == AdsRole::EndRandom;
        if (sum > 0) {
            // The draw is 1 to sum. With weights 3, 0 and 2, draws 1 to 3 take the first
            // alternative and 4 or 5 the third. A weight of 0 is never taken, because the draw is
            // still above 0 when it is reached. If all weights are 0, no random word is used up.
            int32_t draw = static_cast<int32_t>(RandomWord() % static_cast<uint32_t>(sum)) + 1;
            for (uint32_t k = first; k < j; k = Step(k)) {
                draw -= Weight(k);
                if (draw <= 0) {
                    if (RoleAt(k) != AdsRole::RandomNothing) {
                        // The alternative moves a copy of the position, since i must end up after
                        // END_RANDOM and not after the alternative.
                        uint32_t at = k;
                        if (Instruction(at, depth) == Flow::EndRun) return Flow::EndRun;
                    }
                    break;
                }
            }
        }
        // Without an END_RANDOM there is no place to go on from, so the run ends, but only after
        // the chosen alternative has run.
        if (!closed) return Flow::EndRun;
        i = j + 1;
        return Flow::Next;
    }

    // ---- instructions ----
    Flow RunTestBlock(uint32_t& i, int depth, AdsRole role) {
        if (depth >= AdsState::kMaxBlockDepth) return Flow::EndRun;
        // The position of the first test is kept because Chain moves i. Resuming there makes the
        // next frame evaluate the whole condition again.
        const uint32_t at = i;
        const bool value = Chain(i);
        if (role == AdsRole::WhileTest) {
            if (value) {
                scene->loopCounter++;
                // Set before the body runs, so that a WHILE inside the body can put its own
                // position here. The body runs once per frame and the run then ends, so whatever
                // follows END_WHILE waits until the condition fails.
                scene->resume = PointerOf(script, at);
                Block(i, depth + 1);
                return Flow::EndRun;
            }
            scene->loopCounter = 0;
            scene->resume = nullptr;
            while (RoleAt(i) != AdsRole::EndWhile) {
                if (RoleAt(i) == AdsRole::End) return Flow::EndRun;
                i = Step(i);
            }
            i++;
            return Flow::Next;
        }
        if (value) {
            // When the branch ends normally, i is on this level's END_IF, also when it ran into an
            // ELSE, because Instruction skips the ELSE part.
            if (Block(i, depth + 1) == Flow::EndRun) return Flow::EndRun;
        } else {
            if (!SkipToElseOrEndIf(i, true)) return Flow::EndRun;
            if (RoleAt(i) == AdsRole::Else) {
                i++;
                if (Block(i, depth + 1) == Flow::EndRun) return Flow::EndRun;
            }
        }
        i++;  // past the END_IF the branch stopped at
        return Flow::Next;
    }

    // Runs the instruction at i; moves i on.
    Flow Instruction(uint32_t& i, int depth) {
        const AdsOpcodeInfo* info = AdsFindOpcode(WordAtIndex(i));
        const AdsRole role = info ? info->role : AdsRole::Unlisted;
        // An instruction cut off by the end of the program is not run, as its missing operands
        // would read as end words.
        if (role == AdsRole::End || !Fits(i)) return Flow::EndRun;
        TraceAt(i);
        switch (role) {
            case AdsRole::WhileTest:
            case AdsRole::IfTest:
                return RunTestBlock(i, depth, role);
            case AdsRole::Instruction:
                if (info->handler) {
                    AdsStep step{script, scene, {}};
                    // Operands are numbered from 1, matching their word offset from the
                    // instruction.
                    for (int k = 1; k <= info->operands; ++k) step.operand[k] = OperandAt(i + k);
                    if (info->handler(step) == AdsFlow::EndRun) return Flow::EndRun;
                }
                i = Step(i);
                return Flow::Next;
            case AdsRole::RerunPoint:
                i = Step(i);
                return Flow::Next;
            // Reached by running off the end of a branch that was taken; a false test enters the
            // ELSE part behind this word. The ELSE part is skipped up to its END_IF.
            case AdsRole::Else:
                i++;
                if (!SkipToElseOrEndIf(i, false)) return Flow::EndRun;
                return Flow::BlockEnd;
            case AdsRole::EndIf:
                return Flow::BlockEnd;
            case AdsRole::Random:
                return RunRandom(i, depth);
            default:
                // END_WHILE ends the run (the loop comes back next frame); AND, OR,
                // RANDOM_NOTHING out of place and unlisted words end it too.
                return Flow::EndRun;
        }
    }

    // Runs instructions until one of them does not return Next. At depth 0 no IF is waiting for a
    // BlockEnd, so there it ends the scene's run just as EndRun does.
    Flow Block(uint32_t& i, int depth) {
        for (;;) {
            const Flow flow = Instruction(i, depth);
            if (flow != Flow::Next) return flow;
        }
    }
};

// A negative delay counts as none when the next advance time is set.
uint32_t DelayTicks(int16_t delay) {
    return delay > 0 ? static_cast<uint32_t>(delay) : 0;
}

// Advance when due: true when the sequence moved on to another page.
bool AdvanceWhenDue(TtmSequence* sequence) {
    const bool due = sequence->delay == 0 || sequence->nextTime <= SceneTicks;
    if (!due) return false;
    // The next time counts from now, not from the time that was due. With delay 6, a page due at
    // 100 but advanced at 103 is next due at 109.
    sequence->nextTime = SceneTicks + DelayTicks(sequence->delay);
    // RunSequence sets replay to 1 after each page run. The flag is therefore 0 for the first run
    // after an advance and 1 while the same page is run again waiting for its delay.
    sequence->replay = 0;
    if (sequence->nextPage != -1) {
        sequence->currentPage = sequence->nextPage;
        sequence->nextPage = -1;
    } else {
        sequence->currentPage = static_cast<int16_t>(sequence->currentPage + 1);
    }
    return true;
}

// Runs the current page, then decides from what the page left in the outputs whether to stay,
// advance, repeat or finish. Returns false only when the page could not be run, which also
// finishes the sequence.
bool RunSequence(TtmSequence* sequence) {
    TtmSelect(sequence->scriptId);
    TtmBeginSequence(sequence);
    TtmState::Outputs& outputs = Ttm.outputs;
    // The outputs are shared by all sequences, so they are cleared before each page; otherwise one
    // sequence would act on the end, delay or jump of another. -1 means that the page set none.
    outputs.sequenceEnded = false;
    outputs.pageDelay = -1;
    outputs.jumpPage = -1;
    if (!TtmRunPage(sequence->currentPage)) {
        sequence->nextPage = sequence->startPage;
        sequence->playMode = kPlayFinished;
        return false;
    }
    sequence->replay = 1;
    sequence->lastPageRun = sequence->currentPage;
    // The page runs every frame until it is due. Restarting the timer only for a changed delay
    // matters: a page that sets delay 10 on each run would otherwise push its own due time ahead
    // for ever.
    if (outputs.pageDelay != -1 && outputs.pageDelay != sequence->delay) {
        sequence->delay = outputs.pageDelay;
        sequence->nextTime = SceneTicks + DelayTicks(sequence->delay);
    }
    if (outputs.sequenceEnded) {
        // Set before AdvanceWhenDue, which then goes back to the start page instead of the page
        // after the last.
        sequence->nextPage = sequence->startPage;
        if (sequence->playMode == kPlayCount && sequence->repeatCount > 0) {
            // The count drops only when the sequence really starts over, not on each frame that
            // the last page waits. A repeatCount of 2 at the first end gives two more passes, and
            // the third end finishes it.
            if (AdvanceWhenDue(sequence)) sequence->repeatCount--;
        } else if (sequence->playMode == kPlayUntil && sequence->deadline != 0) {
            AdvanceWhenDue(sequence);
        } else {
            // The last page stays up for its full delay before the sequence counts as finished.
            const bool due = sequence->delay == 0 || sequence->nextTime <= SceneTicks;
            if (due) {
                sequence->playMode = kPlayFinished;
                sequence->delay = 0;
            }
        }
    } else {
        if (outputs.jumpPage != -1) {
            // The jump is only noted here; AdvanceWhenDue carries it out once the page's delay is
            // over.
            sequence->nextPage = outputs.jumpPage;
            // Once stuck, a sequence stays so until it is reset, whatever it jumps to later.
            if (outputs.jumpPage == sequence->currentPage) sequence->wentToItself = 1;
        }
        // A paused sequence still runs its page each frame but does not leave it.
        if (sequence->playMode != kPlayPaused) AdvanceWhenDue(sequence);
    }
    return true;
}

}  // namespace

namespace ads_internal {

uint32_t WordCount(const AdsScript* script) {
    return script->programSize / 2;
}

uint16_t WordAt(const AdsScript* script, uint32_t index) {
    if (index >= WordCount(script)) return AdsWord(AdsOp::End);
    return bytes::ReadLe16(script->program + 2 * index);
}

uint32_t IndexOf(const AdsScript* script, const uint8_t* pointer) {
    // A null pointer gives an index past the last word, which reads as the end word, so a scene
    // without code ends its run at once.
    if (!pointer || pointer < script->program) return WordCount(script);
    return static_cast<uint32_t>((pointer - script->program) / 2);
}

const uint8_t* PointerOf(const AdsScript* script, uint32_t index) {
    const uint32_t words = WordCount(script);
    return script->program + 2 * (index < words ? index : words);
}

AdsScene* FindScene(AdsScript* script, int16_t number) {
    for (int k = 0; k < script->sceneCount; ++k) {
        if (script->scenes[k].number == number) return &script->scenes[k];
    }
    return nullptr;
}

TtmSequence* FindSequence(const AdsScript* script, int16_t ttm, int16_t tag) {
    // When several sequences share a key, the one nearest the head of the list wins.
    for (TtmSequence* s = script->sequenceList; s; s = s->next) {
        if (s->scriptId == ttm && s->tag == tag) return s;
    }
    return nullptr;
}

TtmSequence* LookUp(AdsScript* script, int16_t ttm, int16_t tag) {
    Ads.lookups++;
    return FindSequence(script, ttm, tag);
}

}  // namespace ads_internal

void AdsStartScene(int16_t number) {
    AdsScript* script = Current();
    if (!script) return;
    AdsScene* scene = FindScene(script, number);
    if (!scene) return;
    // Only marks the scene; the next AdsRunFrame resets its sequences and runs it. Clearing resume
    // lets it start over instead of returning to the WHILE that held it.
    scene->state = static_cast<int16_t>(kSceneStartWithReset | (scene->state & kAdsFreshMark));
    scene->resume = nullptr;
}

int AdsRunFrame() {
    AdoptCurrentLists();
    AdsScript* script = Current();
    if (!script) return 0;
    const int count = script->sceneCount;

    // All resets come before any scene runs. Done scene by scene, a later reset could undo what an
    // earlier scene had just started in a sequence both of them use.
    for (int k = 0; k < count; ++k) {
        AdsScene& scene = script->scenes[k];
        if ((scene.state & ~kAdsFreshMark) != kSceneStartWithReset) continue;
        for (TtmSequence** s = scene.sequenceSet; *s; ++s) TtmResetSequence(*s);
    }

    for (int k = 0; k < count; ++k) {
        AdsScene& scene = script->scenes[k];
        uint32_t start = IndexOf(script, scene.codeStart);
        if (scene.state & kAdsFreshMark) {
            scene.state = static_cast<int16_t>(scene.state & ~kAdsFreshMark);
        } else if (scene.rerunStart) {
            start = IndexOf(script, scene.rerunStart);
        }
        // A WHILE that still holds the scene takes precedence over both the start and the rerun
        // point.
        if (scene.resume) start = IndexOf(script, scene.resume);
        // Changed before the run, not after it, so that a state set during the run is not
        // overwritten.
        if (scene.state == kSceneStartWithReset || scene.state == kSceneStart) {
            scene.state = kSceneRunning;
        }
        Ads.currentScene = k;
        if (scene.state == kSceneRunning) {
            SceneRun run{script, &scene};
            run.Block(start, 0);
        }
    }
    Ads.currentScene = -1;

    bool drawn = false;
    // Sequences run after all scenes, so the scenes' tests see the play modes that the previous
    // frame left behind.
    for (TtmSequence* sequence = script->sequenceList; sequence; sequence = sequence->next) {
        sequence->lastPageRun = -1;
        // Copied because RunSequence may change the mode; the deadline check below goes by the
        // mode the sequence had before its page ran.
        const int16_t mode = sequence->playMode;
        switch (mode) {
            case kPlayOnce:
            case kPlayCount:
            case kPlayUntil:
            case kPlayPaused:
                if (RunSequence(sequence)) drawn = true;
                break;
            case kPlayFinished:
                // Finished lasts for one round of scene runs: set while sequences run in one
                // frame, seen by the tests of the next, then turned to idle here.
                sequence->playMode = kPlayIdle;
                break;
            default:
                break;
        }
        // Checked after the page has run, so a sequence whose deadline has already passed still
        // gets one run.
        if (mode == kPlayUntil && SceneTicks >= sequence->deadline) {
            sequence->playMode = kPlayFinished;
        }
    }
    TtmEndFrame();
    return drawn ? 1 : 0;
}

int AdsSceneBusy(int16_t number) {
    AdoptCurrentLists();
    AdsScript* script = Current();
    if (!script) return 0;
    const AdsScene* scene = FindScene(script, number);
    if (!scene) return 0;
    const int16_t state = static_cast<int16_t>(scene->state & ~kAdsFreshMark);
    if (state == kSceneRunning || state == kSceneStart) return 1;
    // A scene that is no longer running stays busy while one of its sequences plays or is paused.
    // A sequence that jumped to its own page is left out, since it might never end and a caller
    // waiting for the scene would wait for ever.
    for (TtmSequence* const* s = scene->sequenceSet; *s; ++s) {
        const int16_t mode = (*s)->playMode;
        const bool active =
            mode == kPlayOnce || mode == kPlayCount || mode == kPlayUntil || mode == kPlayPaused;
        if (active && !(*s)->wentToItself) return 1;
    }
    return 0;
}

TtmSequence* AdsFindSequence(int16_t ttm, int16_t tag) {
    AdoptCurrentLists();
    AdsScript* script = Current();
    // Goes through LookUp, so calls from here add to Ads.lookups as the scripts' own tests do.
    return script ? LookUp(script, ttm, tag) : nullptr;
}

void AdsSetVariable(int index, uint16_t value) {
    // An index outside 0 to 2 is ignored.
    if (index >= 0 && index < AdsState::kVariables) Ads.variables[index] = value;
}
