/*
 * Copies members of an archive into a folder. RunExtract reads the listing, checks the requested
 * names, makes the folder and then goes through the entries in archive order, handing each
 * accepted one to WriteMember. Problems with the arguments, the listing or the folder end the run
 * at once; a problem with one member is reported and the loop goes on to the next. In that case
 * the exit status is 1 even if the other members came out well.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/resarc/commands.h"
#include "tools/tool_io/tool_io.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc extract DIR OUTDIR [NAME...]\n"
    "Writes the members of the archive in DIR (all, or the NAMEs given, matched without case) as\n"
    "files of OUTDIR, byte for byte. OUTDIR is created when it is missing. Of two members with\n"
    "the same name only the first is written (the one the engine finds); the other is reported.\n";

// Members are copied in pieces, so that one larger than memory still comes out whole.
constexpr size_t kCopyPiece = 1 << 20;

// Writes a member to path through a temporary file: a link standing at path is replaced, never
// followed, and a failed write (a full disk) leaves no file behind.
bool WriteMember(archive_tools::MemberReader& reader, const archive_tools::ArchiveEntry& entry,
                 const std::filesystem::path& path, std::string* error) {
    tool_io::AtomicFile file(path);
    if (!file.Open(error)) return false;
    // No larger than the member itself. For an empty member the buffer is empty, the loop does not
    // run, and Commit is reached straight away.
    std::vector<uint8_t> piece(std::min<size_t>(kCopyPiece, entry.size));
    for (uint32_t done = 0; done < entry.size;) {
        // The last piece is shorter: a member of 2.5 MiB is copied as 1048576, 1048576 and 524288
        // bytes.
        const auto length =
            static_cast<uint32_t>(std::min<size_t>(piece.size(), entry.size - done));
        // Leaving here skips Commit, so a partly copied member does not take the place of a file
        // at path.
        if (!reader.ReadAt(entry, done, piece.data(), length, error) ||
            !file.Write(piece.data(), length, error)) {
            return false;
        }
        done += length;
    }
    return file.Commit(error);
}
}  // namespace

int RunExtract(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) return UsageError("extract", "expected a folder and an output folder", kUsage);
    const std::string dir = argv[1];
    const std::filesystem::path outDir = argv[2];
    archive_tools::ArchiveListing listing;
    std::string error;
    if (!archive_tools::ReadArchive(dir, &listing, &error)) return Fail("extract", error);

    // Upper-cased to match without case; names repeated on the command line fall together in the
    // set.
    std::set<std::string> wanted;
    for (int i = 3; i < argc; ++i) wanted.insert(bytes::AsciiUpper(argv[i]));
    // All names are checked before the folder is made, so one mistyped name stops the run with
    // nothing written.
    for (const std::string& name : wanted) {
        const bool present =
            std::any_of(listing.entries.begin(), listing.entries.end(),
                        [&](const auto& entry) { return bytes::AsciiUpper(entry.name) == name; });
        if (!present) return Fail("extract", "no member named " + name);
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // The folder test decides, not ec, so a folder that already exists is accepted. When ec holds
    // no error the message says "not a folder".
    if (!std::filesystem::is_directory(outDir)) {
        return Fail("extract",
                    tool_io::FileError(
                        outDir, "cannot make the folder: " + (ec ? ec.message() : "not a folder")));
    }
    archive_tools::MemberReader reader(dir, listing);
    // The entry number that wrote each name (upper-cased).
    std::map<std::string, size_t> written;
    int status = 0;
    for (size_t number = 0; number < listing.entries.size(); ++number) {
        const archive_tools::ArchiveEntry& entry = listing.entries[number];
        // An empty set means that no names were given and every member is wanted.
        if (!wanted.empty() && !wanted.count(bytes::AsciiUpper(entry.name))) continue;
        // Member names come from the archive: only plain names are written, never a path.
        std::string upper;
        if (!archive_tools::NormalizeMemberName(entry.name, &upper, &error)) {
            status = Fail("extract", "skipped a member: " + error);
            continue;
        }
        // emplace does not replace an existing key, so for a repeated name first->second is the
        // number of the earlier entry.
        const auto [first, isNew] = written.emplace(upper, number);
        if (!isNew) {
            // Fail returns 1, and later successes do not reset it.
            status = Fail("extract", "entries " + std::to_string(first->second) + " and " +
                                         std::to_string(number) + " are both named " + upper +
                                         "; only the first was written");
            continue;
        }
        // The file gets the member's name in its own case; the upper-cased form serves only to
        // find duplicates.
        if (!WriteMember(reader, entry, outDir / entry.name, &error))
            status = Fail("extract", error);
    }
    return status;
}

}  // namespace resarc
