// resarc: lists, extracts and builds resource archives (RESOURCE.MAP and RESOURCE.001), shows the
// chunk trees of members and packs and unpacks the packed-data methods.
#include <cstdio>
#include <cstring>

#include "tools/resarc/commands.h"
#include "tools/tool_io/tool_io.h"

namespace {

void Overview(std::FILE* out) {
    std::fprintf(out, "usage: resarc COMMAND [ARGS...]   (resarc COMMAND --help for details)\n\n");
    for (const resarc::Command& command : resarc::Commands()) {
        std::fprintf(out, "  %-8s %s\n", command.name, command.summary);
    }
}

int RealMain(int argc, char** argv) {
    if (argc < 2) {
        Overview(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        Overview(stdout);
        return 0;
    }
    for (const resarc::Command& command : resarc::Commands()) {
        if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "resarc: unknown command '%s'\n\n", argv[1]);
    Overview(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    return tool_io::RunGuarded("resarc", RealMain, argc, argv);
}
