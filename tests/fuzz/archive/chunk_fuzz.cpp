// Chunk walks on an arbitrary resource. The first bytes choose the searches; the whole input is
// the resource.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/archive/chunk_reader.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder folder("archive-chunks");
    FuzzFolder::Write("FUZZ.BIN", data, size);
    ResetArchiveState();  // no index here: the resource is a plain file
    ResStream s = ChunkOpen("FUZZ.BIN");
    if (!s) return 0;

    std::vector<std::string> paths = {
        "BMP:", "BMP:INF:", "BMP:BIN:", "SCR:DIM:", "TTI:TAG:", "PAG:", "TT3:", "ADS:SCR:"};
    // Paths of tags that occur in the input itself.
    for (size_t at = 0; at + 8 <= size && paths.size() < 14; at += 5 + data[at] % 32) {
        paths.emplace_back(reinterpret_cast<const char*>(data + at), 4);
        if (paths.back().find('\0') != std::string::npos) paths.pop_back();
    }
    const size_t steps = std::min<size_t>(size, 24);
    uint8_t buffer[64];
    for (size_t i = 0; i < steps; ++i) {
        const uint8_t op = data[i];
        const std::string& path = paths[op % paths.size()];
        const auto n = static_cast<int16_t>(static_cast<int>(op >> 5) - 1);  // -1 .. 6
        const int32_t before = ResTell(s);
        const uint32_t found = ChunkFind(s, path.c_str(), n);
        if (found == kChunkNotFound) {
            if (ResTell(s) != before) std::abort();  // a failed search moves nothing
        } else {
            if (ResTell(s) != static_cast<int32_t>(found)) std::abort();
            if (ChunkSize(s) >= static_cast<uint32_t>(size)) std::abort();
            ResRead(buffer, 1, op % sizeof buffer, s);
        }
        if (op % 7 == 0) {
            ChunkCursor saved;
            ChunkSave(&saved, s);
            ChunkFind(s, "BMP:BIN:", 1);
            ChunkRestore(&saved);
        }
    }
    ChunkClose(s);
    return 0;
}
