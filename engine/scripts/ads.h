// Scene scripts: up to 10 loaded at once, each a set of numbered scenes that start, stop, pause and
// order frame-script sequences frame by frame.
#pragma once

#include <cstdint>
#include <span>

#include "engine/scripts/ttm.h"

constexpr int kAdsSlots = 10;
constexpr int kAdsScenes = 80;
constexpr int kAdsSequenceSet = 99;
constexpr int16_t kAdsFreshMark = 8;

// Scene states (the fresh mark 8 may be added).
enum : int16_t {
    kSceneNeverStarted = 0,
    kSceneRunning = 1,
    kSceneStopped = 2,
    kSceneStartWithReset = 3,
    kSceneStart = 4,
};

// Play modes of a sequence.
enum : int16_t {
    kPlayIdle = 0,
    kPlayOnce = 1,
    kPlayCount = 2,
    kPlayUntil = 3,
    kPlayFinished = 4,
    kPlayPaused = 5,
};

struct AdsScene {
    int16_t number = 0;
    int16_t state = 0;
    int16_t loopCounter = 0;
    const uint8_t* codeStart = nullptr;
    const uint8_t* resume = nullptr;
    const uint8_t* rerunStart = nullptr;  // just after the scene's first bare 0x0005; null: none
    TtmSequence* sequenceSet[kAdsSequenceSet + 1] = {};  // ends with null
};

struct AdsScript {
    bool indexed = false;
    int16_t sceneCount = 0;
    uint8_t* program = nullptr;
    uint8_t* programEnd = nullptr;  // last byte
    uint32_t programSize = 0;
    TtmScript* ttmList = nullptr;
    TtmSequence* sequenceList = nullptr;
    AdsScene scenes[kAdsScenes];
};

void AdsInit();
int AdsLoad(const char* name);  // slot 1..10, 0 on failure
int AdsSelect(int slot);        // slot, or 0; 0 re-selects the current script
void AdsUnload(int slot);       // 0 = current
void AdsUnloadAll();
void AdsStartScene(int16_t scene);
int AdsRunFrame();
int AdsSceneBusy(int16_t scene);

// Inspection for tests and tools.
AdsScript* AdsScriptInSlot(int slot);                    // 1..10, null when empty
int AdsCurrentSlot();                                    // 0 = none
TtmSequence* AdsFindSequence(int16_t ttm, int16_t tag);  // in the current script
// How many sequence look-ups the tests of the current frame made (tests check short-circuiting).
uint32_t AdsSequenceLookups();
// Engine variables 0..2 of the variable tests; nothing in the engine changes them.
void AdsSetVariable(int index, uint16_t value);

void AdsSetTrace(ScriptTraceSink sink);

struct AdsOpcodeInfo {
    uint16_t opcode;
    const char* name;
    uint8_t operands;
};
std::span<const AdsOpcodeInfo> AdsOpcodeTable();
const AdsOpcodeInfo* AdsFindOpcode(uint16_t word);
const AdsOpcodeInfo* AdsFindMnemonic(const char* name);
// Length in words of the instruction starting with this word (1 for unknown words).
int AdsInstructionWords(uint16_t word);
