// The scene-script instruction words, their mnemonics and operand counts. The interpreter, the
// assembler, the disassembler and the trace all read this one table.
#include <cstring>

#include "engine/scripts/ads.h"

namespace {

constexpr AdsOpcodeInfo kAdsOpcodes[] = {
    {0x0001, "NOP", 0},
    {0x0005, "RERUN_POINT", 0},
    {0x1010, "WHILE_PAUSED", 2},
    {0x1020, "WHILE_NOT_PAUSED", 2},
    {0x1030, "WHILE_NOT_STARTED", 2},
    {0x1040, "WHILE_STARTED", 2},
    {0x1050, "WHILE_FINISHED", 2},
    {0x1060, "WHILE_NOT_PLAYING", 2},
    {0x1070, "WHILE_PLAYING", 2},
    {0x1080, "WHILE_COUNT_AT_MOST", 1},
    {0x1310, "IF_PAUSED", 2},
    {0x1320, "IF_NOT_PAUSED", 2},
    {0x1330, "IF_NOT_STARTED", 2},
    {0x1340, "IF_STARTED", 2},
    {0x1350, "IF_FINISHED", 2},
    {0x1360, "IF_NOT_PLAYING", 2},
    {0x1370, "IF_PLAYING", 2},
    {0x1380, "IF_VAR0_AT_MOST", 1},
    {0x1390, "IF_VAR0_AT_LEAST", 1},
    {0x13A0, "IF_VAR_AT_MOST", 1},
    {0x13A1, "IF_VAR_AT_MOST", 1},
    {0x13B0, "IF_VAR_AT_LEAST", 1},
    {0x13B1, "IF_VAR_AT_LEAST", 1},
    {0x13C0, "IF_VAR_EQUAL", 1},
    {0x13C1, "IF_VAR_EQUAL", 1},
    {0x1420, "AND", 0},
    {0x1430, "OR", 0},
    {0x1500, "ELSE", 0},
    {0x1510, "END_IF", 0},
    {0x1520, "END_WHILE", 0},
    {0x2000, "PLAY_FROM_START", 4},
    {0x2005, "PLAY", 4},
    {0x2010, "STOP", 3},
    {0x2015, "PAUSE", 3},
    {0x2020, "RESET", 3},
    {0x3010, "RANDOM", 0},
    {0x3020, "RANDOM_NOTHING", 1},
    {0x30FF, "END_RANDOM", 0},
    {0x4000, "DRAW_LAST", 3},
    {0x4010, "DRAW_FIRST", 3},
    {0xF000, "END_SCENE", 0},
    {0xF010, "STOP_SCENE", 1},
    {0xF200, "START_SCENE", 1},
    {0xF210, "RESTART_SCENE", 1},
    {0xFFFF, "END", 0},
};

}  // namespace

std::span<const AdsOpcodeInfo> AdsOpcodeTable() {
    return kAdsOpcodes;
}

const AdsOpcodeInfo* AdsFindOpcode(uint16_t word) {
    for (const AdsOpcodeInfo& info : kAdsOpcodes) {
        if (info.opcode == word) return &info;
    }
    return nullptr;
}

const AdsOpcodeInfo* AdsFindMnemonic(const char* name) {
    for (const AdsOpcodeInfo& info : kAdsOpcodes) {
        if (std::strcmp(info.name, name) == 0) return &info;
    }
    return nullptr;
}

int AdsInstructionWords(uint16_t word) {
    const AdsOpcodeInfo* info = AdsFindOpcode(word);
    return info ? 1 + info->operands : 1;
}
