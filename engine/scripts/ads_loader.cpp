// Loading scene scripts: the frame scripts their "RES:" list names, the unpacked program, and the
// scene index built on the first selection.
#include <cstring>
#include <new>

#include "engine/archive/chunk_reader.h"
#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "engine/base/memory_blocks.h"
#include "engine/base/trace.h"
#include "engine/graphics/surfaces.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ads_internal.h"
#include "engine/scripts/packed_code.h"

// Keeps scene scripts in numbered slots, with at most one of them current. A load brings in the
// frame scripts of the resource list and then unpacks the program; the first selection walks that
// program to find its scenes and their sequence sets. The frame-script layer works on one pair of
// lists at a time, so loading, selecting and unloading first store the layer's lists in the
// current script and finally hand the layer the pair that should be current. Slots count from 1; 0
// stands for no slot or a failure, and as an argument to select or unload for the current slot.
constinit AdsState Ads;

namespace {

AdsScript* NewScript() {
    // The record is built by placement new in a block of its own, so it is released by an explicit
    // destructor call followed by BigFree, not by delete.
    void* block = BigAlloc(sizeof(AdsScript), kBigZeroFill);
    return block ? new (block) AdsScript{} : nullptr;
}

// Frees the script's frame scripts and sequences, its program and the record.
void FreeScript(AdsScript* script) {
    // TtmUnloadAll works on the layer's current lists, so the script's own lists must be put there
    // first. Callers have to run RestoreCurrentLists afterwards.
    TtmSetLists(script->ttmList, script->sequenceList);
    TtmUnloadAll();
    script->ttmList = nullptr;
    script->sequenceList = nullptr;
    BigFree(script->program);
    script->~AdsScript();
    BigFree(script);
}

// Makes the lists of the current script (or none) the frame-script layer's current lists.
void RestoreCurrentLists() {
    AdsScript* current = ads_internal::Current();
    if (current) {
        TtmSetLists(current->ttmList, current->sequenceList);
    } else {
        TtmSetLists(nullptr, nullptr);
    }
}

// Reads the bytes of the current chunk, never past its end.
class ChunkBytes {
  public:
    explicit ChunkBytes(ResStream stream) : stream_(stream), size_(ChunkSize(stream)) {}
    int Next() {
        // -1 marks the end because it lies outside the byte values 0 to 255.
        if (used_ >= size_) return -1;
        used_++;
        return ResGetc(stream_);
    }
    // A little-endian word; false when the chunk ends first.
    bool Word(uint16_t* value) {
        // The two declarators are evaluated in order, so the low byte is read first: 34 12 in the
        // chunk gives 0x1234.
        const int low = Next(), high = Next();
        if (low < 0 || high < 0) return false;
        const uint8_t field[2] = {static_cast<uint8_t>(low), static_cast<uint8_t>(high)};
        *value = bytes::ReadLe16(field);
        return true;
    }

  private:
    ResStream stream_;
    uint32_t size_;
    uint32_t used_ = 0;
};

// The chunk holds a count word, then for each entry a number word and a zero-terminated name.
// Frame scripts loaded before a fault stay in the layer's lists; AdsLoad collects them from there
// to free them.
ScriptFault ReadResourceList(ResStream stream) {
    if (ChunkFind(stream, "ADS:RES:", 0) == kChunkNotFound) return ScriptFault::NoResourceList;
    ChunkBytes chunk(stream);
    uint16_t count = 0;
    if (!chunk.Word(&count)) return ScriptFault::ResourceListCut;
    for (int i = 0; i < count; ++i) {
        uint16_t number = 0;
        if (!chunk.Word(&number)) return ScriptFault::ResourceListCut;
        char name[AdsState::kMaxNameChars + 1];
        int length = 0;
        for (;;) {
            const int c = chunk.Next();
            if (c < 0) return ScriptFault::ResourceListCut;
            if (c == 0) break;
            // Characters beyond the limit are dropped but still read up to the zero, so that the
            // next entry starts at its number word.
            if (length < AdsState::kMaxNameChars) name[length++] = static_cast<char>(c);
        }
        name[length] = 0;
        if (TtmLoad(name) != 1) {
            TraceOut("Unable to load TTM file %s\n", name);
            Ads.faultFrameScriptId = static_cast<int16_t>(number);
            std::memcpy(Ads.faultFrameScriptName, name, length + 1);
            Ads.frameScriptFault = Ttm.loadFault;
            return ScriptFault::FrameScriptFailed;
        }
        TtmCurrentScript()->id = static_cast<int16_t>(number);
        TtmScanTags(static_cast<int16_t>(number));
    }
    return ScriptFault::None;
}

ScriptFault ReadProgram(ResStream stream, AdsScript* script) {
    if (ChunkFind(stream, "ADS:SCR:", 0) == kChunkNotFound) return ScriptFault::NoProgram;
    uint8_t* program = nullptr;
    uint32_t size = 0;
    const ScriptFault unpacked = scripts_internal::UnpackCode(stream, &program, &size);
    if (unpacked != ScriptFault::None) return unpacked;
    script->program = program;
    script->programSize = size;
    // Points at the last byte, not past it: 6 bytes give program + 5. An empty program has its end
    // equal to its start.
    script->programEnd = size > 0 ? program + size - 1 : program;
    script->indexed = false;
    return ScriptFault::None;
}

int LoadFails(ScriptFault fault) {
    Ads.loadFault = fault;
    return 0;
}

}  // namespace

namespace ads_internal {

AdsScript* Current() {
    return Ads.currentSlot ? Ads.slots[Ads.currentSlot - 1] : nullptr;
}

// Stores list changes made through the frame-script layer in the current script. It must run
// before the layer is given other lists, or those changes are lost. When the lists differ, the
// sequence sets are cleared, since their pointers may lead to sequences that are gone.
void AdoptCurrentLists() {
    AdsScript* script = Current();
    if (!script) return;
    if (script->ttmList == TtmScriptList() && script->sequenceList == TtmSequenceList()) return;
    script->ttmList = TtmScriptList();
    script->sequenceList = TtmSequenceList();
    for (AdsScene& scene : script->scenes) {
        for (TtmSequence*& sequence : scene.sequenceSet) sequence = nullptr;
    }
}

// Works in two passes: the first splits the program into scenes at the end words, the second fills
// each scene's sequence set and rerun start. An empty program gives no scenes.
void BuildIndex(AdsScript* script) {
    const uint32_t words = WordCount(script);
    int count = 0;
    if (words > 0) {
        script->scenes[0].number = static_cast<int16_t>(WordAt(script, 0));
        script->scenes[0].codeStart = PointerOf(script, 1);
        uint32_t i = 1;
        while (i < words && count < AdsState::kScenes) {
            const uint16_t word = WordAt(script, i);
            // An end word is followed by the next scene's number and then its code, hence the step
            // of 2. For the words 5, 0x0001, 0xFFFF, 7, 0xF000, 0xFFFF, scene 5 starts at index 1
            // and scene 7 at index 4, and the count ends at 2.
            if (AdsRoleOf(word) == AdsRole::End) {
                count++;
                if (i + 1 < words && count < AdsState::kScenes) {
                    script->scenes[count].number = static_cast<int16_t>(WordAt(script, i + 1));
                    script->scenes[count].codeStart = PointerOf(script, i + 2);
                }
                i += 2;
                continue;
            }
            i += AdsInstructionWords(word);
        }
    }
    script->sceneCount = static_cast<int16_t>(count);
    for (int k = 0; k < AdsState::kScenes; ++k) {
        AdsScene& scene = script->scenes[k];
        // Clears unused entries, including a last scene whose number and start were noted but
        // whose end word never came.
        if (k >= count) scene = AdsScene{};
        scene.state = kSceneNeverStarted | kAdsFreshMark;
        scene.loopCounter = 0;
        scene.resume = nullptr;
        for (TtmSequence*& sequence : scene.sequenceSet) sequence = nullptr;
    }
    for (TtmSequence* s = script->sequenceList; s; s = s->next) TtmResetSequence(s);

    // Sequence sets: every sequence an instruction of the scene names for its set, each once. The
    // same walk finds where later runs of the scene begin.
    for (int k = 0; k < count; ++k) {
        AdsScene& scene = script->scenes[k];
        scene.rerunStart = nullptr;
        int members = 0;
        uint32_t i = IndexOf(script, scene.codeStart);
        // Needs no bound: a scene is counted only once its end word was found, and this walk takes
        // the same steps as the first pass.
        for (;;) {
            const uint16_t word = WordAt(script, i);
            const AdsOpcodeInfo* info = AdsFindOpcode(word);
            const AdsRole role = info ? info->role : AdsRole::Unlisted;
            if (role == AdsRole::End) break;
            if (role == AdsRole::RerunPoint && !scene.rerunStart) {
                scene.rerunStart = PointerOf(script, i + 1);
            }
            if (info && info->joinsSequenceSet && i + 2 < words) {
                TtmSequence* sequence =
                    FindSequence(script, static_cast<int16_t>(WordAt(script, i + 1)),
                                 static_cast<int16_t>(WordAt(script, i + 2)));
                bool known = false;
                for (int m = 0; m < members; ++m) known = known || scene.sequenceSet[m] == sequence;
                if (sequence && !known && members < AdsState::kSequenceSet) {
                    scene.sequenceSet[members++] = sequence;
                }
            }
            i += AdsInstructionWords(word);
        }
    }
    script->indexed = true;
}

}  // namespace ads_internal

void AdsInit() {
    AdsUnloadAll();
    Draw.permanentDrawing = false;
    TtmSystemInit();
}

int AdsLoad(const char* name) {
    Ads.loadFault = ScriptFault::None;
    Ads.faultFrameScriptId = 0;
    Ads.faultFrameScriptName[0] = 0;
    Ads.frameScriptFault = ScriptFault::None;
    int slot = 0;
    // Takes the lowest free slot; slot stays 0 when all are taken.
    for (int i = 0; i < AdsState::kSlots && !slot; ++i) {
        if (!Ads.slots[i]) slot = i + 1;
    }
    if (!slot) return LoadFails(ScriptFault::NoFreeSlot);
    // Done before the layer's lists are emptied below, as the current script would otherwise miss
    // its latest lists.
    ads_internal::AdoptCurrentLists();
    AdsScript* script = NewScript();
    if (!script) return LoadFails(ScriptFault::NoMemory);
    ResStream stream = ChunkOpen(name);
    if (!stream) {
        script->~AdsScript();
        BigFree(script);
        return LoadFails(ScriptFault::CannotOpen);
    }

    // Empty lists make the layer collect only the frame scripts of this load.
    TtmSetLists(nullptr, nullptr);
    ScriptFault fault = ReadResourceList(stream);
    // Taken over even after a fault, so that FreeScript also releases the frame scripts that did
    // load. The failures further up return earlier and leave the loaded scripts in place.
    script->ttmList = TtmScriptList();
    script->sequenceList = TtmSequenceList();
    if (fault == ScriptFault::None) fault = ReadProgram(stream, script);
    ChunkClose(stream);

    if (fault != ScriptFault::None) {
        // A script that does not load completely leaves no script loaded at all.
        FreeScript(script);
        // AdsUnloadAll starts by adopting the layer's lists. Without this step the current script
        // would take the lists left by the freed one and lose its own.
        RestoreCurrentLists();
        AdsUnloadAll();
        return LoadFails(fault);
    }
    Ads.slots[slot - 1] = script;
    RestoreCurrentLists();
    return slot;
}

// An empty or out-of-range slot returns 0 and leaves the selection as it was.
int AdsSelect(int slot) {
    ads_internal::AdoptCurrentLists();
    if (slot == 0) slot = Ads.currentSlot;
    if (slot < 1 || slot > AdsState::kSlots || !Ads.slots[slot - 1]) return 0;
    Ads.currentSlot = slot;
    AdsScript* script = Ads.slots[slot - 1];
    TtmSetLists(script->ttmList, script->sequenceList);
    // Indexing resets scene states and sequences, so it happens once per script; selecting a
    // script again lets its scenes carry on where they were.
    if (!script->indexed) ads_internal::BuildIndex(script);
    return slot;
}

void AdsUnload(int slot) {
    ads_internal::AdoptCurrentLists();
    if (slot == 0) slot = Ads.currentSlot;
    if (slot < 1 || slot > AdsState::kSlots || !Ads.slots[slot - 1]) return;
    AdsScript* script = Ads.slots[slot - 1];
    Ads.slots[slot - 1] = nullptr;
    // Otherwise a later load that reuses this slot would become current without being selected.
    if (Ads.currentSlot == slot) Ads.currentSlot = 0;
    FreeScript(script);
    RestoreCurrentLists();
}

void AdsUnloadAll() {
    // Starts at 1 because 0 would mean the current slot. Empty slots are passed over by AdsUnload.
    for (int slot = 1; slot <= AdsState::kSlots; ++slot) AdsUnload(slot);
    Ads.currentSlot = 0;
    TtmSetLists(nullptr, nullptr);
}

void ResetAdsState() {
    // The scripts must be freed first, as the assignment overwrites the only slot pointers to
    // them.
    AdsUnloadAll();
    Ads = AdsState{};
}

AdsScript* AdsScriptInSlot(int slot) {
    return slot >= 1 && slot <= AdsState::kSlots ? Ads.slots[slot - 1] : nullptr;
}

int AdsCurrentSlot() {
    return Ads.currentSlot;
}
