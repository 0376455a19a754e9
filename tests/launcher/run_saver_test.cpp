// The saver run of "/s" in this process, with a stand-in engine (a shell script that records how
// it was started) and a stand-in archive: the files, the lock, the display mode and the messages.
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "launcher_test_support.h"

namespace launcher_test {
namespace {

using platform::headless::EndReason;

const char* const kFiles[] = {"tideplay.exe", "RESOURCE.MAP", "RESOURCE.001"};

class SaverRun : public LauncherFolders {
  protected:
    // What the stand-in engine wrote about its start, key by key.
    std::map<std::string, std::string> started() const {
        std::map<std::string, std::string> keys;
        std::istringstream in(ReadText(temp() / "started.txt"));
        std::string line;
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return keys;
    }
    bool displayModeSet() const { return fs::exists(privateFolder() / "display-mode"); }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : platform::headless::MessageBoxes()) {
            EXPECT_EQ(box.caption, "Error");
            EXPECT_EQ(box.type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
            texts.push_back(box.text);
        }
        return texts;
    }
};

TEST_F(SaverRun, StartsTheEngineFromTheTemporaryFolderAndCleansUpAfterIt) {
    StartDevice();
    const auto result = Run("/S");
    EXPECT_EQ(result.reason, EndReason::Returned);
    EXPECT_TRUE(boxTexts().empty());

    const auto seen = started();
    ASSERT_FALSE(seen.empty()) << "the engine did not start";
    EXPECT_EQ(fs::path(seen.at("folder")), temp());
    EXPECT_EQ(seen.at("arguments"), "/s");
    EXPECT_EQ(seen.at("mode"), "700");  // the program, for its owner only
    EXPECT_EQ(seen.at("map-mode"), "600");
    EXPECT_EQ(seen.at("map"), "stand-in index");
    EXPECT_EQ(seen.at("data"), "stand-in data");
    // The saver's mode while the engine ran, for as long as the launcher runs.
    EXPECT_EQ(seen.at("display"), "640 480 16 " + std::to_string(getpid()));
    for (const char* name : kFiles) EXPECT_FALSE(fs::exists(temp() / name)) << name;
    EXPECT_FALSE(displayModeSet());
    EXPECT_EQ(platform::headless::ScreenWidth(), 800);
    EXPECT_TRUE(MutexFree(launcher::kMutexName));
    EXPECT_EQ(settings().at("SourceDir"), temp().string());
}

TEST_F(SaverRun, LeftoverFilesAreReplacedAndALinkInTheirPlaceIsNotFollowed) {
    // An earlier run that ended before its clean-up left its files, one of them now a link to a
    // file elsewhere that must stay as it is.
    const fs::path elsewhere = folder_ / "elsewhere.txt";
    WriteText(elsewhere, "not to be touched");
    WriteText(temp() / "tideplay.exe", "an old engine");
    fs::permissions(temp() / "tideplay.exe", fs::perms::all, fs::perm_options::replace);
    fs::create_symlink(elsewhere, temp() / "RESOURCE.MAP");
    WriteText(temp() / "RESOURCE.001", std::string(100000, 'x'));
    StartDevice();
    EXPECT_EQ(Run("/s").reason, EndReason::Returned);
    EXPECT_TRUE(boxTexts().empty());
    const auto seen = started();
    EXPECT_EQ(seen.at("map"), "stand-in index");
    EXPECT_EQ(seen.at("data"), "stand-in data");
    EXPECT_EQ(seen.at("mode"), "700");
    EXPECT_EQ(ReadText(elsewhere), "not to be touched");
    for (const char* name : kFiles) EXPECT_FALSE(fs::exists(fs::symlink_status(temp() / name)));
}

TEST_F(SaverRun, ASecondLauncherWhileOneRunsTouchesNothing) {
    // The first launcher's lock, held as it is while its engine runs, and the files it wrote.
    HANDLE first = CreateMutexA(nullptr, TRUE, launcher::kMutexName);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(GetLastError(), 0u);
    for (const char* name : kFiles) WriteText(temp() / name, std::string("in use: ") + name);
    StartDevice();
    const auto result = Run("/s");
    EXPECT_EQ(result.reason, EndReason::Returned);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
    EXPECT_FALSE(fs::exists(temp() / "started.txt"));
    for (const char* name : kFiles)
        EXPECT_EQ(ReadText(temp() / name), std::string("in use: ") + name);
    EXPECT_FALSE(displayModeSet());
    EXPECT_FALSE(MutexFree(launcher::kMutexName));
    CloseHandle(first);
    EXPECT_TRUE(MutexFree(launcher::kMutexName));
}

TEST_F(SaverRun, ARefusedDisplayChangeShowsItsMessageAndStartsNoEngine) {
    // The shared display mode cannot be written: the change fails.
    fs::create_directories(privateFolder() / "display-mode" / "in-the-way");
    StartDevice();
    EXPECT_EQ(Run("/s").reason, EndReason::Returned);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Resolution change not succesful!"});
    EXPECT_FALSE(fs::exists(temp() / "started.txt"));
    // The files stay until the next run replaces them; the lock is free again.
    for (const char* name : kFiles) EXPECT_TRUE(fs::exists(temp() / name)) << name;
    EXPECT_EQ(platform::headless::ScreenWidth(), 800);
    EXPECT_TRUE(MutexFree(launcher::kMutexName));
}

TEST_F(SaverRun, FilesThatCannotBeWrittenEndTheRunWithTheGeneralMessage) {
    struct Case {
        const char* what;
        std::string temp;
    };
    const Case cases[] = {
        {"a missing temporary folder", (folder_ / "missing").string()},
        {"no temporary folder at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("TEMP", c.temp.c_str(), 1);
        StartDevice();
        EXPECT_EQ(Run("/s").reason, EndReason::Returned);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Sorry, something went wrong"});
        EXPECT_FALSE(displayModeSet());
        EXPECT_TRUE(MutexFree(launcher::kMutexName));
        EXPECT_FALSE(fs::exists("/tideplay.exe"));  // never into the root of the drive
        platform::headless::Stop();
    }
}

}  // namespace
}  // namespace launcher_test
