// Scene scripts: up to 10 loaded at once, each a set of numbered scenes that start, stop, pause and
// order frame-script sequences frame by frame. The instructions are named and described in
// ads_opcodes.h.
#pragma once

#include <cstdint>

#include "engine/scripts/ads_opcodes.h"
#include "engine/scripts/script_fault.h"
#include "engine/scripts/ttm.h"

constexpr int16_t kAdsFreshMark = 8;  // added to a scene's state until its first run

// Scene states (the fresh mark may be added).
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

// Everything the scene-script layer keeps between calls: the loaded scripts, the selected one,
// the engine variables the tests read, and why the last load failed. One instance, Ads.
struct AdsState {
    static constexpr int kSlots = 10;
    static constexpr int kScenes = 80;
    static constexpr int kSequenceSet = 99;  // sequences of one scene
    static constexpr int kVariables = 3;
    // Nested blocks deeper than this end the scene's run for the frame (the block runner recurses
    // into each branch).
    static constexpr int kMaxBlockDepth = 64;
    static constexpr int kMaxNameChars = 63;  // of a frame-script name in the "RES:" list

    AdsScript* slots[kSlots] = {};
    int currentSlot = 0;    // 1..10, 0 none
    int currentScene = -1;  // index into the current script's scenes while it runs
    uint32_t lookups = 0;   // sequence look-ups of the tests, for the tests of short-circuiting
    uint16_t variables[kVariables] = {};  // nothing in the engine changes them

    // Why the last AdsLoad failed; for a frame script that did not load, its number and name in
    // the "RES:" list and its own fault.
    ScriptFault loadFault = ScriptFault::None;
    int16_t faultFrameScriptId = 0;
    char faultFrameScriptName[kMaxNameChars + 1] = {};
    ScriptFault frameScriptFault = ScriptFault::None;
};
extern AdsState Ads;

// Frees every loaded scene script with its frame scripts and sequences, and returns every field
// of Ads to its start value. The frame-script layer has its own reset (ResetTtmState).
void ResetAdsState();

struct AdsScene {
    int16_t number = 0;
    int16_t state = 0;
    int16_t loopCounter = 0;
    const uint8_t* codeStart = nullptr;
    const uint8_t* resume = nullptr;
    const uint8_t* rerunStart = nullptr;  // just after the scene's first rerun point; null: none
    TtmSequence* sequenceSet[AdsState::kSequenceSet + 1] = {};  // ends with null
};

struct AdsScript {
    bool indexed = false;
    int16_t sceneCount = 0;
    uint8_t* program = nullptr;
    uint8_t* programEnd = nullptr;  // last byte
    uint32_t programSize = 0;
    TtmScript* ttmList = nullptr;
    TtmSequence* sequenceList = nullptr;
    AdsScene scenes[AdsState::kScenes];
};

void AdsInit();
int AdsLoad(const char* name);  // slot 1..10, 0 on failure (Ads.loadFault says why)
int AdsSelect(int slot);        // slot, or 0; 0 re-selects the current script
void AdsUnload(int slot);       // 0 = current
void AdsUnloadAll();
void AdsStartScene(int16_t scene);
// Runs one frame. When the trace is on (engine/base/trace.h) every instruction run is traced as
// one line: "scene 7: 2005 PLAY 1 2 -5 1".
int AdsRunFrame();
int AdsSceneBusy(int16_t scene);

// Inspection for tests and tools.
AdsScript* AdsScriptInSlot(int slot);                    // 1..10, null when empty
int AdsCurrentSlot();                                    // 0 = none
TtmSequence* AdsFindSequence(int16_t ttm, int16_t tag);  // in the current script
// Engine variables 0..2 of the variable tests; nothing in the engine changes them.
void AdsSetVariable(int index, uint16_t value);
