#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tools/archive_tools/archive_writer.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc extract DIR OUTDIR [NAME...]\n"
    "Writes the members of the archive in DIR (all, or the NAMEs given, matched without case) as\n"
    "files of OUTDIR, byte for byte. OUTDIR is created when it is missing.\n";

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return text;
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

    std::set<std::string> wanted;
    for (int i = 3; i < argc; ++i) wanted.insert(Upper(argv[i]));
    for (const std::string& name : wanted) {
        const bool present = std::any_of(listing.entries.begin(), listing.entries.end(),
                                         [&](const auto& entry) { return entry.name == name; });
        if (!present) return Fail("extract", "no member named " + name);
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (!std::filesystem::is_directory(outDir)) {
        return Fail("extract", "cannot make the folder " + outDir.string());
    }
    int status = 0;
    for (const archive_tools::ArchiveEntry& entry : listing.entries) {
        if (!wanted.empty() && !wanted.count(entry.name)) continue;
        // Member names come from the archive: only plain names are written, never a path.
        std::string upper;
        if (!archive_tools::NormalizeMemberName(entry.name, &upper, &error)) {
            status = Fail("extract", "skipped a member: " + error);
            continue;
        }
        std::vector<uint8_t> data;
        if (!archive_tools::ReadMember(dir, listing, entry, &data, &error)) {
            status = Fail("extract", error);
            continue;
        }
        const std::filesystem::path path = outDir / entry.name;
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        if (!file || !WriteAll(file, data)) {
            status = Fail("extract", "cannot write " + path.string());
        }
        if (file) std::fclose(file);
    }
    return status;
}

}  // namespace resarc
