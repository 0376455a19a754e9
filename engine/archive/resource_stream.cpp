#include "engine/archive/resource_stream.h"

#include <winapi.h>

#include <algorithm>
#include <cstring>

#include "engine/archive/archive_internal.h"
#include "engine/base/memory_blocks.h"
#include "engine/base/hooks.h"

namespace {

constexpr char kIndexFileName[] = "RESOURCE.MAP";
constexpr int kNameField = 13;     // member and data-file names, NUL included
constexpr int kMemberHeader = 17;  // name field and 32-bit size
constexpr int kMaxName = 260;
constexpr uint32_t kReadBuffer = 16384;

struct DataFileEntry {
    char name[kNameField];
    uint16_t entryCount;
    uint32_t* table;    // entryCount + 1 pairs (key, offset); the last pair is zero
    std::FILE* file;    // open only while this data file is current
    uint32_t position;  // where file stands, when positionKnown
    bool positionKnown;
    // Member reads are served from a buffer of our own: most of them are a few bytes (chunk
    // headers, packed groups), and going to the file for each would cost more than the copy.
    uint8_t* buffer;       // kReadBuffer bytes while the file is open; none if it could not be had
    uint32_t bufferStart;  // file offset of buffer[0]
    uint32_t bufferLength;
};

struct ArchiveIndex {
    bool loaded;
    uint8_t keyPositions[4];
    uint16_t dataFileCount;
    DataFileEntry* dataFiles;  // numbered from 1: dataFiles[number - 1]
    uint16_t current;          // 0 = none
};

struct ResSlot {
    uint16_t dataFile;  // 0 for a loose file
    uint32_t start;
    uint32_t size;
    uint32_t position;
    bool inUse;
    std::FILE* loose;
};

constexpr uint8_t kDefaultKeyPositions[4] = {0, 1, 5, 7};

ArchiveIndex g_index = {};
ResSlot g_slots[kResStreamSlots] = {};
void (*g_retryHook)(const char*, int) = nullptr;
void (*g_lostHook)(const char*) = nullptr;

uint32_t ReadLe32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

ResSlot* SlotOf(ResStream stream) {
    // Compared as numbers: a plain file's handle points anywhere.
    const auto address = reinterpret_cast<uintptr_t>(stream);
    const auto first = reinterpret_cast<uintptr_t>(&g_slots[0]);
    if (address < first || address >= first + sizeof g_slots) return nullptr;
    if ((address - first) % sizeof(ResSlot) != 0) return nullptr;
    return &g_slots[(address - first) / sizeof(ResSlot)];
}

std::FILE* FileOf(ResStream stream) {
    return reinterpret_cast<std::FILE*>(stream);
}

int g_slotsInUse = 0;

bool AnyStreamOpen() {
    return g_slotsInUse > 0;
}

// The index names its data files; only a plain name in the current folder is opened, so a
// damaged or hostile index cannot send reads elsewhere.
std::FILE* OpenDataFile(const DataFileEntry& entry) {
    const char* name = entry.name;
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return nullptr;
    }
    if (std::strpbrk(name, "/\\:") != nullptr) return nullptr;
    return ArchiveFileOpen(name, "rb");
}

void FreeIndexTables(DataFileEntry* files, uint16_t count) {
    if (!files) return;
    for (uint16_t i = 0; i < count; ++i) {
        if (files[i].file) std::fclose(files[i].file);
        BigFree(files[i].buffer);
        BigFree(files[i].table);
    }
    BigFree(files);
}

// Reads the whole index or nothing: a truncated index, or one whose tables cannot be allocated,
// leaves the archive without an index, so every open is a plain file open.
void ReadIndex(std::FILE* file) {
    unsigned char header[6];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return;
    const uint16_t count = static_cast<uint16_t>(header[4] | header[5] << 8);
    if (count == 0) return;
    auto* files = static_cast<DataFileEntry*>(
        BigAlloc(static_cast<uint32_t>(count * sizeof(DataFileEntry)), kBigZeroFill));
    if (!files) return;
    for (uint16_t i = 0; i < count; ++i) {
        DataFileEntry& entry = files[i];
        unsigned char block[kNameField + 2];
        if (std::fread(block, 1, sizeof block, file) != sizeof block) {
            FreeIndexTables(files, count);
            return;
        }
        std::memcpy(entry.name, block, kNameField);
        entry.name[kNameField - 1] = '\0';
        entry.entryCount = static_cast<uint16_t>(block[kNameField] | block[kNameField + 1] << 8);
        const uint32_t pairs = uint32_t{entry.entryCount} + 1;
        entry.table = static_cast<uint32_t*>(BigAlloc(pairs * 8, kBigZeroFill));
        if (!entry.table) {
            FreeIndexTables(files, count);
            return;
        }
        for (uint32_t e = 0; e < entry.entryCount; ++e) {
            unsigned char pair[8];
            if (std::fread(pair, 1, sizeof pair, file) != sizeof pair) {
                FreeIndexTables(files, count);
                return;
            }
            entry.table[2 * e] = ReadLe32(pair);
            entry.table[2 * e + 1] = ReadLe32(pair + 4);
        }
    }
    std::memcpy(g_index.keyPositions, header, 4);
    g_index.dataFiles = files;
    g_index.dataFileCount = count;
}

// Upper-cases name into out (kMaxName bytes). False when it does not fit.
bool UpperCopy(const char* name, char* out) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i + 1 >= kMaxName) return false;
        const char c = name[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out[i] = '\0';
    return true;
}

// Moves the current data file to offset unless it already stands there.
bool PositionDataFile(DataFileEntry& entry, uint32_t offset) {
    if (entry.positionKnown && entry.position == offset) return true;
    if (std::fseek(entry.file, static_cast<long>(offset), SEEK_SET) != 0) {
        entry.positionKnown = false;
        return false;
    }
    entry.position = offset;
    entry.positionKnown = true;
    return true;
}

// Reads up to `bytes` bytes at offset of an open data file, through its buffer. Returns the
// number read (fewer only at the end of the file or on a read error).
size_t DataFileRead(DataFileEntry& entry, uint32_t offset, void* out, size_t bytes) {
    auto* dst = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < bytes) {
        const uint32_t at = offset + static_cast<uint32_t>(done);
        if (entry.buffer && at >= entry.bufferStart &&
            at - entry.bufferStart < entry.bufferLength) {
            const size_t n =
                std::min<size_t>(bytes - done, entry.bufferStart + entry.bufferLength - at);
            std::memcpy(dst + done, entry.buffer + (at - entry.bufferStart), n);
            done += n;
            continue;
        }
        if (!PositionDataFile(entry, at)) break;
        if (!entry.buffer || bytes - done >= kReadBuffer) {
            // Large reads go straight to the caller.
            const size_t got = std::fread(dst + done, 1, bytes - done, entry.file);
            entry.position += static_cast<uint32_t>(got);
            done += got;
            if (got == 0) entry.positionKnown = false;
            break;
        }
        const size_t got = std::fread(entry.buffer, 1, kReadBuffer, entry.file);
        entry.position += static_cast<uint32_t>(got);
        entry.bufferStart = at;
        entry.bufferLength = static_cast<uint32_t>(got);
        if (got < kReadBuffer) entry.positionKnown = false;  // at the end, or an error
        if (got == 0) break;
    }
    return done;
}

int SearchTable(const DataFileEntry& entry, uint32_t key, uint32_t* offset) {
    for (uint32_t e = 0; e < entry.entryCount && entry.table[2 * e] != 0; ++e) {
        if (entry.table[2 * e] == key) {
            *offset = entry.table[2 * e + 1];
            return 1;
        }
    }
    return 0;
}

}  // namespace

void ArchiveLoadIndex() {
    if (g_index.loaded) return;
    g_index.loaded = true;
    std::FILE* file = ArchiveFileOpen(kIndexFileName, "rb");
    if (!file) return;
    ReadIndex(file);
    std::fclose(file);
}

int ArchiveHasIndex() {
    return g_index.dataFileCount != 0;
}

uint32_t NameKeyWith(const char* name, const uint8_t positions[4]) {
    uint16_t sum = 0;
    uint16_t exclusive = 0;
    const char* base = name;
    for (const char* p = name; *p != '\0'; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '\\' || c == ':') {
            sum = 0;
            exclusive = 0;
            base = p + 1;
            continue;
        }
        const auto value = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
        sum = static_cast<uint16_t>(sum + value);
        exclusive = static_cast<uint16_t>(exclusive ^ value);
    }
    // The base name in a zeroed buffer; positions beyond its 13 bytes read as zero.
    unsigned char buffer[256] = {};
    for (int i = 0; i < kNameField && base[i] != '\0'; ++i) {
        char c = base[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        buffer[i] = static_cast<unsigned char>(c);
    }
    uint32_t key = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<int32_t>(static_cast<signed char>(buffer[positions[i]]));
        key = key * 256u + static_cast<uint32_t>(byte);
    }
    const int32_t product = static_cast<int16_t>(sum) * static_cast<int16_t>(exclusive);
    key += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(product & 0xFFFF)));
    return key;
}

uint32_t NameKey(const char* name) {
    return NameKeyWith(name, g_index.dataFileCount ? g_index.keyPositions : kDefaultKeyPositions);
}

int ArchiveLookup(uint32_t key, uint16_t* dataFile, uint32_t* offset) {
    const uint16_t count = g_index.dataFileCount;
    if (count == 0 || key == 0) return 0;
    const int first = g_index.current != 0 ? g_index.current : 1;
    auto tryFile = [&](int number) {
        if (!SearchTable(g_index.dataFiles[number - 1], key, offset)) return false;
        *dataFile = static_cast<uint16_t>(number);
        return true;
    };
    if (tryFile(first)) return 1;
    for (int higher = first + 1, lower = first - 1; higher <= count || lower >= 1;
         ++higher, --lower) {
        if (higher <= count && tryFile(higher)) return 1;
        if (lower >= 1 && tryFile(lower)) return 1;
    }
    return 0;
}

void SetDataFileRetryHook(void (*hook)(const char*, int)) {
    g_retryHook = hook;
}
void SetDataFileLostHook(void (*hook)(const char*)) {
    g_lostHook = hook;
}

int DataFileSelect(uint16_t number) {
    if (number > g_index.dataFileCount) return 0;
    // The usual case, every read of a member: its data file is current and open.
    if (number != 0 && number == g_index.current && AnyStreamOpen() &&
        g_index.dataFiles[number - 1].file) {
        return 1;
    }
    bool checkFailed = false;
    if (!AnyStreamOpen() && number != 0) {
        // Between loads, make sure the data file is still there (the medium may have changed).
        std::FILE* probe = OpenDataFile(g_index.dataFiles[number - 1]);
        if (probe) {
            std::fclose(probe);
        } else {
            checkFailed = true;
        }
    }
    if (number == g_index.current && !checkFailed &&
        (number == 0 || g_index.dataFiles[number - 1].file != nullptr)) {
        return 1;
    }
    if (g_index.current != 0) {
        DataFileEntry& old = g_index.dataFiles[g_index.current - 1];
        if (old.file) std::fclose(old.file);
        old.file = nullptr;
        old.positionKnown = false;
        BigFree(old.buffer);
        old.buffer = nullptr;
        old.bufferLength = 0;
    }
    g_index.current = number;
    if (number == 0) return 1;
    DataFileEntry& entry = g_index.dataFiles[number - 1];
    entry.file = OpenDataFile(entry);
    for (int attempt = 2; !entry.file && attempt <= kDataFileAttempts; ++attempt) {
        if (g_retryHook) g_retryHook(entry.name, attempt);
        entry.file = OpenDataFile(entry);
    }
    if (!entry.file) {
        if (g_lostHook) g_lostHook(entry.name);
        return 0;
    }
    entry.position = 0;
    entry.positionKnown = true;
    entry.buffer = static_cast<uint8_t*>(BigAlloc(kReadBuffer, 0));
    entry.bufferLength = 0;
    return 1;
}

ResStream ResOpen(const char* name, const char* mode) {
    if (!name || !mode) return nullptr;
    ArchiveLoadIndex();
    if (g_index.dataFileCount == 0) return ResStreamFromFile(ArchiveFileOpen(name, mode));
    ResSlot* slot = nullptr;
    for (ResSlot& candidate : g_slots) {
        if (!candidate.inUse) {
            slot = &candidate;
            break;
        }
    }
    if (!slot) return nullptr;
    char upper[kMaxName];
    if (!UpperCopy(name, upper)) return nullptr;
    const uint32_t key = NameKey(upper);

    if (std::FILE* loose = ArchiveFileOpen(upper, mode)) {
        *slot = ResSlot{0, 0, 0, 0, true, loose};
        ++g_slotsInUse;
        return reinterpret_cast<ResStream>(slot);
    }

    uint16_t dataFile = 0;
    uint32_t offset = 0;
    if (!ArchiveLookup(key, &dataFile, &offset)) return nullptr;
    if (!DataFileSelect(dataFile)) return nullptr;
    DataFileEntry& entry = g_index.dataFiles[dataFile - 1];
    unsigned char header[kMemberHeader];
    if (DataFileRead(entry, offset, header, sizeof header) != sizeof header) return nullptr;
    char stored[kNameField];
    std::memcpy(stored, header, kNameField);
    stored[kNameField - 1] = '\0';
    // The key only narrows the search; the stored name decides. A path in front of the name has
    // the same key but never opens a member.
    if (std::strcmp(upper, stored) != 0) return nullptr;
    *slot =
        ResSlot{dataFile, offset + kMemberHeader, ReadLe32(header + kNameField), 0, true, nullptr};
    ++g_slotsInUse;
    return reinterpret_cast<ResStream>(slot);
}

int ResClose(ResStream stream) {
    if (!stream) return -1;
    ResSlot* slot = SlotOf(stream);
    if (!slot) return std::fclose(FileOf(stream)) == 0 ? 0 : -1;
    if (!slot->inUse) return -1;
    int result = 0;
    if (slot->loose) result = std::fclose(slot->loose) == 0 ? 0 : -1;
    *slot = ResSlot{};
    --g_slotsInUse;
    return result;
}

unsigned ResRead(void* buffer, unsigned size, unsigned count, ResStream stream) {
    InputPump();
    if (!stream || !buffer) return 0;
    ResSlot* slot = SlotOf(stream);
    if (!slot) return static_cast<unsigned>(std::fread(buffer, size, count, FileOf(stream)));
    if (!slot->inUse) return 0;
    if (slot->loose) return static_cast<unsigned>(std::fread(buffer, size, count, slot->loose));
    if (size == 0 || count == 0) return 0;
    // Only whole items that fit in the rest of the member.
    const uint32_t left = slot->size - slot->position;
    if (uint64_t{size} * count > left) count = left / size;
    if (count == 0) return 0;
    if (!DataFileSelect(slot->dataFile)) return 0;
    DataFileEntry& entry = g_index.dataFiles[slot->dataFile - 1];
    const size_t bytes = size_t{size} * count;
    const auto got = static_cast<unsigned>(
        DataFileRead(entry, slot->start + slot->position, buffer, bytes) / size);
    slot->position += got * size;
    return got;
}

int ResGetc(ResStream stream) {
    InputPump();
    if (!stream) return -1;
    ResSlot* slot = SlotOf(stream);
    if (!slot) return std::fgetc(FileOf(stream));
    if (!slot->inUse) return -1;
    if (slot->loose) return std::fgetc(slot->loose);
    if (slot->position >= slot->size) return -1;
    if (!DataFileSelect(slot->dataFile)) return -1;
    DataFileEntry& entry = g_index.dataFiles[slot->dataFile - 1];
    uint8_t c;
    if (DataFileRead(entry, slot->start + slot->position, &c, 1) != 1) return -1;
    slot->position += 1;
    return c;
}

unsigned ResWrite(const void* buffer, unsigned size, unsigned count, ResStream stream) {
    if (!stream || !buffer) return 0;
    ResSlot* slot = SlotOf(stream);
    if (!slot) return static_cast<unsigned>(std::fwrite(buffer, size, count, FileOf(stream)));
    if (!slot->inUse || !slot->loose) return 0;
    return static_cast<unsigned>(std::fwrite(buffer, size, count, slot->loose));
}

int ResPutc(int character, ResStream stream) {
    if (!stream) return -1;
    ResSlot* slot = SlotOf(stream);
    if (!slot) return std::fputc(character, FileOf(stream));
    if (!slot->inUse || !slot->loose) return -1;
    return std::fputc(character, slot->loose);
}

int ResSeek(ResStream stream, int32_t offset, int origin) {
    if (!stream) return -1;
    ResSlot* slot = SlotOf(stream);
    std::FILE* file = slot ? slot->loose : FileOf(stream);
    if (slot && !slot->inUse) return -1;
    if (file) {
        const int whence = origin == 0   ? SEEK_SET
                           : origin == 1 ? SEEK_CUR
                           : origin == 2 ? SEEK_END
                                         : -1;
        if (whence < 0) return -1;
        return std::fseek(file, offset, whence);
    }
    uint32_t target = static_cast<uint32_t>(offset);
    if (origin == 1) {
        target += slot->position;
    } else if (origin == 2) {
        target += slot->size;
    }
    slot->position = target > slot->size ? slot->size : target;
    return 0;
}

int32_t ResTell(ResStream stream) {
    if (!stream) return -1;
    ResSlot* slot = SlotOf(stream);
    if (!slot) return static_cast<int32_t>(std::ftell(FileOf(stream)));
    if (!slot->inUse) return -1;
    if (slot->loose) return static_cast<int32_t>(std::ftell(slot->loose));
    return static_cast<int32_t>(slot->position);
}

void ResRewind(ResStream stream) {
    ResSeek(stream, 0, 0);
}

int ResEof(ResStream stream) {
    if (!stream) return 1;
    ResSlot* slot = SlotOf(stream);
    if (!slot) return std::feof(FileOf(stream));
    if (!slot->inUse) return 1;
    if (slot->loose) return std::feof(slot->loose);
    return slot->position >= slot->size;
}

void ResourceResetAll() {
    for (ResSlot& slot : g_slots) {
        if (slot.inUse && slot.loose) std::fclose(slot.loose);
        slot = ResSlot{};
    }
    g_slotsInUse = 0;
    FreeIndexTables(g_index.dataFiles, g_index.dataFileCount);
    g_index = ArchiveIndex{};
    g_retryHook = nullptr;
    g_lostHook = nullptr;
}
