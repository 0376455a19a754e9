/*
 * Prints one table row for each chunk that WalkChunks reports while it reads the member file
 * through a windowed source. For packed leaf chunks the callback also reads the small header in
 * front of the data. Rows appear as the walk goes on, so a damaged file still shows the chunks
 * reported before the error.
 */
#include <cstdio>
#include <string>

#include "engine/archive/archive_format.h"
#include "engine/base/bytes.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/resarc/commands.h"
#include "tools/tool_io/tool_io.h"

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
    tool_io::InputFile file;
    std::string error;
    if (!file.Open(argv[1], &error)) return Fail("chunks", error);
    // Offsets and sizes are 32-bit from here on, so a larger file has to be refused before the
    // cast below cuts its size.
    if (file.size() > 0xFFFFFFFFu) {
        return Fail("chunks", tool_io::FileError(argv[1],
                                                 "is larger than 4 GB, which no member "
                                                 "can be"));
    }
    const auto size = static_cast<uint32_t>(file.size());
    // Only the chunk headers and the packed-data headers are read, so a file of any size is
    // walked in a fixed amount of memory.
    archive_tools::WindowedChunkSource source(
        size, [&](uint32_t offset, uint8_t* out, size_t length, std::string* readError) {
            return file.ReadAt(offset, out, length, readError);
        });
    // Kept apart from error, which belongs to the walk. The callback returns nothing and so cannot
    // stop the walk; it notes the failure here and tries no further header.
    std::string readError;
    std::printf("%-20s  %10s  %10s  %-9s  %s\n", "PATH", "OFFSET", "SIZE", "KIND", "PACKED");
    const bool sound = archive_tools::WalkChunks(
        source, size,
        [&](const archive_tools::ChunkInfo& chunk) {
            std::string packed;
            // A chunk that runs past its container has no packed header to show.
            if (chunk.inside && !chunk.container && archive_tools::IsPackedChunkPath(chunk.path) &&
                chunk.size >= archive_format::kPackHeader && readError.empty()) {
                uint8_t header[archive_format::kPackHeader];
                // Byte 0 is the method, and the four bytes after it are the unpacked size, low
                // byte first.
                if (source.Read(chunk.dataOffset, header, sizeof header, &readError)) {
                    packed = "method " + std::to_string(header[0]) + ", " +
                             std::to_string(bytes::ReadLe32(header + 1)) + " bytes unpacked";
                }
            }
            std::printf("%-20s  %10u  %10u  %-9s  %s\n", chunk.path.c_str(), chunk.dataOffset,
                        chunk.size, chunk.container ? "container" : "leaf", packed.c_str());
        },
        &error);
    // A failed header read is reported ahead of the walk's own verdict.
    if (!readError.empty()) return Fail("chunks", readError);
    if (!sound) return Fail("chunks", tool_io::FileError(argv[1], error));
    return 0;
}

}  // namespace resarc
