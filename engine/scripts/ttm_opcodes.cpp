// The frame-script instructions: one handler per opcode and the table that says how each behaves.
// The page runner (ttm_interpreter.cpp) has already read the operands into Ttm.registers (a[1..7]
// or the text buffer) and added the nesting and island offsets the entry's rules ask for.
#include <cstdlib>
#include <cstring>

#include "engine/base/memory_blocks.h"
#include "engine/base/random.h"
#include "engine/base/trace.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/opcode_index.h"
#include "engine/scripts/ttm.h"
#include "engine/scripts/ttm_internal.h"

using namespace ttm_internal;

namespace {

// The effect and the mark of an instruction both read their operands here, so they agree on the
// position after the offsets were added.
int16_t Operand(int index) {
    return Ttm.registers.operand[index];
}
const char* TextOperand() {
    return Ttm.registers.text;
}
TtmScript* RunningScript() {
    return Ttm.registers.script;
}

// ---- control and state ------------------------------------------------------------------------

void OpEndSequence() {
    Ttm.outputs.sequenceEnded = true;
}

// Only records the target page and leaves the move to the page runner. The result of TtmFindTag is
// passed on unchecked, so a tag that is not found reaches the runner as whatever that search
// returns.
void OpJump() {
    Ttm.outputs.jumpPage = TtmFindTag(Operand(1));
}

// Runs the tagged page at once, from inside the handler, and comes back to the calling page. Two
// limits apply: depth goes up and down with the nesting, while callBudget is only spent here. With
// a budget of 3, three calls made one after another at the same level use it up and a fourth is
// refused, however shallow it is.
void OpCall() {
    TtmState::Registers& registers = Ttm.registers;
    // Copied out before RunPage, because the nested page reads its own operands into the same
    // registers.
    const int16_t x = Operand(1), y = Operand(2), tag = Operand(3);
    if (registers.depth >= TtmState::kMaxNesting || registers.callBudget <= 0) {
        TraceOut("Nested call to tag %d is too deep\n", tag);
        return;
    }
    registers.callBudget--;
    registers.depth++;
    // The offsets replace those of an outer call and are not added to them: a call with (10, 5)
    // made inside one with (100, 50) gives (10, 5).
    registers.nestX = x;
    registers.nestY = y;
    // An END_SEQUENCE inside the nested page must not end the caller's sequence. The flag is
    // therefore cleared after the call, but only when the nested page set it; one that was already
    // set before the call stays set.
    const bool endedBefore = Ttm.outputs.sequenceEnded;
    const int16_t page = TtmFindTag(tag);
    TtmScript* script = RunningScript();
    // An unknown tag or an empty page entry runs nothing, yet it has still cost one unit of the
    // budget.
    if (page >= 0 && script && script->pageTable[page]) RunPage(script, page);
    if (!endedBefore && Ttm.outputs.sequenceEnded) Ttm.outputs.sequenceEnded = false;
    registers.depth--;
}

// Shares pageDelay with RANDOM_DELAY, so whichever of the two runs later replaces the other's
// value. This one also runs in replays, while RANDOM_DELAY is one-shot.
void OpDelay() {
    Ttm.outputs.pageDelay = Operand(1);
}

void OpRandomDelay() {
    const int16_t low = Operand(1), high = Operand(2);
    // An empty range (high not above low) gives low itself and draws no random word.
    if (high <= low) {
        Ttm.outputs.pageDelay = low;
        return;
    }
    // Unsigned, because the distance between two 16-bit operands can exceed 32767: from -30000 to
    // 30000 it is 60000.
    const uint16_t span = static_cast<uint16_t>(high - low);
    // The high end is excluded. With low 10 and high 14 the span is 4, and a random word of 7
    // gives 10 + 7 % 4 = 13, the largest value possible.
    Ttm.outputs.pageDelay = static_cast<int16_t>(low + RandomWord() % span);
}

// Stays on until PERMANENT_OFF or other code clears it. Neither switch is one-shot, so a replay
// sets them again in the same order.
void OpPermanentOn() {
    Draw.permanentDrawing = true;
}
void OpPermanentOff() {
    Draw.permanentDrawing = false;
}

// Keeps the low byte of each operand, so -1 becomes 255 and 256 becomes 0. The colors are stored
// with the sequence and also put into effect at once.
void OpColors() {
    TtmSequence& sequence = Sequence();
    sequence.foreground = static_cast<uint8_t>(Operand(1) & 0xFF);
    sequence.background = static_cast<uint8_t>(Operand(2) & 0xFF);
    ApplyColors(sequence);
}

// The operands are two corners, not a corner and a size. That is why the table entry lets the
// island offset move a3, a4 as well as a1, a2.
void OpClip() {
    TtmSequence& sequence = Sequence();
    sequence.clipLeft = Operand(1);
    sequence.clipTop = Operand(2);
    sequence.clipRight = Operand(3);
    sequence.clipBottom = Operand(4);
    sequence.clipOn = 1;
    ApplyClip(sequence);
}

// Stores the number without checking it; SheetSlot deals with a bad one when it is used. The
// selection serves loading, freeing and the credits roll. The sprite instructions ignore it and
// name their slot in a4.
void OpSelectSheet() {
    Sequence().sheetSlot = Operand(1);
}

void OpSelectPalette() {
    Sequence().paletteSlot = Operand(1);
    // The selected slot is part of the sequence's state and is set in replays too, but a replay
    // must not make a palette pending a second time.
    if (Ttm.registers.replay) return;
    Palette** slot = PaletteSlot(RunningScript(), Operand(1));
    // With no such slot, or an empty one, nothing is pending any more, and an earlier pending
    // palette is dropped.
    Ttm.pendingPalette = slot ? *slot : nullptr;
}

// Unlike a sheet selection this takes effect at once. A number without a slot selects font 0, the
// same value that FREE_FONT leaves in a slot.
void OpSelectFont() {
    Sequence().fontSlot = Operand(1);
    int16_t* slot = FontSlot(RunningScript(), Operand(1));
    DialogFontSelect(slot ? *slot : 0);
}

void OpSelectRegion() {
    Sequence().regionSlot = Operand(1);
}
void OpNote() {
    Sequence().note = Operand(1);
}

// The request waits in Ttm.mirrorRequest until the next LOAD_SHEET takes it. Replays skip
// LOAD_SHEET, so a request raised in one would linger and mirror some later, unrelated sheet. The
// two operands are not read.
void OpMirrorNext() {
    if (!Ttm.registers.replay) Ttm.mirrorRequest = true;
}

// ---- resources --------------------------------------------------------------------------------

void OpLoadScreen() {
    // The target is set before loading because an earlier instruction may have left another
    // surface selected.
    Draw.target = Surface::Composite;
    ScreenLoad(TextOperand());
    // The commit has to follow the load, so that it takes in the new picture.
    CommitWholeScene();
}

void OpLoadSheet() {
    // The request is taken and cleared before anything can fail. It counts for this one load even
    // when the slot is missing or the name turns out to be a walking sheet.
    const bool mirrored = Ttm.mirrorRequest;
    Ttm.mirrorRequest = false;
    SpriteSheet** slot = SheetSlot(RunningScript(), Sequence().sheetSlot);
    if (!slot) {
        TraceOut("Unable to load bitmap file %s\n", TextOperand());
        return;
    }
    // The old sheet goes before the new one is loaded, so the two are not held at the same time. A
    // failed load then leaves the slot null, not with the old sheet in it.
    ReleaseSheetSlot(slot);
    // Walking sheets are not loaded here. The slot gets a marker in place of a sheet, and the
    // mirror request has no effect on it.
    if (IsWalkingSheetName(TextOperand())) {
        *slot = WalkingSheetMarker();
        return;
    }
    *slot = SheetLoad(TextOperand(), mirrored);
    if (!*slot) TraceOut("Unable to load bitmap file %s\n", TextOperand());
}

void OpFreeSheet() {
    ReleaseSheetSlot(SheetSlot(RunningScript(), Sequence().sheetSlot));
}

// Loads into the slot chosen by SELECT_PALETTE and makes the result pending at once, so no second
// selection is needed. If the load returns null, nothing is pending.
void OpLoadPalette() {
    Palette** slot = PaletteSlot(RunningScript(), Sequence().paletteSlot);
    if (!slot) return;
    ReleasePaletteSlot(slot);
    *slot = PaletteLoad(TextOperand());
    // Must follow the release above: it also replaces a pending pointer that may still name the
    // palette just released.
    Ttm.pendingPalette = *slot;
}

void OpFreePalette() {
    ReleasePaletteSlot(PaletteSlot(RunningScript(), Sequence().paletteSlot));
}

// Stores a font number in the selected slot. DialogFontSelect is called by SELECT_FONT, not here,
// so a script loads first and then selects.
void OpLoadFont() {
    int16_t* slot = FontSlot(RunningScript(), Sequence().fontSlot);
    const int font = DialogFontGet(TextOperand());
    if (slot) *slot = static_cast<int16_t>(font);
}

// Only forgets the number, so that selecting this slot later falls back to font 0. The font itself
// is not released here.
void OpFreeFont() {
    int16_t* slot = FontSlot(RunningScript(), Sequence().fontSlot);
    if (slot) *slot = 0;
}

// Works on the slot from SELECT_REGION, whereas SAVE_REGION and RESTORE_REGION use slot 0 whatever
// is selected.
void OpFreeRegion() {
    ReleaseRegion(RunningScript(), Sequence().regionSlot);
}

// There is one tiled picture at a time, and this flag guards it: panning, drawing, marking and
// freeing all do nothing while it is false, as after a failed load.
void OpLoadTiled() {
    Ttm.tiledPictureLoaded = TiledPictureLoad(TextOperand());
}

void OpPanTiled() {
    if (Ttm.tiledPictureLoaded) TiledPicturePan(Operand(1), Operand(2));
}

void OpFreeTiled() {
    if (!Ttm.tiledPictureLoaded) return;
    TiledPictureFree();
    // Makes a second FREE_TILED do nothing.
    Ttm.tiledPictureLoaded = false;
}

// ---- layers -----------------------------------------------------------------------------------

void ShowWholeComposite() {
    // Copies the composite to the front immediately, without going through the update queue that
    // COMMIT_RECT uses. Both surfaces are set back to the composite afterwards, so that later
    // drawing does not land on the front.
    Draw.source = Surface::Composite;
    Draw.target = Surface::Front;
    CopyRect(0, 0, kSceneWidth, kSceneHeight);
    Draw.source = Surface::Composite;
    Draw.target = Surface::Composite;
}

// The palette stays pending after it is applied, so another call applies it again.
void ApplyPendingNow() {
    if (Ttm.pendingPalette) PaletteApply(Ttm.pendingPalette);
}

void OpCommitScene() {
    CommitWholeScene();
}

void OpCommitRect() {
    CommitToBackground(Operand(1), Operand(2), Operand(3), Operand(4));
    // The rectangle reaches the front through the queue and is not copied at once. The same four
    // operands go to both calls, so what is kept in the background and what is shown cover the
    // same area.
    QueueUpdate(Operand(1), Operand(2), Operand(3), Operand(4), Surface::Composite, Surface::Front,
                0);
}

// The surfaces come as script numbers in a5 (source) and a6 (target). They hold for this copy
// only; both go back to the composite afterwards.
void OpCopyRect() {
    Draw.source = SurfaceFromScriptNumber(Operand(5));
    Draw.target = SurfaceFromScriptNumber(Operand(6));
    CopyRect(Operand(1), Operand(2), Operand(3), Operand(4));
    Draw.source = Surface::Composite;
    Draw.target = Surface::Composite;
}

// The marking is this instruction's effect, not its mark function. As the entry is one-shot, a
// replay skips it, unlike the marks of the drawing instructions.
void OpMarkScene() {
    Mark(0, 0, kSceneWidth, kSceneHeight);
}

// Here the picture is shown first and the palette applied last; PALETTE_AND_SHOW does it the other
// way round. The order decides which colors the picture first appears in.
void OpShowAndKeep() {
    ShowWholeComposite();
    CommitToBackground(0, 0, kSceneWidth, kSceneHeight);
    ApplyPendingNow();
}

void OpPaletteAndShow() {
    ApplyPendingNow();
    ShowWholeComposite();
}

// ---- drawing ----------------------------------------------------------------------------------

void MarkRectPlus() {
    // Reports an area 8 wider and 2 higher than the operands say: (10, 20, 30, 40) marks 38 x 42
    // at (10, 20). The text lines use it too, and for them a3 and a4 serve this mark alone, since
    // the drawing reads only the position.
    Mark(Operand(1), Operand(2), Operand(3) + 8, Operand(4) + 2);
}

void OpPixel() {
    DrawPixel(Operand(1), Operand(2), Draw.colors.foreground);
}
void MarkPixel() {
    Mark(Operand(1), Operand(2), 8, 1);
}

void OpLine() {
    DrawLine(Operand(1), Operand(2), Operand(3), Operand(4));
}
void MarkLine() {
    const int x1 = Operand(1), y1 = Operand(2), x2 = Operand(3), y2 = Operand(4);
    // The ends may come in any order, so the mark starts at the smaller x and y. A line from (50,
    // 10) to (20, 30) marks 38 x 22 at (20, 10).
    Mark(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, std::abs(x1 - x2) + 8, std::abs(y1 - y2) + 2);
}

// The two rectangle instructions choose filling for their own call only.
template <bool Fill>
void OpRect() {
    const bool fill = Draw.fill;
    Draw.fill = Fill;
    DrawRect(Operand(1), Operand(2), Operand(3), Operand(4));
    Draw.fill = fill;
}

// The radius comes from the height alone; the width in a3 matters only to MarkCircle.
int CircleRadius() {
    const int height = Operand(4);
    // C++ division rounds toward zero, which would turn -5 / 2 into -2. The second branch gives
    // -((1 + 5) / 2) = -3 instead, and -2 for a height of -4.
    return height >= 0 ? height / 2 : -((1 - height) / 2);  // rounded down
}
void OpCircle() {
    const int radius = CircleRadius();
    // The operands give the top left corner while DrawCircle takes the center. A circle at (100,
    // 50) with height 21 has radius 10 and center (110, 60).
    DrawCircle(radius, Operand(1) + radius, Operand(2) + radius);
}
void MarkCircle() {
    // The mark reaches 20 to the left of the shape and 28 past its right side: for x = 100 and
    // width 40 it runs from 80 to 168.
    Mark(Operand(1) - 20, Operand(2), Operand(3) + 48, Operand(4) + 1);
}

// a3 is the sprite's number and a4 the sheet slot. Effect and mark both look the sprite up here,
// so a missing one is neither drawn nor marked.
const Sprite* OperandSprite() {
    return SheetSprite(SheetInSlot(RunningScript(), Operand(4)), Operand(3));
}
// Lets one handler serve four opcodes: the flip comes from the rules of the running instruction's
// entry, not from an operand. SPRITE_FLIP_MIRROR has both rules and gives 1 | 2 = 3. Without an
// entry the sprite is drawn unflipped.
int FlipFlags() {
    const TtmOpcodeInfo* entry = Ttm.registers.entry;
    if (!entry) return 0;
    return (entry->Has(kTtmUpsideDown) ? 1 : 0) | (entry->Has(kTtmMirrored) ? 2 : 0);
}

void OpSprite() {
    if (const Sprite* sprite = OperandSprite()) {
        SpriteDraw(sprite, Operand(1), Operand(2), FlipFlags());
    }
}
void MarkSprite() {
    if (const Sprite* sprite = OperandSprite()) {
        // The sign of the width is dropped, because a mark needs a size.
        Mark(Operand(1), Operand(2), std::abs(sprite->width), sprite->height + 2);
    }
}

void OpStretch() {
    if (const Sprite* sprite = OperandSprite()) {
        SpriteDrawStretched(sprite, Operand(1), Operand(2), FlipFlags(), Operand(5), Operand(6));
    }
}
// The stretched size is given in a5, a6 and is marked as it stands, without the margins the other
// drawings add. The sprite is looked up only to learn whether anything was drawn.
void MarkStretch() {
    if (OperandSprite()) Mark(Operand(1), Operand(2), Operand(5), Operand(6));
}

// Draws nothing and only reports an area. Here a5, a6 are the opposite corner, so (10, 20) to (50,
// 80) becomes 40 x 60.
void MarkSpriteArea() {
    Mark(Operand(1), Operand(2), Operand(5) - Operand(1), Operand(6) - Operand(2));
}

void MarkRegion() {
    TtmScript* script = RunningScript();
    const int region = Operand(1);
    // A slot without a saved block marks nothing, even if it still holds the rectangle of an
    // earlier save.
    if (!script || !RegionInRange(region) || !script->regions[region]) return;
    Mark(script->regionX[region], script->regionY[region], script->regionW[region],
         script->regionH[region]);
}

void OpDrawTiled() {
    if (Ttm.tiledPictureLoaded) TiledPictureDraw(Operand(1), Operand(2), Operand(3), Operand(4));
}
void MarkTiled() {
    if (Ttm.tiledPictureLoaded) Mark(Operand(1), Operand(2), Operand(3), Operand(4));
}

// The mark of the data blocks. Being a mark and not an effect, it is reported in replays too.
void MarkScene() {
    Mark(0, 0, kSceneWidth, kSceneHeight);
}

template <int Line>
void OpTextLine() {
    DrawTextLine(Ttm.textLines[Line], Operand(1), Operand(2));
}

// The one-shot rectangle instructions run only on a rectangle inside the scene.
bool RectInScene() {
    // Held as int so that the sums cannot wrap at 16 bits: 32000 + 1000 stays 33000 and is
    // refused. An empty rectangle fails, and one that ends exactly on the right or bottom edge
    // passes.
    const int x = Operand(1), y = Operand(2), w = Operand(3), h = Operand(4);
    return w > 0 && h > 0 && x + w <= kSceneWidth && y + h <= kSceneHeight;
}

// Table handlers take no arguments, so the transition is a template parameter and each one gets
// its own handler. A refused rectangle skips only the effect; the mark does not make this check.
template <void (*Effect)(int, int, int, int)>
void OpTransition() {
    if (RectInScene()) Effect(Operand(1), Operand(2), Operand(3), Operand(4));
}

// Saves part of the composite into region slot 0, replacing what was there. The block belongs to
// the script's slot until ReleaseRegion frees it.
void OpSaveRegion() {
    if (!RectInScene()) return;
    TtmScript* script = RunningScript();
    if (!script) return;
    const int x = Operand(1), y = Operand(2), w = Operand(3), h = Operand(4);
    script->regionX[0] = static_cast<int16_t>(x);
    script->regionY[0] = static_cast<int16_t>(y);
    script->regionW[0] = static_cast<int16_t>(w);
    script->regionH[0] = static_cast<int16_t>(h);
    // The old block is freed before the new one is requested. If that request fails, the slot
    // stays null, and RESTORE_REGION and MARK_REGION then ignore the rectangle already stored
    // above.
    ReleaseRegion(script, 0);
    const uint32_t bytes = RegionBytes(w, h);
    if (bytes == 0) return;
    void* block = BigAlloc(bytes, 0);
    if (!block) return;
    script->regions[0] = static_cast<uint8_t*>(block);
    // Selects the surface that SaveRegion reads from.
    Draw.source = Surface::Composite;
    SaveRegion(block, x, y, w, h);
}

// The operands only have to pass the scene test. The block goes back to the rectangle stored when
// it was saved, since its contents fit that size only. It is kept afterwards and can be restored
// again.
void OpRestoreRegion() {
    if (!RectInScene()) return;
    TtmScript* script = RunningScript();
    if (!script || !script->regions[0]) return;
    Draw.target = Surface::Composite;
    RestoreRegion(script->regions[0], script->regionX[0], script->regionY[0], script->regionW[0],
                  script->regionH[0]);
}

void OpShowRect() {
    if (RectInScene()) ShowRect(Operand(1), Operand(2), Operand(3), Operand(4));
}

// ---- text lines and the credits roll ----------------------------------------------------------

template <int Line>
void OpSetTextLine() {
    // Longer texts are cut to the 40 characters a line holds.
    const size_t length = strnlen(TextOperand(), TtmState::kTextLineChars);
    std::memcpy(Ttm.textLines[Line], TextOperand(), length);
    Ttm.textLines[Line][length] = 0;
    for (int k = Line + 1; k < TtmState::kTextLines; ++k) Ttm.textLines[k][0] = 0;
}

// Resets the roll and measures the widest sprite, which CREDITS_ROLL uses as its limit at the top.
// Being one-shot it is skipped in replays, so they do not throw the roll back to its start.
void OpCreditsStart() {
    Ttm.creditScroll = 0;
    Ttm.creditWidest = 0;
    const SpriteSheet* sheet = SheetInSlot(RunningScript(), Sequence().sheetSlot);
    for (int i = 0; i < SheetCount(sheet); ++i) {
        const Sprite* sprite = SheetSprite(sheet, i);
        if (sprite && sprite->width > Ttm.creditWidest) Ttm.creditWidest = sprite->width;
    }
}

// Draws one step of the roll: the sprites of the selected sheet stand in a column whose top starts
// at the bottom edge of the scene and rises by the step with each call. CREDITS_START has to run
// first to set the scroll and the widest width.
void OpCreditsRoll() {
    const int gap = Operand(1), step = Operand(2), x = Operand(3);
    const SpriteSheet* sheet = SheetInSlot(RunningScript(), Sequence().sheetSlot);
    int y = kSceneHeight - Ttm.creditScroll;
    bool drew = false;
    for (int i = 0; i < SheetCount(sheet); ++i) {
        // A sprite exactly on the bottom edge still counts as drawn. On the first step the scroll
        // is 0 and y equals kSceneHeight; stopping there would leave nothing drawn and end the
        // sequence at once.
        if (y > kSceneHeight) break;
        const Sprite* sprite = SheetSprite(sheet, i);
        if (!sprite) break;
        // The limit above the scene is the widest width, not the sprite's height: with a widest
        // sprite of 200, one is drawn until its y reaches -200.
        if (y > -Ttm.creditWidest) {
            SpriteDraw(sprite, x, y, 0);
            Mark(x, y, sprite->width, sprite->height);
            drew = true;
        }
        // Sprites already gone at the top still take up their space, so those below keep their
        // distance. With gap 4 and height 20, a sprite at 100 is followed by one at 124.
        y += gap + sprite->height;
    }
    Ttm.creditScroll = static_cast<int16_t>(Ttm.creditScroll + step);
    // Nothing drawn means that the column has passed the top, or that the sheet gave no sprite at
    // all. Either way the sequence ends.
    if (!drew) Ttm.outputs.sequenceEnded = true;
}

// ---- sound group ------------------------------------------------------------------------------

void OpSound() {
    PlaySoundThroughHook(Operand(1));
}

// Only keeps the name, cut to kSoundNameChars, and plays nothing. Both sound name opcodes share
// this one buffer, so the later name replaces the earlier.
void OpSoundName() {
    const size_t length = strnlen(TextOperand(), TtmState::kSoundNameChars);
    std::memcpy(Ttm.soundName, TextOperand(), length);
    Ttm.soundName[length] = 0;
}

// ---- accepted without effect ------------------------------------------------------------------

void OpKeepNote0010() {
    Ttm.note0010 = Operand(1);
}

// ---- the table --------------------------------------------------------------------------------

using G = TtmGroup;
using Op = TtmOp;

// Drawings are moved by both offsets at their position; a line at both its ends.
constexpr uint16_t kMovesAsDrawing = kTtmNestedPoint | kTtmIslandPoint;
// Only the line has a second point in a3, a4. For the other drawings these are sizes or sprite
// numbers, which an offset would spoil.
constexpr uint16_t kMovesAsLine = kMovesAsDrawing | kTtmNestedSecond | kTtmIslandSecond;
constexpr uint16_t kOneShot = kTtmOneShot;
constexpr uint16_t kFlipped = kTtmUpsideDown, kMirrored = kTtmMirrored;
constexpr uint16_t kFlippedMirrored = kTtmUpsideDown | kTtmMirrored;

// An instruction without effect is still listed, so that it has a name, a group and rules. The
// operand count must equal the low four bits of the opcode, because TtmWordOperands takes the
// count from the opcode and not from here. A null handler with a mark only reports an area.
constexpr TtmOpcodeInfo kTtmOpcodes[] = {
    // control and state
    {Op::PageEnd, "PAGE_END", 0, G::Control, kTtmEndsPage, nullptr, nullptr},
    {Op::Sequence, "SEQUENCE", 1, G::Control, kTtmStartsSequence | kTtmNamesTag, nullptr, nullptr},
    {Op::Label, "LABEL", 1, G::Control, kTtmNamesTag, nullptr, nullptr},
    {Op::EndSequence, "END_SEQUENCE", 0, G::Control, 0, OpEndSequence, nullptr},
    {Op::Jump, "JUMP", 1, G::Control, 0, OpJump, nullptr},
    {Op::Call, "CALL", 3, G::Control, 0, OpCall, nullptr},
    {Op::Delay, "DELAY", 1, G::Control, 0, OpDelay, nullptr},
    {Op::RandomDelay, "RANDOM_DELAY", 2, G::Control, kOneShot, OpRandomDelay, nullptr},
    {Op::PermanentOn, "PERMANENT_ON", 0, G::Control, 0, OpPermanentOn, nullptr},
    {Op::PermanentOff, "PERMANENT_OFF", 0, G::Control, 0, OpPermanentOff, nullptr},
    {Op::Colors, "COLORS", 2, G::Control, 0, OpColors, nullptr},
    // The clip rectangle follows the island, not a nested call.
    {Op::Clip, "CLIP", 4, G::Control, kTtmIslandPoint | kTtmIslandSecond, OpClip, nullptr},
    {Op::SelectSheet, "SELECT_SHEET", 1, G::Control, 0, OpSelectSheet, nullptr},
    // Selecting a palette makes it pending outside replays only: the handler runs in both.
    {Op::SelectPalette, "SELECT_PALETTE", 1, G::Control, 0, OpSelectPalette, nullptr},
    {Op::SelectFont, "SELECT_FONT", 1, G::Control, 0, OpSelectFont, nullptr},
    {Op::SelectRegion, "SELECT_REGION", 1, G::Control, 0, OpSelectRegion, nullptr},
    {Op::Note, "NOTE", 1, G::Control, 0, OpNote, nullptr},
    {Op::MirrorNext, "MIRROR_NEXT", 2, G::Control, 0, OpMirrorNext, nullptr},
    // resources
    {Op::LoadScreen, "LOAD_SCREEN", 15, G::Resource, kOneShot, OpLoadScreen, nullptr},
    {Op::LoadSheet, "LOAD_SHEET", 15, G::Resource, kOneShot, OpLoadSheet, nullptr},
    {Op::FreeSheet, "FREE_SHEET", 0, G::Resource, kOneShot, OpFreeSheet, nullptr},
    {Op::LoadPalette, "LOAD_PALETTE", 15, G::Resource, kOneShot, OpLoadPalette, nullptr},
    {Op::FreePalette, "FREE_PALETTE", 0, G::Resource, kOneShot, OpFreePalette, nullptr},
    {Op::LoadFont, "LOAD_FONT", 15, G::Resource, kOneShot, OpLoadFont, nullptr},
    {Op::FreeFont, "FREE_FONT", 0, G::Resource, kOneShot, OpFreeFont, nullptr},
    {Op::FreeRegion, "FREE_REGION", 0, G::Resource, kOneShot, OpFreeRegion, nullptr},
    {Op::LoadTiled, "LOAD_TILED", 15, G::Resource, kOneShot, OpLoadTiled, nullptr},
    {Op::PanTiled, "PAN_TILED", 2, G::Resource, kOneShot, OpPanTiled, nullptr},
    {Op::FreeTiled, "FREE_TILED", 0, G::Resource, kOneShot, OpFreeTiled, nullptr},
    // layers: the commit rectangle follows the island; copies between surfaces stay where they are
    {Op::CommitScene, "COMMIT_SCENE", 0, G::Layer, kOneShot, OpCommitScene, nullptr},
    {Op::CommitRect, "COMMIT_RECT", 4, G::Layer, kOneShot | kTtmIslandPoint, OpCommitRect, nullptr},
    {Op::CopyRect, "COPY_RECT", 6, G::Layer, kOneShot, OpCopyRect, nullptr},
    {Op::MarkScene, "MARK_SCENE", 3, G::Layer, kOneShot, OpMarkScene, nullptr},
    {Op::ShowAndKeep, "SHOW_AND_KEEP", 4, G::Layer, kOneShot, OpShowAndKeep, nullptr},
    {Op::PaletteAndShow, "PALETTE_AND_SHOW", 4, G::Layer, kOneShot, OpPaletteAndShow, nullptr},
    // drawing
    {Op::Pixel, "PIXEL", 2, G::Drawing, kMovesAsDrawing, OpPixel, MarkPixel},
    {Op::Line, "LINE", 4, G::Drawing, kMovesAsLine, OpLine, MarkLine},
    {Op::FillRect, "FILL_RECT", 4, G::Drawing, kMovesAsDrawing, OpRect<true>, MarkRectPlus},
    {Op::FrameRect, "FRAME_RECT", 4, G::Drawing, kMovesAsDrawing, OpRect<false>, MarkRectPlus},
    {Op::Circle, "CIRCLE", 4, G::Drawing, kMovesAsDrawing, OpCircle, MarkCircle},
    {Op::CircleB, "CIRCLE_B", 4, G::Drawing, kMovesAsDrawing, OpCircle, MarkCircle},
    {Op::Sprite, "SPRITE", 4, G::Drawing, kMovesAsDrawing, OpSprite, MarkSprite},
    {Op::SpriteFlip, "SPRITE_FLIP", 4, G::Drawing, kMovesAsDrawing | kFlipped, OpSprite,
     MarkSprite},
    {Op::SpriteMirror, "SPRITE_MIRROR", 4, G::Drawing, kMovesAsDrawing | kMirrored, OpSprite,
     MarkSprite},
    {Op::SpriteFlipMirror, "SPRITE_FLIP_MIRROR", 4, G::Drawing, kMovesAsDrawing | kFlippedMirrored,
     OpSprite, MarkSprite},
    {Op::Stretch, "STRETCH", 6, G::Drawing, kMovesAsDrawing, OpStretch, MarkStretch},
    {Op::StretchFlip, "STRETCH_FLIP", 6, G::Drawing, kMovesAsDrawing | kFlipped, OpStretch,
     MarkStretch},
    {Op::StretchMirror, "STRETCH_MIRROR", 6, G::Drawing, kMovesAsDrawing | kMirrored, OpStretch,
     MarkStretch},
    {Op::StretchFlipMirror, "STRETCH_FLIP_MIRROR", 6, G::Drawing,
     kMovesAsDrawing | kFlippedMirrored, OpStretch, MarkStretch},
    {Op::MarkSpriteArea, "MARK_SPRITE_AREA", 7, G::Drawing, kMovesAsDrawing, nullptr,
     MarkSpriteArea},
    // A saved region is marked where it was saved, whatever the offsets.
    {Op::MarkRegion, "MARK_REGION", 1, G::Drawing, 0, nullptr, MarkRegion},
    {Op::DrawTiled, "DRAW_TILED", 4, G::Drawing, kMovesAsDrawing, OpDrawTiled, MarkTiled},
    {Op::DrawNothing, "DRAW_NOTHING", 2, G::Drawing, kMovesAsDrawing, nullptr, nullptr},
    // The data blocks have no position to move.
    {Op::DataBlock1, "DATA_BLOCK_1", 15, G::Drawing, kTtmDataBlock, nullptr, MarkScene},
    {Op::DataBlock2, "DATA_BLOCK_2", 15, G::Drawing, kTtmDataBlock, nullptr, MarkScene},
    {Op::Text0, "TEXT_0", 4, G::Drawing, kMovesAsDrawing, OpTextLine<0>, MarkRectPlus},
    {Op::Text1, "TEXT_1", 4, G::Drawing, kMovesAsDrawing, OpTextLine<1>, MarkRectPlus},
    {Op::Text2, "TEXT_2", 4, G::Drawing, kMovesAsDrawing, OpTextLine<2>, MarkRectPlus},
    {Op::Text3, "TEXT_3", 4, G::Drawing, kMovesAsDrawing, OpTextLine<3>, MarkRectPlus},
    {Op::Text4, "TEXT_4", 4, G::Drawing, kMovesAsDrawing, OpTextLine<4>, MarkRectPlus},
    {Op::Text5, "TEXT_5", 4, G::Drawing, kMovesAsDrawing, OpTextLine<5>, MarkRectPlus},
    {Op::Text6, "TEXT_6", 4, G::Drawing, kMovesAsDrawing, OpTextLine<6>, MarkRectPlus},
    {Op::Text7, "TEXT_7", 4, G::Drawing, kMovesAsDrawing, OpTextLine<7>, MarkRectPlus},
    {Op::Text8, "TEXT_8", 4, G::Drawing, kMovesAsDrawing, OpTextLine<8>, MarkRectPlus},
    {Op::ShowNothing, "SHOW_NOTHING", 4, G::Drawing, kMovesAsDrawing | kOneShot, nullptr,
     MarkRectPlus},
    {Op::Show, "SHOW", 4, G::Drawing, kMovesAsDrawing | kOneShot, OpTransition<TransitionShow>,
     MarkRectPlus},
    {Op::ShowClose, "SHOW_CLOSE", 4, G::Drawing, kMovesAsDrawing | kOneShot,
     OpTransition<TransitionClose>, MarkRectPlus},
    {Op::ShowBlinds, "SHOW_BLINDS", 4, G::Drawing, kMovesAsDrawing | kOneShot,
     OpTransition<TransitionBlinds>, MarkRectPlus},
    {Op::SaveRegion, "SAVE_REGION", 4, G::Drawing, kMovesAsDrawing | kOneShot, OpSaveRegion,
     MarkRectPlus},
    {Op::RestoreRegion, "RESTORE_REGION", 4, G::Drawing, kMovesAsDrawing | kOneShot,
     OpRestoreRegion, MarkRectPlus},
    {Op::ShowStripsDown, "SHOW_STRIPS_DOWN", 4, G::Drawing, kMovesAsDrawing | kOneShot,
     OpTransition<TransitionStripsDown>, MarkRectPlus},
    {Op::ShowStripsUp, "SHOW_STRIPS_UP", 4, G::Drawing, kMovesAsDrawing | kOneShot,
     OpTransition<TransitionStripsUp>, MarkRectPlus},
    {Op::ShowOpen, "SHOW_OPEN", 4, G::Drawing, kMovesAsDrawing | kOneShot,
     OpTransition<TransitionOpen>, MarkRectPlus},
    {Op::ShowRect, "SHOW_RECT", 5, G::Drawing, kMovesAsDrawing | kOneShot, OpShowRect,
     MarkRectPlus},
    // text lines and the credits roll
    {Op::SetText0, "SET_TEXT_0", 15, G::Text, 0, OpSetTextLine<0>, nullptr},
    {Op::SetText1, "SET_TEXT_1", 15, G::Text, 0, OpSetTextLine<1>, nullptr},
    {Op::SetText2, "SET_TEXT_2", 15, G::Text, 0, OpSetTextLine<2>, nullptr},
    {Op::SetText3, "SET_TEXT_3", 15, G::Text, 0, OpSetTextLine<3>, nullptr},
    {Op::SetText4, "SET_TEXT_4", 15, G::Text, 0, OpSetTextLine<4>, nullptr},
    {Op::SetText5, "SET_TEXT_5", 15, G::Text, 0, OpSetTextLine<5>, nullptr},
    {Op::SetText6, "SET_TEXT_6", 15, G::Text, 0, OpSetTextLine<6>, nullptr},
    {Op::SetText7, "SET_TEXT_7", 15, G::Text, 0, OpSetTextLine<7>, nullptr},
    {Op::SetText8, "SET_TEXT_8", 15, G::Text, 0, OpSetTextLine<8>, nullptr},
    {Op::CreditsStart, "CREDITS_START", 0, G::Text, kOneShot, OpCreditsStart, nullptr},
    {Op::CreditsRoll, "CREDITS_ROLL", 3, G::Text, 0, OpCreditsRoll, nullptr},
    // sound group: one-shot as a whole; 0x1301 plays as SOUND does
    {Op::Sound, "SOUND", 1, G::Sound, kOneShot, OpSound, nullptr},
    {Op::Sound1301, "SOUND_1301", 1, G::Sound, kOneShot, OpSound, nullptr},
    {Op::SoundName1, "SOUND_NAME_1", 15, G::Sound, kOneShot, OpSoundName, nullptr},
    {Op::SoundName2, "SOUND_NAME_2", 15, G::Sound, kOneShot, OpSoundName, nullptr},
    {Op::SoundC031, "SOUND_C031", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC041, "SOUND_C041", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC061, "SOUND_C061", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::Sound1311, "SOUND_1311", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC071, "SOUND_C071", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC081, "SOUND_C081", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC091, "SOUND_C091", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC0A1, "SOUND_C0A1", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC0B2, "SOUND_C0B2", 2, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC0C2, "SOUND_C0C2", 2, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC0D3, "SOUND_C0D3", 3, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC0E3, "SOUND_C0E3", 3, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC0F4, "SOUND_C0F4", 4, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundC102, "SOUND_C102", 2, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundCF01, "SOUND_CF01", 1, G::Sound, kOneShot, nullptr, nullptr},
    {Op::SoundCF11, "SOUND_CF11", 1, G::Sound, kOneShot, nullptr, nullptr},
    // accepted without effect
    {Op::Inert0010, "INERT_0010", 0, G::Inert, 0, nullptr, nullptr},
    {Op::Inert1011, "INERT_1011", 1, G::Inert, 0, nullptr, nullptr},
    {Op::Inert1041, "INERT_1041", 1, G::Inert, 0, OpKeepNote0010, nullptr},
    {Op::Inert0400, "INERT_0400", 0, G::Inert, 0, nullptr, nullptr},
    {Op::Inert2302, "INERT_2302", 2, G::Inert, 0, nullptr, nullptr},
    {Op::Inert2312, "INERT_2312", 2, G::Inert, 0, nullptr, nullptr},
    {Op::Inert2322, "INERT_2322", 2, G::Inert, 0, nullptr, nullptr},
    {Op::Inert2402, "INERT_2402", 2, G::Inert, 0, nullptr, nullptr},
    {Op::Inert4136, "INERT_4136", 6, G::Inert, 0, nullptr, nullptr},
    {Op::Inert4214, "INERT_4214", 4, G::Inert, 0, nullptr, nullptr},
    {Op::Inert5005, "INERT_5005", 5, G::Inert, 0, nullptr, nullptr},
};

// An opcode of the drawing family (0xA000-0xAFFF) that the table does not list is still a drawing:
// the offsets move it and it marks (a1, a2, a3 + 8, a4 + 2).
constexpr uint16_t kFamilyMask = 0xF000;
constexpr uint16_t kDrawingFamily = 0xA000;
// Shared by all unlisted drawings, so its opcode and operand count describe none of them; the
// count has to come from TtmWordOperands. It stands outside the table, and only RulesOf returns
// it.
constexpr TtmOpcodeInfo kUnlistedDrawing = {
    static_cast<Op>(kDrawingFamily), "?", 0, G::Drawing, kMovesAsDrawing, nullptr, MarkRectPlus};

constexpr uint16_t kFormMask = 0x000F;
constexpr int kTextForm = 15;

// Built from the table at compile time, so a new entry is found without being registered anywhere
// else.
constexpr scripts_internal::OpcodeIndex kIndex(kTtmOpcodes);

}  // namespace

// A listed opcode keeps its own rules and only the rest of the family falls back: 0xA304 is not
// listed, and 0xA304 & 0xF000 is 0xA000, so it gets the shared entry. Outside the family an
// unlisted opcode gives null, which callers must expect.
const TtmOpcodeInfo* ttm_internal::RulesOf(uint16_t opcode) {
    if (const TtmOpcodeInfo* entry = TtmFindOpcode(opcode)) return entry;
    return (opcode & kFamilyMask) == kDrawingFamily ? &kUnlistedDrawing : nullptr;
}

void ttm_internal::ReleaseRegion(TtmScript* script, int region) {
    if (!script || !RegionInRange(region) || !script->regions[region]) return;
    BigFree(script->regions[region]);
    // Marks the slot as empty, so a second release does nothing and the block is not freed twice.
    // The stored rectangle is left as it was.
    script->regions[region] = nullptr;
}

std::span<const TtmOpcodeInfo> TtmOpcodeTable() {
    return kTtmOpcodes;
}

const TtmOpcodeInfo* TtmFindOpcode(uint16_t opcode) {
    return kIndex.Find(opcode);
}

// Compares the whole name with case, one entry after another, and gives null for an unknown one.
// The "?" of unlisted drawings is not found, as that entry is not in the table.
const TtmOpcodeInfo* TtmFindMnemonic(const char* name) {
    for (const TtmOpcodeInfo& info : kTtmOpcodes) {
        if (std::strcmp(info.name, name) == 0) return &info;
    }
    return nullptr;
}

// Tells how to step over the operands, for unlisted opcodes too. The low four bits decide alone
// except for 15, where the table separates the data blocks: 0xAF1F is a data block, 0xF01F a text,
// and an unlisted opcode ending in 15 is taken as a text.
TtmForm TtmFormOf(uint16_t opcode) {
    const int form = opcode & kFormMask;
    if (form <= 7) return TtmForm::Words;
    if (form != kTextForm) return TtmForm::Invalid;
    const TtmOpcodeInfo* entry = TtmFindOpcode(opcode);
    return entry && entry->Has(kTtmDataBlock) ? TtmForm::DataBlock : TtmForm::Text;
}

// Needs no table entry: 0xB606 has 6 words. A result of 0 does not mean that nothing follows,
// since texts and data blocks give 0 as well; ask TtmFormOf first.
int TtmWordOperands(uint16_t opcode) {
    const int form = opcode & kFormMask;
    return form <= 7 ? form : 0;
}
