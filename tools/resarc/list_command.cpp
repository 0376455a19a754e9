#include <cstdio>
#include <string>

#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc list DIR\n"
    "Lists the members of DIR/RESOURCE.MAP and its data file: name, key, offset of the member\n"
    "header in the data file, data size, and kind (the top-level chunk tags, or 'plain').\n";

std::string KindOf(const std::vector<uint8_t>& data) {
    std::vector<archive_tools::ChunkInfo> chunks;
    std::string error;
    if (data.empty() || !archive_tools::ParseChunks(data, &chunks, &error)) return "plain";
    std::string kind;
    for (const archive_tools::ChunkInfo& chunk : chunks) {
        if (chunk.path.size() == 4) kind += (kind.empty() ? "" : " ") + chunk.path;
    }
    return kind;
}
}  // namespace

int RunList(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) return UsageError("list", "expected one folder", kUsage);
    archive_tools::ArchiveListing listing;
    std::string error;
    if (!archive_tools::ReadArchive(argv[1], &listing, &error)) return Fail("list", error);
    std::printf("key positions %d %d %d %d, %zu data file(s), %zu member(s)\n",
                listing.keyPositions[0], listing.keyPositions[1], listing.keyPositions[2],
                listing.keyPositions[3], listing.dataFiles.size(), listing.entries.size());
    std::printf("%-12s  %-10s  %10s  %10s  %s\n", "NAME", "KEY", "OFFSET", "SIZE", "KIND");
    int status = 0;
    for (const archive_tools::ArchiveEntry& entry : listing.entries) {
        std::vector<uint8_t> data;
        std::string kind = "unreadable";
        if (archive_tools::ReadMember(argv[1], listing, entry, &data, &error)) {
            kind = KindOf(data);
        } else {
            status = 1;
        }
        std::printf("%-12s  0x%08X  %10u  %10u  %s\n", entry.name.c_str(), entry.key, entry.offset,
                    entry.size, kind.c_str());
    }
    return status;
}

}  // namespace resarc
