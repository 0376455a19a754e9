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

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
    int exitCode = -1;  // -1: ended by a signal
    std::string standardError;
};

class GlimraProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"windows", "temp", "runtime"}) fs::create_directory(folder_ / name);
        fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }

    Ended Run(const std::string& arguments, const std::vector<std::string>& environment) const {
        const fs::path errors = folder_ / "stderr.txt";
        std::string command = "env -u DISPLAY -u XSCREENSAVER_WINDOW";
        auto add = [&command](const std::string& assignment) {
            command += " '" + assignment + "'";
        };
        add("WINDIR=" + (folder_ / "windows").string());
        add("TEMP=" + (folder_ / "temp").string());
        add("XDG_RUNTIME_DIR=" + (folder_ / "runtime").string());
        add("TIDE_DEVICE=headless");
        add("TIDE_SCREEN=1024x768");
        add("TIDE_HEADLESS_MS=3000");
        for (const std::string& assignment : environment) add(assignment);
        command += " '" GLIMRA_PATH "' " + arguments + " 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        Ended ended;
        if (status != -1 && WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
        std::ifstream in(errors);
        ended.standardError.assign(std::istreambuf_iterator<char>(in), {});
        return ended;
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
