// The handle table of the kernel objects, and CloseHandle.
#include "kernel/kernel_objects.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

struct Table {
    std::mutex mutex;
    std::map<uintptr_t, std::unique_ptr<KernelObject>> objects;
    uintptr_t next = 0x4000;  // clear of NULL and of small numbers that look like ids
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

HANDLE AddKernelObject(std::unique_ptr<KernelObject> object) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

KernelObject* FindKernelObject(HANDLE handle, KernelObject::Kind kind) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end() || it->second->kind() != kind) return nullptr;
    return it->second.get();
}

bool RemoveKernelObject(HANDLE handle) {
    std::unique_ptr<KernelObject> closing;
    {
        Table& t = TheTable();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end()) return false;
        closing = std::move(it->second);
        t.objects.erase(it);
    }
    return true;  // the object releases what it holds as it goes
}

}  // namespace platform

BOOL WINAPI CloseHandle(HANDLE object) {
    if (!platform::RemoveKernelObject(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
