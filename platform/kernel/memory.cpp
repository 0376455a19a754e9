// Global and local memory blocks, and the free-memory queries.
//
// Blocks are kept in a table by handle, so an unknown or already freed handle is answered with
// a clean failure instead of touching memory. A fixed block's handle is its address; a moveable
// block's handle is a token of its own, so its contents may move while it is unlocked.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "kernel/host_memory.h"
#include "win_kernel.h"

namespace {

struct Block {
    void* data = nullptr;
    size_t size = 0;      // what the caller asked for
    size_t capacity = 0;  // what is allocated (at least 1 byte)
    bool moveable = false;
    UINT flags = 0;
    int locks = 0;
};

struct Heap {
    std::mutex mutex;
    std::unordered_map<HGLOBAL, Block> blocks;        // by handle
    std::unordered_map<const void*, HGLOBAL> owners;  // by address
    uint64_t freeOverride = 0;
};

Heap& TheHeap() {
    static Heap heap;
    return heap;
}

// The block of a handle; an unknown handle sets ERROR_INVALID_HANDLE and gives none.
Block* Find(Heap& heap, HGLOBAL mem) {
    auto it = heap.blocks.find(mem);
    if (it == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// Reads one "Name:  <kB> kB" figure of /proc/meminfo in bytes; 0 when absent.
uint64_t MemInfoBytes(const char* name) {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    uint64_t result = 0;
    size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, name, nameLength) != 0 || line[nameLength] != ':') continue;
        unsigned long long kb = 0;
        if (std::sscanf(line + nameLength + 1, "%llu", &kb) == 1) result = kb * 1024ULL;
        break;
    }
    std::fclose(f);
    return result;
}

uint64_t PhysicalBytes(int pagesName) {
    long pages = sysconf(pagesName);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

namespace platform {

void SetFreeMemoryOverride(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(TheHeap().mutex);
    TheHeap().freeOverride = bytes;
}

uint64_t FreeMemoryBytes() {
    {
        std::lock_guard<std::mutex> lock(TheHeap().mutex);
        if (TheHeap().freeOverride) return TheHeap().freeOverride;
    }
    uint64_t available = MemInfoBytes("MemAvailable");
    if (!available) available = PhysicalBytes(_SC_AVPHYS_PAGES);
    return available;
}

int LiveGlobalBlocks() {
    std::lock_guard<std::mutex> lock(TheHeap().mutex);
    return static_cast<int>(TheHeap().blocks.size());
}

}  // namespace platform

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    size_t capacity = bytes ? bytes : 1;
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, capacity) : std::malloc(capacity);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block block;
    block.data = data;
    block.size = bytes;
    block.capacity = capacity;
    block.moveable = (flags & GMEM_MOVEABLE) != 0;
    block.flags = flags;
    // A moveable block's token is a byte of its own, so it can never equal a block's address.
    HGLOBAL handle = block.moveable ? static_cast<HGLOBAL>(new char) : static_cast<HGLOBAL>(data);
    heap.blocks.emplace(handle, block);
    heap.owners.emplace(data, handle);
    return handle;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return nullptr;
    if (flags & GMEM_MODIFY) {
        // Only the block's attributes change; the layer keeps no discardable state.
        return mem;
    }
    if (bytes <= block->capacity) {
        if (bytes > block->size && (flags & GMEM_ZEROINIT))
            std::memset(static_cast<char*>(block->data) + block->size, 0, bytes - block->size);
        block->size = bytes;
        return mem;
    }
    // Growing needs a new place. A fixed block may move only when the caller allows it, a locked
    // moveable block likewise, since the caller holds its address.
    bool mayMove = block->moveable ? (block->locks == 0 || (flags & GMEM_MOVEABLE))
                                   : (flags & GMEM_MOVEABLE) != 0;
    if (!mayMove) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = std::realloc(block->data, bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT)
        std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
    heap.owners.erase(block->data);
    block->data = data;
    block->size = bytes;
    block->capacity = bytes;
    HGLOBAL handle = mem;
    if (!block->moveable) {
        Block moved = *block;
        heap.blocks.erase(mem);
        handle = static_cast<HGLOBAL>(data);
        heap.blocks.emplace(handle, moved);
    }
    heap.owners[data] = handle;
    return handle;
}

LPVOID WINAPI GlobalLock(HGLOBAL mem) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return nullptr;
    if (block->moveable) ++block->locks;
    return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return FALSE;
    if (block->locks > 0) --block->locks;
    if (block->locks == 0) SetLastError(NO_ERROR);
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    if (!mem) return nullptr;
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return mem;
    heap.owners.erase(block->data);
    std::free(block->data);
    if (block->moveable) delete static_cast<char*>(mem);
    heap.blocks.erase(mem);
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL mem) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return 0;
    return block->size;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID address) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    auto it = heap.owners.find(address);
    if (it == heap.owners.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
    return GlobalAlloc(flags, bytes);
}

HLOCAL WINAPI LocalFree(HLOCAL mem) {
    return GlobalFree(mem);
}

DWORD WINAPI GetFreeSpace(UINT flags) {
    uint64_t bytes = platform::FreeMemoryBytes();
    return bytes > 0xFFFFFFFFULL ? 0xFFFFFFFFUL : static_cast<DWORD>(bytes);
}

void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (!status) return;
    uint64_t total = MemInfoBytes("MemTotal");
    if (!total) total = PhysicalBytes(_SC_PHYS_PAGES);
    uint64_t available = platform::FreeMemoryBytes();
    if (total < available) total = available;
    uint64_t swapTotal = MemInfoBytes("SwapTotal");
    uint64_t swapFree = MemInfoBytes("SwapFree");
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
    status->dwTotalPhys = static_cast<SIZE_T>(total);
    status->dwAvailPhys = static_cast<SIZE_T>(available);
    status->dwTotalPageFile = static_cast<SIZE_T>(total + swapTotal);
    status->dwAvailPageFile = static_cast<SIZE_T>(available + swapFree);
    // A 64-bit process's user address range.
    status->dwTotalVirtual = static_cast<SIZE_T>(0x7FFFFFFE0000ULL);
    status->dwAvailVirtual = static_cast<SIZE_T>(0x7FFFFFFE0000ULL);
}
