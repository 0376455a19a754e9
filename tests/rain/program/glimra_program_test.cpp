// The glimra program as a process on the headless device: each mode ends with its exit code and
// says nothing on standard error; the saver's screen shows the rain.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Ended = test_support::ProgramEnded;

class GlimraProgram : public ::testing::Test {
  protected:
    void SetUp() override { test_support::MakeProgramFolders(folder_.path()); }

    // Runs the program in this test's folders on a 1024 x 768 screen for 3 s of virtual time,
    // with the extra environment given ("NAME=value" each).
    Ended Run(const std::string& arguments, std::vector<std::string> environment) const {
        environment.insert(environment.begin(), {"TIDE_SCREEN=1024x768", "TIDE_HEADLESS_MS=3000"});
        return test_support::RunProgram(folder_.path(), GLIMRA_PATH, arguments, environment);
    }

    test_support::TempFolder folder_{"glimra-program"};
};

// The share of the picture's pixels that are green (green clearly above red and blue).
double GreenShare(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    size_t green = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        green += pixels[i + 1] > 60 && pixels[i + 1] > pixels[i] + 30 && pixels[i + 1] > pixels[i + 2] + 30;
    return static_cast<double>(green) / (image.width * image.height);
}

TEST_F(GlimraProgram, TheSaverRainsUntilTheKeyAndEndsWithZero) {
    const fs::path png = folder_ / "saver.png";
    const Ended ended = Run("/s", {"TIDE_CAPTURE=" + png.string()});
    EXPECT_EQ(ended.exitCode, 0) << ended.standardError;
    EXPECT_EQ(ended.standardError, "");
    // Three seconds of rain cover a good part of the screen with green glyphs.
    EXPECT_GT(GreenShare(png), 0.02);
}

TEST_F(GlimraProgram, EveryOtherModeEndsWithItsCodeAndNothingOnStandardError) {
    struct Case {
        const char* arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"/p 1234", 0},  // a preview request for a window the display does not have
        {"/a 1234", 0},  // no password-change service here
        {"/c", 0},       // the device's key (a space) ends the dialog
        {"", 0},
    };
    for (const Case& c : cases) {
        const Ended ended = Run(c.arguments, {});
        EXPECT_EQ(ended.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(ended.standardError, "") << c.arguments;
    }
}

TEST_F(GlimraProgram, WithTheDebugSwitchItWritesItsStartUpLines) {
    const Ended ended = Run("-P:77", {"TIDE_DEBUG=1"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(ended.standardError, "Glimra Screen Saver 1.2\n-P:77**** p 77\n");
}

}  // namespace
