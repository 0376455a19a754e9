#include <cstdio>
#include <string>

#include "tools/archive_tools/chunk_builder.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc chunks FILE\n"
    "Shows the chunk tree of a member file: for each chunk its path, the offset of its data, its\n"
    "size, whether it is a container, and for packed chunks the method and unpacked size.\n";
}  // namespace

int RunChunks(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) return UsageError("chunks", "expected one file", kUsage);
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) return Fail("chunks", std::string("cannot read ") + argv[1]);
    std::vector<uint8_t> data;
    const bool ok = ReadAll(file, &data);
    std::fclose(file);
    if (!ok) return Fail("chunks", std::string("cannot read ") + argv[1]);

    std::vector<archive_tools::ChunkInfo> chunks;
    std::string error;
    const bool sound = archive_tools::ParseChunks(data, &chunks, &error);
    std::printf("%-20s  %10s  %10s  %-9s  %s\n", "PATH", "OFFSET", "SIZE", "KIND", "PACKED");
    for (const archive_tools::ChunkInfo& chunk : chunks) {
        std::string packed;
        if (!chunk.container && archive_tools::IsPackedChunkPath(chunk.path) && chunk.size >= 5) {
            const uint8_t* p = data.data() + chunk.dataOffset;
            const uint32_t unpacked =
                uint32_t{p[1]} | uint32_t{p[2]} << 8 | uint32_t{p[3]} << 16 | uint32_t{p[4]} << 24;
            packed = "method " + std::to_string(p[0]) + ", " + std::to_string(unpacked) +
                     " bytes unpacked";
        }
        std::printf("%-20s  %10u  %10u  %-9s  %s\n", chunk.path.c_str(), chunk.dataOffset,
                    chunk.size, chunk.container ? "container" : "leaf", packed.c_str());
    }
    if (!sound) return Fail("chunks", error);
    return 0;
}

}  // namespace resarc
