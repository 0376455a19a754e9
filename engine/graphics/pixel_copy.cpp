// The pixel copy of the direct drawing paths, in a file of its own so that it is never inlined:
// an inlined copy of unknown length becomes a string move instruction that is slow to start on
// short rows, while the library's copy is fast at every length.
#include <cstring>

#include "engine/graphics/graphics_internal.h"

namespace graphics_detail {

void CopyPixels(uint32_t* to, const uint32_t* from, size_t count) {
    std::memcpy(to, from, count * sizeof(uint32_t));
}

}  // namespace graphics_detail
