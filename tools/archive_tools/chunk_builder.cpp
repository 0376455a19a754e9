/*
 * Turns trees of tagged chunks into bytes and walks such bytes back into a flat sequence of chunk
 * descriptions. Building recurses over the nodes and fills in each container's size once its
 * children are written. Walking goes depth first through a source that is asked for chunk headers
 * alone, so leaf data are stepped over unread. Parsing from memory and walking through a
 * read-ahead window share that one walk and differ in their source and visitor.
 */
#include "tools/archive_tools/chunk_builder.h"

#include <algorithm>
#include <cstring>

#include "engine/archive/archive_format.h"
#include "engine/base/bytes.h"
#include "tools/archive_tools/pack_encoders.h"

namespace archive_tools {

namespace {

using archive_format::kChunkContainerBit;
using archive_format::kChunkHeader;
using archive_format::kChunkSizeMask;
using archive_format::kChunkTag;

// Bounds both the recursion and the path buffer in Walk: depths 0 to 4 each own one tag slot.
constexpr int kMaxDepth = 5;

// Tags are cut or padded with spaces to four characters, so a header keeps its length whatever the
// caller passed.
void Append(std::vector<uint8_t>& out, const ChunkNode& node) {
    std::string tag = node.tag.substr(0, kChunkTag);
    tag.resize(kChunkTag, ' ');
    out.insert(out.end(), tag.begin(), tag.end());
    if (!node.container) {
        bytes::AppendLe32(out, static_cast<uint32_t>(node.data.size()));
        out.insert(out.end(), node.data.begin(), node.data.end());
        return;
    }
    // Kept as an index, not a pointer, because appending the children can reallocate out.
    const size_t sizeAt = out.size();
    bytes::AppendLe32(out, 0);
    for (const ChunkNode& child : node.children) Append(out, child);
    // Counts the children's headers and data but not the size word itself. One child leaf of 3
    // bytes takes 4 + 4 + 3 = 11, so the word written is 11 with the container bit set.
    const auto size = static_cast<uint32_t>(out.size() - sizeAt - 4);
    bytes::WriteLe32(out.data() + sizeAt, size | kChunkContainerBit);
}

class SpanSource : public ChunkSource {
  public:
    explicit SpanSource(std::span<const uint8_t> data) : data_(data) {}
    bool Read(uint32_t offset, uint8_t* out, size_t size, std::string* error) override {
        // Has no bounds check of its own; WalkRange makes sure a whole header is left before it
        // reads.
        std::memcpy(out, data_.data() + offset, size);
        return true;
    }

  private:
    std::span<const uint8_t> data_;
};

// One walk: where it reads, whom it tells, and the path of tags down to the current level.
struct Walk {
    ChunkSource& source;
    const std::function<void(const ChunkInfo&)>& visit;
    std::string* error;
    ChunkInfo info{};
    char path[kMaxDepth * kChunkTag] = {};
};

// Walks the chunks that fill begin to end exactly; an empty range is sound, while 1 to 7 leftover
// bytes are a fault.
bool WalkRange(Walk& walk, uint32_t begin, uint32_t end, int depth) {
    const size_t prefixLength = static_cast<size_t>(depth) * kChunkTag;
    auto pathText = [&] { return std::string(walk.path, prefixLength + kChunkTag); };
    uint32_t at = begin;
    while (at < end) {
        if (end - at < kChunkHeader) {
            *walk.error = "truncated chunk header at offset " + std::to_string(at);
            return false;
        }
        uint8_t header[kChunkHeader];
        if (!walk.source.Read(at, header, kChunkHeader, walk.error)) return false;
        std::memcpy(walk.path + prefixLength, header, kChunkTag);
        const uint32_t word = bytes::ReadLe32(header + kChunkTag);
        const uint32_t size = word & kChunkSizeMask;
        const uint32_t dataOffset = at + kChunkHeader;
        ChunkInfo& info = walk.info;
        info.path.assign(walk.path, prefixLength + kChunkTag);
        info.headerOffset = at;
        info.dataOffset = dataOffset;
        info.size = size;
        info.container = (word & kChunkContainerBit) != 0;
        // The subtraction cannot wrap, since a whole header was found to fit before end.
        info.inside = size <= end - dataOffset;
        // Visited before the fault is raised, so the visitor also sees the chunk that overruns,
        // with inside false.
        walk.visit(info);
        if (!info.inside) {
            *walk.error = "chunk " + pathText() + " at offset " + std::to_string(at) +
                          " runs past the end of its container";
            return false;
        }
        if (info.container) {
            // An empty container at the deepest level passes: its recursion has nothing to loop
            // over and never writes past the path buffer.
            if (depth + 1 >= kMaxDepth && size > 0) {
                *walk.error = "chunks nested deeper than 5 levels at offset " + std::to_string(at);
                return false;
            }
            if (!WalkRange(walk, dataOffset, dataOffset + size, depth + 1)) return false;
        }
        // Uses the locals, because the recursion has overwritten the shared info.
        at = dataOffset + size;
    }
    return true;
}

}  // namespace

ChunkNode Leaf(const std::string& tag, std::span<const uint8_t> data) {
    ChunkNode node;
    node.tag = tag;
    node.data.assign(data.begin(), data.end());
    return node;
}

ChunkNode Leaf(const std::string& tag, const std::string& text) {
    return Leaf(
        tag, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

ChunkNode PackedLeaf(const std::string& tag, int method, std::span<const uint8_t> data) {
    const std::vector<uint8_t> packed = PackChunkData(method, data);
    return Leaf(tag, packed);
}

ChunkNode Container(const std::string& tag, std::vector<ChunkNode> children) {
    ChunkNode node;
    node.tag = tag;
    node.container = true;
    node.children = std::move(children);
    return node;
}

std::vector<uint8_t> BuildChunks(const std::vector<ChunkNode>& chunks) {
    std::vector<uint8_t> out;
    for (const ChunkNode& node : chunks) Append(out, node);
    return out;
}

bool ParseChunks(std::span<const uint8_t> data, std::vector<ChunkInfo>* chunks,
                 std::string* error) {
    chunks->clear();
    error->clear();
    // Offsets and sizes in the walk are 32 bits wide, so a longer span would be cut by the cast
    // below.
    if (data.size() > 0xFFFFFFFFu) {
        *error = "larger than 4 GB, which no member can be";
        return false;
    }
    SpanSource source(data);
    return WalkChunks(
        source, static_cast<uint32_t>(data.size()),
        [&](const ChunkInfo& chunk) { chunks->push_back(chunk); }, error);
}

bool WalkChunks(ChunkSource& source, uint32_t size,
                const std::function<void(const ChunkInfo&)>& visit, std::string* error) {
    Walk walk{source, visit, error};
    return WalkRange(walk, 0, size, 0);
}

WindowedChunkSource::WindowedChunkSource(uint32_t size, Reader reader)
    : size_(size), reader_(std::move(reader)) {}

bool WindowedChunkSource::Read(uint32_t offset, uint8_t* out, size_t size, std::string* error) {
    // The second test keeps the subtraction in the third from wrapping. With a window of bytes 0
    // to 65535, a header at 65530 has only 6 bytes there, so a new window is loaded from 65530.
    if (offset < windowStart_ || offset - windowStart_ > window_.size() ||
        window_.size() - (offset - windowStart_) < size) {
        const uint32_t length = std::max<uint32_t>(static_cast<uint32_t>(size),
                                                   std::min<uint32_t>(kWindow, size_ - offset));
        window_.resize(length);
        windowStart_ = offset;
        if (!reader_(offset, window_.data(), length, error)) {
            // Dropping the half-filled window makes a later read load again instead of serving
            // bytes that never arrived.
            window_.clear();
            return false;
        }
    }
    std::memcpy(out, window_.data() + (offset - windowStart_), size);
    return true;
}

// Compares the whole path, so a BIN: chunk counts only directly under a top-level BMP: or SCR:.
bool IsPackedChunkPath(const std::string& path) {
    return path == "BMP:BIN:" || path == "BMP:VGA:" || path == "SCR:BIN:" || path == "TT3:" ||
           path == "ADS:SCR:";
}

}  // namespace archive_tools
