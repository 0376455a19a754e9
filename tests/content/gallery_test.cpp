// resarc gallery: archives made by our packer drawn onto one contact sheet, read back as PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pack_fixture.h"
#include "support/builtin_colors.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/archive_tools/picture_members.h"

namespace fs = std::filesystem;

namespace {

using archive_tools::ArchiveMember;
using archive_tools::IndexedPicture;
using test_support::Rgb;

// A decoded contact sheet, stored row by row with one packed colour per pixel, so that pixels
// compare directly with the results of Rgb.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Returns false when the file cannot be opened or decoded, and leaves the output image untouched
// in that case.
bool ReadPng(const fs::path& path, Image* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, which fills in the file's own format, and before the buffer is
    // sized from it. Whatever the file holds, libpng then delivers three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    for (size_t i = 0; i < out->pixels.size(); i++)
        out->pixels[i] = Rgb(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    return true;
}

// Counts exact matches only. The tests compare the count with the summed areas of the pictures, so
// one left out, drawn twice or overlapped changes the number.
size_t CountOf(const Image& image, uint32_t rgb) {
    size_t n = 0;
    for (uint32_t p : image.pixels) n += p == rgb;
    return n;
}

// Makes a screen filled with a single colour value, so its area can be counted on the sheet. The
// check is an EXPECT because gtest's ASSERT macros need a function returning void; after a failure
// the member is still returned.
ArchiveMember Screen(const std::string& name, int width, int height, uint8_t value) {
    std::vector<uint8_t> data;
    std::string error;
    EXPECT_TRUE(
        archive_tools::ScreenMemberData(IndexedPicture(width, height, value), 2, &data, &error))
        << error;
    return {name, data};
}

ArchiveMember Sheet(const std::string& name, const std::vector<IndexedPicture>& sprites) {
    std::vector<uint8_t> data;
    std::string error;
    EXPECT_TRUE(archive_tools::SheetMemberData(sprites, 2, false, &data, &error)) << error;
    return {name, data};
}

// A palette whose entry 3 is pure red and entry 6 pure green, the rest grey.
ArchiveMember RedGreenPalette(const std::string& name) {
    // Stored components of 63 are expected as 255 on the sheet, and the grey entries cannot be
    // mistaken for the two counted colours.
    std::vector<archive_tools::StoredColor> colors(16, archive_tools::StoredColor{20, 20, 20});
    colors[3] = {63, 0, 0};
    colors[6] = {0, 63, 0};
    std::vector<uint8_t> data;
    std::string error;
    EXPECT_TRUE(archive_tools::PaletteMemberData(colors, &data, &error)) << error;
    return {name, data};
}

// Runs the real gallery program through the shell, with its archive, picture and captured output
// in one temporary folder. A test calls Pack, then Run, then reads Errors or the picture.
class Gallery : public ::testing::Test {
  protected:
    // A failed ASSERT here leaves only Pack, not the test that called it.
    void Pack(const std::vector<ArchiveMember>& members) {
        std::string error;
        ASSERT_TRUE(archive_tools::WriteArchive((folder_ / "arc").string(), members, &error))
            << error;
    }
    // The arguments go into the command as they are, so callers quote their own paths, as Arc and
    // Png do. Both output files are overwritten by each run, so Errors speaks of the latest one.
    int Run(const std::string& arguments) {
        const std::string command = std::string("'") + TIDE_RESARC_PATH + "' gallery " + arguments +
                                    " > '" + (folder_ / "out.txt").string() + "' 2> '" +
                                    (folder_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        // The wait status has to be unpacked to get the exit code. A run ended by a signal gives
        // -1, which matches none of the codes the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Errors() const {
        std::ifstream in(folder_ / "err.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Arc() const { return "'" + (folder_ / "arc").string() + "'"; }
    std::string Png() const { return "'" + (folder_ / "gallery.png").string() + "'"; }

    test_support::TempFolder folder_{"gallery"};
};

// Every screen and every sprite is drawn once, in the colours of the pack's palette when the
// archive has one and in the built-in colours otherwise.
TEST_F(Gallery, DrawsEveryScreenAndSpriteOnceInThePalettesColours) {
    // Value 3 covers 16 x 8 + 24 x 2 = 176 sprite pixels and value 6 covers 8 x 4 = 32. The
    // differing shapes give each sprite an area of its own.
    const std::vector<IndexedPicture> sprites = {IndexedPicture(16, 8, 3), IndexedPicture(8, 4, 6),
                                                 IndexedPicture(24, 2, 3)};
    struct Case {
        const char* what;
        const char* palette;  // member name of the red-green palette, or none
        const char* option;
        uint32_t red, green;  // how colour values 3 and 6 show
    };
    const Case cases[] = {
        {"the pack's palette by its name", "PAKKMAIN.PAL", "", Rgb(255, 0, 0), Rgb(0, 255, 0)},
        {"a palette asked for", "OTHER.PAL", "--palette OTHER.PAL", Rgb(255, 0, 0), Rgb(0, 255, 0)},
        {"no palette", nullptr, "", test_support::BuiltIn(3), test_support::BuiltIn(6)},
    };
    for (const Case& c : cases) {
        std::vector<ArchiveMember> members = {Screen("BIG.SCR", 640, 480, 3),
                                              Screen("SMALL.SCR", 64, 32, 6),
                                              Sheet("PARTS.BMP", sprites)};
        // Without this member the program has to fall back on the built-in colours.
        if (c.palette) members.push_back(RedGreenPalette(c.palette));
        Pack(members);
        // Stopping here on failure matters, since the picture from the previous case is still in
        // the folder and would be read instead.
        ASSERT_EQ(Run(Arc() + " " + Png() + " " + c.option), 0) << c.what << ": " << Errors();
        Image image;
        ASSERT_TRUE(ReadPng(folder_ / "gallery.png", &image)) << c.what;
        // Two screens side by side with a margin round them.
        EXPECT_EQ(image.width, 2 * 640 + 3 * 8) << c.what;
        // The big screen and two sprites give 307200 + 128 + 48 = 307376 pixels. The count is
        // exact, so the margins must not use this colour.
        EXPECT_EQ(CountOf(image, c.red), 640u * 480 + 16 * 8 + 24 * 2) << c.what;
        // The small screen and one sprite give 2048 + 32 = 2080 pixels.
        EXPECT_EQ(CountOf(image, c.green), 64u * 32 + 8 * 4) << c.what;
    }
}

TEST_F(Gallery, AMemberThatCannotBeDrawnIsNamedAndFailsTheRunButTheRestIsDrawn) {
    // A sheet whose pixels are missing: its sprite sizes are there, its packed data are not.
    std::vector<uint8_t> info = {1, 0, 8, 0, 4, 0};
    const ArchiveMember broken{"BROKEN.BMP", archive_tools::BuildChunks({archive_tools::Container(
                                                 "BMP:", {archive_tools::Leaf("INF:", info)})})};
    Pack({Screen("BIG.SCR", 640, 480, 3), broken, RedGreenPalette("PAKKMAIN.PAL")});
    // The exit code reports the bad member, yet the picture is still written and is checked below.
    EXPECT_EQ(Run(Arc() + " " + Png()), 1);
    EXPECT_NE(Errors().find("BROKEN.BMP"), std::string::npos) << Errors();
    Image image;
    ASSERT_TRUE(ReadPng(folder_ / "gallery.png", &image));
    // Exactly the big screen's 307200 pixels are red, so the broken sheet added none.
    EXPECT_EQ(CountOf(image, Rgb(255, 0, 0)), 640u * 480);
}

TEST_F(Gallery, BadInputEndsWithAMessage) {
    // The archive itself is good, so each case fails through its arguments alone.
    Pack({Screen("BIG.SCR", 64, 8, 3)});
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* says;
    };
    // Status 1 is for a well-formed command whose files or palette cannot be used, and 2 for a
    // command line that is itself wrong.
    const Case cases[] = {
        {"no archive", "'" + (folder_ / "nowhere").string() + "' " + Png(), 1, "nowhere"},
        {"a picture into a missing folder",
         Arc() + " '" + (folder_ / "no" / "g.png").string() + "'", 1, "g.png"},
        {"a palette that is not there", Arc() + " " + Png() + " --palette NONE.PAL", 1, "NONE.PAL"},
        {"an unknown option", Arc() + " " + Png() + " --big", 2, "--big"},
        {"no output", Arc(), 2, "usage"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), c.status) << c.what << ": " << Errors();
        // The message has to name the offending item, or show the usage text, on the error stream.
        EXPECT_NE(Errors().find(c.says), std::string::npos) << c.what << ": " << Errors();
    }
}

TEST_F(Gallery, TheBuiltPackMakesAGallery) {
    ASSERT_EQ(Run("'" + content_test::PackDir().string() + "' " + Png()), 0) << Errors();
    Image image;
    ASSERT_TRUE(ReadPng(folder_ / "gallery.png", &image));
    // Two screens stand side by side, so five need three rows, the last half full: 3 x 480 = 1440.
    // Margins and sprites can only add to that.
    EXPECT_GE(image.height, 3 * 480);  // the five screens, at least
}

}  // namespace
