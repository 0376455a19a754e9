// resarc render: screens and contact sheets of archives made by our packer, read back as PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "graphics_fixture.h"

namespace {

using graphics_test::BuiltIn;
using graphics_test::PaletteMember;
using graphics_test::PatternPicture;
using graphics_test::Picture;
using graphics_test::Rgb;

// Runs the command-line tool as a separate process on an archive packed for the test, then decodes
// the PNG it wrote and compares it with the source pictures. Write packs the members into the
// fixture's temporary folder, RunResarc draws into a path made by Out in that same folder, and
// ReadPng turns the result into an Image. The tests assert exit status 0 before they read a file.
// Pixels are stored row by row from the top left, and at() does no range check.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

// Follows libpng's simplified API, where the order matters: the header read fills in the size, the
// format is set next, and PNG_IMAGE_SIZE depends on both. With three bytes a pixel, a 640 by 350
// picture needs 672,000 bytes.
bool ReadPng(const std::string& path, Image* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows without padding, which the i * 3 indexing below relies on.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    for (size_t i = 0; i < out->pixels.size(); i++)
        out->pixels[i] = Rgb(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    return true;
}

int RunResarc(const std::string& arguments) {
#ifdef TIDE_RESARC_PATH
    // Only the program path is quoted. The shell splits the arguments at spaces, so callers pass
    // paths and names without any.
    std::string command =
        std::string("\"") + TIDE_RESARC_PATH + "\" render " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str());
#else
    return -1;
#endif
}

class RenderTest : public ::testing::Test {
  protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so without the tool no
    // folder is made.
    void SetUp() override {
#ifndef TIDE_RESARC_PATH
        GTEST_SKIP() << "resarc is not part of this build";
#endif
        folder_.emplace("graphics-render");
        dir_ = folder_->path();
    }
    std::string Write(const std::vector<archive_tools::ArchiveMember>& members) {
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(archive_tools::WriteArchive(dir_.string(), members, &error)) << error;
        return dir_.string();
    }
    std::string Out(const char* name) const {
        return (dir_ / name).string();
    }
    std::optional<test_support::TempFolder> folder_;
    std::filesystem::path dir_;
};

TEST_F(RenderTest, AScreenIsDrawnAtItsSizeUnderTheChosenPalette) {
    Picture screen = PatternPicture(640, 350, [](int x, int y) { return (x / 40 + y / 50) % 16; });
    std::string dir = Write({graphics_test::ScreenMember("SEA.SCR", screen),
                             PaletteMember("MAIN.PAL", {{42, 0, 42}, {0, 0, 42}, {0, 42, 0}})});
    ASSERT_EQ(RunResarc(dir + " SEA.SCR " + Out("sea.png")), 0);
    Image image;
    ASSERT_TRUE(ReadPng(Out("sea.png"), &image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 350);
    // Blocks of one colour are 40 by 50 pixels, so these steps sample each block at four points.
    for (int y = 0; y < 350; y += 25)
        for (int x = 0; x < 640; x += 20)
            ASSERT_EQ(image.at(x, y), BuiltIn(screen.at(x, y))) << x << "," << y;

    ASSERT_EQ(RunResarc(dir + " SEA.SCR " + Out("pal.png") + " --palette MAIN.PAL"), 0);
    ASSERT_TRUE(ReadPng(Out("pal.png"), &image));
    // Palette components come out multiplied by four: 42 gives 168.
    EXPECT_EQ(image.at(0, 0), Rgb(168, 0, 168));  // pixel value 0 is a colour in a screen
    EXPECT_EQ(image.at(40, 0), Rgb(0, 0, 168));
    EXPECT_EQ(image.at(639, 349), Rgb(0, 0, 0));  // value 3 is black in that palette

    EXPECT_NE(RunResarc(dir + " NOPE.SCR " + Out("x.png")), 0);
    EXPECT_NE(RunResarc(dir + " SEA.SCR " + Out("x.png") + " --palette NOPE.PAL"), 0);
    EXPECT_NE(RunResarc(dir + " SEA.SCR"), 0);
}

// Every sprite sits on a checkerboard that shows through its transparent pixels.
TEST_F(RenderTest, ASheetBecomesAContactSheetWithTransparencyShowing) {
    // Value 12 fills the ring between radius 10 and 15; the hole and the corners are 0, so
    // transparency is tested inside and around the shape.
    Picture ring = PatternPicture(32, 32, [](int x, int y) {
        int dx = x - 16, dy = y - 16;
        int d = dx * dx + dy * dy;
        return d < 100 ? 0 : d < 225 ? 12 : 0;
    });
    Picture arrow =
        PatternPicture(24, 16, [](int x, int y) { return x < 12 ? 9 : (y < 8 ? 14 : 0); });
    std::string dir = Write({graphics_test::SheetMember("PROPS.BMP", {ring, arrow, ring})});
    ASSERT_EQ(RunResarc(dir + " PROPS.BMP " + Out("props.png")), 0);
    Image image;
    ASSERT_TRUE(ReadPng(Out("props.png"), &image));
    EXPECT_GE(image.width, 640);

    // Find the opaque colours and the checkerboard greys.
    int red = 0, blue = 0, yellow = 0, light = 0, dark = 0;
    // Exact counts work only if sprites are drawn unscaled and nothing else on the sheet uses
    // these five colours.
    for (uint32_t p : image.pixels) {
        red += p == BuiltIn(12);
        blue += p == BuiltIn(9);
        yellow += p == BuiltIn(14);
        light += p == 0xE0E0E0;
        dark += p == 0xB4B4B4;
    }
    int ringPixels = 0, arrowTransparent = 0;
    for (uint8_t v : ring.pixels) ringPixels += v == 12;
    for (uint8_t v : arrow.pixels) arrowTransparent += v == 0;
    EXPECT_EQ(red, 2 * ringPixels);
    EXPECT_EQ(blue, 12 * 16);
    EXPECT_EQ(yellow, 12 * 8);
    int transparent = 2 * (32 * 32 - ringPixels) + arrowTransparent;
    EXPECT_EQ(light + dark, transparent);
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);

    // Mirrored: the arrow's blue half moves to the right.
    ASSERT_EQ(RunResarc(dir + " PROPS.BMP " + Out("mirror.png") + " --mirror"), 0);
    Image mirrored;
    ASSERT_TRUE(ReadPng(Out("mirror.png"), &mirrored));
    ASSERT_EQ(mirrored.width, image.width);
    ASSERT_EQ(mirrored.height, image.height);
    // The blue count is the same either way round, so this comparison is what shows that the
    // option changed the picture.
    EXPECT_NE(mirrored.pixels, image.pixels);
    int mirroredBlue = 0;
    for (uint32_t p : mirrored.pixels) mirroredBlue += p == BuiltIn(9);
    EXPECT_EQ(mirroredBlue, 12 * 16);
}

}  // namespace
