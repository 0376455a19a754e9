/*
 * Turns a ScriptFault into the end of a sentence whose subject is the script's name, so a caller
 * writes the name, a space and the returned text. The texts are string literals: the pointer stays
 * valid for the whole run and must not be freed. Limits are spelled out in the texts as plain
 * numbers, and the assertions tie them to the constants.
 */
#include "engine/scripts/script_fault.h"

#include "engine/scripts/ads.h"
#include "engine/scripts/packed_code.h"
#include "engine/scripts/ttm.h"

// The texts below name these limits.
static_assert(scripts_internal::kMaxCodeBytes == 1 << 20);
// 64u << 20 is 67,108,864 bytes, the 64 MB of the OverBudget text.
static_assert(TtmState::kMaxLoadedBytes == 64u << 20);
static_assert(AdsState::kSlots == 10);

const char* ScriptFaultText(ScriptFault fault) {
    switch (fault) {
        case ScriptFault::None:
            return "loads";
        case ScriptFault::CannotOpen:
            return "cannot be opened";
        case ScriptFault::NoCode:
            return "has no TT3: chunk (its code)";
        case ScriptFault::NoResourceList:
            return "has no RES: chunk (the list of its frame scripts)";
        case ScriptFault::ResourceListCut:
            return "has a RES: list that ends inside an entry";
        case ScriptFault::FrameScriptFailed:
            return "names a frame script that does not load";
        case ScriptFault::NoProgram:
            return "has no SCR: chunk (its program)";
        case ScriptFault::CodeUnreadable:
            return "has packed code that cannot be unpacked";
        case ScriptFault::CodeTooLarge:
            return "states an unpacked code size beyond 1 MB";
        case ScriptFault::CodeCut:
            return "has packed code that gives fewer bytes than it states";
        case ScriptFault::NoMemory:
            return "needs more memory than there is";
        case ScriptFault::OverBudget:
            return "would make the loaded frame scripts take more than 64 MB";
        case ScriptFault::NoFreeSlot:
            return "finds all 10 scene-script slots taken";
    }
    // Reached with a value that is none of the enumerators.
    return "fails";
}
