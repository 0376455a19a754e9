/*
 * Finds chunks by tag path in a forward pass over an open resource, with one cursor per stream in
 * the shared Archive.cursors. ChunkOpen claims a free cursor and ChunkClose releases it; the calls
 * between look the cursor up by its stream. ChunkFind decides from the cursor and n whether to
 * stay, go on or restart, and Walk then reads headers and tracks the nesting in levelEnds. Callers
 * read chunk data through the same stream, so it may stand elsewhere than the cursor's position.
 */
#include "engine/archive/chunk_reader.h"

#include <cstring>

#include "engine/archive/archive_internal.h"
#include "engine/base/bytes.h"

using archive_internal::Archive;

namespace {

// Paths are measured in bytes: one tag per level.
constexpr int kTag = archive_format::kChunkTag;

ChunkCursor* CursorOf(ResStream stream) {
    // Free cursors hold no stream, so without this test a null stream would match one of them.
    if (!stream) return nullptr;
    for (ChunkCursor& cursor : Archive.cursors) {
        if (cursor.stream == stream) return &cursor;
    }
    return nullptr;
}

uint32_t EndOf(uint32_t levelEnd) {
    return levelEnd & archive_format::kChunkSizeMask;
}
bool IsContainer(uint32_t levelEnd) {
    return (levelEnd & kChunkContainerBit) != 0;
}

// Back to the state after ChunkOpen: nothing found yet, the stream at the resource's start.
void ClearCursor(ChunkCursor& cursor) {
    // ChunkOpen measured this end; it is the one level Walk cannot rebuild from chunk headers.
    const uint32_t resourceEnd = cursor.levelEnds[0];
    ResStream stream = cursor.stream;
    cursor = ChunkCursor{};
    cursor.stream = stream;
    cursor.levelEnds[0] = resourceEnd;
    ResRewind(stream);
}

// Walks forward from the cursor until `count` chunks with the requested path were met.
bool Walk(ChunkCursor& cursor, const char* path, int16_t length, int count) {
    ResStream stream = cursor.stream;
    const uint32_t resourceSize = EndOf(cursor.levelEnds[0]);
    // A leaf's data are stepped over; a container's position is already its first child's header,
    // so the search goes down into it.
    if (!IsContainer(cursor.levelEnds[cursor.depth / kTag])) cursor.position += cursor.size;
    ResSeek(stream, static_cast<int32_t>(cursor.position), 0);
    int found = 0;
    while (found < count) {
        // Leave every container (or leaf) whose end we stand at.
        while (cursor.position == EndOf(cursor.levelEnds[cursor.depth / kTag])) {
            // Level 0 is the resource itself: at its end too few matches were left.
            if (cursor.depth == 0) return false;
            cursor.depth = static_cast<int16_t>(cursor.depth - kTag);
        }
        if (!IsContainer(cursor.levelEnds[cursor.depth / kTag])) {
            // Step over the data of the leaf just read.
            cursor.position += cursor.size;
            ResSeek(stream, static_cast<int32_t>(cursor.position), 0);
            continue;
        }
        uint8_t header[archive_format::kChunkHeader];
        if (ResRead(header, kTag, 1, stream) != 1) return false;
        // Five tags use levels 1 to 5; a sixth would index past levelEnds.
        if (cursor.depth + kTag >= kTag * kChunkLevels) return false;
        std::memcpy(cursor.path + cursor.depth, header, kTag);
        cursor.depth = static_cast<int16_t>(cursor.depth + kTag);
        cursor.path[cursor.depth] = '\0';
        if (ResRead(header + kTag, 4, 1, stream) != 1) return false;
        cursor.position += archive_format::kChunkHeader;
        const uint32_t word = bytes::ReadLe32(header + kTag);
        // Adding the whole word carries the container bit along: data at 8 with size 100 give
        // 0x80000064 + 8 = 0x8000006C, which EndOf reads as 108.
        cursor.levelEnds[cursor.depth / kTag] = cursor.position + word;
        cursor.size = word & archive_format::kChunkSizeMask;
        if (cursor.size >= resourceSize) return false;  // damaged data
        if (cursor.depth == length && std::memcmp(cursor.path, path, length) == 0) ++found;
    }
    return true;
}

}  // namespace

ResStream ChunkOpen(const char* name) {
    ChunkCursor* cursor = nullptr;
    for (ChunkCursor& candidate : Archive.cursors) {
        if (!candidate.stream) {
            cursor = &candidate;
            break;
        }
    }
    // Checked before ResOpen, so running out of cursors leaves no stream to close.
    if (!cursor) return nullptr;
    ResStream stream = ResOpen(name, "rb");
    if (!stream) return nullptr;
    ResSeek(stream, 0, 2);
    const int32_t size = ResTell(stream);
    *cursor = ChunkCursor{};
    cursor->stream = stream;
    // The resource counts as a container, so Walk reads headers at depth 0; with size 0 it stops
    // at once.
    cursor->levelEnds[0] = (size > 0 ? static_cast<uint32_t>(size) : 0) | kChunkContainerBit;
    ResRewind(stream);
    return stream;
}

uint32_t ChunkFind(ResStream stream, const char* path, int16_t n) {
    ChunkCursor* cursor = CursorOf(stream);
    if (!cursor || !path) return kChunkNotFound;
    const size_t pathLength = std::strlen(path);
    if (pathLength == 0 || pathLength % kTag != 0) return kChunkNotFound;
    if (pathLength > kTag * (kChunkLevels - 1)) return kChunkNotFound;  // deeper than any chunk
    const auto length = static_cast<int16_t>(pathLength);
    if (n < -1) n = 0;

    // Walk and ClearCursor change the cursor as they go, so a failed search needs this copy to
    // undo them.
    const ChunkCursor saved = *cursor;
    const int32_t savedStreamPosition = ResTell(stream);

    int count = 1;
    int16_t remembered = 0;
    const bool samePath =
        cursor->depth == length && std::memcmp(cursor->path, path, pathLength) == 0;
    if (samePath) {
        // While the stream still stands at the chunk's first data byte, n = 0 yields this same
        // chunk; the search moves on once the stream has moved.
        if (n == 0 && savedStreamPosition == static_cast<int32_t>(cursor->position)) {
            return cursor->position;
        }
        if (n == -1 || (cursor->occurrence != 0 && n == cursor->occurrence)) {
            ResSeek(stream, static_cast<int32_t>(cursor->position), 0);
            return cursor->position;
        }
        if (cursor->occurrence != 0) {
            if (n == 0) {
                remembered = static_cast<int16_t>(cursor->occurrence + 1);
            } else if (n > cursor->occurrence) {
                // Standing at occurrence 2, n = 5 needs 3 more matches.
                count = n - cursor->occurrence;
                remembered = n;
            } else {
                // Walk only goes forward, so an earlier occurrence is counted again from the top.
                ClearCursor(*cursor);
                count = n;
                remembered = n;
            }
        } else if (n > 0) {
            ClearCursor(*cursor);
            count = n;
            remembered = n;
        }
    } else if (n > 0) {
        ClearCursor(*cursor);
        count = n;
        remembered = n;
    }

    if (!Walk(*cursor, path, length, count)) {
        *cursor = saved;
        ResSeek(stream, savedStreamPosition, 0);
        return kChunkNotFound;
    }
    // Stays 0 after an uncounted search, which may have started beyond earlier matches.
    cursor->occurrence = remembered;
    return cursor->position;
}

uint32_t ChunkSize(ResStream stream) {
    const ChunkCursor* cursor = CursorOf(stream);
    return cursor ? cursor->size : kChunkNotFound;
}

int ChunkClose(ResStream stream) {
    ChunkCursor* cursor = CursorOf(stream);
    // A stream without a cursor is left open.
    if (!cursor) return 0;
    *cursor = ChunkCursor{};
    ResClose(stream);
    return 1;
}

int ChunkIsOpen(ResStream stream) {
    return CursorOf(stream) != nullptr;
}

void ChunkSave(ChunkCursor* record, ResStream stream) {
    if (!record) return;
    const ChunkCursor* cursor = CursorOf(stream);
    *record = cursor ? *cursor : ChunkCursor{};
}

int ChunkRestore(const ChunkCursor* record) {
    if (!record) return 0;
    // A record saved without a cursor holds no stream, so it ends here with 0.
    ChunkCursor* cursor = CursorOf(record->stream);
    if (!cursor) return 0;
    *cursor = *record;
    ResSeek(cursor->stream, static_cast<int32_t>(cursor->position), 0);
    return 1;
}
