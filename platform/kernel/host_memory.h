// Internal memory controls of the platform layer.
#pragma once

#include <cstdint>

namespace platform {

// Makes GetFreeSpace and GlobalMemoryStatus report `bytes` as the free memory, so a test can
// pretend the machine is short of memory. 0 turns the override off again.
void SetFreeMemoryOverride(uint64_t bytes);

// The host's available memory in bytes (the override when it is on).
uint64_t FreeMemoryBytes();

// Number of global and local blocks currently allocated (for leak checks in tests).
int LiveGlobalBlocks();

}  // namespace platform
