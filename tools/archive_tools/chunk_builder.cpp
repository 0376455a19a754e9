#include "tools/archive_tools/chunk_builder.h"

#include <cstring>

#include "tools/archive_tools/pack_encoders.h"

namespace archive_tools {

namespace {

constexpr uint32_t kContainerBit = 0x80000000u;
constexpr int kMaxDepth = 5;

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetLe32(std::span<const uint8_t> data, size_t at) {
    return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
           uint32_t{data[at + 3]} << 24;
}

void Append(std::vector<uint8_t>& out, const ChunkNode& node) {
    std::string tag = node.tag.substr(0, 4);
    tag.resize(4, ' ');
    out.insert(out.end(), tag.begin(), tag.end());
    if (!node.container) {
        PutLe32(out, static_cast<uint32_t>(node.data.size()));
        out.insert(out.end(), node.data.begin(), node.data.end());
        return;
    }
    const size_t sizeAt = out.size();
    PutLe32(out, 0);
    for (const ChunkNode& child : node.children) Append(out, child);
    const auto size = static_cast<uint32_t>(out.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i)
        out[sizeAt + i] = static_cast<uint8_t>((size | kContainerBit) >> (8 * i));
}

bool ParseRange(std::span<const uint8_t> data, size_t begin, size_t end, const std::string& prefix,
                int depth, std::vector<ChunkInfo>* chunks, std::string* error) {
    size_t at = begin;
    while (at < end) {
        if (end - at < 8) {
            *error = "truncated chunk header at offset " + std::to_string(at);
            return false;
        }
        const std::string tag(reinterpret_cast<const char*>(data.data() + at), 4);
        const uint32_t word = GetLe32(data, at + 4);
        const uint32_t size = word & ~kContainerBit;
        const bool container = (word & kContainerBit) != 0;
        const size_t dataOffset = at + 8;
        chunks->push_back(ChunkInfo{prefix + tag, static_cast<uint32_t>(at),
                                    static_cast<uint32_t>(dataOffset), size, container});
        if (size > end - dataOffset) {
            *error = "chunk " + prefix + tag + " at offset " + std::to_string(at) +
                     " runs past the end of its container";
            return false;
        }
        if (container) {
            if (depth + 1 >= kMaxDepth && size > 0) {
                *error = "chunks nested deeper than 5 levels at offset " + std::to_string(at);
                return false;
            }
            if (!ParseRange(data, dataOffset, dataOffset + size, prefix + tag, depth + 1, chunks,
                            error)) {
                return false;
            }
        }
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
    return ParseRange(data, 0, data.size(), "", 0, chunks, error);
}

bool IsPackedChunkPath(const std::string& path) {
    return path == "BMP:BIN:" || path == "BMP:VGA:" || path == "SCR:BIN:" || path == "TT3:" ||
           path == "ADS:SCR:";
}

}  // namespace archive_tools
