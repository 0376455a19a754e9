// The resource table of a program, as the resource compiler (tiderc) writes it. A generated
// source registers its table when the program starts; FindResourceA, LoadStringA and the other
// resource calls read the registered tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A type or name is a number (id != 0, text NULL) or an upper-case text (id 0).
struct ResourceKey {
    uint16_t id;
    const char* text;
};

struct ResourceEntry {
    ResourceKey type;  // RT_BITMAP, RT_RCDATA, "WAVE", ...
    ResourceKey name;
    const unsigned char* data;
    uint32_t size;
};

struct ResourceString {
    uint16_t id;
    const char* text;  // may hold any byte but NUL
    uint32_t length;
};

struct ResourceTable {
    const char* script;  // the resource script it was made from, for messages
    const ResourceEntry* entries;
    size_t entryCount;
    const ResourceString* strings;
    size_t stringCount;
};

// Adds a table; later lookups search every table in the order they were registered.
void RegisterResourceTable(const ResourceTable* table);

struct ResourceTableRegistration {
    explicit ResourceTableRegistration(const ResourceTable* table) { RegisterResourceTable(table); }
};

}  // namespace platform
