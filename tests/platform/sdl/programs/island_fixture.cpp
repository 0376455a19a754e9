// Writes a small island archive into a folder, for the tests and the benchmark that run the
// saver on a real display: a bright palette, a title and the sea and night screens filling the
// whole 640 x 480 scene (a light frame on a sea colour, so that every edge of the picture can be
// found on the monitor), and plain sprite sheets for the scenery, the raft and the walk.
// Usage: island_fixture FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/picture_members.h"

namespace {

using archive_tools::ArchiveMember;
using archive_tools::IndexedPicture;

bool Screen(const std::string& name, uint8_t sea, std::vector<ArchiveMember>* members,
            std::string* error) {
    IndexedPicture picture(640, 480, sea);
    for (int x = 0; x < 640; ++x) picture.at(x, 0) = picture.at(x, 479) = 15;
    for (int y = 0; y < 480; ++y) picture.at(0, y) = picture.at(639, y) = 15;
    ArchiveMember member{name, {}};
    if (!archive_tools::ScreenMemberData(picture, 2, &member.data, error)) return false;
    members->push_back(std::move(member));
    return true;
}

bool Sheet(const std::string& name, int count, std::vector<ArchiveMember>* members,
           std::string* error) {
    std::vector<IndexedPicture> sprites;
    for (int i = 0; i < count; ++i) {
        IndexedPicture sprite(16, 8, static_cast<uint8_t>(1 + i % 14));
        for (int x = 0; x < 16; ++x) sprite.at(x, 0) = sprite.at(x, 7) = 0;
        sprites.push_back(sprite);
    }
    ArchiveMember member{name, {}};
    if (!archive_tools::SheetMemberData(sprites, 2, false, &member.data, error)) return false;
    members->push_back(std::move(member));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: island_fixture FOLDER\n");
        return 2;
    }
    std::vector<archive_tools::StoredColor> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back({static_cast<uint8_t>(i * 4 % 64), static_cast<uint8_t>(20 + i * 2),
                          static_cast<uint8_t>(63 - i * 2)});
    colors[15] = {63, 63, 50};
    std::vector<ArchiveMember> members;
    std::string error;
    ArchiveMember palette{"PAKKMAIN.PAL", {}};
    bool ok = archive_tools::PaletteMemberData(colors, &palette.data, &error);
    members.push_back(std::move(palette));
    ok = ok && Screen("INTRO.SCR", 3, &members, &error) &&
         Screen("OCEAN00.SCR", 4, &members, &error) && Screen("OCEAN01.SCR", 5, &members, &error) &&
         Screen("OCEAN02.SCR", 6, &members, &error) && Screen("NIGHT.SCR", 2, &members, &error) &&
         Sheet("BACKGRND.BMP", 15, &members, &error) && Sheet("MRAFT.BMP", 5, &members, &error) &&
         Sheet("PAKKWALK.BMP", 33, &members, &error) &&
         archive_tools::WriteArchive(argv[1], members, &error);
    if (!ok) {
        std::fprintf(stderr, "island_fixture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
