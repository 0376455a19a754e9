// The frame-script page runner: fetches the instructions of one page, applies the nesting and
// island offsets, executes each through the opcode table and reports drawn rectangles.
#include <cstdio>
#include <cstring>

#include "engine/base/bytes.h"
#include "engine/base/sounds.h"
#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"
#include "engine/scripts/ttm_internal.h"

namespace {

// A slot holding this address is resolved at lookup, so changing Ttm.walkingSheet takes effect in
// every script without touching its slots.
SpriteSheet g_walkingMarker;  // only its address is used

// The sum is formed as an int and cut back to 16 bits, so it wraps: 32767 + 1 gives -32768.
int16_t Add16(int16_t a, int16_t b) {
    return static_cast<int16_t>(a + b);
}

// The offsets of the nesting call and of the island, added to the operands the entry's rules name.
void ApplyOffsets(const TtmOpcodeInfo* rules) {
    // An opcode without rules keeps its operands as read. Where the rules name both offsets they
    // add up: an x of 100 with nestX 20 and islandX -5 becomes 115. The second point is moved only
    // along with the first.
    if (!rules) return;
    TtmState::Registers& registers = Ttm.registers;
    int16_t* operand = registers.operand;
    if (registers.depth > 0 && rules->Has(kTtmNestedPoint)) {
        operand[1] = Add16(operand[1], registers.nestX);
        operand[2] = Add16(operand[2], registers.nestY);
        if (rules->Has(kTtmNestedSecond)) {
            operand[3] = Add16(operand[3], registers.nestX);
            operand[4] = Add16(operand[4], registers.nestY);
        }
    }
    if (rules->Has(kTtmIslandPoint)) {
        operand[1] = Add16(operand[1], Ttm.islandX);
        operand[2] = Add16(operand[2], Ttm.islandY);
        if (rules->Has(kTtmIslandSecond)) {
            operand[3] = Add16(operand[3], Ttm.islandX);
            operand[4] = Add16(operand[4], Ttm.islandY);
        }
    }
}

void TraceInstruction(uint16_t op, TtmForm form) {
    if (!TraceEnabled()) return;
    const TtmState::Registers& registers = Ttm.registers;
    const TtmOpcodeInfo* entry = TtmFindOpcode(op);
    char line[256];
    int n = std::snprintf(line, sizeof line, "  %04X %s", op, entry ? entry->name : "?");
    if (form == TtmForm::DataBlock) {
        n += std::snprintf(line + n, sizeof line - n, " %d", registers.operand[1]);
    } else if (form == TtmForm::Text) {
        n += std::snprintf(line + n, sizeof line - n, " \"%.100s\"", registers.text);
    } else {
        const int operands = TtmWordOperands(op);
        // snprintf returns the length it wanted to write, so n can pass the end of the buffer. The
        // test on n comes before each further write, because sizeof line - n would otherwise wrap
        // to a huge size.
        for (int i = 1; i <= operands && n < static_cast<int>(sizeof line); ++i) {
            n += std::snprintf(line + n, sizeof line - n, " %d", registers.operand[i]);
        }
    }
    if (registers.replay && n < static_cast<int>(sizeof line)) {
        std::snprintf(line + n, sizeof line - n, " (replay)");
    }
    // The line goes out as an argument, not as the format, since script text may hold percent
    // signs.
    TraceOut("%s", line);
}

// Reads the operands after the opcode at *at into the registers and moves *at past them. False
// when they do not fit in the code or cannot be stepped over: the page ends there.
bool ReadOperands(uint16_t op, TtmForm form, const uint8_t** at, const uint8_t* end) {
    // Each form checks its full length before it stores anything, so on false both *at and the
    // registers are as they were.
    TtmState::Registers& registers = Ttm.registers;
    const uint8_t* p = *at;
    switch (form) {
        case TtmForm::Words: {
            const int count = TtmWordOperands(op);
            if (end - p < 2 * count) return false;
            for (int i = 1; i <= count; ++i, p += 2) {
                registers.operand[i] = static_cast<int16_t>(bytes::ReadLe16(p));
            }
            break;
        }
        case TtmForm::DataBlock: {
            if (end - p < 2) return false;
            const uint32_t count = bytes::ReadLe16(p);
            // The count is in units of four bytes: a count of 3 means 12 data bytes, and p moves
            // on by 14 with the count itself.
            const ptrdiff_t size = 4 * static_cast<ptrdiff_t>(count);
            if (end - p - 2 < size) return false;
            // The operand is signed, so a count above 32767 shows up here as a negative number;
            // the skip uses the unsigned count.
            registers.operand[1] = static_cast<int16_t>(count);
            // The buffer takes the first 128 bytes, which is 32 units, and gets no closing zero.
            // operand[1] still holds the full count, so a reader of the data must limit itself to
            // what the buffer has.
            const size_t keep =
                size < TtmState::kTextBufferBytes ? size : TtmState::kTextBufferBytes;
            std::memcpy(registers.text, p + 2, keep);
            p += 2 + size;
            break;
        }
        case TtmForm::Text: {
            const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, end - p));
            if (!nul) return false;
            const ptrdiff_t length = nul - p;
            // The text and its closing zero are padded to an even length: 4 characters take (4 +
            // 2) & ~1 = 6 bytes, and 5 characters take 7 & ~1 = 6 as well.
            const ptrdiff_t field = (length + 2) & ~static_cast<ptrdiff_t>(1);
            if (end - p < field) return false;
            // Longer texts are cut to what the buffer holds; the code still skips all of it.
            const size_t keep =
                length < TtmState::kTextBufferBytes - 1 ? length : TtmState::kTextBufferBytes - 1;
            std::memcpy(registers.text, p, keep);
            registers.text[keep] = 0;
            p += field;
            break;
        }
        case TtmForm::Invalid:
            return false;
    }
    *at = p;
    return true;
}

}  // namespace

// ---- internal ---------------------------------------------------------------------------------

namespace ttm_internal {

TtmSequence& Sequence() {
    return Ttm.sequence ? *Ttm.sequence : Ttm.scratchSequence;
}

SpriteSheet* WalkingSheetMarker() {
    return &g_walkingMarker;
}

bool IsWalkingSheetName(const char* name) {
    return bytes::AsciiEqualNoCase(name, "PAKKWALK.BMP");
}

SpriteSheet** SheetSlot(TtmScript* script, int slot) {
    if (!script || slot < 0 || slot >= TtmState::kSheetSlots) return nullptr;
    return &script->sheets[slot];
}

SpriteSheet* SheetInSlot(TtmScript* script, int slot) {
    SpriteSheet** sheet = SheetSlot(script, slot);
    if (!sheet) return nullptr;
    // The result is also null for an empty slot, and for the marker while no walking sheet is set,
    // so callers must test it.
    return *sheet == &g_walkingMarker ? Ttm.walkingSheet : *sheet;
}

Palette** PaletteSlot(TtmScript* script, int slot) {
    if (!script || slot < 0 || slot >= TtmState::kPaletteSlots) return nullptr;
    return &script->palettes[slot];
}

int16_t* FontSlot(TtmScript* script, int slot) {
    if (!script || slot < 0 || slot >= TtmState::kFontSlots) return nullptr;
    return &script->fonts[slot];
}

bool RegionInRange(int region) {
    return region >= 0 && region < TtmState::kRegionSlots;
}

void ReleaseSheetSlot(SpriteSheet** slot) {
    if (!slot || !*slot) return;
    if (*slot != &g_walkingMarker) SheetRelease(*slot);
    *slot = nullptr;
}

void ReleasePaletteSlot(Palette** slot) {
    if (!slot || !*slot) return;
    // Without this, the next TtmApplyPendingPalette would apply a palette that has been freed.
    if (Ttm.pendingPalette == *slot) Ttm.pendingPalette = nullptr;
    PaletteFree(*slot);
    *slot = nullptr;
}

void PlaySoundThroughHook(int16_t n) {
    if (Ttm.soundHook) {
        Ttm.soundHook(n);
    } else {
        ::PlaySoundEffect(n);
    }
}

void Mark(int x, int y, int w, int h) {
    if (Ttm.markObserver) Ttm.markObserver(x, y, w, h);
    MarkDrawn(x, y, w, h);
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

// Runs instructions until a page end, the end of the code or operands that do not fit. The caller
// must have checked that the page table exists and has a start for this page, as TtmRunPage does.
// Nested calls share Ttm.registers, so after a handler has run another page the opcode, entry,
// operands and text are those of the inner page; the local variables p, end and rules keep the
// outer page's place.
void RunPage(TtmScript* script, int16_t page) {
    TtmState::Registers& registers = Ttm.registers;
    TtmScript* outerScript = registers.script;
    registers.script = script;
    registers.replay = Sequence().replay != 0;
    // A nested page clears this too, so a jump noted before the call does not outlast it.
    Ttm.outputs.jumpPage = -1;

    const uint8_t* p = script->pageTable[page];
    // codeEnd points at the last byte itself; one past it makes end - p the number of bytes left.
    const uint8_t* end = script->codeEnd + 1;
    for (;;) {
        // An instruction that does not fit in the code ends the page, as a page end would.
        if (end - p < 2) break;
        const uint16_t op = bytes::ReadLe16(p);
        p += 2;
        const TtmOpcodeInfo* rules = RulesOf(op);
        // Tested before the registers are filled, so a page end is not traced and leaves the
        // previous instruction in them.
        if (rules && rules->Has(kTtmEndsPage)) break;
        // Set anew for every instruction, so a surface chosen by one does not carry over to the
        // next.
        Draw.source = Surface::Composite;
        Draw.target = Surface::Composite;
        registers.opcode = op;
        registers.entry = rules;
        // An instruction with fewer operands than its handler looks at gives zeros, not leftovers
        // of the one before.
        for (int16_t& operand : registers.operand) operand = 0;
        registers.text[0] = 0;

        const TtmForm form = TtmFormOf(op);
        if (!ReadOperands(op, form, &p, end)) break;
        ApplyOffsets(rules);
        TraceInstruction(op, form);
        // An opcode without rules does nothing, but its operands have been stepped over, so the
        // page goes on with the next instruction.
        if (!rules) continue;
        // On a replay a one-shot handler is skipped, yet the mark below still runs and reports the
        // rectangle. The local rules is used because a nested call changes registers.entry.
        if (rules->handler && !(rules->Has(kTtmOneShot) && registers.replay)) rules->handler();
        if (rules->mark) rules->mark();
    }

    // Queues the whole scene with clipping off, then puts the sequence's clip switch back.
    // Clearing the flag keeps an outer page from queuing the same refresh again.
    if (Draw.fullRefresh) {
        const bool clipWasOn = Draw.clip.on;
        Draw.clip.on = false;
        QueueUpdate(0, 0, kSceneWidth, kSceneHeight, Surface::Composite, Surface::Front, 0);
        Draw.clip.on = clipWasOn;
        Draw.fullRefresh = false;
    }
    // The outer page's remaining handlers must find their own script here again.
    registers.script = outerScript;
}

}  // namespace ttm_internal

// ---- public -----------------------------------------------------------------------------------

int TtmRunPage(int16_t page) {
    TtmScript* script = TtmCurrentScript();
    if (!script || !script->pageTable || page < 0 || page >= script->pageCount) return 0;
    // The table is all null until TtmScanTags fills it, and entries past the last page found stay
    // null, so a page number below pageCount may still have no code.
    if (!script->pageTable[page]) return 0;
    // Set here and not in RunPage, so that all nested calls of one page draw on the same budget.
    Ttm.registers.callBudget = TtmState::kCallBudget;
    ttm_internal::RunPage(script, page);
    return 1;
}

int16_t TtmFindTag(int16_t tag) {
    TtmScript* script = TtmCurrentScript();
    if (!script || !script->pageTable) return -1;
    const uint8_t* end = script->codeEnd + 1;
    // The loop may reach entry pageCount, which exists and is null, and stops there or at an
    // earlier gap.
    for (int page = 0; page <= script->pageCount && script->pageTable[page]; ++page) {
        const uint8_t* p = script->pageTable[page];
        // Only the first instruction of a page is looked at, and it needs 4 bytes: the opcode and
        // the tag. A shorter page is passed over.
        if (end - p < 4) continue;
        const TtmOpcodeInfo* entry = TtmFindOpcode(bytes::ReadLe16(p));
        if (entry && entry->Has(kTtmNamesTag) &&
            static_cast<int16_t>(bytes::ReadLe16(p + 2)) == tag) {
            return static_cast<int16_t>(page);
        }
    }
    return -1;
}

void TtmApplyPendingPalette() {
    if (!Ttm.pendingPalette) return;
    PaletteApply(Ttm.pendingPalette);
    // The pointer is dropped without freeing; ReleasePaletteSlot frees the palette when its slot
    // is released.
    Ttm.pendingPalette = nullptr;
}

void TtmSetIslandOffset(int16_t x, int16_t y) {
    Ttm.islandX = x;
    Ttm.islandY = y;
}

void TtmSetWalkingSheet(SpriteSheet* sheet) {
    Ttm.walkingSheet = sheet;
}
SpriteSheet* TtmWalkingSheet() {
    return Ttm.walkingSheet;
}

void TtmSetSoundHook(void (*play)(int16_t n)) {
    Ttm.soundHook = play;
}

void TtmSetMarkObserver(void (*observer)(int x, int y, int w, int h)) {
    Ttm.markObserver = observer;
}

void TtmBeginSequence(TtmSequence* sequence) {
    Ttm.sequence = sequence;
    // Read through Sequence(), so a null sequence puts the scratch record's colours and clip in
    // force.
    ttm_internal::ApplyColors(ttm_internal::Sequence());
    ttm_internal::ApplyClip(ttm_internal::Sequence());
}

void TtmEndFrame() {
    TtmApplyPendingPalette();
    // The clip of the last sequence would otherwise stay in force after the frame. The edges are
    // inclusive, hence the - 1.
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
    // startPage, scriptId, tag and the list link are left alone: they come from the tag scan and
    // tie the record to its script.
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
