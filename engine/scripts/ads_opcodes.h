// The scene-script instructions by name, and the one table that says how each behaves: its
// mnemonic (for the assembler, the disassembler and the trace), its operand count, its part in
// the block structure, what a test compares, its weight in a random block and its effect.
#pragma once

#include <cstdint>
#include <span>

enum class AdsOp : uint16_t {
    Nop = 0x0001,
    RerunPoint = 0x0005,
    WhilePaused = 0x1010,
    WhileNotPaused = 0x1020,
    WhileNotStarted = 0x1030,
    WhileStarted = 0x1040,
    WhileFinished = 0x1050,
    WhileNotPlaying = 0x1060,
    WhilePlaying = 0x1070,
    WhileCountAtMost = 0x1080,
    IfPaused = 0x1310,
    IfNotPaused = 0x1320,
    IfNotStarted = 0x1330,
    IfStarted = 0x1340,
    IfFinished = 0x1350,
    IfNotPlaying = 0x1360,
    IfPlaying = 0x1370,
    IfVar0AtMost = 0x1380,
    IfVar0AtLeast = 0x1390,
    IfVar1AtMost = 0x13A0,
    IfVar2AtMost = 0x13A1,
    IfVar1AtLeast = 0x13B0,
    IfVar2AtLeast = 0x13B1,
    IfVar1Equal = 0x13C0,
    IfVar2Equal = 0x13C1,
    And = 0x1420,
    Or = 0x1430,
    Else = 0x1500,
    EndIf = 0x1510,
    EndWhile = 0x1520,
    PlayFromStart = 0x2000,
    Play = 0x2005,
    Stop = 0x2010,
    Pause = 0x2015,
    Reset = 0x2020,
    Random = 0x3010,
    RandomNothing = 0x3020,
    EndRandom = 0x30FF,
    DrawLast = 0x4000,
    DrawFirst = 0x4010,
    EndScene = 0xF000,
    StopScene = 0xF010,
    StartScene = 0xF200,
    RestartScene = 0xF210,
    End = 0xFFFF,  // the end word of a scene
};

constexpr uint16_t AdsWord(AdsOp op) {
    return static_cast<uint16_t>(op);
}

// The part an instruction plays in the structure of a scene.
enum class AdsRole : uint8_t {
    Instruction,    // runs its handler (none: nothing) and goes on
    RerunPoint,     // nothing; the first one of a scene is where later runs begin
    WhileTest,      // opens a WHILE block with its condition chain
    IfTest,         // opens an IF block with its condition chain
    And,            // joins two tests
    Or,             //
    Else,           //
    EndIf,          //
    EndWhile,       //
    Random,         // opens a random block
    RandomNothing,  // an alternative of a random block that does nothing
    EndRandom,      //
    End,            // the end word of the scene
    Unlisted,       // not in the table: one word, and it ends the scene's run when met
};

// What a test compares.
enum class AdsCondition : uint8_t {
    None,
    // the play state of sequence (t, s)
    Paused,
    NotPaused,
    NotStarted,
    Started,
    Finished,
    NotPlaying,
    Playing,
    LoopCountAtMost,  // the scene's loop counter, at most v
    // engine variables: variable 0 compared signed, variables 1 and 2 unsigned
    VariableAtMost,
    VariableAtLeast,
    VariableEqual,
};

struct AdsScript;
struct AdsScene;

// What an instruction's handler works on: the script, the running scene and the operands.
struct AdsStep {
    AdsScript* script;
    AdsScene* scene;
    int16_t operand[5];  // operand[1]..operand[4]; operand[0] unused
};
// What a handler lets the scene do next: go on after the instruction, or end its run for the
// frame.
enum class AdsFlow : uint8_t { Next, EndRun };

struct AdsOpcodeInfo {
    AdsOp opcode;
    const char* name;
    uint8_t operands;
    AdsRole role;
    AdsCondition condition;  // tests: what they compare
    uint8_t variable;        // variable tests: which engine variable (0, 1 or 2)
    bool textNamesVariable;  // the variable shares its mnemonic with another: the text names it
    uint8_t weightOperand;   // in a random block, the operand that weighs it (0: it weighs nothing)
    bool joinsSequenceSet;   // the sequence it names belongs to the scene's sequence set
    AdsFlow (*handler)(const AdsStep& step);  // the effect of an Instruction (null: none)

    constexpr uint16_t word() const { return AdsWord(opcode); }
};

std::span<const AdsOpcodeInfo> AdsOpcodeTable();
const AdsOpcodeInfo* AdsFindOpcode(uint16_t word);
// The first entry of that mnemonic (for a variable test, the one of variable 1).
const AdsOpcodeInfo* AdsFindMnemonic(const char* name);
// The entry of a variable test by its mnemonic and the variable the text names.
const AdsOpcodeInfo* AdsFindVariableTest(const char* name, int variable);
// The role of a word; Unlisted for words the table does not know.
AdsRole AdsRoleOf(uint16_t word);
// Length in words of the instruction starting with this word (1 for unknown words).
int AdsInstructionWords(uint16_t word);
