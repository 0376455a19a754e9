// Top-level windows seen across the user's programs on a shared display: a program lists its
// top-level windows in the runtime folder while they live, FindWindowExA finds those of a live
// program of the user, and the listings of a program that is gone are ignored and removed. A
// headless screen is the process's own: nothing is listed there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <platform/headless.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/headless/headless_device.h"
#include "support/runtime_folder.h"
#include "user/device.h"

namespace {

namespace fs = std::filesystem;
namespace hl = platform::headless;

// The headless device standing in for the user's real display.
class SharedScreen : public platform::HeadlessDevice {
  public:
    SharedScreen() : HeadlessDevice(640, 480) {}
    bool SharedDisplay() const override { return true; }
};

class WindowDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        hl::Start({});
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Glimra Viewer";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        if (shared_) platform::SetCurrentDevice(previous_);
        hl::Stop();
    }
    void UseSharedScreen() {
        previous_ = &platform::CurrentDevice();
        platform::SetCurrentDevice(&screen_);
        shared_ = true;
    }
    fs::path Listings() const { return runtime_ / "tidesuite" / "windows"; }
    std::vector<std::string> ListedTexts() const {
        std::vector<std::string> texts;
        if (!fs::exists(Listings())) return texts;
        for (const auto& entry : fs::directory_iterator(Listings())) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
        return texts;
    }
    // A listing of another program (process 1, which is never this one), held by that program
    // as long as the returned descriptor is open; -1 for one left by a program that is gone.
    int ListForAnotherProgram(const std::string& text, bool alive) {
        for (const fs::path& folder : {Listings().parent_path(), Listings()}) {
            fs::create_directories(folder);
            chmod(folder.c_str(), 0700);
        }
        const fs::path path = Listings() / ("1." + std::to_string(++listed_));
        std::ofstream(path) << text;
        if (!alive) return -1;
        const int fd = open(path.c_str(), O_RDONLY);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }

    test_support::PrivateRuntimeFolder runtimeFolder_{"window-directory"};
    const fs::path& runtime_ = runtimeFolder_.path();
    SharedScreen screen_;
    platform::Device* previous_ = nullptr;
    bool shared_ = false;
    int listed_ = 0;
};

TEST_F(WindowDirectory, ATopLevelWindowIsListedWithItsClassAndTitleWhileItLives) {
    UseSharedScreen();
    HWND window = CreateWindowExA(0, "Glimra Viewer", "Glimra Viewer", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HWND child = CreateWindowExA(0, "Glimra Viewer", "inside", WS_CHILD, 0, 0, 5, 5, window,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ListedTexts(), std::vector<std::string>{"Glimra Viewer\nGlimra Viewer"});
    SetWindowTextA(window, "renamed");
    EXPECT_EQ(ListedTexts(), std::vector<std::string>{"Glimra Viewer\nrenamed"});
    struct stat st;
    ASSERT_EQ(stat(Listings().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    DestroyWindow(window);
    EXPECT_TRUE(ListedTexts().empty());
}

TEST_F(WindowDirectory, AnotherLiveProgramsWindowIsFoundByClassInAnyCaseAndExactTitle) {
    UseSharedScreen();
    const int held = ListForAnotherProgram("Glimra Viewer\nGlimra Viewer", true);
    HWND found = FindWindowExA(nullptr, nullptr, "GLIMRA viewer", "Glimra Viewer");
    EXPECT_NE(found, nullptr);
    EXPECT_FALSE(IsWindow(found));  // not one of this program's own
    EXPECT_NE(FindWindowExA(nullptr, nullptr, "Glimra Viewer", nullptr), nullptr);
    EXPECT_NE(FindWindowExA(nullptr, nullptr, nullptr, "Glimra Viewer"), nullptr);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Glimra Viewer", "glimra viewer"), nullptr);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Other Class", nullptr), nullptr);
    close(held);
    // The program ended: its listing no longer counts and is taken away.
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Glimra Viewer", "Glimra Viewer"), nullptr);
    EXPECT_TRUE(ListedTexts().empty());
}

TEST_F(WindowDirectory, LeftoversAndOddFilesNeverCount) {
    UseSharedScreen();
    ListForAnotherProgram("Glimra Viewer\nGlimra Viewer", false);
    const int held = ListForAnotherProgram("no line break here", true);
    fs::create_symlink("/etc/hostname", Listings() / "2.16");
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Glimra Viewer", nullptr), nullptr);
    EXPECT_EQ(ListedTexts().size(), 2u);  // the leftover is gone; the odd file and the link stay
    close(held);
}

TEST_F(WindowDirectory, OnAHeadlessScreenNothingIsListedOrFound) {
    const int held = ListForAnotherProgram("Glimra Viewer\nGlimra Viewer", true);
    HWND window = CreateWindowExA(0, "Glimra Viewer", "mine", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ListedTexts().size(), 1u);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Glimra Viewer", "Glimra Viewer"), nullptr);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Glimra Viewer", "mine"), window);
    DestroyWindow(window);
    close(held);
}

}  // namespace
