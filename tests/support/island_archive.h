// A small island archive made by our own packer and assembler, for tests and benchmarks that run
// the engine's start-up and whole island days: the main palette, the title, the three seas and the
// night sky, the island scenery with every sprite the island and walk tables name, the raft
// stages, the holiday decorations, the walking sheet, and short scene scripts for most of the
// scene table's script files. Pictures are flat shapes in a few colours; the scripts' scenes draw
// a box and the islander, play a sound now and then, and end after a few seconds each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/picture_members.h"

namespace test_support {

// Colour values of the fixture's palette (0 to 15).
inline constexpr uint8_t kFixtureSea[3] = {1, 3, 9};
inline constexpr uint8_t kFixtureNight = 8;
inline constexpr uint8_t kFixtureTitle = 13;
inline constexpr uint8_t kFixtureSand = 14;
inline constexpr uint8_t kFixturePalm = 2;
inline constexpr uint8_t kFixtureTrunk = 6;

// Sprites in the walking sheet: the legs use sprite numbers up to 32.
inline constexpr int kFixtureWalkSprites = 33;

// The script file left out of the archive, so that a day that picks one of its scenes shows the
// engine going on without it.
inline constexpr const char* kFixtureMissingScript = "MISCGAG.ADS";

struct IslandArchiveOptions {
    bool walkingSheet = true;  // without it the start-up fails at the walk
    bool scripts = true;       // the scene and frame scripts
};

// A picture of one colour.
archive_tools::IndexedPicture SolidPicture(int width, int height, uint8_t color);

// Members built from pictures (widths are rounded up to a multiple of 8, as the sheets need). A
// member that cannot be built (a picture out of the format's range) is a fault of the caller's
// test: these abort with a message.
archive_tools::ArchiveMember SheetMember(const std::string& name,
                                         const std::vector<archive_tools::IndexedPicture>& sprites);
archive_tools::ArchiveMember ScreenMember(const std::string& name,
                                          const archive_tools::IndexedPicture& picture);
// A whole-scene screen of one colour.
archive_tools::ArchiveMember FlatScreenMember(const std::string& name, uint8_t color);
// The fixture's 16-colour palette.
archive_tools::ArchiveMember FixturePaletteMember();
// A scene or frame script assembled from its text form.
archive_tools::ArchiveMember ScriptMember(const std::string& name, const std::string& text);

// Every member of the island archive.
std::vector<archive_tools::ArchiveMember> IslandArchiveMembers(
    const IslandArchiveOptions& options = {});

// Writes the island archive (RESOURCE.MAP, RESOURCE.001) into `folder`. False with *error when it
// cannot be written.
bool WriteIslandArchive(const std::filesystem::path& folder, std::string* error,
                        const IslandArchiveOptions& options = {});

}  // namespace test_support
