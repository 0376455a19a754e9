// The scene-script instructions: the handlers of those that act on sequences and scenes, and the
// table that says how each instruction behaves. The interpreter, the assembler, the disassembler
// and the trace all read this one table; the block structure (tests, branches, loops and random
// blocks) is the interpreter's, by the roles the table gives.
#include <cstring>

#include "engine/base/clock.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ads_internal.h"
#include "engine/scripts/opcode_index.h"

using namespace ads_internal;

namespace {

// Carries out the scene instructions that act on sequences and scenes, and describes every
// instruction in one table. A handler receives the script, the running scene and the operands,
// finds its target by number, changes that target's state and says whether the scene goes on or
// ends its run for the frame. A target that is not found is skipped and the scene goes on.
// Look-ups by word go through an index over the table, look-ups by mnemonic search its rows in
// order, and the role and length helpers build on the look-up by word, so a changed row affects
// the program walks too.
TtmSequence* NamedSequence(const AdsStep& step) {
    return LookUp(step.script, step.operand[1], step.operand[2]);
}

// Sets how long the sequence plays from the sign of operand 3. Without fromStart the page fields
// stay untouched, so the sequence continues from the page it had reached.
void Play(const AdsStep& step, bool fromStart) {
    TtmSequence* sequence = NamedSequence(step);
    if (!sequence) return;
    const int16_t count = step.operand[3];
    if (fromStart) {
        // A rewind: the first page runs afresh and nothing of the old run is pending.
        sequence->currentPage = sequence->startPage;
        sequence->nextPage = -1;
        sequence->replay = 0;
    }
    if (count == 0) {
        sequence->playMode = kPlayOnce;
    } else if (count > 0) {
        sequence->playMode = kPlayCount;
        // The first run is not counted as a repeat: a count of 3 stores 2.
        sequence->repeatCount = static_cast<int16_t>(count - 1);
    } else {
        sequence->playMode = kPlayUntil;
        // A negative count is a duration in ticks: -120 sets the deadline 120 ticks from now.
        // Widening before the negation keeps -32768 valid, as 32768 does not fit in 16 bits.
        sequence->deadline = SceneTicks + static_cast<uint32_t>(-static_cast<int32_t>(count));
    }
    sequence->startCount++;
}

AdsFlow OpPlayFromStart(const AdsStep& step) {
    Play(step, true);
    return AdsFlow::Next;
}

AdsFlow OpPlay(const AdsStep& step) {
    Play(step, false);
    return AdsFlow::Next;
}

AdsFlow OpStop(const AdsStep& step) {
    // Only the play mode changes, so a later PLAY resumes at the same page while PLAY_FROM_START
    // rewinds.
    if (TtmSequence* sequence = NamedSequence(step)) sequence->playMode = kPlayIdle;
    return AdsFlow::Next;
}

AdsFlow OpPause(const AdsStep& step) {
    if (TtmSequence* sequence = NamedSequence(step)) sequence->playMode = kPlayPaused;
    return AdsFlow::Next;
}

AdsFlow OpReset(const AdsStep& step) {
    if (TtmSequence* sequence = NamedSequence(step)) TtmResetSequence(sequence);
    return AdsFlow::Next;
}

// Unlinks the sequence and puts it back at one end of the list. With A, B, C, moving B to the end
// gives A, C, B; moving it to the front gives B, A, C.
void MoveInRunOrder(AdsScript* script, TtmSequence* sequence, bool toEnd) {
    // Walking the links rather than the nodes lets the head be unlinked in the same way as the
    // others.
    TtmSequence** link = &script->sequenceList;
    while (*link && *link != sequence) link = &(*link)->next;
    if (!*link) return;
    *link = sequence->next;
    // Needed for the move to the end: if B still pointed at C when C was linked to B, the list
    // would become a ring.
    sequence->next = nullptr;
    if (toEnd) {
        link = &script->sequenceList;
        while (*link) link = &(*link)->next;
        *link = sequence;
    } else {
        sequence->next = script->sequenceList;
        script->sequenceList = sequence;
    }
    // The head may have changed. If the layer kept the old one, AdoptCurrentLists would see a
    // difference, write the old head back and clear the scenes' sequence sets.
    TtmSetLists(script->ttmList, script->sequenceList);
}

AdsFlow OpDrawLast(const AdsStep& step) {
    if (TtmSequence* sequence = NamedSequence(step)) MoveInRunOrder(step.script, sequence, true);
    return AdsFlow::Next;
}

AdsFlow OpDrawFirst(const AdsStep& step) {
    if (TtmSequence* sequence = NamedSequence(step)) MoveInRunOrder(step.script, sequence, false);
    return AdsFlow::Next;
}

AdsFlow OpEndScene(const AdsStep& step) {
    // Plain assignment, so unlike a start this does not carry the fresh mark over.
    step.scene->state = kSceneStopped;
    return AdsFlow::EndRun;
}

AdsFlow OpStopScene(const AdsStep& step) {
    const int16_t number = step.operand[1];
    // -1 means the running scene. A scene that gives its own number ends its run just the same.
    AdsScene* target = number == -1 ? step.scene : FindScene(step.script, number);
    if (target) target->state = kSceneStopped;
    // An unknown number leaves target null, which never equals the running scene, so the run goes
    // on.
    return target == step.scene ? AdsFlow::EndRun : AdsFlow::Next;
}

// Starting a scene keeps its fresh mark: a scene never run yet still runs whole the first time.
void SetSceneState(const AdsStep& step, int16_t state) {
    AdsScene* target = FindScene(step.script, step.operand[1]);
    if (!target) return;
    // Only the fresh mark survives from the old state; other bits are replaced by the new one.
    target->state = static_cast<int16_t>(state | (target->state & kAdsFreshMark));
}

AdsFlow OpStartScene(const AdsStep& step) {
    // The number is looked up as it stands; -1 has no special meaning here, unlike in STOP_SCENE.
    // The running scene goes on with its next instruction.
    SetSceneState(step, kSceneStart);
    return AdsFlow::Next;
}

AdsFlow OpRestartScene(const AdsStep& step) {
    SetSceneState(step, kSceneStartWithReset);
    return AdsFlow::Next;
}

using Op = AdsOp;
using R = AdsRole;
using T = AdsCondition;

// The kinds of rows of the table.
// Structure: its role in the blocks, nothing else.
constexpr AdsOpcodeInfo Structure(Op op, const char* name, AdsRole role, uint8_t operands = 0,
                                  uint8_t weightOperand = 0) {
    // The handler is null, so such a row acts through its role alone. The weight is used by
    // RANDOM_NOTHING, whose single operand is that weight.
    return {op, name, operands, role, T::None, 0, false, weightOperand, false, nullptr};
}
// A test of a sequence's play state (t, s) or of the loop counter (v).
constexpr AdsOpcodeInfo Test(Op op, const char* name, AdsRole role, AdsCondition condition,
                             uint8_t operands = 2) {
    return {op, name, operands, role, condition, 0, false, 0, false, nullptr};
}
// A test of an engine variable (v). Variables 1 and 2 share their mnemonics: the text names them.
constexpr AdsOpcodeInfo VariableTest(Op op, const char* name, AdsCondition condition,
                                     uint8_t variable) {
    // Variable 0 has mnemonics of its own, so only variables 1 and 2 set textNamesVariable.
    return {op, name, 1, R::IfTest, condition, variable, variable != 0, 0, false, nullptr};
}
// An instruction with an effect; in a random block the operand weightOperand weighs it.
constexpr AdsOpcodeInfo Action(Op op, const char* name, uint8_t operands, uint8_t weightOperand,
                               AdsFlow (*handler)(const AdsStep&), bool joinsSequenceSet = false) {
    return {op, name,  operands,      R::Instruction,   T::None,
            0,  false, weightOperand, joinsSequenceSet, handler};
}
constexpr bool kJoinsSequenceSet = true;

// The operand count fixes an instruction's length, so a wrong one shifts every walk over the words
// after it. Each word may appear once, since the index would keep only the later row. Where a
// mnemonic is shared, the row of variable 1 must come first, because AdsFindMnemonic returns the
// first match.
constexpr AdsOpcodeInfo kAdsOpcodes[] = {
    Structure(Op::Nop, "NOP", R::Instruction),
    Structure(Op::RerunPoint, "RERUN_POINT", R::RerunPoint),
    Test(Op::WhilePaused, "WHILE_PAUSED", R::WhileTest, T::Paused),
    Test(Op::WhileNotPaused, "WHILE_NOT_PAUSED", R::WhileTest, T::NotPaused),
    Test(Op::WhileNotStarted, "WHILE_NOT_STARTED", R::WhileTest, T::NotStarted),
    Test(Op::WhileStarted, "WHILE_STARTED", R::WhileTest, T::Started),
    Test(Op::WhileFinished, "WHILE_FINISHED", R::WhileTest, T::Finished),
    Test(Op::WhileNotPlaying, "WHILE_NOT_PLAYING", R::WhileTest, T::NotPlaying),
    Test(Op::WhilePlaying, "WHILE_PLAYING", R::WhileTest, T::Playing),
    Test(Op::WhileCountAtMost, "WHILE_COUNT_AT_MOST", R::WhileTest, T::LoopCountAtMost, 1),
    Test(Op::IfPaused, "IF_PAUSED", R::IfTest, T::Paused),
    Test(Op::IfNotPaused, "IF_NOT_PAUSED", R::IfTest, T::NotPaused),
    Test(Op::IfNotStarted, "IF_NOT_STARTED", R::IfTest, T::NotStarted),
    Test(Op::IfStarted, "IF_STARTED", R::IfTest, T::Started),
    Test(Op::IfFinished, "IF_FINISHED", R::IfTest, T::Finished),
    Test(Op::IfNotPlaying, "IF_NOT_PLAYING", R::IfTest, T::NotPlaying),
    Test(Op::IfPlaying, "IF_PLAYING", R::IfTest, T::Playing),
    VariableTest(Op::IfVar0AtMost, "IF_VAR0_AT_MOST", T::VariableAtMost, 0),
    VariableTest(Op::IfVar0AtLeast, "IF_VAR0_AT_LEAST", T::VariableAtLeast, 0),
    VariableTest(Op::IfVar1AtMost, "IF_VAR_AT_MOST", T::VariableAtMost, 1),
    VariableTest(Op::IfVar2AtMost, "IF_VAR_AT_MOST", T::VariableAtMost, 2),
    VariableTest(Op::IfVar1AtLeast, "IF_VAR_AT_LEAST", T::VariableAtLeast, 1),
    VariableTest(Op::IfVar2AtLeast, "IF_VAR_AT_LEAST", T::VariableAtLeast, 2),
    VariableTest(Op::IfVar1Equal, "IF_VAR_EQUAL", T::VariableEqual, 1),
    VariableTest(Op::IfVar2Equal, "IF_VAR_EQUAL", T::VariableEqual, 2),
    Structure(Op::And, "AND", R::And),
    Structure(Op::Or, "OR", R::Or),
    Structure(Op::Else, "ELSE", R::Else),
    Structure(Op::EndIf, "END_IF", R::EndIf),
    Structure(Op::EndWhile, "END_WHILE", R::EndWhile),
    Action(Op::PlayFromStart, "PLAY_FROM_START", 4, 4, OpPlayFromStart, kJoinsSequenceSet),
    Action(Op::Play, "PLAY", 4, 4, OpPlay, kJoinsSequenceSet),
    Action(Op::Stop, "STOP", 3, 3, OpStop),
    Action(Op::Pause, "PAUSE", 3, 3, OpPause),
    Action(Op::Reset, "RESET", 3, 3, OpReset),
    Structure(Op::Random, "RANDOM", R::Random),
    Structure(Op::RandomNothing, "RANDOM_NOTHING", R::RandomNothing, 1, 1),
    Structure(Op::EndRandom, "END_RANDOM", R::EndRandom),
    Action(Op::DrawLast, "DRAW_LAST", 3, 3, OpDrawLast),
    Action(Op::DrawFirst, "DRAW_FIRST", 3, 3, OpDrawFirst),
    Action(Op::EndScene, "END_SCENE", 0, 0, OpEndScene),
    Action(Op::StopScene, "STOP_SCENE", 1, 0, OpStopScene),
    Action(Op::StartScene, "START_SCENE", 1, 0, OpStartScene),
    Action(Op::RestartScene, "RESTART_SCENE", 1, 0, OpRestartScene),
    Structure(Op::End, "END", R::End),
};

// Holds a pointer into the table and row numbers, so the rows it returns are those of kAdsOpcodes
// itself.
constexpr scripts_internal::OpcodeIndex kIndex(kAdsOpcodes);

}  // namespace

std::span<const AdsOpcodeInfo> AdsOpcodeTable() {
    return kAdsOpcodes;
}

const AdsOpcodeInfo* AdsFindOpcode(uint16_t word) {
    return kIndex.Find(word);
}

// Compares the exact spelling, including case, and returns null for an unknown name.
const AdsOpcodeInfo* AdsFindMnemonic(const char* name) {
    for (const AdsOpcodeInfo& info : kAdsOpcodes) {
        if (std::strcmp(info.name, name) == 0) return &info;
    }
    return nullptr;
}

const AdsOpcodeInfo* AdsFindVariableTest(const char* name, int variable) {
    for (const AdsOpcodeInfo& info : kAdsOpcodes) {
        // IF_VAR_AT_LEAST with variable 2 finds the row of 0x13B1. The tests of variable 0 never
        // match here, as their text names no variable.
        if (info.textNamesVariable && info.variable == variable &&
            std::strcmp(info.name, name) == 0) {
            return &info;
        }
    }
    return nullptr;
}

AdsRole AdsRoleOf(uint16_t word) {
    const AdsOpcodeInfo* info = AdsFindOpcode(word);
    return info ? info->role : AdsRole::Unlisted;
}

// The opcode word counts too: PLAY with 4 operands takes 5 words, END_SCENE takes 1. The result is
// at least 1, so a walk moves forward even over unknown words.
int AdsInstructionWords(uint16_t word) {
    const AdsOpcodeInfo* info = AdsFindOpcode(word);
    return info ? 1 + info->operands : 1;
}
