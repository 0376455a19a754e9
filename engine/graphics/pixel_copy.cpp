// The pixel copy of the direct drawing paths (graphics_internal.h).
#include <cstring>

#include "engine/graphics/graphics_internal.h"

namespace graphics_detail {

void* (*volatile gPixelCopy)(void*, const void*, size_t) = std::memcpy;

}  // namespace graphics_detail
