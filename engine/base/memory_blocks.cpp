#include "engine/base/memory_blocks.h"

#include <winapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/base_state.h"

// ---------------------------------------------------------------------------------------------
// Large blocks: the system's own allocator.

void* BigAlloc(uint32_t size, uint16_t flags) {
    if (size == kBigFreeQuery) {
        // The system's available physical memory, as an unsigned 32-bit figure. (A flat
        // 32- or 64-bit system has no bank line, so the figures counted with and without it are
        // one and the same; the old free-space query is gone from 64-bit Windows.)
        MEMORYSTATUS status{};
        status.dwLength = sizeof status;
        GlobalMemoryStatus(&status);
        const uint64_t available = status.dwAvailPhys;
        const uint32_t bytes =
            available > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<uint32_t>(available);
        return reinterpret_cast<void*>(static_cast<uintptr_t>(bytes));
    }
    if (Base.heap.bigLimit != 0 && size > Base.heap.bigLimit) return nullptr;
    // A zero-byte request still gets a block of its own, so none always means failure.
    const size_t bytes = size == 0 ? 1 : size;
    return (flags & kBigZeroFill) ? std::calloc(1, bytes) : std::malloc(bytes);
}

uint32_t BigFreeMemory() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BigAlloc(kBigFreeQuery, 0)));
}

void BigFree(void* block) {
    std::free(block);
}

void BigFill(void* block, uint8_t value, uint32_t count) {
    if (block && count) std::memset(block, value, count);
}

void BigCopy(void* destination, const void* source, uint32_t count) {
    if (destination && source && count) std::memmove(destination, source, count);
}

void BigHeapSetLimit(uint32_t maxBlock) {
    Base.heap.bigLimit = maxBlock;
}

// ---------------------------------------------------------------------------------------------
// Small blocks: first fit over a fixed arena. Each block starts with a header of one granule;
// blocks tile the arena without gaps, so walking by size visits them all, and neighbouring free
// blocks are merged while walking.

namespace {

constexpr uint32_t kGranule = 16;
constexpr uint32_t kMagicUsed = 0x5B1C0DE5u;
constexpr uint32_t kMagicFree = 0xF4EEB10Cu;

struct BlockHeader {
    uint32_t size;   // whole block in bytes, header included, a multiple of kGranule
    uint32_t magic;  // kMagicUsed or kMagicFree
    uint32_t requested;
    uint32_t reserved;
};
static_assert(sizeof(BlockHeader) == kGranule);

// The pool's blocks belong to the layers that took them, so the pool is not part of the base
// layer's record and its reset: each layer gives its own blocks back.
struct SmallPool {
    alignas(kGranule) unsigned char arena[kSmallHeapSize];
    bool ready = false;
    uint32_t inUse = 0;
};

SmallPool g_pool;

BlockHeader* At(uint32_t offset) {
    return reinterpret_cast<BlockHeader*>(g_pool.arena + offset);
}

void ArenaInit() {
    if (g_pool.ready) return;
    g_pool.ready = true;
    *At(0) = BlockHeader{kSmallHeapSize, kMagicFree, 0, 0};
}

}  // namespace

void* SmallAlloc(uint32_t size) {
    ArenaInit();
    if (size > kSmallHeapSize) return nullptr;
    const uint32_t need =
        kGranule + (std::max<uint32_t>(size, 1) + kGranule - 1) / kGranule * kGranule;
    if (g_pool.inUse + need > Base.heap.smallCapacity) return nullptr;
    for (uint32_t offset = 0; offset < kSmallHeapSize;) {
        BlockHeader* block = At(offset);
        if (block->magic == kMagicFree) {
            // Merge the free blocks that follow.
            while (offset + block->size < kSmallHeapSize &&
                   At(offset + block->size)->magic == kMagicFree) {
                block->size += At(offset + block->size)->size;
            }
            if (block->size >= need) {
                if (block->size - need >= 2 * kGranule) {
                    *At(offset + need) = BlockHeader{block->size - need, kMagicFree, 0, 0};
                    block->size = need;
                }
                block->magic = kMagicUsed;
                block->requested = size;
                g_pool.inUse += block->size;
                return g_pool.arena + offset + kGranule;
            }
        }
        offset += block->size;
    }
    return nullptr;
}

void* SmallCalloc(uint32_t count, uint32_t size) {
    const uint64_t total = uint64_t{count} * size;
    if (total > kSmallHeapSize) return nullptr;
    void* block = SmallAlloc(static_cast<uint32_t>(total));
    if (block) std::memset(block, 0, static_cast<size_t>(total));
    return block;
}

void SmallFree(void* block) {
    if (!block || !g_pool.ready) return;
    // Walk the blocks rather than trusting the bytes in front of the pointer: a pointer that is not
    // the start of a block given out by the pool is ignored.
    const auto* p = static_cast<unsigned char*>(block);
    for (uint32_t offset = 0; offset < kSmallHeapSize; offset += At(offset)->size) {
        BlockHeader* header = At(offset);
        if (g_pool.arena + offset + kGranule == p) {
            if (header->magic != kMagicUsed) return;
            header->magic = kMagicFree;
            g_pool.inUse -= header->size;
            return;
        }
        if (g_pool.arena + offset > p) return;
    }
}

uint32_t SmallHeapInUse() {
    return g_pool.inUse;
}

void SmallHeapSetCapacity(uint32_t capacity) {
    Base.heap.smallCapacity =
        (capacity == 0 || capacity > kSmallHeapSize) ? kSmallHeapSize : capacity;
}
