// The resource archive: an index file (RESOURCE.MAP) and data files (RESOURCE.001) whose members
// are read through small buffered-stream style calls. A plain file of the current folder with a
// member's name is read instead of the member, and without an index every open is a plain file
// open, so the engine also runs from a folder of loose files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// An open member or loose file: one of the archive's stream slots (a member, or a loose file found
// instead of one), or a plain file (every open while no index was read, and files that callers
// opened themselves). The tag says which, so a handle is never taken for what it is not. A
// default or null handle is none.
struct ResStream {
    enum class Kind : int32_t { None, Slot, File };
    std::FILE* file = nullptr;  // Kind::File
    int32_t slot = -1;          // Kind::Slot: the slot's number
    Kind kind = Kind::None;

    constexpr ResStream() = default;
    constexpr ResStream(std::nullptr_t) {}
    explicit constexpr operator bool() const { return kind != Kind::None; }
    friend constexpr bool operator==(const ResStream&, const ResStream&) = default;
};

// The plain-file form of a stream, for callers that opened a file themselves; none for no file.
inline ResStream ResStreamFromFile(std::FILE* file) {
    ResStream stream;
    if (file) {
        stream.file = file;
        stream.kind = ResStream::Kind::File;
    }
    return stream;
}

constexpr int kResStreamSlots = 10;
constexpr int kDataFileAttempts = 3;  // opens of a data file before it counts as lost

// Loads RESOURCE.MAP of the current folder, once per process (a failed attempt is not repeated).
void ArchiveLoadIndex();
// Whether an index with at least one data file was read.
int ArchiveHasIndex();

// The 32-bit key of a resource name, from the key positions of the loaded index (0, 1, 5, 7
// when none is loaded). The name is upper-cased in a copy; the caller's string is not changed.
uint32_t NameKey(const char* name);
// The same with explicit key positions (tools building an index use it).
uint32_t NameKeyWith(const char* name, const uint8_t positions[4]);

ResStream ResOpen(const char* name, const char* mode);
int ResClose(ResStream stream);  // 0, or -1 on failure / none
// Reads whole items only; returns the number of items read.
unsigned ResRead(void* buffer, unsigned size, unsigned count, ResStream stream);
unsigned ResWrite(const void* buffer, unsigned size, unsigned count, ResStream stream);
int ResSeek(ResStream stream, int32_t offset, int origin);  // origin 0 start, 1 current, 2 end
int32_t ResTell(ResStream stream);
void ResRewind(ResStream stream);
int ResGetc(ResStream stream);  // 0-255, or -1 at the end
int ResPutc(int character, ResStream stream);
int ResEof(ResStream stream);

// Finds key in the index: 1 and the data file number (1-based) and the member's offset, or 0.
int ArchiveLookup(uint32_t key, uint16_t* dataFile, uint32_t* offset);
// Makes data file number current (0 closes the current one). 1 when it is open (or 0 was asked),
// 0 when it could not be opened within kDataFileAttempts attempts.
int DataFileSelect(uint16_t number);

// Called before each new attempt to open a data file that could not be opened (attempt is 2 for
// the first retry): a place to prompt for the medium.
void SetDataFileRetryHook(void (*hook)(const char* dataFileName, int attempt));
// Called once each time a data file could not be opened within kDataFileAttempts attempts, so the
// frame can end the saver with its missing-data message.
void SetDataFileLostHook(void (*hook)(const char* dataFileName));

// Returns the whole archive layer to its state at process start: closes every stream, chunk cursor
// and packed stream, drops the index and forgets that it was loaded (so the next ResOpen reads the
// index of the current folder again), ends a work-area loan and removes the hooks. For tests and
// tools; nothing else of the engine is touched.
void ResetArchiveState();
