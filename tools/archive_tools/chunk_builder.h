// Builds trees of tagged chunks: containers (size word with bit 31 set) holding chunks, and
// leaves holding data, optionally packed (method byte + unpacked size + packed data).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace archive_tools {

struct ChunkNode {
    std::string tag;  // four characters, such as "BMP:"
    bool container = false;
    std::vector<uint8_t> data;        // leaves
    std::vector<ChunkNode> children;  // containers
};

ChunkNode Leaf(const std::string& tag, std::span<const uint8_t> data);
ChunkNode Leaf(const std::string& tag, const std::string& text);
// A leaf whose data are packed with method 0, 1 or 2.
ChunkNode PackedLeaf(const std::string& tag, int method, std::span<const uint8_t> data);
ChunkNode Container(const std::string& tag, std::vector<ChunkNode> children);

// The bytes of a sequence of chunks (a resource's data).
std::vector<uint8_t> BuildChunks(const std::vector<ChunkNode>& chunks);

// One chunk found by ParseChunks.
struct ChunkInfo {
    std::string path;       // tags from the top, such as "BMP:BIN:"
    uint32_t headerOffset;  // offset of the chunk's tag in the resource
    uint32_t dataOffset;    // offset of its data
    uint32_t size;          // data size, bit 31 removed
    bool container;
};
// Walks a resource's chunk tree (containers entered, leaves stepped over). Returns false when
// the data are not a sound chunk tree; *chunks then holds what was read before the fault and
// *error says what it was.
bool ParseChunks(std::span<const uint8_t> data, std::vector<ChunkInfo>* chunks, std::string* error);

// Whether chunks with this path hold packed data (method byte and unpacked size first).
bool IsPackedChunkPath(const std::string& path);

}  // namespace archive_tools
