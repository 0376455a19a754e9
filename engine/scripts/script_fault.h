// Why a frame script or a scene script did not load. The loaders keep their 1 / 0 / -1 results;
// the reason is kept beside them in the layer's state, for the tools that say what went wrong.
#pragma once

#include <cstdint>

enum class ScriptFault : uint8_t {
    None,
    CannotOpen,         // no member or file of that name could be opened
    NoCode,             // a frame script without its "TT3:" chunk
    NoResourceList,     // a scene script without its "RES:" chunk
    ResourceListCut,    // the "RES:" list ends inside an entry
    FrameScriptFailed,  // one of the frame scripts the "RES:" list names did not load
    NoProgram,          // a scene script without its "SCR:" chunk
    CodeUnreadable,     // the packed code cannot be unpacked (unknown method, damaged data)
    CodeTooLarge,       // the stated unpacked size is beyond what a script may have
    CodeCut,            // fewer bytes come out of the packed code than its stated size
    NoMemory,           // an allocation failed
    OverBudget,         // the loaded frame scripts would take more than the layer allows
    NoFreeSlot,         // every scene-script slot is taken
};

// A short text for messages ("has no TT3: chunk (its code)").
const char* ScriptFaultText(ScriptFault fault);
