// The frame-script instructions by name, and the one table that says how each behaves: its
// mnemonic (for the assembler, the disassembler and the trace), its operands, which offsets move
// it, whether a replay skips it, its effect and the rectangle it reports as drawn.
#pragma once

#include <cstdint>
#include <span>

// Every opcode the table lists. The low four bits of an opcode give its operand form: 0 to 7 words,
// 15 a text (or, for the two data blocks, a count of 4-byte groups and the groups).
enum class TtmOp : uint16_t {
    // control and state
    PageEnd = 0x0FF0,
    Sequence = 0x1111,
    Label = 0x1101,
    EndSequence = 0x0110,
    Jump = 0x1201,
    Call = 0x3003,
    Delay = 0x1021,
    RandomDelay = 0x2022,
    PermanentOn = 0x0500,
    PermanentOff = 0x0510,
    Colors = 0x2002,
    Clip = 0x4004,
    SelectSheet = 0x1051,
    SelectPalette = 0x1061,
    SelectFont = 0x1071,
    SelectRegion = 0x1121,
    Note = 0x1031,
    MirrorNext = 0x2012,
    // resources
    LoadScreen = 0xF01F,
    LoadSheet = 0xF02F,
    FreeSheet = 0x0080,
    LoadPalette = 0xF05F,
    FreePalette = 0x0070,
    LoadFont = 0xF04F,
    FreeFont = 0x0090,
    FreeRegion = 0x00C0,
    LoadTiled = 0xF08F,
    PanTiled = 0x2032,
    FreeTiled = 0x00E0,
    // layers
    CommitScene = 0x0020,
    CommitRect = 0x4204,
    CopyRect = 0xB606,
    MarkScene = 0x3103,
    ShowAndKeep = 0x4114,
    PaletteAndShow = 0x4124,
    // drawing
    Pixel = 0xA002,
    Line = 0xA0A4,
    FillRect = 0xA104,
    FrameRect = 0xA114,
    Circle = 0xA404,
    CircleB = 0xA424,
    Sprite = 0xA504,
    SpriteFlip = 0xA514,
    SpriteMirror = 0xA524,
    SpriteFlipMirror = 0xA534,
    Stretch = 0xA506,
    StretchFlip = 0xA516,
    StretchMirror = 0xA526,
    StretchFlipMirror = 0xA536,
    MarkSpriteArea = 0xA5A7,
    MarkRegion = 0xA601,
    DrawTiled = 0xA704,
    DrawNothing = 0xAF02,
    DataBlock1 = 0xAF1F,
    DataBlock2 = 0xAF2F,
    Text0 = 0xA204,
    Text1 = 0xA214,
    Text2 = 0xA224,
    Text3 = 0xA234,
    Text4 = 0xA244,
    Text5 = 0xA254,
    Text6 = 0xA264,
    Text7 = 0xA274,
    Text8 = 0xA284,
    ShowNothing = 0xA014,
    Show = 0xA024,
    ShowClose = 0xA034,
    ShowBlinds = 0xA044,
    SaveRegion = 0xA054,
    RestoreRegion = 0xA064,
    ShowStripsDown = 0xA074,
    ShowStripsUp = 0xA084,
    ShowOpen = 0xA094,
    ShowRect = 0xA0B5,
    // text lines and the credits roll
    SetText0 = 0xF10F,
    SetText1 = 0xF11F,
    SetText2 = 0xF12F,
    SetText3 = 0xF13F,
    SetText4 = 0xF14F,
    SetText5 = 0xF15F,
    SetText6 = 0xF16F,
    SetText7 = 0xF17F,
    SetText8 = 0xF18F,
    CreditsStart = 0xB000,
    CreditsRoll = 0xB013,
    // sound group
    Sound = 0xC051,
    Sound1301 = 0x1301,
    SoundName1 = 0xC01F,
    SoundName2 = 0xC02F,
    SoundC031 = 0xC031,
    SoundC041 = 0xC041,
    SoundC061 = 0xC061,
    Sound1311 = 0x1311,
    SoundC071 = 0xC071,
    SoundC081 = 0xC081,
    SoundC091 = 0xC091,
    SoundC0A1 = 0xC0A1,
    SoundC0B2 = 0xC0B2,
    SoundC0C2 = 0xC0C2,
    SoundC0D3 = 0xC0D3,
    SoundC0E3 = 0xC0E3,
    SoundC0F4 = 0xC0F4,
    SoundC102 = 0xC102,
    SoundCF01 = 0xCF01,
    SoundCF11 = 0xCF11,
    // accepted without effect
    Inert0010 = 0x0010,
    Inert1011 = 0x1011,
    Inert1041 = 0x1041,
    Inert0400 = 0x0400,
    Inert2302 = 0x2302,
    Inert2312 = 0x2312,
    Inert2322 = 0x2322,
    Inert2402 = 0x2402,
    Inert4136 = 0x4136,
    Inert4214 = 0x4214,
    Inert5005 = 0x5005,
};

constexpr uint16_t TtmWord(TtmOp op) {
    return static_cast<uint16_t>(op);
}

enum class TtmGroup : uint8_t { Control, Resource, Layer, Drawing, Text, Sound, Inert };

// The special rules of an instruction, as flags of its table entry.
enum TtmRule : uint16_t {
    kTtmOneShot = 1 << 0,         // the effect is skipped in a replay (its mark is not)
    kTtmEndsPage = 1 << 1,        // the page ends here
    kTtmStartsSequence = 1 << 2,  // the tag scan makes a sequence of its tag operand
    kTtmNamesTag = 1 << 3,        // a page starting with it is found by its tag
    kTtmDataBlock = 1 << 4,       // form 15 holds a count and that many 4-byte groups, no text
    kTtmNestedPoint = 1 << 5,     // the offset of a nested call moves a1, a2
    kTtmNestedSecond = 1 << 6,    // ... and a3, a4
    kTtmIslandPoint = 1 << 7,     // the island offset moves a1, a2
    kTtmIslandSecond = 1 << 8,    // ... and a3, a4
    kTtmUpsideDown = 1 << 9,      // sprite drawing: flip flag 1
    kTtmMirrored = 1 << 10,       // sprite drawing: flip flag 2
};

struct TtmOpcodeInfo {
    TtmOp opcode;
    const char* name;  // the mnemonic the assembler and the trace use
    uint8_t operands;  // word operands (low four bits of the opcode); 15 = text or data block
    TtmGroup group;
    uint16_t rules;     // TtmRule flags
    void (*handler)();  // the effect, working on the layer's state (null: none)
    void (*mark)();     // reports the drawn rectangle, in replays too (null: none)

    constexpr uint16_t word() const { return TtmWord(opcode); }
    constexpr bool Has(TtmRule rule) const { return (rules & rule) != 0; }
};

std::span<const TtmOpcodeInfo> TtmOpcodeTable();
// The entry of an opcode, or null when the table does not list it.
const TtmOpcodeInfo* TtmFindOpcode(uint16_t opcode);
const TtmOpcodeInfo* TtmFindMnemonic(const char* name);

// How the operands after an opcode are laid out.
enum class TtmForm : uint8_t {
    Words,      // low four bits 0-7: that many words
    Text,       // 15: a text ending with a zero byte, padded to an even length
    DataBlock,  // 15 for the data blocks: a word count N, then N x 4 bytes
    Invalid,    // 8-14: nothing after such an opcode can be stepped over
};
TtmForm TtmFormOf(uint16_t opcode);
// Word operands of the form Words (0 for the others).
int TtmWordOperands(uint16_t opcode);
