/*
 * Builds an archive from files named on the command line. RunPack loads each file whole into an
 * ArchiveMember, in argument order, and hands the full list to WriteArchive. Since writing starts
 * only after the last file is read, an unreadable input ends the command before the output folder
 * is touched.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/archive_tools/archive_writer.h"
#include "tools/resarc/commands.h"
#include "tools/tool_io/tool_io.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc pack OUTDIR FILE...\n"
    "Builds OUTDIR/RESOURCE.MAP and OUTDIR/RESOURCE.001 from the FILEs, in the order given. Each\n"
    "member is named after its file, upper-cased; names must be 8.3 file names and unique. An\n"
    "archive already in OUTDIR is replaced only once the new one is completely written.\n";
}  // namespace

int RunPack(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The count includes the command name: argv[1] is the output folder and the files start at
    // argv[2].
    if (argc < 3)
        return UsageError("pack", "expected an output folder and at least one file", kUsage);
    std::vector<archive_tools::ArchiveMember> members;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        archive_tools::ArchiveMember member;
        // Only the last part of the path is kept, so art/logo.bmp gives logo.bmp, and files from
        // different folders can end up with the same name.
        member.name = std::filesystem::path(argv[i]).filename().string();
        if (!tool_io::ReadWholeFile(argv[i], &member.data, &error, 0xFFFFFFFFu)) {
            return Fail("pack", "cannot read " + error);
        }
        members.push_back(std::move(member));
    }
    if (!archive_tools::WriteArchive(argv[1], members, &error)) return Fail("pack", error);
    return 0;
}

}  // namespace resarc
