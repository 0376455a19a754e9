#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/archive_tools/archive_writer.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc pack OUTDIR FILE...\n"
    "Builds OUTDIR/RESOURCE.MAP and OUTDIR/RESOURCE.001 from the FILEs, in the order given. Each\n"
    "member is named after its file, upper-cased; names must be 8.3 file names and unique.\n";
}  // namespace

int RunPack(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3)
        return UsageError("pack", "expected an output folder and at least one file", kUsage);
    std::vector<archive_tools::ArchiveMember> members;
    for (int i = 2; i < argc; ++i) {
        archive_tools::ArchiveMember member;
        member.name = std::filesystem::path(argv[i]).filename().string();
        std::FILE* file = std::fopen(argv[i], "rb");
        if (!file) return Fail("pack", std::string("cannot read ") + argv[i]);
        const bool ok = ReadAll(file, &member.data);
        std::fclose(file);
        if (!ok) return Fail("pack", std::string("cannot read ") + argv[i]);
        members.push_back(std::move(member));
    }
    std::string error;
    if (!archive_tools::WriteArchive(argv[1], members, &error)) return Fail("pack", error);
    return 0;
}

}  // namespace resarc
