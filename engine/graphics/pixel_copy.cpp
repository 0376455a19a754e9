// The pixel copy of the direct drawing paths (graphics_internal.h).
#include <cstring>

#include "engine/graphics/graphics_internal.h"

namespace graphics_internal {

void* (*volatile g_pixelCopy)(void*, const void*, size_t) = std::memcpy;

}  // namespace graphics_internal
