// Writes the island fixture archive into a folder, to try the day tracer or the saver on it:
//   write_island_archive FOLDER
#include <cstdio>
#include <string>

#include "support/island_archive.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_island_archive FOLDER\n");
        return 2;
    }
    std::string error;
    if (!test_support::WriteIslandArchive(argv[1], &error)) {
        std::fprintf(stderr, "write_island_archive: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
