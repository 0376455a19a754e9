// Builds trees of tagged chunks: containers (size word with bit 31 set) holding chunks, and
// leaves holding data, optionally packed (method byte + unpacked size + packed data).
#pragma once

#include <cstdint>
#include <functional>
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
    // False for a chunk whose size runs past the end of its container (or of the resource): the
    // last chunk of a damaged tree, whose data must not be read.
    bool inside = true;
};
// Walks a resource's chunk tree (containers entered, leaves stepped over). Returns false when
// the data are not a sound chunk tree; *chunks then holds what was read before the fault and
// *error says what it was.
bool ParseChunks(std::span<const uint8_t> data, std::vector<ChunkInfo>* chunks, std::string* error);

// Where a chunk walk takes its bytes from: it asks for the 8-byte chunk headers only, so a
// resource can be walked without being held.
class ChunkSource {
  public:
    virtual ~ChunkSource() = default;
    // Reads exactly size bytes at offset (inside the resource). False with *error when it cannot.
    virtual bool Read(uint32_t offset, uint8_t* out, size_t size, std::string* error) = 0;
};
// A ChunkSource over a reader of larger pieces: headers are served from a window read ahead, so
// that a walk over many small chunks makes few reads.
class WindowedChunkSource : public ChunkSource {
  public:
    using Reader =
        std::function<bool(uint32_t offset, uint8_t* out, size_t size, std::string* error)>;
    WindowedChunkSource(uint32_t size, Reader reader);
    bool Read(uint32_t offset, uint8_t* out, size_t size, std::string* error) override;

  private:
    static constexpr uint32_t kWindow = 65536;
    uint32_t size_;
    Reader reader_;
    std::vector<uint8_t> window_;
    uint32_t windowStart_ = 0;
};

// Walks the chunk tree of a resource of size bytes as ParseChunks does, handing each chunk to
// visit as it is found (the info is reused from call to call). Returns false when the tree is not
// sound or a read failed; *error says which.
bool WalkChunks(ChunkSource& source, uint32_t size,
                const std::function<void(const ChunkInfo&)>& visit, std::string* error);

// Whether chunks with this path hold packed data (method byte and unpacked size first).
bool IsPackedChunkPath(const std::string& path);

}  // namespace archive_tools
