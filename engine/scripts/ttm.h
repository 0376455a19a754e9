// Frame scripts: the loaded script records, their sequences, the loader and the page runner.
//
// A frame script is a flat list of instructions cut into pages; each page is what one sequence
// draws in one frame. The scene interpreter (ads.h) loads the frame scripts a scene script names,
// gives each an id and then runs one page of every playing sequence per frame.
#pragma once

#include <cstdint>
#include <span>

struct SpriteSheet;
struct Palette;

constexpr int kTtmSheetSlots = 6;
constexpr int kTtmFontSlots = 6;
constexpr int kTtmPaletteSlots = 6;
constexpr int kTtmRegionSlots = 12;
constexpr int kTtmTextLines = 9;
constexpr int kTtmTextLineChars = 40;
constexpr int kTtmTextBufferBytes = 128;
constexpr uint16_t kTtmDefaultPageCount = 330;

// One loaded frame script.
struct TtmScript {
    int16_t id = 0;
    uint16_t pageCount = 0;
    uint8_t* code = nullptr;     // the unpacked code, one block
    uint8_t* codeEnd = nullptr;  // address of the last code byte
    SpriteSheet* sheets[kTtmSheetSlots] = {};
    int16_t fonts[kTtmFontSlots] = {};  // 1 = the dialog font, 0 = empty
    Palette* palettes[kTtmPaletteSlots] = {};
    uint8_t* regions[kTtmRegionSlots] = {};  // saved screen regions
    int16_t regionX[kTtmRegionSlots] = {};
    int16_t regionY[kTtmRegionSlots] = {};
    int16_t regionW[kTtmRegionSlots] = {};
    int16_t regionH[kTtmRegionSlots] = {};
    TtmScript* next = nullptr;
    // pageCount + 1 entries, each the start of a page or null; the last one stays null and ends
    // tag searches. Null altogether when it could not be allocated: the script is then never
    // scanned or run.
    uint8_t** pageTable = nullptr;
};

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

// --- Lists -----------------------------------------------------------------------------------
// The current script list and sequence list. The scene interpreter keeps one pair per loaded
// scene script and makes it current; tests and tools may do the same.
TtmScript* TtmScriptList();
TtmSequence* TtmSequenceList();
void TtmSetLists(TtmScript* scripts, TtmSequence* sequences);
TtmScript* TtmCurrentScript();  // the script the page runner executes, or null

// --- Loader ----------------------------------------------------------------------------------
// Loads the named frame script at the end of the current list and makes it current. 1 or -1.
int TtmLoad(const char* name);
bool TtmSelect(int16_t id);
int TtmScanTags(int16_t id);  // 1, 0 or -1
void TtmUnload(int16_t id);
void TtmUnloadAll();
void TtmSystemInit();
void TtmSystemShutdown();

// --- Page runner -----------------------------------------------------------------------------
int TtmRunPage(int16_t page);  // 1 ran, 0 not run
int16_t TtmFindTag(int16_t tag);
void TtmApplyPendingPalette();

// Process-wide state of the page runner. The scene interpreter sets `sequence` and reads the
// three outputs; the island scenery sets the island offset.
struct TtmInterpreterState {
    uint16_t opcode = 0;
    int16_t a[8] = {};  // a[1]..a[7]; a[0] unused
    char text[kTtmTextBufferBytes] = {};
    bool replay = false;
    int16_t pageDelay = -1;      // output
    bool sequenceEnded = false;  // output
    int16_t jumpPage = -1;       // output
    int16_t depth = 0;
    int16_t nestX = 0, nestY = 0;
    int16_t islandX = 0, islandY = 0;
    Palette* pendingPalette = nullptr;
    bool mirrorRequest = false;
    bool tiledPictureLoaded = false;
    char textLines[kTtmTextLines][kTtmTextLineChars + 1] = {};
    int16_t creditScroll = 0;
    int16_t creditWidest = 0;
    int16_t note0010 = 0;             // the value 0x1041 keeps for 0x0010
    char soundName[13] = {};          // 0xC01F / 0xC02F
    TtmSequence* sequence = nullptr;  // the sequence being run; null runs with a scratch record
};
TtmInterpreterState& TtmState();

// Island offset added to the drawing operands of every page (set by the island scenery).
void TtmSetIslandOffset(int16_t x, int16_t y);

// The shared walking sheet, owned by the walking layer. A sheet slot that names "PAKKWALK.BMP"
// refers to it; the frame scripts never load or release it.
void TtmSetWalkingSheet(SpriteSheet* sheet);
SpriteSheet* TtmWalkingSheet();

// Trace: when a sink is set, every executed instruction is handed to it as one line of text
// ("A504 SPRITE 437 203 0 3"). Null turns the trace off.
using ScriptTraceSink = void (*)(const char* line);
void TtmSetTrace(ScriptTraceSink sink);

// Sees every rectangle the page runner reports as drawn (tests and tools); null for none.
void TtmSetMarkObserver(void (*observer)(int x, int y, int w, int h));

// Sound hook: 0xC051 calls this (the engine's PlaySoundEffect by default).
void TtmSetSoundHook(void (*play)(int16_t n));

// --- Opcode table ----------------------------------------------------------------------------
enum class TtmGroup : uint8_t { Control, Resource, Layer, Drawing, Text, Sound, Inert };

struct TtmOpcodeInfo {
    uint16_t opcode;
    const char* name;  // the mnemonic the assembler and the trace use
    uint8_t operands;  // word operands (low four bits of the opcode); 15 = text or data block
    bool oneShot;      // the effect is skipped in a replay
    TtmGroup group;
    void (*handler)();  // the effect, working on TtmState() (null: none)
    void (*mark)();     // drawing group: reports the drawn rectangle, in replays too (null: none)
};
std::span<const TtmOpcodeInfo> TtmOpcodeTable();
const TtmOpcodeInfo* TtmFindOpcode(uint16_t opcode);
const TtmOpcodeInfo* TtmFindMnemonic(const char* name);

// --- Frame protocol of the scene interpreter -------------------------------------------------
// Makes `sequence` the one the page runner works for and loads its colours and clip rectangle
// into the drawing layer.
void TtmBeginSequence(TtmSequence* sequence);
// After all sequences of a frame: applies the pending palette and clips to the whole scene.
void TtmEndFrame();
// The reset of a sequence before it is first started: colours 15, 15, clip on with the whole
// scene, back to its start page, idle; keeps the font slot.
void TtmResetSequence(TtmSequence* sequence);
