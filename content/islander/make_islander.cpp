// Draws the islander's walking sheet for the content pack.
//   make_islander MEMBERS_FOLDER     writes PAKKWALK.BMP there
//   make_islander --report           prints where his feet land at every spot and along every leg
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/islander/islander_sheet.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_islander MEMBERS_FOLDER | --report\n"
                     "Writes PAKKWALK.BMP, the islander's walking sheet, into MEMBERS_FOLDER;\n"
                     "--report prints where his feet land at every spot and along every leg.\n");
        return argc == 2 ? 0 : 2;
    }
    const islander::IslanderSheet sheet = islander::BuildIslanderSheet();
    if (std::strcmp(argv[1], "--report") == 0) {
        std::fputs(sheet.report.c_str(), stdout);
        return 0;
    }
    std::vector<uint8_t> data;
    std::string error;
    // Method 2 (LZW) for the pixels, and the sheet carries a "BMP:VGA:" chunk as the walking
    // sheet always has.
    if (!archive_tools::SheetMemberData(sheet.sprites, 2, true, &data, &error) ||
        !content::WriteMemberFile(std::string(argv[1]) + "/PAKKWALK.BMP", data, &error)) {
        std::fprintf(stderr, "make_islander: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
