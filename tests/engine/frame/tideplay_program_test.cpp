// The tideplay program as a process on the headless device: what its exit code and standard
// error say when it cannot do what was asked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Ended = test_support::ProgramEnded;

class TideplayProgram : public ::testing::Test {
  protected:
    void SetUp() override { test_support::MakeProgramFolders(folder_.path()); }

    // Runs the program in this test's folders for 200 ms of virtual time, with the extra
    // environment given ("NAME=value" each).
    Ended Run(const std::string& arguments, std::vector<std::string> environment) const {
        environment.insert(environment.begin(), {"TIDE_HEADLESS_MS=200"});
        return test_support::RunProgram(folder_.path(), TIDEPLAY_PATH, arguments, environment);
    }

    test_support::TempFolder folder_{"tideplay-program"};
};

TEST_F(TideplayProgram, RunsAndWritesTheScreenWhereAsked) {
    const fs::path png = folder_ / "screen.png";
    const Ended ended = Run("/s", {"TIDE_CAPTURE=" + png.string()});
    EXPECT_EQ(ended.exitCode, 0) << ended.standardError;
    EXPECT_EQ(ended.standardError, "");
    EXPECT_TRUE(fs::is_regular_file(png));
}

TEST_F(TideplayProgram, ConfiguresWithCAndTheKeyPressesOk) {
    // The key the device presses is a space: on OK, which has the focus, it saves and closes.
    const fs::path png = folder_ / "configure.png";
    const Ended ended = Run("/c", {"TIDE_CAPTURE=" + png.string()});
    EXPECT_EQ(ended.exitCode, 0) << ended.standardError;
    EXPECT_TRUE(fs::is_regular_file(png));
    std::ifstream in(folder_ / "windows" / "TIDEPLAY.INI");
    const std::string settings(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(settings.find("StartTime=900"), std::string::npos) << settings;
    const size_t password = settings.find("Password=");
    ASSERT_NE(password, std::string::npos) << settings;
    EXPECT_TRUE(settings[password + 9] == '\r' || settings[password + 9] == '\n') << settings;
}

TEST_F(TideplayProgram, AScreenPictureThatCannotBeWrittenFailsTheRun) {
    struct Case {
        const char* what;
        fs::path capture;
    };
    fs::create_directory(folder_ / "taken.png");
    const Case cases[] = {
        {"a missing folder", folder_ / "missing" / "screen.png"},
        {"a folder in its place", folder_ / "taken.png"},
    };
    for (const Case& c : cases) {
        const Ended ended = Run("/s", {"TIDE_CAPTURE=" + c.capture.string()});
        EXPECT_NE(ended.exitCode, 0) << c.what;
        EXPECT_NE(ended.exitCode, -1) << c.what;
        EXPECT_NE(ended.standardError.find("could not write the screen to " + c.capture.string()),
                  std::string::npos)
            << c.what << ": " << ended.standardError;
    }
}

TEST_F(TideplayProgram, ASecondCopyEndsWithOneAndSaysWhy) {
    // This process holds the lock as a running copy would, through the same runtime folder.
    setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
    ASSERT_TRUE(platform::headless::HoldInstanceLock("tideplay", true));
    const Ended ended = Run("/s", {});
    platform::headless::ReleaseInstanceLock("tideplay");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(ended.standardError, "tideplay: another copy is already running; this one ends\n");
}

}  // namespace
