// Palettes: loading from "PAL:VGA:", the 9 slots, and applying to the current colour table.
#include "engine/graphics/palette.h"

#include <array>

#include "engine/archive/chunk_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"

namespace {

constexpr std::array<uint8_t, 64> kScale6To8 = [] {
    std::array<uint8_t, 64> table{};
    for (int v = 0; v < 63; v++) table[v] = static_cast<uint8_t>(4 * v);
    table[63] = 255;  // so that full intensity is full white, not 252
    return table;
}();

Palette* gSlots[kPaletteSlots] = {};
Palette* gApplied = nullptr;
ColorEntry* gTable = nullptr;  // the current colour table once a palette was applied

int SlotOf(const Palette* palette) {
    if (!palette) return -1;
    for (int i = 0; i < kPaletteSlots; i++)
        if (gSlots[i] == palette) return i;
    return -1;
}

}  // namespace

uint8_t PaletteScale6To8(uint8_t v) {
    return kScale6To8[v > 63 ? 63 : v];
}

Palette* PaletteLoad(ResStream stream) {
    int slot = -1;
    for (int i = 0; i < kPaletteSlots && slot < 0; i++)
        if (!gSlots[i]) slot = i;
    if (slot < 0 || !stream) return nullptr;
    if (ChunkFind(stream, "PAL:VGA:", 0) == kChunkNotFound) return nullptr;
    uint32_t size = ChunkSize(stream);
    auto* palette = static_cast<Palette*>(SmallCalloc(1, sizeof(Palette)));
    if (!palette) return nullptr;
    // A chunk too short for 16 colours leaves the missing components black.
    uint32_t read = 0;
    for (ColorEntry& e : palette->colors) {
        uint8_t* components[3] = {&e.red, &e.green, &e.blue};
        for (uint8_t* c : components) {
            int v = read < size ? ResGetc(stream) : -1;
            read++;
            *c = v < 0 ? 0 : PaletteScale6To8(static_cast<uint8_t>(v));
        }
    }
    gSlots[slot] = palette;
    return palette;
}

Palette* PaletteLoad(const char* name) {
    bool slotFree = false;
    for (Palette* p : gSlots) slotFree |= p == nullptr;
    if (!slotFree) return nullptr;
    ResStream stream = ChunkOpen(name);
    if (!stream) return nullptr;
    Palette* palette = PaletteLoad(stream);
    ChunkClose(stream);
    return palette;
}

Palette* PaletteApply(Palette* palette) {
    // The first apply, whatever its argument, replaces the built-in colours by a table of its own.
    if (!gTable) {
        gTable = static_cast<ColorEntry*>(SmallCalloc(kPaletteEntries, sizeof(ColorEntry)));
        if (!gTable) return nullptr;
        graphics_detail::SetColorTable(gTable);
    }
    if (!palette || SlotOf(palette) < 0) return nullptr;
    for (int i = 0; i < kPaletteEntries; i++) gTable[i] = palette->colors[i];
    gApplied = palette;
    return palette;
}

void PaletteFree(Palette* palette) {
    int slot = SlotOf(palette);
    if (slot < 0) return;
    SmallFree(gSlots[slot]);
    gSlots[slot] = nullptr;
    if (gApplied == palette) gApplied = nullptr;
}

Palette* AppliedPalette() {
    return gApplied;
}

void PaletteReset() {
    for (Palette*& p : gSlots) {
        SmallFree(p);
        p = nullptr;
    }
    gApplied = nullptr;
    graphics_detail::SetColorTable(nullptr);
    SmallFree(gTable);
    gTable = nullptr;
}
