// Loading frame scripts: the code is unpacked once into one block, the page table gives each
// page's start, and the tag scan makes one sequence record per sequence-start instruction.
#include <new>

#include "engine/archive/chunk_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/archive/resource_stream.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/packed_code.h"
#include "engine/scripts/ttm.h"
#include "engine/scripts/ttm_internal.h"

namespace {

TtmScript* g_scripts = nullptr;
TtmSequence* g_sequences = nullptr;
TtmScript* g_current = nullptr;

uint16_t ReadWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

template <typename T>
T* NewRecord() {
    void* block = BigAlloc(sizeof(T), kBigZeroFill);
    return block ? new (block) T{} : nullptr;
}

template <typename T>
void DeleteRecord(T* record) {
    if (!record) return;
    record->~T();
    BigFree(record);
}

void AppendScript(TtmScript* script) {
    if (!g_scripts) {
        g_scripts = script;
        return;
    }
    TtmScript* last = g_scripts;
    while (last->next) last = last->next;
    last->next = script;
}

void AppendSequence(TtmSequence* sequence) {
    if (!g_sequences) {
        g_sequences = sequence;
        return;
    }
    TtmSequence* last = g_sequences;
    while (last->next) last = last->next;
    last->next = sequence;
}

void UnloadScript(TtmScript* script) {
    using namespace ttm_internal;
    TtmInterpreterState& st = TtmState();
    if (st.tiledPictureLoaded) {
        TiledPictureFree();
        st.tiledPictureLoaded = false;
    }
    for (int16_t& font : script->fonts) {
        if (font) DialogFontRelease(font);
        font = 0;
    }
    for (SpriteSheet*& sheet : script->sheets) ReleaseSheetSlot(&sheet);
    for (Palette*& palette : script->palettes) ReleasePaletteSlot(&palette);
    for (int r = 0; r < kTtmRegionSlots; ++r) ReleaseRegion(script, r);
    BigFree(script->pageTable);
    script->pageTable = nullptr;
    BigFree(script->code);
    script->code = nullptr;
    script->codeEnd = nullptr;

    TtmScript** link = &g_scripts;
    while (*link && *link != script) link = &(*link)->next;
    if (*link) *link = script->next;
    if (g_current == script) g_current = nullptr;
    DeleteRecord(script);
}

}  // namespace

TtmScript* TtmScriptList() {
    return g_scripts;
}
TtmSequence* TtmSequenceList() {
    return g_sequences;
}
TtmScript* TtmCurrentScript() {
    return g_current;
}

void TtmSetLists(TtmScript* scripts, TtmSequence* sequences) {
    g_scripts = scripts;
    g_sequences = sequences;
    g_current = nullptr;
}

int TtmLoad(const char* name) {
    ResStream stream = ChunkOpen(name);
    if (!stream) return -1;

    uint16_t pageCount = kTtmDefaultPageCount;
    if (ChunkFind(stream, "PAG:", 0) != kChunkNotFound) {
        uint8_t bytes[2];
        if (ResRead(bytes, 1, 2, stream) == 2) pageCount = ReadWord(bytes);
    }
    if (ChunkFind(stream, "TT3:", 0) == kChunkNotFound) {
        ChunkClose(stream);
        return -1;
    }
    uint8_t* code = nullptr;
    uint32_t size = 0;
    const bool read = script_internal::UnpackCode(stream, &code, &size);
    ChunkClose(stream);
    if (!read) return -1;
    if (size == 0) {  // an empty code is no code: the script has no pages to scan or run
        BigFree(code);
        code = nullptr;
    }

    TtmScript* script = NewRecord<TtmScript>();
    if (!script) {
        BigFree(code);
        return -1;
    }
    AppendScript(script);
    g_current = script;
    script->pageCount = pageCount;
    script->code = code;
    script->codeEnd = code ? code + size - 1 : nullptr;
    // A script whose page table cannot be had stays in the list without one: it is never scanned
    // or run, and is unloaded like any other.
    script->pageTable = static_cast<uint8_t**>(
        BigAlloc(sizeof(uint8_t*) * (static_cast<uint32_t>(pageCount) + 1), kBigZeroFill));
    if (!script->pageTable) return -1;
    script->id = 0;
    return 1;
}

bool TtmSelect(int16_t id) {
    g_current = nullptr;
    for (TtmScript* s = g_scripts; s; s = s->next) {
        if (s->id == id) {
            g_current = s;
            return true;
        }
    }
    return false;
}

int TtmScanTags(int16_t id) {
    if (!TtmSelect(id)) return 0;
    TtmScript* script = g_current;
    if (!script->code || !script->pageTable) return 0;
    uint8_t** table = script->pageTable;
    const int pageCount = script->pageCount;
    for (int i = 0; i <= pageCount; ++i) table[i] = nullptr;

    uint8_t* p = script->code;
    uint8_t* const end = script->codeEnd + 1;
    // The entry after the last page stays empty: with no pages at all not even page 0 has one,
    // but the walk still makes the sequences.
    if (pageCount > 0) table[0] = p;
    int page = 0;
    int16_t pageEnds = 0;
    while (end - p >= 2) {
        const uint16_t op = ReadWord(p);
        p += 2;
        const int form = op & 15;
        if (op == 0x0FF0) {
            pageEnds++;
            page++;
            if (page == pageCount) return 1;
            if (page < pageCount && p < end) table[page] = p;
        } else if (form == 1) {
            if (end - p < 2) return 0;
            if (op == 0x1111) {
                if (TtmSequence* seq = NewRecord<TtmSequence>()) {
                    seq->scriptId = id;
                    seq->tag = static_cast<int16_t>(ReadWord(p));
                    seq->startPage = pageEnds;
                    seq->currentPage = pageEnds;
                    seq->nextPage = 0;
                    seq->lastPageRun = -1;
                    AppendSequence(seq);
                }
            }
            p += 2;
        } else if (form <= 7) {
            if (end - p < 2 * form) return 0;
            p += 2 * form;
        } else if (form == 15 && (op == 0xAF1F || op == 0xAF2F)) {
            if (end - p < 2) return 0;
            const ptrdiff_t skip = 2 + 4 * static_cast<ptrdiff_t>(ReadWord(p));
            if (end - p < skip) return 0;
            p += skip;
        } else if (form == 15) {
            uint8_t* q = p;
            while (q < end && *q) ++q;
            if (q == end) return 0;
            const ptrdiff_t field = ((q - p) + 2) & ~static_cast<ptrdiff_t>(1);
            if (end - p < field) return 0;
            p += field;
        } else {
            return -1;
        }
    }
    return 0;
}

void TtmUnload(int16_t id) {
    if (!TtmSelect(id)) return;
    UnloadScript(g_current);
}

void TtmUnloadAll() {
    while (g_scripts) UnloadScript(g_scripts);
    while (g_sequences) {
        TtmSequence* next = g_sequences->next;
        if (TtmState().sequence == g_sequences) TtmState().sequence = nullptr;
        DeleteRecord(g_sequences);
        g_sequences = next;
    }
    g_current = nullptr;
}

void TtmSystemInit() {
    UpdatePoolInit(100);
}

void TtmSystemShutdown() {
    UpdatePoolFree();
    TtmUnloadAll();
}
