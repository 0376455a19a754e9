// Reading a generated sprite sheet member back for a look at its pixels: sizes from "BMP:INF:",
// pixels from "BMP:BIN:" unpacked by the tools' decoder, the engine's rule.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/archive_tools/pack_encoders.h"
#include "tools/archive_tools/picture_members.h"

namespace content_test {

// The member's sprites; empty when the file is missing or does not read as a whole sheet.
inline std::vector<archive_tools::IndexedPicture> ReadSheetMember(
    const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    std::vector<archive_tools::ChunkInfo> chunks;
    std::string error;
    if (data.empty() || !archive_tools::ParseChunks(data, &chunks, &error)) return {};
    const archive_tools::ChunkInfo *info = nullptr, *bin = nullptr;
    for (const archive_tools::ChunkInfo& chunk : chunks) {
        if (chunk.path == "BMP:INF:") info = &chunk;
        if (chunk.path == "BMP:BIN:") bin = &chunk;
    }
    if (!info || !bin || info->size < 2 || bin->size < 5) return {};
    const uint8_t* inf = data.data() + info->dataOffset;
    const int count = bytes::ReadLe16(inf);
    if (info->size < 2u + 4u * count) return {};
    std::vector<archive_tools::IndexedPicture> sprites;
    size_t total = 0;
    for (int k = 0; k < count; k++) {
        sprites.emplace_back(bytes::ReadLe16(inf + 2 + 2 * k),
                             bytes::ReadLe16(inf + 2 + 2 * count + 2 * k));
        total += static_cast<size_t>(sprites.back().width / 2) * sprites.back().height;
    }
    const uint8_t* packed = data.data() + bin->dataOffset;
    std::vector<uint8_t> pixels;
    if (!archive_tools::DecodeMethod(packed[0], {packed + 5, bin->size - 5}, &pixels) ||
        pixels.size() != total)
        return {};
    size_t at = 0;
    for (archive_tools::IndexedPicture& sprite : sprites)
        for (int y = 0; y < sprite.height; y++)
            for (int x = 0; x < sprite.width; x += 2, at++) {
                sprite.at(x, y) = pixels[at] >> 4;
                sprite.at(x + 1, y) = pixels[at] & 15;
            }
    return sprites;
}

}  // namespace content_test
