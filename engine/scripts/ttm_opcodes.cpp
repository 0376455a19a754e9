// The frame-script instructions: one handler per opcode and the table that names them. The page
// runner (ttm_interpreter.cpp) has already read the operands into TtmState().a[1..7] or its text
// buffer and added the nesting and island offsets.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/base/memory_blocks.h"
#include "engine/base/random.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"
#include "engine/scripts/ttm_internal.h"

using namespace ttm_internal;

namespace {

TtmInterpreterState& St() {
    return TtmState();
}
int16_t A(int i) {
    return TtmState().a[i];
}

// ---- control and state ------------------------------------------------------------------------

void OpEndSequence() {
    St().sequenceEnded = true;
}

void OpJump() {
    St().jumpPage = TtmFindTag(A(1));
}

void OpCall() {
    TtmInterpreterState& st = St();
    const int16_t x = A(1), y = A(2), tag = A(3);
    if (st.depth >= kMaxNesting || CallBudget() <= 0) {
        Trace("Nested call to tag %d is too deep\n", tag);
        return;
    }
    CallBudget()--;
    st.depth++;
    st.nestX = x;
    st.nestY = y;
    const bool endedBefore = st.sequenceEnded;
    const int16_t page = TtmFindTag(tag);
    TtmScript* script = Script();
    if (page >= 0 && script && script->pageTable[page]) RunPage(script, page);
    if (!endedBefore && st.sequenceEnded) st.sequenceEnded = false;
    st.depth--;
}

void OpDelay() {
    St().pageDelay = A(1);
}

void OpRandomDelay() {
    const int16_t low = A(1), high = A(2);
    // An empty range (high not above low) gives low itself and draws no random word.
    if (high <= low) {
        St().pageDelay = low;
        return;
    }
    const uint16_t span = static_cast<uint16_t>(high - low);
    St().pageDelay = static_cast<int16_t>(low + RandomWord() % span);
}

void OpPermanentOn() {
    Draw.permanentDrawing = true;
}
void OpPermanentOff() {
    Draw.permanentDrawing = false;
}

void OpColors() {
    TtmSequence& seq = Sequence();
    seq.foreground = static_cast<uint8_t>(A(1) & 0xFF);
    seq.background = static_cast<uint8_t>(A(2) & 0xFF);
    ApplyColors(seq);
}

void OpClip() {
    TtmSequence& seq = Sequence();
    seq.clipLeft = A(1);
    seq.clipTop = A(2);
    seq.clipRight = A(3);
    seq.clipBottom = A(4);
    seq.clipOn = 1;
    ApplyClip(seq);
}

void OpSelectSheet() {
    Sequence().sheetSlot = A(1);
}

void OpSelectPalette() {
    Sequence().paletteSlot = A(1);
    if (St().replay) return;
    Palette** slot = PaletteSlot(Script(), A(1));
    St().pendingPalette = slot ? *slot : nullptr;
}

void OpSelectFont() {
    Sequence().fontSlot = A(1);
    int16_t* slot = FontSlot(Script(), A(1));
    DialogFontSelect(slot ? *slot : 0);
}

void OpSelectRegion() {
    Sequence().regionSlot = A(1);
}
void OpNote() {
    Sequence().note = A(1);
}

void OpMirrorNext() {
    if (!St().replay) St().mirrorRequest = true;
}

// ---- resources --------------------------------------------------------------------------------

void OpLoadScreen() {
    Draw.target = Surface::Composite;
    ScreenLoad(St().text);
    CommitWholeScene();
}

void OpLoadSheet() {
    TtmInterpreterState& st = St();
    const bool mirrored = st.mirrorRequest;
    st.mirrorRequest = false;
    SpriteSheet** slot = SheetSlot(Script(), Sequence().sheetSlot);
    if (!slot) {
        Trace("Unable to load bitmap file %s\n", st.text);
        return;
    }
    ReleaseSheetSlot(slot);
    if (IsWalkingSheetName(st.text)) {
        *slot = WalkingSheetMarker();
        return;
    }
    *slot = SheetLoad(st.text, mirrored);
    if (!*slot) Trace("Unable to load bitmap file %s\n", st.text);
}

void OpFreeSheet() {
    ReleaseSheetSlot(SheetSlot(Script(), Sequence().sheetSlot));
}

void OpLoadPalette() {
    Palette** slot = PaletteSlot(Script(), Sequence().paletteSlot);
    if (!slot) return;
    ReleasePaletteSlot(slot);
    *slot = PaletteLoad(St().text);
    St().pendingPalette = *slot;
}

void OpFreePalette() {
    ReleasePaletteSlot(PaletteSlot(Script(), Sequence().paletteSlot));
}

void OpLoadFont() {
    int16_t* slot = FontSlot(Script(), Sequence().fontSlot);
    const int font = DialogFontGet(St().text);
    if (slot) *slot = static_cast<int16_t>(font);
}

void OpFreeFont() {
    int16_t* slot = FontSlot(Script(), Sequence().fontSlot);
    if (slot) *slot = 0;
}

void OpFreeRegion() {
    ReleaseRegion(Script(), Sequence().regionSlot);
}

void OpLoadTiled() {
    St().tiledPictureLoaded = TiledPictureLoad(St().text);
}

void OpPanTiled() {
    if (St().tiledPictureLoaded) TiledPicturePan(A(1), A(2));
}

void OpFreeTiled() {
    if (!St().tiledPictureLoaded) return;
    TiledPictureFree();
    St().tiledPictureLoaded = false;
}

// ---- layers -----------------------------------------------------------------------------------

void ShowWholeComposite() {
    Draw.source = Surface::Composite;
    Draw.target = Surface::Front;
    CopyRect(0, 0, kSceneWidth, kSceneHeight);
    Draw.source = Surface::Composite;
    Draw.target = Surface::Composite;
}

void ApplyPendingNow() {
    if (St().pendingPalette) PaletteApply(St().pendingPalette);
}

void OpCommitScene() {
    CommitWholeScene();
}

void OpCommitRect() {
    CommitToBackground(A(1), A(2), A(3), A(4));
    QueueUpdate(A(1), A(2), A(3), A(4), Surface::Composite, Surface::Front, 0);
}

void OpCopyRect() {
    Draw.source = SurfaceFromScriptNumber(A(5));
    Draw.target = SurfaceFromScriptNumber(A(6));
    CopyRect(A(1), A(2), A(3), A(4));
    Draw.source = Surface::Composite;
    Draw.target = Surface::Composite;
}

void OpMarkScene() {
    Mark(0, 0, kSceneWidth, kSceneHeight);
}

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
    Mark(A(1), A(2), A(3) + 8, A(4) + 2);
}

void OpPixel() {
    DrawPixel(A(1), A(2), Draw.colors.foreground);
}
void MarkPixel() {
    Mark(A(1), A(2), 8, 1);
}

void OpLine() {
    DrawLine(A(1), A(2), A(3), A(4));
}
void MarkLine() {
    const int x1 = A(1), y1 = A(2), x2 = A(3), y2 = A(4);
    Mark(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, std::abs(x1 - x2) + 8, std::abs(y1 - y2) + 2);
}

// The two rectangle instructions choose filling for their own call only.
template <bool Fill>
void OpRect() {
    const bool fill = Draw.fill;
    Draw.fill = Fill;
    DrawRect(A(1), A(2), A(3), A(4));
    Draw.fill = fill;
}

int CircleRadius() {
    const int h = A(4);
    return h >= 0 ? h / 2 : -((1 - h) / 2);  // rounded down
}
void OpCircle() {
    const int r = CircleRadius();
    DrawCircle(r, A(1) + r, A(2) + r);
}
void MarkCircle() {
    Mark(A(1) - 20, A(2), A(3) + 48, A(4) + 1);
}

const Sprite* OperandSprite() {
    return SheetSprite(SheetInSlot(Script(), A(4)), A(3));
}
int FlipFlags() {
    return (St().opcode >> 4) & 3;
}

void OpSprite() {
    if (const Sprite* sprite = OperandSprite()) SpriteDraw(sprite, A(1), A(2), FlipFlags());
}
void MarkSprite() {
    if (const Sprite* sprite = OperandSprite()) {
        Mark(A(1), A(2), std::abs(sprite->width), sprite->height + 2);
    }
}

void OpStretch() {
    if (const Sprite* sprite = OperandSprite()) {
        SpriteDrawStretched(sprite, A(1), A(2), FlipFlags(), A(5), A(6));
    }
}
void MarkStretch() {
    if (OperandSprite()) Mark(A(1), A(2), A(5), A(6));
}

void MarkSpriteArea() {
    Mark(A(1), A(2), A(5) - A(1), A(6) - A(2));
}

void MarkRegion() {
    TtmScript* script = Script();
    const int r = A(1);
    if (!script || !RegionInRange(r) || !script->regions[r]) return;
    Mark(script->regionX[r], script->regionY[r], script->regionW[r], script->regionH[r]);
}

void OpDrawTiled() {
    if (St().tiledPictureLoaded) TiledPictureDraw(A(1), A(2), A(3), A(4));
}
void MarkTiled() {
    if (St().tiledPictureLoaded) Mark(A(1), A(2), A(3), A(4));
}

void MarkScene() {
    Mark(0, 0, kSceneWidth, kSceneHeight);
}

template <int Line>
void OpTextLine() {
    DrawTextLine(St().textLines[Line], A(1), A(2));
}

// The one-shot rectangle instructions run only on a rectangle inside the scene.
bool RectInScene() {
    const int x = A(1), y = A(2), w = A(3), h = A(4);
    return w > 0 && h > 0 && x + w <= kSceneWidth && y + h <= kSceneHeight;
}

template <void (*Effect)(int, int, int, int)>
void OpTransition() {
    if (RectInScene()) Effect(A(1), A(2), A(3), A(4));
}

void OpSaveRegion() {
    if (!RectInScene()) return;
    TtmScript* script = Script();
    if (!script) return;
    const int x = A(1), y = A(2), w = A(3), h = A(4);
    script->regionX[0] = static_cast<int16_t>(x);
    script->regionY[0] = static_cast<int16_t>(y);
    script->regionW[0] = static_cast<int16_t>(w);
    script->regionH[0] = static_cast<int16_t>(h);
    ReleaseRegion(script, 0);
    const uint32_t bytes = RegionBytes(w, h);
    if (bytes == 0) return;
    void* block = BigAlloc(bytes, 0);
    if (!block) return;
    script->regions[0] = static_cast<uint8_t*>(block);
    Draw.source = Surface::Composite;
    SaveRegion(block, x, y, w, h);
}

void OpRestoreRegion() {
    if (!RectInScene()) return;
    TtmScript* script = Script();
    if (!script || !script->regions[0]) return;
    Draw.target = Surface::Composite;
    RestoreRegion(script->regions[0], script->regionX[0], script->regionY[0], script->regionW[0],
                  script->regionH[0]);
}

void OpShowRect() {
    if (RectInScene()) ShowRect(A(1), A(2), A(3), A(4));
}

// ---- text lines and the credits roll ----------------------------------------------------------

template <int Line>
void OpSetTextLine() {
    TtmInterpreterState& st = St();
    // Longer texts are cut to the 40 characters a line holds.
    const size_t length = strnlen(st.text, kTtmTextLineChars);
    std::memcpy(st.textLines[Line], st.text, length);
    st.textLines[Line][length] = 0;
    for (int k = Line + 1; k < kTtmTextLines; ++k) st.textLines[k][0] = 0;
}

void OpCreditsStart() {
    TtmInterpreterState& st = St();
    st.creditScroll = 0;
    st.creditWidest = 0;
    const SpriteSheet* sheet = SheetInSlot(Script(), Sequence().sheetSlot);
    for (int i = 0; i < SheetCount(sheet); ++i) {
        const Sprite* sprite = SheetSprite(sheet, i);
        if (sprite && sprite->width > st.creditWidest) st.creditWidest = sprite->width;
    }
}

void OpCreditsRoll() {
    TtmInterpreterState& st = St();
    const int gap = A(1), step = A(2), x = A(3);
    const SpriteSheet* sheet = SheetInSlot(Script(), Sequence().sheetSlot);
    int y = kSceneHeight - st.creditScroll;
    bool drew = false;
    for (int i = 0; i < SheetCount(sheet); ++i) {
        if (y > kSceneHeight) break;
        const Sprite* sprite = SheetSprite(sheet, i);
        if (!sprite) break;
        if (y > -st.creditWidest) {
            SpriteDraw(sprite, x, y, 0);
            Mark(x, y, sprite->width, sprite->height);
            drew = true;
        }
        y += gap + sprite->height;
    }
    st.creditScroll = static_cast<int16_t>(st.creditScroll + step);
    if (!drew) st.sequenceEnded = true;
}

// ---- sound group ------------------------------------------------------------------------------

void OpSound() {
    PlaySoundThroughHook(A(1));
}

void OpSoundName() {
    TtmInterpreterState& st = St();
    const size_t length = strnlen(st.text, sizeof st.soundName - 1);
    std::memcpy(st.soundName, st.text, length);
    st.soundName[length] = 0;
}

// ---- accepted without effect ------------------------------------------------------------------

void OpKeepNote0010() {
    St().note0010 = A(1);
}

using G = TtmGroup;

constexpr TtmOpcodeInfo kTtmOpcodes[] = {
    // control and state
    {0x0FF0, "PAGE_END", 0, false, G::Control, nullptr, nullptr},
    {0x1111, "SEQUENCE", 1, false, G::Control, nullptr, nullptr},
    {0x1101, "LABEL", 1, false, G::Control, nullptr, nullptr},
    {0x0110, "END_SEQUENCE", 0, false, G::Control, OpEndSequence, nullptr},
    {0x1201, "JUMP", 1, false, G::Control, OpJump, nullptr},
    {0x3003, "CALL", 3, false, G::Control, OpCall, nullptr},
    {0x1021, "DELAY", 1, false, G::Control, OpDelay, nullptr},
    {0x2022, "RANDOM_DELAY", 2, true, G::Control, OpRandomDelay, nullptr},
    {0x0500, "PERMANENT_ON", 0, false, G::Control, OpPermanentOn, nullptr},
    {0x0510, "PERMANENT_OFF", 0, false, G::Control, OpPermanentOff, nullptr},
    {0x2002, "COLORS", 2, false, G::Control, OpColors, nullptr},
    {0x4004, "CLIP", 4, false, G::Control, OpClip, nullptr},
    {0x1051, "SELECT_SHEET", 1, false, G::Control, OpSelectSheet, nullptr},
    {0x1061, "SELECT_PALETTE", 1, false, G::Control, OpSelectPalette, nullptr},
    {0x1071, "SELECT_FONT", 1, false, G::Control, OpSelectFont, nullptr},
    {0x1121, "SELECT_REGION", 1, false, G::Control, OpSelectRegion, nullptr},
    {0x1031, "NOTE", 1, false, G::Control, OpNote, nullptr},
    {0x2012, "MIRROR_NEXT", 2, false, G::Control, OpMirrorNext, nullptr},
    // resources
    {0xF01F, "LOAD_SCREEN", 15, true, G::Resource, OpLoadScreen, nullptr},
    {0xF02F, "LOAD_SHEET", 15, true, G::Resource, OpLoadSheet, nullptr},
    {0x0080, "FREE_SHEET", 0, true, G::Resource, OpFreeSheet, nullptr},
    {0xF05F, "LOAD_PALETTE", 15, true, G::Resource, OpLoadPalette, nullptr},
    {0x0070, "FREE_PALETTE", 0, true, G::Resource, OpFreePalette, nullptr},
    {0xF04F, "LOAD_FONT", 15, true, G::Resource, OpLoadFont, nullptr},
    {0x0090, "FREE_FONT", 0, true, G::Resource, OpFreeFont, nullptr},
    {0x00C0, "FREE_REGION", 0, true, G::Resource, OpFreeRegion, nullptr},
    {0xF08F, "LOAD_TILED", 15, true, G::Resource, OpLoadTiled, nullptr},
    {0x2032, "PAN_TILED", 2, true, G::Resource, OpPanTiled, nullptr},
    {0x00E0, "FREE_TILED", 0, true, G::Resource, OpFreeTiled, nullptr},
    // layers
    {0x0020, "COMMIT_SCENE", 0, true, G::Layer, OpCommitScene, nullptr},
    {0x4204, "COMMIT_RECT", 4, true, G::Layer, OpCommitRect, nullptr},
    {0xB606, "COPY_RECT", 6, true, G::Layer, OpCopyRect, nullptr},
    {0x3103, "MARK_SCENE", 3, true, G::Layer, OpMarkScene, nullptr},
    {0x4114, "SHOW_AND_KEEP", 4, true, G::Layer, OpShowAndKeep, nullptr},
    {0x4124, "PALETTE_AND_SHOW", 4, true, G::Layer, OpPaletteAndShow, nullptr},
    // drawing
    {0xA002, "PIXEL", 2, false, G::Drawing, OpPixel, MarkPixel},
    {0xA0A4, "LINE", 4, false, G::Drawing, OpLine, MarkLine},
    {0xA104, "FILL_RECT", 4, false, G::Drawing, OpRect<true>, MarkRectPlus},
    {0xA114, "FRAME_RECT", 4, false, G::Drawing, OpRect<false>, MarkRectPlus},
    {0xA404, "CIRCLE", 4, false, G::Drawing, OpCircle, MarkCircle},
    {0xA424, "CIRCLE_B", 4, false, G::Drawing, OpCircle, MarkCircle},
    {0xA504, "SPRITE", 4, false, G::Drawing, OpSprite, MarkSprite},
    {0xA514, "SPRITE_FLIP", 4, false, G::Drawing, OpSprite, MarkSprite},
    {0xA524, "SPRITE_MIRROR", 4, false, G::Drawing, OpSprite, MarkSprite},
    {0xA534, "SPRITE_FLIP_MIRROR", 4, false, G::Drawing, OpSprite, MarkSprite},
    {0xA506, "STRETCH", 6, false, G::Drawing, OpStretch, MarkStretch},
    {0xA516, "STRETCH_FLIP", 6, false, G::Drawing, OpStretch, MarkStretch},
    {0xA526, "STRETCH_MIRROR", 6, false, G::Drawing, OpStretch, MarkStretch},
    {0xA536, "STRETCH_FLIP_MIRROR", 6, false, G::Drawing, OpStretch, MarkStretch},
    {0xA5A7, "MARK_SPRITE_AREA", 7, false, G::Drawing, nullptr, MarkSpriteArea},
    {0xA601, "MARK_REGION", 1, false, G::Drawing, nullptr, MarkRegion},
    {0xA704, "DRAW_TILED", 4, false, G::Drawing, OpDrawTiled, MarkTiled},
    {0xAF02, "DRAW_NOTHING", 2, false, G::Drawing, nullptr, nullptr},
    {0xAF1F, "DATA_BLOCK_1", 15, false, G::Drawing, nullptr, MarkScene},
    {0xAF2F, "DATA_BLOCK_2", 15, false, G::Drawing, nullptr, MarkScene},
    {0xA204, "TEXT_0", 4, false, G::Drawing, OpTextLine<0>, MarkRectPlus},
    {0xA214, "TEXT_1", 4, false, G::Drawing, OpTextLine<1>, MarkRectPlus},
    {0xA224, "TEXT_2", 4, false, G::Drawing, OpTextLine<2>, MarkRectPlus},
    {0xA234, "TEXT_3", 4, false, G::Drawing, OpTextLine<3>, MarkRectPlus},
    {0xA244, "TEXT_4", 4, false, G::Drawing, OpTextLine<4>, MarkRectPlus},
    {0xA254, "TEXT_5", 4, false, G::Drawing, OpTextLine<5>, MarkRectPlus},
    {0xA264, "TEXT_6", 4, false, G::Drawing, OpTextLine<6>, MarkRectPlus},
    {0xA274, "TEXT_7", 4, false, G::Drawing, OpTextLine<7>, MarkRectPlus},
    {0xA284, "TEXT_8", 4, false, G::Drawing, OpTextLine<8>, MarkRectPlus},
    {0xA014, "SHOW_NOTHING", 4, true, G::Drawing, nullptr, MarkRectPlus},
    {0xA024, "SHOW", 4, true, G::Drawing, OpTransition<TransitionShow>, MarkRectPlus},
    {0xA034, "SHOW_CLOSE", 4, true, G::Drawing, OpTransition<TransitionClose>, MarkRectPlus},
    {0xA044, "SHOW_BLINDS", 4, true, G::Drawing, OpTransition<TransitionBlinds>, MarkRectPlus},
    {0xA054, "SAVE_REGION", 4, true, G::Drawing, OpSaveRegion, MarkRectPlus},
    {0xA064, "RESTORE_REGION", 4, true, G::Drawing, OpRestoreRegion, MarkRectPlus},
    {0xA074, "SHOW_STRIPS_DOWN", 4, true, G::Drawing, OpTransition<TransitionStripsDown>,
     MarkRectPlus},
    {0xA084, "SHOW_STRIPS_UP", 4, true, G::Drawing, OpTransition<TransitionStripsUp>, MarkRectPlus},
    {0xA094, "SHOW_OPEN", 4, true, G::Drawing, OpTransition<TransitionOpen>, MarkRectPlus},
    {0xA0B5, "SHOW_RECT", 5, true, G::Drawing, OpShowRect, MarkRectPlus},
    // text lines and the credits roll
    {0xF10F, "SET_TEXT_0", 15, false, G::Text, OpSetTextLine<0>, nullptr},
    {0xF11F, "SET_TEXT_1", 15, false, G::Text, OpSetTextLine<1>, nullptr},
    {0xF12F, "SET_TEXT_2", 15, false, G::Text, OpSetTextLine<2>, nullptr},
    {0xF13F, "SET_TEXT_3", 15, false, G::Text, OpSetTextLine<3>, nullptr},
    {0xF14F, "SET_TEXT_4", 15, false, G::Text, OpSetTextLine<4>, nullptr},
    {0xF15F, "SET_TEXT_5", 15, false, G::Text, OpSetTextLine<5>, nullptr},
    {0xF16F, "SET_TEXT_6", 15, false, G::Text, OpSetTextLine<6>, nullptr},
    {0xF17F, "SET_TEXT_7", 15, false, G::Text, OpSetTextLine<7>, nullptr},
    {0xF18F, "SET_TEXT_8", 15, false, G::Text, OpSetTextLine<8>, nullptr},
    {0xB000, "CREDITS_START", 0, true, G::Text, OpCreditsStart, nullptr},
    {0xB013, "CREDITS_ROLL", 3, false, G::Text, OpCreditsRoll, nullptr},
    // sound group: one-shot as a whole
    {0xC051, "SOUND", 1, true, G::Sound, OpSound, nullptr},
    {0x1301, "SOUND_1301", 1, true, G::Sound, OpSound, nullptr},
    {0xC01F, "SOUND_NAME_1", 15, true, G::Sound, OpSoundName, nullptr},
    {0xC02F, "SOUND_NAME_2", 15, true, G::Sound, OpSoundName, nullptr},
    {0xC031, "SOUND_C031", 1, true, G::Sound, nullptr, nullptr},
    {0xC041, "SOUND_C041", 1, true, G::Sound, nullptr, nullptr},
    {0xC061, "SOUND_C061", 1, true, G::Sound, nullptr, nullptr},
    {0x1311, "SOUND_1311", 1, true, G::Sound, nullptr, nullptr},
    {0xC071, "SOUND_C071", 1, true, G::Sound, nullptr, nullptr},
    {0xC081, "SOUND_C081", 1, true, G::Sound, nullptr, nullptr},
    {0xC091, "SOUND_C091", 1, true, G::Sound, nullptr, nullptr},
    {0xC0A1, "SOUND_C0A1", 1, true, G::Sound, nullptr, nullptr},
    {0xC0B2, "SOUND_C0B2", 2, true, G::Sound, nullptr, nullptr},
    {0xC0C2, "SOUND_C0C2", 2, true, G::Sound, nullptr, nullptr},
    {0xC0D3, "SOUND_C0D3", 3, true, G::Sound, nullptr, nullptr},
    {0xC0E3, "SOUND_C0E3", 3, true, G::Sound, nullptr, nullptr},
    {0xC0F4, "SOUND_C0F4", 4, true, G::Sound, nullptr, nullptr},
    {0xC102, "SOUND_C102", 2, true, G::Sound, nullptr, nullptr},
    {0xCF01, "SOUND_CF01", 1, true, G::Sound, nullptr, nullptr},
    {0xCF11, "SOUND_CF11", 1, true, G::Sound, nullptr, nullptr},
    // accepted without effect
    {0x0010, "INERT_0010", 0, false, G::Inert, nullptr, nullptr},
    {0x1011, "INERT_1011", 1, false, G::Inert, nullptr, nullptr},
    {0x1041, "INERT_1041", 1, false, G::Inert, OpKeepNote0010, nullptr},
    {0x0400, "INERT_0400", 0, false, G::Inert, nullptr, nullptr},
    {0x2302, "INERT_2302", 2, false, G::Inert, nullptr, nullptr},
    {0x2312, "INERT_2312", 2, false, G::Inert, nullptr, nullptr},
    {0x2322, "INERT_2322", 2, false, G::Inert, nullptr, nullptr},
    {0x2402, "INERT_2402", 2, false, G::Inert, nullptr, nullptr},
    {0x4136, "INERT_4136", 6, false, G::Inert, nullptr, nullptr},
    {0x4214, "INERT_4214", 4, false, G::Inert, nullptr, nullptr},
    {0x5005, "INERT_5005", 5, false, G::Inert, nullptr, nullptr},
};

}  // namespace

void ttm_internal::ReleaseRegion(TtmScript* script, int region) {
    if (!script || !RegionInRange(region) || !script->regions[region]) return;
    BigFree(script->regions[region]);
    script->regions[region] = nullptr;
}

std::span<const TtmOpcodeInfo> TtmOpcodeTable() {
    return kTtmOpcodes;
}

const TtmOpcodeInfo* TtmFindOpcode(uint16_t opcode) {
    // Every instruction of every page goes through here: one table entry number per opcode.
    static const auto* index = [] {
        static uint8_t entries[0x10000];
        for (uint8_t& e : entries) e = 0xFF;
        for (size_t i = 0; i < std::size(kTtmOpcodes); ++i) {
            entries[kTtmOpcodes[i].opcode] = static_cast<uint8_t>(i);
        }
        return entries;
    }();
    const uint8_t entry = index[opcode];
    return entry == 0xFF ? nullptr : &kTtmOpcodes[entry];
}

const TtmOpcodeInfo* TtmFindMnemonic(const char* name) {
    for (const TtmOpcodeInfo& info : kTtmOpcodes) {
        if (std::strcmp(info.name, name) == 0) return &info;
    }
    return nullptr;
}
