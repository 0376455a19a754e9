// The program's resources: the registered tables and the calls that read them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "internal/bytes.h"
#include "resources/resource_store.h"

namespace platform {
namespace {

// The list is a static inside a function so that it exists at the first call. Tables register
// while static objects are being built, and the order of those between source files is not fixed.
std::vector<const ResourceTable*>& Tables() {
    static std::vector<const ResourceTable*> tables;
    return tables;
}

bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Both characters are known to be equal when the zero test is reached, so a zero there
        // ends both texts. A text that is only the start of the other fails one line earlier.
        const char x = bytes::AsciiUpper(*a);
        if (x != bytes::AsciiUpper(*b)) return false;
        if (!x) return true;
    }
}

// A name or type given by the program: a number, "#number" or a text.
struct Wanted {
    // The text decides the kind: null means that id holds the wanted number.
    uint16_t id = 0;
    const char* text = nullptr;
};

bool Parse(LPCSTR value, Wanted* out) {
    if (!value) return false;
    // A number packed into the pointer must be recognised before value[0] is read, because it is
    // not an address.
    if (IS_INTRESOURCE(value)) {
        out->id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(value));
        return out->id != 0;
    }
    if (value[0] == '#') {
        char* end = nullptr;
        // The whole rest must be a decimal number from 1 to 65535, so "#123" gives 123 while
        // "#12a" and "#70000" fail. Such a name is not tried as a text afterwards. The range is
        // tested before the cast, which would cut it to 16 bits.
        unsigned long n = std::strtoul(value + 1, &end, 10);
        if (end == value + 1 || *end || n == 0 || n > 0xFFFF) return false;
        out->id = static_cast<uint16_t>(n);
        return true;
    }
    out->text = value;
    return true;
}

bool Matches(const ResourceKey& key, const Wanted& want) {
    // The two kinds do not mix: the text "5" does not find a resource numbered 5, and a number
    // does not find a named one.
    if (want.text) return key.text && EqualNoCase(key.text, want.text);
    return !key.text && key.id == want.id;
}

}  // namespace

void RegisterResourceTable(const ResourceTable* table) {
    // A table registered twice is kept once. Only its address is stored, so the table must live as
    // long as lookups are made.
    if (table && std::find(Tables().begin(), Tables().end(), table) == Tables().end())
        Tables().push_back(table);
}

const ResourceEntry* FindResourceEntry(LPCSTR name, LPCSTR type) {
    Wanted n, t;
    if (!Parse(name, &n) || !Parse(type, &t)) return nullptr;
    // Tables are searched in the order they were registered and the first match wins, so an
    // earlier table hides the same type and name in a later one. The result points into the table
    // itself.
    for (const ResourceTable* table : Tables())
        for (size_t i = 0; i < table->entryCount; ++i) {
            const ResourceEntry& e = table->entries[i];
            if (Matches(e.type, t) && Matches(e.name, n)) return &e;
        }
    return nullptr;
}

const ResourceString* FindResourceString(unsigned id) {
    for (const ResourceTable* table : Tables())
        for (size_t i = 0; i < table->stringCount; ++i)
            if (table->strings[i].id == id) return &table->strings[i];
    return nullptr;
}

bool IsResourceEntry(const void* entry) {
    // Only addresses are compared, so a handle can be tested here before anyone reads through it.
    for (const ResourceTable* table : Tables())
        if (table->entryCount && entry >= table->entries &&
            entry < table->entries + table->entryCount)
            return true;
    return false;
}

size_t ResourceBytesFrom(const void* data) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (const ResourceTable* table : Tables())
        for (size_t i = 0; i < table->entryCount; ++i) {
            const ResourceEntry& e = table->entries[i];
            // A pointer 40 bytes into a resource of 100 gives 60. The end address itself is
            // outside, so an empty resource matches no pointer.
            if (e.data && p >= e.data && p < e.data + e.size)
                return static_cast<size_t>(e.data + e.size - p);
        }
    return 0;
}

}  // namespace platform

using platform::FindResourceEntry;
using platform::IsResourceEntry;
using platform::ResourceEntry;

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // The module is not looked at, since all tables belong to the one program. The handle is the
    // address of the entry, which LoadResource and SizeofResource check before they use it.
    const ResourceEntry* e = FindResourceEntry(name, type);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    if (!resource || !IsResourceEntry(resource)) return nullptr;
    const ResourceEntry* e = reinterpret_cast<const ResourceEntry*>(resource);
    // As on Win32 the loaded handle is the address of the data itself.
    return const_cast<unsigned char*>(e->data);
}

LPVOID WINAPI LockResource(HGLOBAL resource) {
    // LoadResource already returned the address of the data, so there is nothing left to do.
    return resource;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    if (!resource || !IsResourceEntry(resource)) return 0;
    return reinterpret_cast<const ResourceEntry*>(resource)->size;
}

BOOL WINAPI FreeResource(HGLOBAL resource) {
    // The data is part of the program and is not released. For this call FALSE is the value that
    // means success.
    return FALSE;
}

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const platform::ResourceString* s = platform::FindResourceString(id);
    if (!s || id > 0xFFFF) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the terminator: a text of 10 bytes in a buffer of 5 copies 4 and
    // returns 4. A size of 1 gives an empty string and 0.
    size_t n = std::min(static_cast<size_t>(s->length), static_cast<size_t>(size - 1));
    std::memcpy(buffer, s->text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
