// Frame scripts: the loaded script records, their sequences, the layer's state, the loader and the
// page runner.
//
// A frame script is a flat list of instructions cut into pages; each page is what one sequence
// draws in one frame. The scene interpreter (ads.h) loads the frame scripts a scene script names,
// gives each an id and then runs one page of every playing sequence per frame. The instructions
// are named and described in ttm_opcodes.h.
#pragma once

#include <cstdint>

#include "engine/scripts/script_fault.h"
#include "engine/scripts/ttm_opcodes.h"

struct SpriteSheet;
struct Palette;
struct TtmScript;

// One sequence of a frame script: created by the tag scan, driven by the scene interpreter.
struct TtmSequence {
    int16_t scriptId = 0;
    int16_t tag = 0;
    int16_t startPage = 0;
    int16_t nextPage = 0;  // -1 = the following page
    int16_t currentPage = 0;
    int16_t lastPageRun = -1;
    int16_t wentToItself = 0;  // "stuck": a jump named the current page
    int16_t replay = 0;
    int16_t fontSlot = 0;
    int16_t paletteSlot = 0;
    int16_t sheetSlot = 0;
    int16_t regionSlot = 0;
    int16_t note = 0;
    uint8_t foreground = 0;
    uint8_t background = 0;
    uint8_t clipOn = 0;
    int16_t clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;  // inclusive
    int16_t delay = 0;
    int16_t sceneState = 0;
    int16_t startCount = 0;
    int16_t playMode = 0;
    int16_t repeatCount = 0;
    uint32_t deadline = 0;
    uint32_t nextTime = 0;
    TtmSequence* next = nullptr;
};

// Everything the frame-script layer keeps between calls, in one record: the current lists, the
// page runner's registers, what a page run leaves for the scene interpreter, what lasts from page
// to page, and the hooks other layers install. One instance, Ttm.
struct TtmState {
    static constexpr int kSheetSlots = 6;
    static constexpr int kFontSlots = 6;
    static constexpr int kPaletteSlots = 6;
    static constexpr int kRegionSlots = 12;
    static constexpr int kTextLines = 9;
    static constexpr int kTextLineChars = 40;
    static constexpr int kTextBufferBytes = 128;
    static constexpr int kSoundNameChars = 12;
    static constexpr uint16_t kDefaultPageCount = 330;
    static constexpr int kMaxNesting = 8;  // nested calls deeper than this run nothing
    // Nested calls one page may make in all, however deep; the calls after that run nothing.
    // Without it a page calling itself a few times would run its pages exponentially often.
    static constexpr int kCallBudget = 64;
    // Bytes all loaded frame scripts may take together (code, page tables, script and sequence
    // records). Real scripts take a few kilobytes each; the limit keeps a scene script that names
    // thousands of frame scripts from taking all the memory there is: such a load fails as a
    // load without memory does.
    static constexpr uint32_t kMaxLoadedBytes = 64u << 20;

    // The page runner's own registers: the instruction being run and where the run stands.
    struct Registers {
        uint16_t opcode = 0;
        const TtmOpcodeInfo* entry = nullptr;  // the entry whose rules it follows (null: none)
        int16_t operand[8] = {};               // a1..a7 in operand[1]..operand[7]
        char text[kTextBufferBytes] = {};      // the text operand, or a data block's bytes
        bool replay = false;
        int16_t depth = 0;  // nested calls in progress
        int16_t nestX = 0, nestY = 0;
        int callBudget = 0;
        TtmScript* script = nullptr;  // the script of the page being run (null outside a run)
    };
    // What a page run leaves for the scene interpreter, which sets them before each page.
    struct Outputs {
        int16_t pageDelay = -1;
        bool sequenceEnded = false;
        int16_t jumpPage = -1;
    };

    // What the text lines hold until a script sets them.
    static constexpr char kInitialTextLine[kTextLineChars + 1] =
        "1234567890123456789012345678901234567890";

    constexpr TtmState() {
        for (auto& line : textLines) {
            for (int i = 0; i <= kTextLineChars; ++i) line[i] = kInitialTextLine[i];
        }
    }

    // The current script list and sequence list, and the selected script.
    TtmScript* scripts = nullptr;
    TtmSequence* sequences = nullptr;
    TtmScript* current = nullptr;
    uint32_t loadedBytes = 0;  // of every script and sequence record not yet freed, in all lists
    ScriptFault loadFault = ScriptFault::None;  // why the last TtmLoad failed

    // The sequence the page runner works for, set by the scene interpreter; with none, pages run
    // with the scratch record.
    TtmSequence* sequence = nullptr;
    TtmSequence scratchSequence;
    Registers registers;
    Outputs outputs;

    int16_t islandX = 0, islandY = 0;  // added to the drawing operands; set by the island scenery
    Palette* pendingPalette = nullptr;
    bool mirrorRequest = false;
    bool tiledPictureLoaded = false;
    char textLines[kTextLines][kTextLineChars + 1] = {};
    int16_t creditScroll = 0;
    int16_t creditWidest = 0;
    int16_t note0010 = 0;                      // the value INERT_1041 keeps for INERT_0010
    char soundName[kSoundNameChars + 1] = {};  // SOUND_NAME_1 / SOUND_NAME_2

    // The shared walking sheet, owned by the walking layer. A sheet slot that names
    // "PAKKWALK.BMP" refers to it; the frame scripts never load or release it.
    SpriteSheet* walkingSheet = nullptr;
    void (*soundHook)(int16_t n) = nullptr;  // SOUND plays through it (the engine's by default)
    // Sees every rectangle the page runner reports as drawn (tests and tools).
    void (*markObserver)(int x, int y, int w, int h) = nullptr;
};
extern TtmState Ttm;

// Frees every script and sequence of the current lists (and the tiled picture a script loaded)
// and returns every field of Ttm to its start value. The lists a scene script keeps aside are
// the scene-script layer's to free (ResetAdsState).
void ResetTtmState();

// One loaded frame script.
struct TtmScript {
    int16_t id = 0;
    uint16_t pageCount = 0;
    uint8_t* code = nullptr;     // the unpacked code, one block
    uint8_t* codeEnd = nullptr;  // address of the last code byte
    SpriteSheet* sheets[TtmState::kSheetSlots] = {};
    int16_t fonts[TtmState::kFontSlots] = {};  // 1 = the dialog font, 0 = empty
    Palette* palettes[TtmState::kPaletteSlots] = {};
    uint8_t* regions[TtmState::kRegionSlots] = {};  // saved screen regions
    int16_t regionX[TtmState::kRegionSlots] = {};
    int16_t regionY[TtmState::kRegionSlots] = {};
    int16_t regionW[TtmState::kRegionSlots] = {};
    int16_t regionH[TtmState::kRegionSlots] = {};
    TtmScript* next = nullptr;
    // pageCount + 1 entries, each the start of a page or null; the last one stays null and ends
    // tag searches. Null altogether when it could not be allocated: the script is then never
    // scanned or run.
    uint8_t** pageTable = nullptr;
};

// ---- Lists ----------------------------------------------------------------------------------
// The scene interpreter keeps one pair of lists per loaded scene script and makes it current;
// tests and tools may do the same.
TtmScript* TtmScriptList();
TtmSequence* TtmSequenceList();
void TtmSetLists(TtmScript* scripts, TtmSequence* sequences);
TtmScript* TtmCurrentScript();  // the script the page runner executes, or null

// ---- Loader ---------------------------------------------------------------------------------
// Loads the named frame script at the end of the current list and makes it current. 1 or -1;
// on -1 Ttm.loadFault says why.
int TtmLoad(const char* name);
bool TtmSelect(int16_t id);
int TtmScanTags(int16_t id);  // 1, 0 or -1
void TtmUnload(int16_t id);
void TtmUnloadAll();
void TtmSystemInit();
void TtmSystemShutdown();

// ---- Page runner ----------------------------------------------------------------------------
// Runs one page for Ttm.sequence. When the trace is on (engine/base/trace.h) every instruction is
// traced as one line, indented by two spaces so that it stands under the scene-script line that
// played it: "  A504 SPRITE 437 203 0 3".
int TtmRunPage(int16_t page);  // 1 ran, 0 not run
int16_t TtmFindTag(int16_t tag);
void TtmApplyPendingPalette();

// Island offset added to the drawing operands of every page (set by the island scenery).
void TtmSetIslandOffset(int16_t x, int16_t y);
void TtmSetWalkingSheet(SpriteSheet* sheet);
SpriteSheet* TtmWalkingSheet();
void TtmSetMarkObserver(void (*observer)(int x, int y, int w, int h));
// Sound hook: SOUND calls this (the engine's PlaySoundEffect when none is set).
void TtmSetSoundHook(void (*play)(int16_t n));

// ---- Frame protocol of the scene interpreter ------------------------------------------------
// Makes `sequence` the one the page runner works for and loads its colours and clip rectangle
// into the drawing layer.
void TtmBeginSequence(TtmSequence* sequence);
// After all sequences of a frame: applies the pending palette and clips to the whole scene.
void TtmEndFrame();
// The reset of a sequence before it is first started: colours 15, 15, clip on with the whole
// scene, back to its start page, idle; keeps the font slot.
void TtmResetSequence(TtmSequence* sequence);
