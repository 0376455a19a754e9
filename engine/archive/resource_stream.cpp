/*
 * Gives callers one stream interface over three sources: members inside data files, loose files
 * that take a member's place, and plain files. The global Archive holds the index, the slots and a
 * single current data file. ResOpen loads the index, turns the name into a key, finds it with
 * ArchiveLookup and records the member's bounds in a slot. Each later member read calls
 * DataFileSelect first, because a read of another slot may have switched files, and then goes
 * through DataFileRead with an offset built from the slot's own position. Slots can therefore be
 * read in turn, at the cost of reopening files when their members lie in different ones.
 */
#include "engine/archive/resource_stream.h"

#include <winapi.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/archive/archive_internal.h"
#include "engine/base/bytes.h"
#include "engine/base/hooks.h"
#include "engine/base/memory_blocks.h"

using archive_format::kMemberHeader;
using archive_format::kNameField;
using archive_internal::Archive;
using archive_internal::ArchiveFileOpen;
using archive_internal::ArchiveState;
using archive_internal::DataFileEntry;
using archive_internal::ResSlot;

namespace {

// Both the size of a data file's read buffer and the request size from which DataFileRead bypasses
// that buffer.
constexpr uint32_t kReadBuffer = ArchiveState::kReadBuffer;
constexpr int kMaxName = ArchiveState::kMaxName;

ResStream SlotStream(int number) {
    ResStream stream;
    stream.slot = number;
    stream.kind = ResStream::Kind::Slot;
    return stream;
}

// The slot of a slot handle (in use or not); null for any other handle.
ResSlot* SlotOf(ResStream stream) {
    if (stream.kind != ResStream::Kind::Slot) return nullptr;
    if (stream.slot < 0 || stream.slot >= kResStreamSlots) return nullptr;
    return &Archive.slots[stream.slot];
}

// The file of a plain-file handle; null for any other handle.
std::FILE* FileOf(ResStream stream) {
    return stream.kind == ResStream::Kind::File ? stream.file : nullptr;
}

// Counts slots only, loose files in slots included. Plain-file handles never enter slotsInUse, so
// DataFileSelect does not see them as open streams.
bool AnyStreamOpen() {
    return Archive.slotsInUse > 0;
}

// The index names its data files; only a plain name in the current folder is opened, so a
// damaged or hostile index cannot send reads elsewhere.
std::FILE* OpenDataFile(const DataFileEntry& entry) {
    const char* name = entry.name;
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return nullptr;
    }
    // The colon is refused as well because a name such as C:NAME selects a drive without any
    // slash.
    if (std::strpbrk(name, "/\\:") != nullptr) return nullptr;
    return ArchiveFileOpen(name, "rb");
}

// Also used on a half-read index: entries that ReadIndex has not reached are still zero, so their
// file pointers are null and are not closed. A null files is accepted, which is the state when no
// index was read.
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
    uint8_t header[archive_format::kKeyPositions + 2];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return;
    const uint16_t count = bytes::ReadLe16(header + archive_format::kKeyPositions);
    if (count == 0) return;
    // The zero fill matters for the error paths below, which pass the full count to
    // FreeIndexTables even when only some entries were set up.
    auto* files = static_cast<DataFileEntry*>(
        BigAlloc(static_cast<uint32_t>(count * sizeof(DataFileEntry)), kBigZeroFill));
    if (!files) return;
    for (uint16_t i = 0; i < count; ++i) {
        DataFileEntry& entry = *new (&files[i]) DataFileEntry;
        uint8_t block[kNameField + 2];
        if (std::fread(block, 1, sizeof block, file) != sizeof block) {
            FreeIndexTables(files, count);
            return;
        }
        std::memcpy(entry.name, block, kNameField);
        // A name that fills the whole field has no terminator of its own, so the last byte is
        // forced to zero.
        entry.name[kNameField - 1] = '\0';
        entry.entryCount = bytes::ReadLe16(block + kNameField);
        // One pair more than the entries, left zero as an end mark. Three entries give 4 pairs of
        // 8 bytes, 32 in all. The sum is widened first, so 65535 entries give 65536 pairs rather
        // than wrapping to 0.
        const uint32_t pairs = uint32_t{entry.entryCount} + 1;
        entry.table = static_cast<uint32_t*>(BigAlloc(pairs * 8, kBigZeroFill));
        if (!entry.table) {
            FreeIndexTables(files, count);
            return;
        }
        for (uint32_t e = 0; e < entry.entryCount; ++e) {
            uint8_t pair[8];
            if (std::fread(pair, 1, sizeof pair, file) != sizeof pair) {
                FreeIndexTables(files, count);
                return;
            }
            // Pairs lie flat in the table: the key at the even index, the member's offset in the
            // data file right after it.
            entry.table[2 * e] = bytes::ReadLe32(pair);
            entry.table[2 * e + 1] = bytes::ReadLe32(pair + 4);
        }
    }
    // Archive is changed only here, once every table has been read, so an early return above
    // leaves dataFileCount as it was and no partial index is ever visible.
    std::memcpy(Archive.index.keyPositions, header, archive_format::kKeyPositions);
    Archive.index.dataFiles = files;
    Archive.index.dataFileCount = count;
}

// Upper-cases name into out (kMaxName bytes). False when it does not fit.
bool UpperCopy(const char* name, char* out) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        // Keeps one byte free for the terminator, so the longest accepted name has kMaxName - 1
        // characters. On failure out is left without a terminator and must not be used.
        if (i + 1 >= kMaxName) return false;
        out[i] = bytes::AsciiUpper(name[i]);
    }
    out[i] = '\0';
    return true;
}

// Moves the current data file to offset unless it already stands there.
bool PositionDataFile(DataFileEntry& entry, uint32_t offset) {
    // The tracked position saves a seek for consecutive reads. Code that moves the file must keep
    // position in step or clear positionKnown; otherwise this shortcut would read from the wrong
    // place.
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
        // Suppose the buffer holds 512 bytes from offset 1000 and 100 bytes are wanted at 1450.
        // The first pass copies 1000 + 512 - 1450 = 62 bytes. The next pass starts at 1512, misses
        // the buffer, refills it from there if the remaining 38 are below kReadBuffer, and a third
        // pass copies them.
        if (entry.buffer && at >= entry.bufferStart &&
            at - entry.bufferStart < entry.bufferLength) {
            const size_t n =
                std::min<size_t>(bytes - done, entry.bufferStart + entry.bufferLength - at);
            std::memcpy(dst + done, entry.buffer + (at - entry.bufferStart), n);
            done += n;
            continue;
        }
        if (!PositionDataFile(entry, at)) break;
        // Without a buffer (its allocation failed) every read takes this path, so reading still
        // works, only with more file calls. The old buffer contents stay valid, since bufferStart
        // and bufferLength are not touched.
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
        // The bytes are not copied here; the next pass finds them in the buffer. After a short
        // fill that pass delivers what there is, and a further fill returning 0 ends the loop.
        entry.bufferStart = at;
        entry.bufferLength = static_cast<uint32_t>(got);
        if (got < kReadBuffer) entry.positionKnown = false;  // at the end, or an error
        if (got == 0) break;
    }
    return done;
}

// The size of an open file (beyond 32-bit offsets nothing can be reached anyway), leaving it at its
// start; 0 when it cannot be told, so that no member opens from it.
uint32_t MeasureFile(std::FILE* file) {
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0) return 0;
    return static_cast<uint64_t>(size) > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

// Linear search that stops at a zero key as well as at entryCount, so a zero key ends the table
// early. offset is written only on a hit.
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
    if (Archive.index.loaded) return;
    // Set before the file is opened, so the early returns here and inside ReadIndex also count as
    // the one attempt.
    Archive.index.loaded = true;
    std::FILE* file = ArchiveFileOpen(archive_format::kIndexName, "rb");
    if (!file) return;
    ReadIndex(file);
    std::fclose(file);
}

int ArchiveHasIndex() {
    return Archive.index.dataFileCount != 0;
}

// Builds the key from four chosen characters of the base name, then adds a checksum of the whole
// base name. For "AB" with positions 0, 1, 5, 7 the characters give 0x41420000; the sum is 131,
// the exclusive-or 3, their product 393 (0x189), so the key is 0x41420189. The index stores
// finished keys, so any change to this arithmetic makes its members unfindable.
uint32_t NameKeyWith(const char* name, const uint8_t positions[4]) {
    uint16_t sum = 0;
    uint16_t exclusive = 0;
    const char* base = name;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = bytes::AsciiUpper(*p);
        // A separator restarts both sums, so only the part after the last one counts. A forward
        // slash is not a separator here and is summed like any other character.
        if (c == '\\' || c == ':') {
            sum = 0;
            exclusive = 0;
            base = p + 1;
            continue;
        }
        // Characters above 127 count as negative values, here and in the key bytes below.
        const auto value = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
        sum = static_cast<uint16_t>(sum + value);
        exclusive = static_cast<uint16_t>(exclusive ^ value);
    }
    // The base name in a zeroed buffer; positions beyond its 13 bytes read as zero.
    unsigned char buffer[256] = {};
    // Only the first kNameField characters can be picked by position, while the sums above cover
    // the base name at any length.
    for (int i = 0; i < kNameField && base[i] != '\0'; ++i) {
        buffer[i] = static_cast<unsigned char>(bytes::AsciiUpper(base[i]));
    }
    uint32_t key = 0;
    for (int i = 0; i < archive_format::kKeyPositions; ++i) {
        // A position is a single byte, so it always lies inside the 256-byte buffer. A negative
        // character borrows from the higher bytes of the key instead of just filling its own.
        const auto byte = static_cast<int32_t>(static_cast<signed char>(buffer[positions[i]]));
        key = key * 256u + static_cast<uint32_t>(byte);
    }
    const int32_t product = static_cast<int16_t>(sum) * static_cast<int16_t>(exclusive);
    // Only the low 16 bits of the product count, and they are sign-extended: a low half of 0x9000
    // lowers the key by 0x7000.
    key += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(product & 0xFFFF)));
    return key;
}

// Does not load the index itself. ResOpen calls ArchiveLoadIndex first, because a key made with
// the default positions need not match an index that brings its own.
uint32_t NameKey(const char* name) {
    return NameKeyWith(name, Archive.index.dataFileCount ? Archive.index.keyPositions
                                                         : archive_format::kDefaultKeyPositions);
}

int ArchiveLookup(uint32_t key, uint16_t* dataFile, uint32_t* offset) {
    const uint16_t count = Archive.index.dataFileCount;
    if (count == 0 || key == 0) return 0;
    // The search starts at the current data file, since a hit there needs no switch, and spreads
    // outwards. With 5 files and number 2 current the order is 2, 3, 1, 4, 5. If several tables
    // hold the key, the first in this order wins, so the result can depend on what was read
    // before.
    const int first = Archive.index.current != 0 ? Archive.index.current : 1;
    auto tryFile = [&](int number) {
        if (!SearchTable(Archive.index.dataFiles[number - 1], key, offset)) return false;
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
    Archive.retryHook = hook;
}
void SetDataFileLostHook(void (*hook)(const char*)) {
    Archive.lostHook = hook;
}

// Keeps at most one data file open. Switching closes the old file and drops its buffer; slots are
// unaffected because they hold their own positions and a file number, not a file pointer.
int DataFileSelect(uint16_t number) {
    auto& index = Archive.index;
    if (number > index.dataFileCount) return 0;
    // The usual case, every read of a member: its data file is current and open.
    if (number != 0 && number == index.current && AnyStreamOpen() &&
        index.dataFiles[number - 1].file) {
        return 1;
    }
    bool checkFailed = false;
    if (!AnyStreamOpen() && number != 0) {
        // Between loads, make sure the data file is still there (the medium may have changed).
        std::FILE* probe = OpenDataFile(index.dataFiles[number - 1]);
        if (probe) {
            std::fclose(probe);
        } else {
            // Does not fail the call yet: it forces the close and reopen below, so the retry hook
            // gets its chance even for a file that was already current and open.
            checkFailed = true;
        }
    }
    if (number == index.current && !checkFailed &&
        (number == 0 || index.dataFiles[number - 1].file != nullptr)) {
        return 1;
    }
    if (index.current != 0) {
        DataFileEntry& old = index.dataFiles[index.current - 1];
        if (old.file) std::fclose(old.file);
        old.file = nullptr;
        old.positionKnown = false;
        BigFree(old.buffer);
        old.buffer = nullptr;
        // An emptied length keeps DataFileRead from serving bytes of the old buffer after the file
        // is selected again.
        old.bufferLength = 0;
    }
    // Set before the open succeeds. If it fails, current names an entry whose file is null, so the
    // next call for the same number passes both shortcuts above and goes through all attempts
    // again.
    index.current = number;
    if (number == 0) return 1;
    DataFileEntry& entry = index.dataFiles[number - 1];
    entry.file = OpenDataFile(entry);
    // With kDataFileAttempts at 3 there is one open above and up to two here, and the hook sees
    // attempt 2, then 3.
    for (int attempt = 2; !entry.file && attempt <= kDataFileAttempts; ++attempt) {
        if (Archive.retryHook) Archive.retryHook(entry.name, attempt);
        entry.file = OpenDataFile(entry);
    }
    if (!entry.file) {
        if (Archive.lostHook) Archive.lostHook(entry.name);
        return 0;
    }
    entry.fileSize = MeasureFile(entry.file);
    entry.position = 0;
    entry.positionKnown = true;
    // May be null. That is not an error, as DataFileRead then reads without a buffer.
    entry.buffer = static_cast<uint8_t*>(BigAlloc(kReadBuffer, 0));
    entry.bufferLength = 0;
    return 1;
}

ResStream ResOpen(const char* name, const char* mode) {
    if (!name || !mode) return nullptr;
    ArchiveLoadIndex();
    if (Archive.index.dataFileCount == 0) return ResStreamFromFile(ArchiveFileOpen(name, mode));
    // The free slot is found before anything is opened, and is marked in use only on success, so
    // the failure returns below have nothing to undo.
    int number = 0;
    while (number < kResStreamSlots && Archive.slots[number].inUse) ++number;
    if (number == kResStreamSlots) return nullptr;
    ResSlot& slot = Archive.slots[number];
    char upper[kMaxName];
    if (!UpperCopy(name, upper)) return nullptr;
    const uint32_t key = NameKey(upper);

    if (std::FILE* loose = ArchiveFileOpen(upper, mode)) {
        // For a loose file the FILE keeps the position and end; the slot's start, size and
        // position stay 0 and unused. A non-null loose is what the other calls test to tell the
        // two sorts of slot apart.
        slot = ResSlot{0, 0, 0, 0, true, loose};
        ++Archive.slotsInUse;
        return SlotStream(number);
    }

    uint16_t dataFile = 0;
    uint32_t offset = 0;
    if (!ArchiveLookup(key, &dataFile, &offset)) return nullptr;
    if (!DataFileSelect(dataFile)) return nullptr;
    DataFileEntry& entry = Archive.index.dataFiles[dataFile - 1];
    uint8_t header[kMemberHeader];
    if (DataFileRead(entry, offset, header, sizeof header) != sizeof header) return nullptr;
    char stored[kNameField];
    std::memcpy(stored, header, kNameField);
    stored[kNameField - 1] = '\0';
    // The key only narrows the search; the stored name decides. A path in front of the name has
    // the same key but never opens a member.
    if (std::strcmp(upper, stored) != 0) return nullptr;
    // A member whose bytes run past the end of its data file is damaged: its reads would end
    // early, so it does not open at all.
    const uint32_t size = bytes::ReadLe32(header + kNameField);
    // The sum is made in 64 bits so that a huge size cannot wrap round to a small value and pass.
    // Since fileSize fits in 32 bits, a member that opens also has all its offsets within 32 bits,
    // which the reads rely on when they add start and position.
    if (uint64_t{offset} + kMemberHeader + size > entry.fileSize) return nullptr;
    // The mode plays no part for a member, which is read-only: ResWrite and ResPutc refuse a slot
    // without a loose file.
    slot = ResSlot{dataFile, offset + kMemberHeader, size, 0, true, nullptr};
    ++Archive.slotsInUse;
    return SlotStream(number);
}

int ResClose(ResStream stream) {
    if (std::FILE* file = FileOf(stream)) return std::fclose(file) == 0 ? 0 : -1;
    ResSlot* slot = SlotOf(stream);
    if (!slot || !slot->inUse) return -1;
    int result = 0;
    if (slot->loose) result = std::fclose(slot->loose) == 0 ? 0 : -1;
    *slot = ResSlot{};
    // The data file stays open for the next member. Once the count reaches 0, the next
    // DataFileSelect of a data file checks that it can still be opened.
    --Archive.slotsInUse;
    return result;
}

unsigned ResRead(void* buffer, unsigned size, unsigned count, ResStream stream) {
    InputPump();
    if (!buffer) return 0;
    if (std::FILE* file = FileOf(stream)) {
        return static_cast<unsigned>(std::fread(buffer, size, count, file));
    }
    ResSlot* slot = SlotOf(stream);
    if (!slot || !slot->inUse) return 0;
    if (slot->loose) return static_cast<unsigned>(std::fread(buffer, size, count, slot->loose));
    // Must come before the division by size below.
    if (size == 0 || count == 0) return 0;
    // Only whole items that fit in the rest of the member.
    const uint32_t left = slot->size - slot->position;
    // With 10 bytes left, size 4 and count 5, the 20 bytes asked for do not fit and count becomes
    // 2. Eight bytes are read and the last two stay unread, so ResEof still gives 0; ResGetc can
    // fetch them.
    if (uint64_t{size} * count > left) count = left / size;
    if (count == 0) return 0;
    if (!DataFileSelect(slot->dataFile)) return 0;
    DataFileEntry& entry = Archive.index.dataFiles[slot->dataFile - 1];
    const size_t bytes = size_t{size} * count;
    const auto got = static_cast<unsigned>(
        DataFileRead(entry, slot->start + slot->position, buffer, bytes) / size);
    // Advances by whole items only. If the file delivers part of an item, those bytes may be in
    // the caller's buffer but are read again next time.
    slot->position += got * size;
    return got;
}

int ResGetc(ResStream stream) {
    InputPump();
    if (std::FILE* file = FileOf(stream)) return std::fgetc(file);
    ResSlot* slot = SlotOf(stream);
    if (!slot || !slot->inUse) return -1;
    if (slot->loose) return std::fgetc(slot->loose);
    if (slot->position >= slot->size) return -1;
    if (!DataFileSelect(slot->dataFile)) return -1;
    DataFileEntry& entry = Archive.index.dataFiles[slot->dataFile - 1];
    // Unsigned, so that a byte of 255 is returned as 255 and not confused with the -1 for the end.
    uint8_t c;
    if (DataFileRead(entry, slot->start + slot->position, &c, 1) != 1) return -1;
    slot->position += 1;
    return c;
}

unsigned ResWrite(const void* buffer, unsigned size, unsigned count, ResStream stream) {
    if (!buffer) return 0;
    if (std::FILE* file = FileOf(stream)) {
        return static_cast<unsigned>(std::fwrite(buffer, size, count, file));
    }
    ResSlot* slot = SlotOf(stream);
    if (!slot || !slot->inUse || !slot->loose) return 0;
    return static_cast<unsigned>(std::fwrite(buffer, size, count, slot->loose));
}

int ResPutc(int character, ResStream stream) {
    if (std::FILE* file = FileOf(stream)) return std::fputc(character, file);
    ResSlot* slot = SlotOf(stream);
    if (!slot || !slot->inUse || !slot->loose) return -1;
    return std::fputc(character, slot->loose);
}

// Plain and loose files use fseek and its rules, and refuse an unknown origin. Members compute the
// position themselves and treat any origin other than 1 or 2 as the start.
int ResSeek(ResStream stream, int32_t offset, int origin) {
    ResSlot* slot = SlotOf(stream);
    if (slot && !slot->inUse) return -1;
    std::FILE* file = slot ? slot->loose : FileOf(stream);
    if (!slot && !file) return -1;
    if (file) {
        const int whence = origin == 0   ? SEEK_SET
                           : origin == 1 ? SEEK_CUR
                           : origin == 2 ? SEEK_END
                                         : -1;
        if (whence < 0) return -1;
        return std::fseek(file, offset, whence);
    }
    // Unsigned wrap-around makes negative offsets work: position 10 with offset -4 gives 6.
    uint32_t target = static_cast<uint32_t>(offset);
    if (origin == 1) {
        target += slot->position;
    } else if (origin == 2) {
        target += slot->size;
    }
    // Keeps position within size, which ResRead needs for its subtraction. A target before the
    // start wraps to a large number and also lands at the end: position 10 with offset -20 gives
    // 0xFFFFFFF6.
    slot->position = target > slot->size ? slot->size : target;
    return 0;
}

int32_t ResTell(ResStream stream) {
    if (std::FILE* file = FileOf(stream)) return static_cast<int32_t>(std::ftell(file));
    ResSlot* slot = SlotOf(stream);
    if (!slot || !slot->inUse) return -1;
    if (slot->loose) return static_cast<int32_t>(std::ftell(slot->loose));
    return static_cast<int32_t>(slot->position);
}

void ResRewind(ResStream stream) {
    ResSeek(stream, 0, 0);
}

// For a member this turns true as soon as the last byte is consumed, while feof turns true only
// after a read has tried to go past the end. A handle that is not open reports 1, so a loop
// waiting for the end stops.
int ResEof(ResStream stream) {
    if (std::FILE* file = FileOf(stream)) return std::feof(file);
    ResSlot* slot = SlotOf(stream);
    if (!slot || !slot->inUse) return 1;
    if (slot->loose) return std::feof(slot->loose);
    return slot->position >= slot->size;
}

namespace archive_internal {

// Closes loose files held in slots and, through FreeIndexTables, the open data file. Plain-file
// handles are not recorded in Archive, so they stay open and remain the caller's to close.
void ReleaseStreamsAndIndex() {
    for (ResSlot& slot : Archive.slots) {
        if (slot.inUse && slot.loose) std::fclose(slot.loose);
        slot = ResSlot{};
    }
    Archive.slotsInUse = 0;
    // Must run before the index is reset, which discards the only pointer to the tables.
    FreeIndexTables(Archive.index.dataFiles, Archive.index.dataFileCount);
    Archive.index = ArchiveIndex{};
}

}  // namespace archive_internal
