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
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
    int exitCode = -1;  // -1: ended by a signal
    std::string standardError;
};

class TideplayProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"windows", "temp", "runtime"})
            fs::create_directory(folder_ / name);
        // The lock of the running copy lives in the runtime folder, which must be private.
        fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }

    // Runs tideplay with the settings, temporary and runtime folders of this test and the extra
    // environment given ("NAME=value" each).
    Ended Run(const std::string& arguments, const std::vector<std::string>& environment) const {
        const fs::path errors = folder_ / "stderr.txt";
        std::string command = "env";
        auto add = [&command](const std::string& assignment) {
            command += " '" + assignment + "'";
        };
        add("WINDIR=" + (folder_ / "windows").string());
        add("TEMP=" + (folder_ / "temp").string());
        add("XDG_RUNTIME_DIR=" + (folder_ / "runtime").string());
        add("TIDE_DEVICE=headless");
        add("TIDE_HEADLESS_MS=200");
        for (const std::string& assignment : environment) add(assignment);
        command += " '" TIDEPLAY_PATH "' " + arguments + " 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        Ended ended;
        if (status != -1 && WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
        std::ifstream in(errors);
        ended.standardError.assign(std::istreambuf_iterator<char>(in), {});
        return ended;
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
