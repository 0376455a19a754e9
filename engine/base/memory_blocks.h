// The engine's two heaps.
//
// Large blocks come from the system and may be as big as needed; the same call answers how much
// memory is free. Small blocks come from a bounded pool of 32,768 bytes, the way the engine's
// near heap was shared with its data segment: loaders that size their buffers by what they can get
// (the screen band buffer, the lent LZW work area) see the same limits on every platform.
#pragma once

#include <cstdint>

// BigAlloc flags.
constexpr uint16_t kBigZeroFill = 0x0001;
// BigAlloc size that asks for the free memory instead of allocating.
constexpr uint32_t kBigFreeQuery = 0xFFFFFFFFu;

// Allocates size bytes (zero-filled when flags has kBigZeroFill), or returns none.
// BigAlloc (kBigFreeQuery, 0) allocates nothing and returns the free memory of the system as a
// number; BigFreeMemory () is the same figure with the right type.
void* BigAlloc(uint32_t size, uint16_t flags);
uint32_t BigFreeMemory();
// Releases a large block; none is ignored.
void BigFree(void* block);
// Fills count bytes with a byte value / copies count bytes (the ranges may overlap).
void BigFill(void* block, uint8_t value, uint32_t count);
void BigCopy(void* destination, const void* source, uint32_t count);

// The small-block pool. Blocks are fixed in place; none on failure.
constexpr uint32_t kSmallHeapSize = 32768;
void* SmallAlloc(uint32_t size);
void* SmallCalloc(uint32_t count, uint32_t size);
void SmallFree(void* block);  // none is ignored; a pointer not from the pool is ignored too

// Inspection and limits, for tests.
// Bytes of the pool currently given out (block sizes rounded to the pool's granule, headers
// included).
uint32_t SmallHeapInUse();
// Limits what the pool can give to capacity bytes in all (headers included); 0 or anything
// above kSmallHeapSize restores the full pool. Blocks already given out are kept.
void SmallHeapSetCapacity(uint32_t capacity);
// Makes every large allocation above maxBlock bytes fail; 0 removes the limit.
void BigHeapSetLimit(uint32_t maxBlock);
