// Loading scene scripts: the frame scripts their "RES:" list names, the unpacked program, and the
// scene index built on the first selection.
#include <cstdarg>
#include <cstdio>
#include <new>

#include "engine/archive/chunk_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/archive/resource_stream.h"
#include "engine/graphics/surfaces.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ads_internal.h"
#include "engine/scripts/packed_code.h"

namespace {

AdsScript* g_slots[kAdsSlots] = {};
int g_currentSlot = 0;  // 1..10, 0 none
ScriptTraceSink g_trace = nullptr;

constexpr int kMaxNameChars = 63;

AdsScript* NewScript() {
    void* block = BigAlloc(sizeof(AdsScript), kBigZeroFill);
    return block ? new (block) AdsScript{} : nullptr;
}

// Frees the script's frame scripts and sequences, its program and the record.
void FreeScript(AdsScript* script) {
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

bool ReadResourceList(ResStream stream) {
    if (ChunkFind(stream, "ADS:RES:", 0) == kChunkNotFound) return false;
    const uint32_t size = ChunkSize(stream);
    uint32_t used = 0;
    auto getc = [&]() -> int {
        if (used >= size) return -1;
        used++;
        return ResGetc(stream);
    };
    const int lo = getc(), hi = getc();
    if (lo < 0 || hi < 0) return false;
    const int count = lo | (hi << 8);
    for (int i = 0; i < count; ++i) {
        const int nlo = getc(), nhi = getc();
        if (nlo < 0 || nhi < 0) return false;
        const int16_t number = static_cast<int16_t>(nlo | (nhi << 8));
        char name[kMaxNameChars + 1];
        int length = 0;
        for (;;) {
            const int c = getc();
            if (c < 0) return false;
            if (c == 0) break;
            if (length < kMaxNameChars) name[length++] = static_cast<char>(c);
        }
        name[length] = 0;
        if (TtmLoad(name) != 1) {
            ads_internal::Trace("Unable to load TTM file %s\n", name);
            return false;
        }
        TtmCurrentScript()->id = number;
        TtmScanTags(number);
    }
    return true;
}

bool ReadProgram(ResStream stream, AdsScript* script) {
    if (ChunkFind(stream, "ADS:SCR:", 0) == kChunkNotFound) return false;
    uint8_t* program = nullptr;
    uint32_t size = 0;
    if (!script_internal::UnpackCode(stream, &program, &size)) return false;
    script->program = program;
    script->programSize = size;
    script->programEnd = size > 0 ? program + size - 1 : program;
    script->indexed = false;
    return true;
}

}  // namespace

namespace ads_internal {

AdsScript* Current() {
    return g_currentSlot ? g_slots[g_currentSlot - 1] : nullptr;
}

void AdoptCurrentLists() {
    AdsScript* script = Current();
    if (!script) return;
    if (script->ttmList == TtmScriptList() && script->sequenceList == TtmSequenceList()) return;
    script->ttmList = TtmScriptList();
    script->sequenceList = TtmSequenceList();
    for (AdsScene& scene : script->scenes) {
        for (TtmSequence*& s : scene.sequenceSet) s = nullptr;
    }
}

bool TraceEnabled() {
    return g_trace != nullptr;
}

void Trace(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_trace) g_trace(line);
}

void BuildIndex(AdsScript* script) {
    const uint32_t words = WordCount(script);
    int count = 0;
    if (words > 0) {
        script->scenes[0].number = static_cast<int16_t>(WordAt(script, 0));
        script->scenes[0].codeStart = PointerOf(script, 1);
        uint32_t i = 1;
        while (i < words && count < kAdsScenes) {
            const uint16_t word = WordAt(script, i);
            if (word == 0xFFFF) {
                count++;
                if (i + 1 < words && count < kAdsScenes) {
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
    for (int k = 0; k < kAdsScenes; ++k) {
        AdsScene& scene = script->scenes[k];
        if (k >= count) scene = AdsScene{};
        scene.state = kSceneNeverStarted | kAdsFreshMark;
        scene.loopCounter = 0;
        scene.resume = nullptr;
        for (TtmSequence*& s : scene.sequenceSet) s = nullptr;
    }
    for (TtmSequence* s = script->sequenceList; s; s = s->next) TtmResetSequence(s);

    // Sequence sets: every sequence a PLAY or PLAY_FROM_START of the scene names, each once. The
    // same walk finds where later runs of the scene begin.
    for (int k = 0; k < count; ++k) {
        AdsScene& scene = script->scenes[k];
        scene.rerunStart = nullptr;
        int members = 0;
        uint32_t i = IndexOf(script, scene.codeStart);
        for (;;) {
            const uint16_t word = WordAt(script, i);
            if (word == 0xFFFF) break;
            if (word == 0x0005 && !scene.rerunStart) scene.rerunStart = PointerOf(script, i + 1);
            if ((word == 0x2000 || word == 0x2005) && i + 2 < words) {
                TtmSequence* seq = FindSequence(script, static_cast<int16_t>(WordAt(script, i + 1)),
                                                static_cast<int16_t>(WordAt(script, i + 2)));
                bool known = false;
                for (int m = 0; m < members; ++m) known = known || scene.sequenceSet[m] == seq;
                if (seq && !known && members < kAdsSequenceSet) scene.sequenceSet[members++] = seq;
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
    int slot = 0;
    for (int i = 0; i < kAdsSlots && !slot; ++i) {
        if (!g_slots[i]) slot = i + 1;
    }
    if (!slot) return 0;
    ads_internal::AdoptCurrentLists();
    AdsScript* script = NewScript();
    if (!script) return 0;
    ResStream stream = ChunkOpen(name);
    if (!stream) {
        script->~AdsScript();
        BigFree(script);
        return 0;
    }

    TtmSetLists(nullptr, nullptr);
    bool ok = ReadResourceList(stream);
    script->ttmList = TtmScriptList();
    script->sequenceList = TtmSequenceList();
    ok = ok && ReadProgram(stream, script);
    ChunkClose(stream);

    if (!ok) {
        // A script that does not load completely leaves no script loaded at all.
        FreeScript(script);
        RestoreCurrentLists();
        AdsUnloadAll();
        return 0;
    }
    g_slots[slot - 1] = script;
    RestoreCurrentLists();
    return slot;
}

int AdsSelect(int slot) {
    ads_internal::AdoptCurrentLists();
    if (slot == 0) slot = g_currentSlot;
    if (slot < 1 || slot > kAdsSlots || !g_slots[slot - 1]) return 0;
    g_currentSlot = slot;
    AdsScript* script = g_slots[slot - 1];
    TtmSetLists(script->ttmList, script->sequenceList);
    if (!script->indexed) ads_internal::BuildIndex(script);
    return slot;
}

void AdsUnload(int slot) {
    ads_internal::AdoptCurrentLists();
    if (slot == 0) slot = g_currentSlot;
    if (slot < 1 || slot > kAdsSlots || !g_slots[slot - 1]) return;
    AdsScript* script = g_slots[slot - 1];
    g_slots[slot - 1] = nullptr;
    if (g_currentSlot == slot) g_currentSlot = 0;
    FreeScript(script);
    RestoreCurrentLists();
}

void AdsUnloadAll() {
    for (int slot = 1; slot <= kAdsSlots; ++slot) AdsUnload(slot);
    g_currentSlot = 0;
    TtmSetLists(nullptr, nullptr);
}

AdsScript* AdsScriptInSlot(int slot) {
    return slot >= 1 && slot <= kAdsSlots ? g_slots[slot - 1] : nullptr;
}

int AdsCurrentSlot() {
    return g_currentSlot;
}

void AdsSetTrace(ScriptTraceSink sink) {
    g_trace = sink;
}
