// The tagged-chunk reader. A resource is a sequence of chunks (4-byte tag such as "BMP:", 32-bit
// size with bit 31 set for containers, data); a chunk is named by its path of tags from the top,
// such as "BMP:INF:". The reader walks forward from where it stands and leaves the stream at the
// first byte of the found chunk's data.
#pragma once

#include <cstdint>

#include "engine/archive/archive_format.h"
#include "engine/archive/resource_stream.h"

constexpr int kChunkCursors = 5;
constexpr int kChunkLevels = 6;  // the resource and up to 5 chunks deep
constexpr uint32_t kChunkNotFound = 0xFFFFFFFFu;
constexpr uint32_t kChunkContainerBit = archive_format::kChunkContainerBit;

// A cursor: what the reader knows about one open resource. Also the record of ChunkSave.
struct ChunkCursor {
    ResStream stream;                       // none: the cursor is free
    char path[25] = {};                     // tags of the current chunk and its containers
    uint32_t levelEnds[kChunkLevels] = {};  // end offsets, bit 31 set for containers
    int16_t depth = 0;                      // length of path in bytes
    int16_t occurrence = 0;                 // which occurrence of path this is; 0 unknown
    uint32_t position = 0;                  // offset of the current chunk's data
    uint32_t size = 0;                      // the current chunk's data size
};

ResStream ChunkOpen(const char* name);
// n = 0: the next chunk with that path; n > 0: the n-th from the start; n = -1: the current one
// again. Returns the offset of the chunk's data, or kChunkNotFound with everything as before.
uint32_t ChunkFind(ResStream stream, const char* path, int16_t n);
uint32_t ChunkSize(ResStream stream);  // kChunkNotFound when the stream has no cursor
int ChunkClose(ResStream stream);      // 1, or 0 when the stream is none or has no cursor
int ChunkIsOpen(ResStream stream);
// Copies the stream's cursor into record (a free record when it has none) / copies it back and
// moves the stream to the saved chunk's data. ChunkRestore returns 1, or 0 when the record's
// stream no longer has a cursor.
void ChunkSave(ChunkCursor* record, ResStream stream);
int ChunkRestore(const ChunkCursor* record);
