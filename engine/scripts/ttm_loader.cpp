// Loading frame scripts: the code is unpacked once into one block, the page table gives each
// page's start, and the tag scan makes one sequence record per sequence-start instruction.
#include <new>

#include "engine/archive/chunk_reader.h"
#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/packed_code.h"
#include "engine/scripts/ttm.h"
#include "engine/scripts/ttm_internal.h"

// constinit makes the compiler build the record, text lines included, so it is ready before any
// constructor of another global runs.
constinit TtmState Ttm;

namespace {

// The layer's memory budget: every block of a loaded script counts until it is freed.
bool Reserve(uint32_t bytes) {
    // Written as a subtraction because loadedBytes + bytes could wrap. With 60 MB loaded, exactly
    // 4 MB more is accepted and one byte beyond that is refused.
    if (bytes > TtmState::kMaxLoadedBytes - Ttm.loadedBytes) return false;
    Ttm.loadedBytes += bytes;
    return true;
}
void Release(uint32_t bytes) {
    // Records that a scene script still held when this layer alone was reset count as nothing.
    Ttm.loadedBytes = bytes < Ttm.loadedBytes ? Ttm.loadedBytes - bytes : 0;
}

// 330 pages need 331 entries, 2,648 bytes with 8-byte pointers. Loading and unloading both reckon
// the size from pageCount, so it must not change while the table exists.
uint32_t PageTableBytes(uint16_t pageCount) {
    return static_cast<uint32_t>(sizeof(uint8_t*)) * (static_cast<uint32_t>(pageCount) + 1);
}

// A zero-filled record on the block heap, within the budget; none when either is exhausted.
template <typename T>
T* NewRecord() {
    if (!Reserve(sizeof(T))) return nullptr;
    void* block = BigAlloc(sizeof(T), kBigZeroFill);
    if (!block) {
        Release(sizeof(T));
        return nullptr;
    }
    // Zero filling is not enough: the constructor sets defaults that are not zero, such as
    // lastPageRun = -1.
    return new (block) T{};
}

template <typename T>
void DeleteRecord(T* record) {
    if (!record) return;
    record->~T();
    BigFree(record);
    Release(sizeof(T));
}

// Appending keeps the load order, and TtmSelect takes the first script whose id matches.
void AppendScript(TtmScript* script) {
    TtmScript** link = &Ttm.scripts;
    while (*link) link = &(*link)->next;
    *link = script;
}

void AppendSequence(TtmSequence* sequence) {
    TtmSequence** link = &Ttm.sequences;
    while (*link) link = &(*link)->next;
    *link = sequence;
}

void UnloadScript(TtmScript* script) {
    using namespace ttm_internal;
    // The tiled picture belongs to the layer and not to one script, so unloading any script frees
    // it.
    if (Ttm.tiledPictureLoaded) {
        TiledPictureFree();
        Ttm.tiledPictureLoaded = false;
    }
    for (int16_t& font : script->fonts) {
        if (font) DialogFontRelease(font);
        font = 0;
    }
    for (SpriteSheet*& sheet : script->sheets) ReleaseSheetSlot(&sheet);
    for (Palette*& palette : script->palettes) ReleasePaletteSlot(&palette);
    for (int region = 0; region < TtmState::kRegionSlots; ++region) ReleaseRegion(script, region);
    if (script->pageTable) {
        BigFree(script->pageTable);
        Release(PageTableBytes(script->pageCount));
        script->pageTable = nullptr;
    }
    if (script->code) {
        BigFree(script->code);
        // The code size is not stored; it is worked out from the two pointers, which is why they
        // are cleared last.
        Release(static_cast<uint32_t>(script->codeEnd - script->code + 1));
        script->code = nullptr;
        script->codeEnd = nullptr;
    }

    TtmScript** link = &Ttm.scripts;
    while (*link && *link != script) link = &(*link)->next;
    // Unlinked before the record is deleted, since its next pointer is needed here.
    if (*link) *link = script->next;
    if (Ttm.current == script) Ttm.current = nullptr;
    DeleteRecord(script);
}

int LoadFails(ScriptFault fault) {
    Ttm.loadFault = fault;
    return -1;
}

}  // namespace

TtmScript* TtmScriptList() {
    return Ttm.scripts;
}
TtmSequence* TtmSequenceList() {
    return Ttm.sequences;
}
TtmScript* TtmCurrentScript() {
    return Ttm.current;
}

// The old lists are not freed, so the caller must have kept their pointers. No script is current
// afterwards: call TtmSelect before running pages.
void TtmSetLists(TtmScript* scripts, TtmSequence* sequences) {
    Ttm.scripts = scripts;
    Ttm.sequences = sequences;
    Ttm.current = nullptr;
}

int TtmLoad(const char* name) {
    Ttm.loadFault = ScriptFault::None;
    ResStream stream = ChunkOpen(name);
    if (!stream) return LoadFails(ScriptFault::CannotOpen);

    uint16_t pageCount = TtmState::kDefaultPageCount;
    // The page count is optional: without the chunk, or with fewer than 2 bytes in it, the default
    // of 330 stands.
    if (ChunkFind(stream, "PAG:", 0) != kChunkNotFound) {
        uint8_t field[2];
        if (ResRead(field, 1, 2, stream) == 2) pageCount = bytes::ReadLe16(field);
    }
    if (ChunkFind(stream, "TT3:", 0) == kChunkNotFound) {
        ChunkClose(stream);
        return LoadFails(ScriptFault::NoCode);
    }
    uint8_t* code = nullptr;
    uint32_t size = 0;
    const ScriptFault unpacked = scripts_internal::UnpackCode(stream, &code, &size);
    // Closed before the result is looked at, so success and failure share the one call.
    ChunkClose(stream);
    if (unpacked != ScriptFault::None) return LoadFails(unpacked);
    if (size == 0) {  // an empty code is no code: the script has no pages to scan or run
        BigFree(code);
        code = nullptr;
    } else if (!Reserve(size)) {
        BigFree(code);
        return LoadFails(ScriptFault::OverBudget);
    }

    TtmScript* script = NewRecord<TtmScript>();
    if (!script) {
        if (code) {
            BigFree(code);
            Release(size);
        }
        return LoadFails(Ttm.loadedBytes + sizeof(TtmScript) > TtmState::kMaxLoadedBytes
                             ? ScriptFault::OverBudget
                             : ScriptFault::NoMemory);
    }
    // From here on even a -1 result leaves the new script in the list and current, with id 0.
    AppendScript(script);
    Ttm.current = script;
    script->pageCount = pageCount;
    script->code = code;
    // 500 bytes of code end at code + 499.
    script->codeEnd = code ? code + size - 1 : nullptr;
    // A script whose page table cannot be had stays in the list without one: it is never scanned
    // or run, and is unloaded like any other.
    const uint32_t tableBytes = PageTableBytes(pageCount);
    if (!Reserve(tableBytes)) return LoadFails(ScriptFault::OverBudget);
    script->pageTable = static_cast<uint8_t**>(BigAlloc(tableBytes, kBigZeroFill));
    if (!script->pageTable) {
        Release(tableBytes);
        return LoadFails(ScriptFault::NoMemory);
    }
    script->id = 0;
    return 1;
}

bool TtmSelect(int16_t id) {
    Ttm.current = nullptr;
    for (TtmScript* script = Ttm.scripts; script; script = script->next) {
        if (script->id == id) {
            Ttm.current = script;
            return true;
        }
    }
    return false;
}

// Walks the whole code once, noting page starts and appending sequences. Gives 1 when pageCount
// page ends were met, -1 at an opcode of invalid form, and 0 when the script cannot be scanned or
// the code ends first. Pages and sequences found before a 0 or -1 stay, and a second scan appends
// the sequences again.
int TtmScanTags(int16_t id) {
    if (!TtmSelect(id)) return 0;
    TtmScript* script = Ttm.current;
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
        const uint16_t op = bytes::ReadLe16(p);
        p += 2;
        const TtmOpcodeInfo* entry = TtmFindOpcode(op);
        if (entry && entry->Has(kTtmEndsPage)) {
            pageEnds++;
            page++;
            // With pageCount 2, the first page end fills table[1] and the second returns here,
            // leaving table[2] null. With pageCount 0 this never matches, and the walk goes on to
            // the end of the code.
            if (page == pageCount) return 1;
            // A page end that is the last thing in the code starts no further page.
            if (page < pageCount && p < end) table[page] = p;
            continue;
        }
        switch (TtmFormOf(op)) {
            case TtmForm::Words: {
                const int words = TtmWordOperands(op);
                // The steps here must match ReadOperands in the page runner, or page starts would
                // fall inside instructions.
                if (end - p < 2 * words) return 0;
                if (entry && entry->Has(kTtmStartsSequence)) {
                    // When no record can be had, the scan goes on without this sequence and the
                    // result does not show it.
                    if (TtmSequence* sequence = NewRecord<TtmSequence>()) {
                        sequence->scriptId = id;
                        sequence->tag = static_cast<int16_t>(bytes::ReadLe16(p));
                        // The page ends passed so far equal the index of the present page: after
                        // three of them the sequence starts at page 3.
                        sequence->startPage = pageEnds;
                        sequence->currentPage = pageEnds;
                        // The record is not ready to play yet: colours are 0 and the clip is off
                        // until TtmResetSequence, which also sets nextPage to -1.
                        sequence->nextPage = 0;
                        sequence->lastPageRun = -1;
                        AppendSequence(sequence);
                    }
                }
                p += 2 * words;
                break;
            }
            case TtmForm::DataBlock: {
                if (end - p < 2) return 0;
                const ptrdiff_t skip = 2 + 4 * static_cast<ptrdiff_t>(bytes::ReadLe16(p));
                if (end - p < skip) return 0;
                p += skip;
                break;
            }
            case TtmForm::Text: {
                uint8_t* nul = p;
                while (nul < end && *nul) ++nul;
                // A text without its closing zero cannot be stepped over, so the scan ends.
                if (nul == end) return 0;
                const ptrdiff_t field = ((nul - p) + 2) & ~static_cast<ptrdiff_t>(1);
                if (end - p < field) return 0;
                p += field;
                break;
            }
            case TtmForm::Invalid:
                return -1;
        }
    }
    // A script with the default 330 pages but 12 in its code ends here, with its 12 pages ready to
    // run.
    return 0;
}

void TtmUnload(int16_t id) {
    // The script's sequence records stay in the list; TtmUnloadAll is what frees them.
    if (!TtmSelect(id)) return;
    UnloadScript(Ttm.current);
}

void TtmUnloadAll() {
    while (Ttm.scripts) UnloadScript(Ttm.scripts);
    while (Ttm.sequences) {
        TtmSequence* next = Ttm.sequences->next;
        // The page runner then falls back to the scratch record instead of a freed one.
        if (Ttm.sequence == Ttm.sequences) Ttm.sequence = nullptr;
        DeleteRecord(Ttm.sequences);
        Ttm.sequences = next;
    }
    Ttm.current = nullptr;
}

void TtmSystemInit() {
    UpdatePoolInit(100);
}

void TtmSystemShutdown() {
    UpdatePoolFree();
    TtmUnloadAll();
}

void ResetTtmState() {
    TtmUnloadAll();
    // UnloadScript frees the picture along with a script; this covers a picture left when the list
    // was already empty.
    if (Ttm.tiledPictureLoaded) TiledPictureFree();
    // This also drops the hooks and the walking sheet pointer, and sets loadedBytes to 0 even if
    // lists kept aside still hold records.
    Ttm = TtmState();
}
