// Writes the pack's palette member "PAKKMAIN.PAL" from the 16 colours every generator paints with.
// Entry 5 stays plain black: it is also the flat background of the day without an island.
//   make_palette MEMBERS_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/common/pack_palette.h"
#include "tools/archive_tools/picture_members.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_palette MEMBERS_FOLDER\n");
        return 2;
    }
    static_assert(content::kStoredColors[content::kBlack][0] == 0 &&
                      content::kStoredColors[content::kBlack][1] == 0 &&
                      content::kStoredColors[content::kBlack][2] == 0,
                  "colour 5 is the plain black background");
    std::vector<uint8_t> data;
    std::string error;
    if (!archive_tools::PaletteMemberData(content::kStoredColors, &data, &error) ||
        !content::WriteMemberFile((std::filesystem::path(argv[1]) / "PAKKMAIN.PAL").string(), data,
                                  &error)) {
        std::fprintf(stderr, "make_palette: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
