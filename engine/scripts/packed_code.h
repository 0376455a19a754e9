// Unpacking the code chunk of a frame or scene script; not for other layers.
#pragma once

#include <cstdint>

#include "engine/archive/resource_stream.h"
#include "engine/scripts/script_fault.h"

namespace scripts_internal {

// Scripts are a few kilobytes; a stated size beyond this is damaged data, not a script.
constexpr int32_t kMaxCodeBytes = 1 << 20;

// Unpacks the packed chunk the stream stands at into one new block of its unpacked size (a block
// of at least one byte, so an empty code still has one). ScriptFault::None on success; otherwise,
// with nothing allocated, why not: the chunk cannot be unpacked, its size is beyond kMaxCodeBytes,
// no memory is left, or fewer bytes than its stated size come out.
ScriptFault UnpackCode(ResStream stream, uint8_t** block, uint32_t* size);

}  // namespace scripts_internal
