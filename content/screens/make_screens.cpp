// Writes the pack's full-screen pictures, 640 x 480, packed with method 2: "INTRO.SCR", the three
// daytime seas "OCEAN00.SCR" (clear), "OCEAN01.SCR" (hazy), "OCEAN02.SCR" (breezy) and
// "NIGHT.SCR".
//   make_screens MEMBERS_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/screens/pack_screens.h"
#include "tools/archive_tools/picture_members.h"

namespace {

constexpr int kPackedMethod = 2;

// Packs the picture in memory before touching the folder, so a picture that cannot be packed
// leaves no file behind. Both steps share one error string, and the second runs only if the first
// succeeded.
bool WriteScreen(const std::filesystem::path& folder, const char* name,
                 const archive_tools::IndexedPicture& picture) {
    std::vector<uint8_t> data;
    std::string error;
    if (!archive_tools::ScreenMemberData(picture, kPackedMethod, &data, &error) ||
        !content::WriteMemberFile((folder / name).string(), data, &error)) {
        std::fprintf(stderr, "make_screens: %s: %s\n", name, error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screens MEMBERS_FOLDER\n");
        // A wrong argument count exits with 2, which a caller can tell from the 1 of a failed
        // screen.
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    using screens::SeaMood;
    // The chain stops at the first failure: if the hazy sea fails, the breezy sea and the night
    // are not even painted, while the screens written earlier stay in the folder.
    const bool written = WriteScreen(folder, "INTRO.SCR", screens::TitleScreen()) &&
                         WriteScreen(folder, "OCEAN00.SCR", screens::SeaScreen(SeaMood::Clear)) &&
                         WriteScreen(folder, "OCEAN01.SCR", screens::SeaScreen(SeaMood::Hazy)) &&
                         WriteScreen(folder, "OCEAN02.SCR", screens::SeaScreen(SeaMood::Breezy)) &&
                         WriteScreen(folder, "NIGHT.SCR", screens::NightScreen());
    return written ? 0 : 1;
}
