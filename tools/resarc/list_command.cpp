/*
 * Prints a table of the members of one archive, a row each, below a line on its index. RunList
 * reads the listing first, then opens one MemberReader that serves all the rows. For each entry
 * KindOf walks the chunk headers through that reader and sums them up as a short text. A member
 * that cannot be read still gets its row, and the failure goes into the exit status while the
 * listing goes on.
 */
#include <cstdio>
#include <string>

#include "engine/archive/archive_format.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc list DIR\n"
    "Lists the members of DIR/RESOURCE.MAP and its data file: name, key, offset of the member\n"
    "header in the data file, data size, and kind (the top-level chunk tags, or 'plain').\n";

// A member of thousands of top-level chunks is named by its first few and a count of the rest.
constexpr int kTagsShown = 8;

// The kind of a member from its chunk headers alone: its data are never read. *readError is set
// when the member could not be read at all.
std::string KindOf(archive_tools::MemberReader& reader, const archive_tools::ArchiveEntry& entry,
                   std::string* readError) {
    // An empty member has no chunk header to look at, so nothing is read for it.
    if (entry.size == 0) return "plain";
    bool readFailed = false;
    // The walk fetches bytes through this callback, which notes whether a read failed. WalkChunks
    // returns false for a failed read and for data that are not chunks alike, and readFailed tells
    // the two apart afterwards.
    archive_tools::WindowedChunkSource source(
        entry.size, [&](uint32_t offset, uint8_t* out, size_t size, std::string* error) {
            readFailed = !reader.ReadAt(entry, offset, out, size, error);
            return !readFailed;
        });
    std::string kind;
    int tags = 0;
    std::string error;
    const bool sound = archive_tools::WalkChunks(
        source, entry.size,
        [&](const archive_tools::ChunkInfo& chunk) {
            // A longer path belongs to a nested chunk; a top-level chunk's path is exactly one tag
            // long.
            if (chunk.path.size() != archive_format::kChunkTag) return;
            // The count goes on past the limit, so 11 top-level chunks give eight tags followed by
            // "and 3 more".
            if (++tags <= kTagsShown) kind += (kind.empty() ? "" : " ") + chunk.path;
        },
        &error);
    if (readFailed) {
        *readError = error;
        return "unreadable";
    }
    // The bytes could be read but do not form a chunk tree. Tags collected before the walk broke
    // off are dropped.
    if (!sound) return "plain";
    if (tags > kTagsShown) kind += " and " + std::to_string(tags - kTagsShown) + " more";
    return kind;
}
}  // namespace

int RunList(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // argc counts the command name, so 2 means exactly one folder.
    if (argc != 2) return UsageError("list", "expected one folder", kUsage);
    archive_tools::ArchiveListing listing;
    std::string error;
    if (!archive_tools::ReadArchive(argv[1], &listing, &error)) return Fail("list", error);
    std::printf("key positions %d %d %d %d, %zu data file(s), %zu member(s)\n",
                listing.keyPositions[0], listing.keyPositions[1], listing.keyPositions[2],
                listing.keyPositions[3], listing.dataFiles.size(), listing.entries.size());
    std::printf("%-12s  %-10s  %10s  %10s  %s\n", "NAME", "KEY", "OFFSET", "SIZE", "KIND");
    archive_tools::MemberReader reader(argv[1], listing);
    int status = 0;
    for (const archive_tools::ArchiveEntry& entry : listing.entries) {
        std::string readError;
        const std::string kind = KindOf(reader, entry, &readError);
        std::printf("%-12s  0x%08X  %10u  %10u  %s\n", entry.name.c_str(), entry.key, entry.offset,
                    entry.size, kind.c_str());
        // The row is already printed with the kind "unreadable"; the loop goes on so that one bad
        // member does not hide the rest.
        if (!readError.empty()) status = Fail("list", readError);
    }
    return status;
}

}  // namespace resarc
