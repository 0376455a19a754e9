// The frame-script page runner: fetches the instructions of one page, applies the nesting and
// island offsets, executes each through the opcode table and reports drawn rectangles.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/hooks.h"
#include "engine/base/trace.h"
#include "engine/base/sounds.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"
#include "engine/scripts/ttm_internal.h"

namespace {

constexpr const char* kInitialTextLine = "1234567890123456789012345678901234567890";

TtmInterpreterState g_state = [] {
    TtmInterpreterState state;
    for (auto& line : state.textLines) std::strcpy(line, kInitialTextLine);
    return state;
}();
TtmSequence g_scratchSequence;
TtmScript* g_runningScript = nullptr;
ScriptTraceSink g_trace = nullptr;
void (*g_soundHook)(int16_t) = nullptr;
void (*g_markObserver)(int, int, int, int) = nullptr;
SpriteSheet* g_walkingSheet = nullptr;
SpriteSheet g_walkingMarker;  // only its address is used

uint16_t ReadWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t Add16(int16_t a, int16_t b) {
    return static_cast<int16_t>(a + b);
}

// Offsets of the nesting call and of the island, added to the drawing operands.
void ApplyOffsets(uint16_t op) {
    TtmInterpreterState& st = g_state;
    const bool drawing = op >= 0xA000 && op <= 0xAFFF;
    const bool excluded = op == 0xA601 || op == 0xAF1F || op == 0xAF2F;
    if (drawing && !excluded && st.depth > 0) {
        st.a[1] = Add16(st.a[1], st.nestX);
        st.a[2] = Add16(st.a[2], st.nestY);
        if (op == 0xA0A4) {
            st.a[3] = Add16(st.a[3], st.nestX);
            st.a[4] = Add16(st.a[4], st.nestY);
        }
    }
    if ((drawing && !excluded) || op == 0x4004 || op == 0x4204) {
        st.a[1] = Add16(st.a[1], st.islandX);
        st.a[2] = Add16(st.a[2], st.islandY);
        if (op == 0x4004 || op == 0xA0A4) {
            st.a[3] = Add16(st.a[3], st.islandX);
            st.a[4] = Add16(st.a[4], st.islandY);
        }
    }
}

void TraceInstruction(uint16_t op, const TtmOpcodeInfo* info, int operands, bool text) {
    if (!g_trace) return;
    char line[256];
    int n = std::snprintf(line, sizeof line, "%04X %s", op, info ? info->name : "?");
    if (text) {
        if (op == 0xAF1F || op == 0xAF2F) {
            n += std::snprintf(line + n, sizeof line - n, " %d", g_state.a[1]);
        } else {
            n += std::snprintf(line + n, sizeof line - n, " \"%.100s\"", g_state.text);
        }
    } else {
        for (int i = 1; i <= operands && n < static_cast<int>(sizeof line); ++i) {
            n += std::snprintf(line + n, sizeof line - n, " %d", g_state.a[i]);
        }
    }
    if (g_state.replay && n < static_cast<int>(sizeof line)) {
        std::snprintf(line + n, sizeof line - n, " (replay)");
    }
    g_trace(line);
}

}  // namespace

// ---- internal ---------------------------------------------------------------------------------

namespace ttm_internal {

int& CallBudget() {
    static int budget = 0;
    return budget;
}

TtmSequence& Sequence() {
    return g_state.sequence ? *g_state.sequence : g_scratchSequence;
}
TtmScript* Script() {
    return g_runningScript;
}

SpriteSheet* WalkingSheetMarker() {
    return &g_walkingMarker;
}

bool IsWalkingSheetName(const char* name) {
    static const char kName[] = "PAKKWALK.BMP";
    for (int i = 0;; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kName[i]) return false;
        if (c == 0) return true;
    }
}

SpriteSheet** SheetSlot(TtmScript* script, int slot) {
    if (!script || slot < 0 || slot >= kTtmSheetSlots) return nullptr;
    return &script->sheets[slot];
}

SpriteSheet* SheetInSlot(TtmScript* script, int slot) {
    SpriteSheet** s = SheetSlot(script, slot);
    if (!s) return nullptr;
    return *s == &g_walkingMarker ? g_walkingSheet : *s;
}

Palette** PaletteSlot(TtmScript* script, int slot) {
    if (!script || slot < 0 || slot >= kTtmPaletteSlots) return nullptr;
    return &script->palettes[slot];
}

int16_t* FontSlot(TtmScript* script, int slot) {
    if (!script || slot < 0 || slot >= kTtmFontSlots) return nullptr;
    return &script->fonts[slot];
}

bool RegionInRange(int region) {
    return region >= 0 && region < kTtmRegionSlots;
}

void ReleaseSheetSlot(SpriteSheet** slot) {
    if (!slot || !*slot) return;
    if (*slot != &g_walkingMarker) SheetRelease(*slot);
    *slot = nullptr;
}

void ReleasePaletteSlot(Palette** slot) {
    if (!slot || !*slot) return;
    if (g_state.pendingPalette == *slot) g_state.pendingPalette = nullptr;
    PaletteFree(*slot);
    *slot = nullptr;
}

void PlaySoundThroughHook(int16_t n) {
    if (g_soundHook) {
        g_soundHook(n);
    } else {
        ::PlaySoundEffect(n);
    }
}

void Mark(int x, int y, int w, int h) {
    if (g_markObserver) g_markObserver(x, y, w, h);
    MarkDrawn(x, y, w, h);
}

void Trace(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    TraceOut("%s", line);
}

void ApplyColors(const TtmSequence& sequence) {
    Draw.colors.foreground = sequence.foreground;
    Draw.colors.background = sequence.background;
    Draw.textColor = sequence.foreground;
}

void ApplyClip(const TtmSequence& sequence) {
    Draw.clip.left = sequence.clipLeft;
    Draw.clip.top = sequence.clipTop;
    Draw.clip.right = sequence.clipRight;
    Draw.clip.bottom = sequence.clipBottom;
    Draw.clip.on = sequence.clipOn != 0;
}

void RunPage(TtmScript* script, int16_t page) {
    TtmInterpreterState& st = g_state;
    TtmScript* outerScript = g_runningScript;
    g_runningScript = script;
    st.replay = Sequence().replay != 0;
    st.jumpPage = -1;

    const uint8_t* p = script->pageTable[page];
    const uint8_t* end = script->codeEnd + 1;
    for (;;) {
        // An instruction that does not fit in the code ends the page, as a page end would.
        if (end - p < 2) break;
        const uint16_t op = ReadWord(p);
        p += 2;
        if (op == 0x0FF0) break;
        Draw.source = Surface::Composite;
        Draw.target = Surface::Composite;
        st.opcode = op;
        for (int16_t& a : st.a) a = 0;
        st.text[0] = 0;

        const int form = op & 15;
        bool text = false;
        if (form <= 7) {
            if (end - p < 2 * form) break;
            for (int i = 1; i <= form; ++i, p += 2) st.a[i] = static_cast<int16_t>(ReadWord(p));
        } else if (form == 15 && (op == 0xAF1F || op == 0xAF2F)) {
            if (end - p < 2) break;
            const uint32_t count = ReadWord(p);
            const ptrdiff_t bytes = 4 * static_cast<ptrdiff_t>(count);
            if (end - p - 2 < bytes) break;
            st.a[1] = static_cast<int16_t>(count);
            const size_t keep = bytes < kTtmTextBufferBytes ? bytes : kTtmTextBufferBytes;
            std::memcpy(st.text, p + 2, keep);
            p += 2 + bytes;
            text = true;
        } else if (form == 15) {
            const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, end - p));
            if (!nul) break;
            const ptrdiff_t length = nul - p;
            const ptrdiff_t field = (length + 2) & ~static_cast<ptrdiff_t>(1);
            if (end - p < field) break;
            // Longer texts are cut to what the buffer holds; the code still skips all of it.
            const size_t keep = length < kTtmTextBufferBytes - 1 ? length : kTtmTextBufferBytes - 1;
            std::memcpy(st.text, p, keep);
            st.text[keep] = 0;
            p += field;
            text = true;
        } else {
            break;  // forms 8-14 cannot be stepped over
        }

        ApplyOffsets(op);
        const TtmOpcodeInfo* info = TtmFindOpcode(op);
        TraceInstruction(op, info, form <= 7 ? form : 0, text);
        const bool drawingGroup = op >= 0xA000 && op <= 0xAFFF;
        if (info) {
            if (info->handler && !(info->oneShot && st.replay)) info->handler();
            if (info->mark) info->mark();
        } else if (drawingGroup) {
            Mark(st.a[1], st.a[2], st.a[3] + 8, st.a[4] + 2);
        }
    }

    if (Draw.fullRefresh) {
        const bool clipWasOn = Draw.clip.on;
        Draw.clip.on = false;
        QueueUpdate(0, 0, kSceneWidth, kSceneHeight, Surface::Composite, Surface::Front, 0);
        Draw.clip.on = clipWasOn;
        Draw.fullRefresh = false;
    }
    g_runningScript = outerScript;
}

}  // namespace ttm_internal

// ---- public -----------------------------------------------------------------------------------

TtmInterpreterState& TtmState() {
    return g_state;
}

int TtmRunPage(int16_t page) {
    TtmScript* script = TtmCurrentScript();
    if (!script || !script->pageTable || page < 0 || page >= script->pageCount) return 0;
    if (!script->pageTable[page]) return 0;
    ttm_internal::CallBudget() = ttm_internal::kCallBudget;
    ttm_internal::RunPage(script, page);
    return 1;
}

int16_t TtmFindTag(int16_t tag) {
    TtmScript* script = TtmCurrentScript();
    if (!script || !script->pageTable) return -1;
    const uint8_t* end = script->codeEnd + 1;
    for (int page = 0; page <= script->pageCount && script->pageTable[page]; ++page) {
        const uint8_t* p = script->pageTable[page];
        if (end - p < 4) continue;
        const uint16_t op = ReadWord(p);
        if ((op == 0x1101 || op == 0x1111) && static_cast<int16_t>(ReadWord(p + 2)) == tag) {
            return static_cast<int16_t>(page);
        }
    }
    return -1;
}

void TtmApplyPendingPalette() {
    if (!g_state.pendingPalette) return;
    PaletteApply(g_state.pendingPalette);
    g_state.pendingPalette = nullptr;
}

void TtmSetIslandOffset(int16_t x, int16_t y) {
    g_state.islandX = x;
    g_state.islandY = y;
}

void TtmSetWalkingSheet(SpriteSheet* sheet) {
    g_walkingSheet = sheet;
}
SpriteSheet* TtmWalkingSheet() {
    return g_walkingSheet;
}

void TtmSetTrace(ScriptTraceSink sink) {
    g_trace = sink;
}
void TtmSetSoundHook(void (*play)(int16_t n)) {
    g_soundHook = play;
}

void TtmSetMarkObserver(void (*observer)(int x, int y, int w, int h)) {
    g_markObserver = observer;
}

void TtmBeginSequence(TtmSequence* sequence) {
    g_state.sequence = sequence;
    ttm_internal::ApplyColors(ttm_internal::Sequence());
    ttm_internal::ApplyClip(ttm_internal::Sequence());
}

void TtmEndFrame() {
    TtmApplyPendingPalette();
    Draw.clip.left = 0;
    Draw.clip.top = 0;
    Draw.clip.right = kSceneWidth - 1;
    Draw.clip.bottom = kSceneHeight - 1;
    Draw.clip.on = true;
}

void TtmResetSequence(TtmSequence* sequence) {
    TtmSequence& s = *sequence;
    s.foreground = 15;
    s.background = 15;
    s.clipOn = 1;
    s.clipLeft = 0;
    s.clipRight = kSceneWidth - 1;
    s.clipTop = 0;
    s.clipBottom = kSceneHeight - 1;
    s.currentPage = s.startPage;
    s.nextPage = -1;
    s.paletteSlot = 0;
    s.sheetSlot = 0;
    s.regionSlot = 0;
    s.note = 0;
    s.delay = 0;
    s.deadline = 0;
    s.nextTime = 0;
    s.sceneState = 0;
    s.startCount = 0;
    s.playMode = 0;
    s.repeatCount = 0;
    s.replay = 0;
    s.wentToItself = 0;
    s.lastPageRun = -1;
}
