// Lookups in the registered resource tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/resources.h"
#include "win_user.h"

namespace platform {

// The entry of a type and name (MAKEINTRESOURCE numbers, "#123" or text matched without case).
const ResourceEntry* FindResourceEntry(LPCSTR name, LPCSTR type);
const ResourceString* FindResourceString(unsigned id);
// Whether `entry` is one of the registered entries.
bool IsResourceEntry(const void* entry);
// When `data` points into the data of a registered resource: the bytes from there to its end.
// Otherwise 0.
size_t ResourceBytesFrom(const void* data);

}  // namespace platform
