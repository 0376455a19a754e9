// Palettes: loading from "PAL:VGA:", the 9 slots, and applying to the current colour table.
#include "engine/graphics/palette.h"

#include <array>

#include "engine/archive/chunk_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"

using graphics_internal::Graphics;

namespace {

// Built at compile time: 62 gives 248, and only the last entry departs from four times its index.
constexpr std::array<uint8_t, 64> kScale6To8 = [] {
    std::array<uint8_t, 64> table{};
    for (int v = 0; v < 63; v++) table[v] = static_cast<uint8_t>(4 * v);
    table[63] = 255;  // so that full intensity is full white, not 252
    return table;
}();

// Compares pointers without reading through them; null, or a palette that holds no slot, gives -1.
int SlotOf(const Palette* palette) {
    if (!palette) return -1;
    for (int i = 0; i < kPaletteSlots; i++)
        if (Graphics.colors.slots[i] == palette) return i;
    return -1;
}

}  // namespace

// Values above 63 count as 63, which keeps the index inside the table: 200 gives 255.
uint8_t PaletteScale6To8(uint8_t v) {
    return kScale6To8[v > 63 ? 63 : v];
}

// Picks the first empty slot but fills it only after the colours are read, so a failure leaves the
// slots unchanged. The slot owns the palette until PaletteFree or PaletteReset releases it.
Palette* PaletteLoad(ResStream stream) {
    int slot = -1;
    for (int i = 0; i < kPaletteSlots && slot < 0; i++)
        if (!Graphics.colors.slots[i]) slot = i;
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
            // Once size bytes are taken the stream is not read again, so bytes after the chunk
            // never become colours. A size of 20 fills six entries and the red and green of the
            // seventh.
            int v = read < size ? ResGetc(stream) : -1;
            read++;
            *c = v < 0 ? 0 : PaletteScale6To8(static_cast<uint8_t>(v));
        }
    }
    Graphics.colors.slots[slot] = palette;
    return palette;
}

Palette* PaletteLoad(const char* name) {
    bool slotFree = false;
    // Checked before opening, so a full set of slots costs no file access.
    for (Palette* p : Graphics.colors.slots) slotFree |= p == nullptr;
    if (!slotFree) return nullptr;
    ResStream stream = ChunkOpen(name);
    if (!stream) return nullptr;
    Palette* palette = PaletteLoad(stream);
    ChunkClose(stream);
    return palette;
}

// Copies the colours instead of pointing at the palette, so they stay current even after that
// palette is freed.
Palette* PaletteApply(Palette* palette) {
    // The first apply, whatever its argument, replaces the built-in colours by a table of its own.
    ColorEntry*& table = Graphics.colors.ownTable;
    if (!table) {
        table = static_cast<ColorEntry*>(SmallCalloc(kPaletteEntries, sizeof(ColorEntry)));
        if (!table) return nullptr;
        graphics_internal::SetColorTable(table);
    }
    // Refused only after the table is in place; the applied palette stays as it was.
    if (!palette || SlotOf(palette) < 0) return nullptr;
    for (int i = 0; i < kPaletteEntries; i++) table[i] = palette->colors[i];
    Graphics.colors.applied = palette;
    return palette;
}

void PaletteFree(Palette* palette) {
    int slot = SlotOf(palette);
    if (slot < 0) return;
    SmallFree(Graphics.colors.slots[slot]);
    Graphics.colors.slots[slot] = nullptr;
    // Otherwise AppliedPalette would return freed memory.
    if (Graphics.colors.applied == palette) Graphics.colors.applied = nullptr;
}

Palette* AppliedPalette() {
    return Graphics.colors.applied;
}

void PaletteReset() {
    for (Palette*& p : Graphics.colors.slots) {
        SmallFree(p);
        p = nullptr;
    }
    Graphics.colors.applied = nullptr;
    // The switch comes before the free, or colour lookups could still read the released table.
    graphics_internal::SetColorTable(nullptr);
    SmallFree(Graphics.colors.ownTable);
    // Null makes the next PaletteApply allocate and install a new table.
    Graphics.colors.ownTable = nullptr;
}
