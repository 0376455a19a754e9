// Pieces of the archive library shared between its files, and the layer's process-wide state; not
// for callers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/archive/archive_format.h"
#include "engine/archive/chunk_reader.h"
#include "engine/archive/packed_reader.h"
#include "engine/archive/resource_stream.h"

namespace archive_internal {

// Opens a file by Windows or host path, the name matched without case. A folder is not a file:
// it never opens (as on the system the archives were made for), whatever the mode.
std::FILE* ArchiveFileOpen(const char* path, const char* mode);

// One data file of the index.
struct DataFileEntry {
    char name[archive_format::kNameField] = {};
    uint16_t entryCount = 0;
    uint32_t* table = nullptr;  // entryCount + 1 pairs (key, offset); the last pair is zero
    std::FILE* file = nullptr;  // open only while this data file is current
    uint32_t fileSize = 0;      // of the open file, measured when it was opened
    uint32_t position = 0;      // where file stands, when positionKnown
    bool positionKnown = false;
    // Member reads are served from a buffer of our own: most of them are a few bytes (chunk
    // headers, packed groups), and going to the file for each would cost more than the copy.
    uint8_t* buffer = nullptr;  // kReadBuffer bytes while the file is open; none if not had
    uint32_t bufferStart = 0;   // file offset of buffer[0]
    uint32_t bufferLength = 0;
};

struct ArchiveIndex {
    bool loaded = false;  // an attempt was made, whether or not it succeeded
    uint8_t keyPositions[archive_format::kKeyPositions] = {};
    uint16_t dataFileCount = 0;          // 0 when no index was read
    DataFileEntry* dataFiles = nullptr;  // numbered from 1: dataFiles[number - 1]
    uint16_t current = 0;                // 0 = none
};

// A stream slot: a member of a data file, or a loose file found instead of one.
struct ResSlot {
    uint16_t dataFile = 0;  // 0 for a loose file
    uint32_t start = 0;     // file offset of the member's first data byte
    uint32_t size = 0;
    uint32_t position = 0;
    bool inUse = false;
    std::FILE* loose = nullptr;
};

// Defined by the packed reader.
struct PackStream;
struct LzwWorkArea;

// Everything the archive layer keeps between calls.
struct ArchiveState {
    // Member reads go through a buffer of this size per open data file.
    static constexpr uint32_t kReadBuffer = 16384;
    // Longest name ResOpen accepts, NUL included.
    static constexpr int kMaxName = 260;

    ArchiveIndex index;
    ResSlot slots[kResStreamSlots];
    int slotsInUse = 0;
    void (*retryHook)(const char* dataFileName, int attempt) = nullptr;
    void (*lostHook)(const char* dataFileName) = nullptr;

    ChunkCursor cursors[kChunkCursors];

    PackStream* packStreams[kPackStreams] = {};
    LzwWorkArea* lentArea = nullptr;  // PackLendWorkArea's block
    bool lentInUse = false;           // a packed stream works in it
    PackFault openFault;              // why the last PackOpen failed
};
extern ArchiveState Archive;

// What the stream layer and the packed reader hold outside the record (files, tables, blocks);
// part of ResetArchiveState, which then gives every field its start value.
void ReleaseStreamsAndIndex();
void ReleasePackStreams();

}  // namespace archive_internal
