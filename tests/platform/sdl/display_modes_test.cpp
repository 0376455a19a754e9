// Display modes on the headless device: the monitor's own mode, a virtual mode that the screen
// takes, its sharing with the user's programs started later through the runtime folder, and the
// restore.
#include <gtest/gtest.h>
#include <platform/headless.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/runtime_folder.h"
#include "user/device.h"

namespace {

namespace fs = std::filesystem;
namespace hl = platform::headless;

// A display mode set by one program must reach the screen metrics, the windows and the programs
// started later, and must vanish when it is restored. The fixture plays a program start by
// starting the headless device and then applying the shared mode; tests repeat that call to stand
// for a later program. The mode travels between starts in a file under a private runtime folder,
// which tests inspect or write by hand. A window procedure notes change messages in a global
// record, to be compared with what the settings calls report.
struct Seen {
    int changes = 0;
    WPARAM bits = 0;
    LPARAM size = 0;
};
// Global because the window procedure has no way to reach a test's locals; a test clears it before
// the change it wants to count.
Seen g_seen;

LRESULT CALLBACK NoteDisplayChange(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DISPLAYCHANGE) {
        g_seen.changes++;
        g_seen.bits = wParam;
        g_seen.size = lParam;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The field flags mark all three values as given, so a zero width counts as a request for zero,
// not as a value left out.
DEVMODEA Mode(DWORD width, DWORD height, DWORD bits) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    return mode;
}

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
// callers go on with whatever the structure holds.
DEVMODEA Current() {
    DEVMODEA mode{};
    EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    return mode;
}

class DisplayModes : public ::testing::Test {
  protected:
    void SetUp() override {
        StartProgram();
    }
    void TearDown() override {
        hl::Stop();
    }
    // What a program started now finds: a monitor of 1024 x 768 and the shared mode, if any.
    static void StartProgram() {
        // The order matters: the monitor's size is set first, and the shared mode is then laid
        // over it. Without a usable shared mode the screen stays 1024 wide.
        hl::Start({.width = 1024, .height = 768});
        platform::ApplySharedDisplayMode();
    }
    fs::path ModeFile() const { return runtime_ / "tidesuite" / "display-mode"; }
    // The temporary stream closes at the end of its statement, so the text is on file before the
    // mode is set. The chmod is needed because the umask limits the rights of a new file and an
    // existing file keeps its old ones.
    void WriteModeFile(const std::string& text, mode_t mode = 0600) {
        fs::create_directories(ModeFile().parent_path());
        std::ofstream(ModeFile()) << text;
        chmod(ModeFile().c_str(), mode);
    }

    test_support::PrivateRuntimeFolder runtimeFolder_{"display-modes"};
    // Declared after the folder it refers to, since members are initialized in the order of
    // declaration.
    const fs::path& runtime_ = runtimeFolder_.path();
};

TEST_F(DisplayModes, TheMonitorsModeAndTheModesItOffers) {
    DEVMODEA registry{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &registry));
    EXPECT_EQ(registry.dmPelsWidth, 1024u);
    EXPECT_EQ(registry.dmPelsHeight, 768u);
    EXPECT_EQ(registry.dmBitsPerPel, 32u);
    EXPECT_EQ(Current().dmPelsWidth, 1024u);
    bool has640x480x16 = false;
    DWORD count = 0;
    DEVMODEA mode{};
    // The counter is both the index asked for and the number of modes found; the first index that
    // is refused ends the list.
    while (EnumDisplaySettingsA(nullptr, count, &mode)) {
        EXPECT_LE(mode.dmPelsWidth, 1024u);
        EXPECT_LE(mode.dmPelsHeight, 768u);
        if (mode.dmPelsWidth == 640 && mode.dmPelsHeight == 480 && mode.dmBitsPerPel == 16)
            has640x480x16 = true;
        ++count;
    }
    EXPECT_TRUE(has640x480x16);
    EXPECT_GE(count, 6u);
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY7", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, nullptr));
}

TEST_F(DisplayModes, AModeIsTheScreenOfEveryProgramUntilItIsRestored) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NoteDisplayChange;
    wc.lpszClassName = "ModeWatcher";
    ASSERT_TRUE(RegisterClassA(&wc));
    ASSERT_TRUE(CreateWindowExA(0, "ModeWatcher", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr));
    // Cleared after the window exists, so that only messages from the mode changes below are
    // counted.
    g_seen = Seen{};

    DEVMODEA wanted = Mode(640, 480, 16);
    // A test asks only.
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    // Neither the screen nor the shared file may show a trace of the mere question.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_FALSE(fs::exists(ModeFile()));

    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(Current().dmBitsPerPel, 16u);
    EXPECT_EQ(g_seen.changes, 1);
    EXPECT_EQ(g_seen.bits, 16u);
    // The width is in the low word and the height in the high word: 640 is 0x280 and 480 is 0x1E0,
    // giving 0x01E00280.
    EXPECT_EQ(g_seen.size, MAKELPARAM(640, 480));
    DEVMODEA registry{};
    EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &registry);
    // The mode in force and the registry's mode are separate: the screen is 640 wide now, yet the
    // stored setting still says 1024.
    EXPECT_EQ(registry.dmPelsWidth, 1024u);
    // The file is the user's alone.
    struct stat st;
    ASSERT_EQ(stat(ModeFile().c_str(), &st), 0);
    // The mask drops the file type bits that stat puts in the same field.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A program started while the mode is in force sees it.
    StartProgram();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(Current().dmBitsPerPel, 16u);

    // Restoring ends it, for the programs started later too.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(Current().dmBitsPerPel, 32u);
    EXPECT_FALSE(fs::exists(ModeFile()));
    StartProgram();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);

    // Asking for the monitor's own mode restores as well.
    ChangeDisplaySettingsA(&wanted, 0);
    DEVMODEA own = Mode(1024, 768, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&own, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(fs::exists(ModeFile()));
}

TEST_F(DisplayModes, ModesTheDisplayCannotHaveAreRefused) {
    struct Case {
        DEVMODEA mode;
        DWORD flags;
        LONG result;
    };
    // The first four fail on the mode, the last two on the flags alone, as their mode is
    // acceptable. The width 0x80000280 has 640 in its low bits, so cutting it to 16 bits would
    // wrongly let it pass.
    const Case cases[] = {
        {Mode(0, 480, 16), 0, DISP_CHANGE_BADMODE},
        {Mode(640, 480, 12), 0, DISP_CHANGE_BADMODE},
        {Mode(9000, 480, 16), 0, DISP_CHANGE_BADMODE},
        {Mode(0x80000280u, 480, 16), 0, DISP_CHANGE_BADMODE},
        {Mode(640, 480, 16), 0x00000400, DISP_CHANGE_BADFLAGS},
        {Mode(640, 480, 16), CDS_TEST | CDS_UPDATEREGISTRY, DISP_CHANGE_BADFLAGS},
    };
    for (const Case& c : cases) {
        DEVMODEA mode = c.mode;
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, c.flags), c.result) << mode.dmPelsWidth;
        // Checked after each case, so a refused request that still changed the screen is caught at
        // once.
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    }
    EXPECT_FALSE(fs::exists(ModeFile()));
}

TEST_F(DisplayModes, ASharedModeCountsOnlyWhenItIsSoundAndInForce) {
    // This yields the id of a process that has ended. The child leaves with _exit so that it runs
    // none of the test program's exit handlers, and the wait reaps it; until then its id would
    // still name a zombie process.
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    struct Case {
        std::string text;
        mode_t mode;
        int width;  // what a program started now sees
    };
    // The text holds width, height, bits and a process id, where 0 ties the mode to no process. A
    // width of 800 means that the file was accepted, 1024 that it was ignored.
    const Case cases[] = {
        {"800 600 16 0\n", 0600, 800},                                 // for the session
        {"800 600 16 " + std::to_string(getpid()) + "\n", 0600, 800},  // its program runs
        {"800 600 16 " + std::to_string(ended) + "\n", 0600, 1024},    // its program ended
        {"800 600 16 0\n", 0622, 1024},                                // others may write it
        {"800 600 12 0\n", 0600, 1024},
        {"800 0 16 0\n", 0600, 1024},
        {"800 600\n", 0600, 1024},
        {"800 600 16 0 and more\n", 0600, 1024},
        {"", 0600, 1024},
    };
    for (const Case& c : cases) {
        WriteModeFile(c.text, c.mode);
        StartProgram();
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width) << c.text;
    }
    // A link in its place is not followed.
    fs::remove(ModeFile());
    std::ofstream(runtimeFolder_.outside() / "elsewhere") << "800 600 16 0\n";
    // The link leads to the same text that the first case accepts, so a width of 1024 afterwards
    // comes from refusing the link, not from bad content. The old file had to go first, as a link
    // cannot be created over an existing name.
    fs::create_symlink(runtimeFolder_.outside() / "elsewhere", ModeFile());
    StartProgram();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

}  // namespace
