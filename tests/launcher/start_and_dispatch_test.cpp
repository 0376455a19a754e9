// What every start of the launcher does to the settings file, and what each command does.
#include <string>
#include <vector>

#include "launcher/ini_file.h"
#include "launcher_test_support.h"

namespace launcher_test {
namespace {

using platform::headless::EndReason;

TEST(IniFileNumbers, OnlyAWholeNumberIsANumber) {
    struct Case {
        const char* text;
        bool number;
        int value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"1030", true, 1030},
        {"-5", true, -5},
        {"+7", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},
        {"-", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"1 2", false, 0},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(launcher::ReadWholeNumber(c.text, &value), c.number) << "'" << c.text << "'";
        if (c.number) {
            EXPECT_EQ(value, c.value) << "'" << c.text << "'";
        }
    }
}

class LauncherStart : public LauncherFolders {};

TEST_F(LauncherStart, NoArgumentNormalisesTheSettingsAndEndsWithoutAForm) {
    // A file from an older start: a switch turned off, one that is no number, a password, a
    // start time off the hour and a key of the engine's that the launcher leaves alone.
    WriteText(settingsFile(),
              "[ScreenSaver.Tidelark]\r\nBackground=0\r\nSounds=loud\r\nPassword=$argon2id$x\r\n"
              "StartTime=1030\r\nCurrentYear=2010\r\nSourceDir=C:\\OLD\r\n");
    StartDevice();
    bool formSeen = false;
    platform::headless::SetMessageObserver([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
        const bool topLevel = !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD);
        if (topLevel && message == WM_SHOWWINDOW && wParam) formSeen = true;
    });
    const auto result = Run("");
    platform::headless::SetMessageObserver(nullptr);
    EXPECT_EQ(result.reason, EndReason::Returned);
    EXPECT_FALSE(formSeen);
    for (const auto& w : platform::headless::CreatedWindows())
        EXPECT_FALSE(w.visible) << w.className;
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());

    const std::map<std::string, std::string> expected = {
        {"SourceDir", temp().string()},
        {"Background", "0"},  // 0 stays 0
        {"Clouds", "1"},
        {"Waves", "1"},
        {"Sounds", "1"},  // not a number: the default, true
        {"Password", ""},
        {"NumDays", "11"},
        {"Introduction", "12"},
        {"CurrentYear", "2010"},
        {"CurrentMonth", "3"},
        {"CurrentDay", "31"},
        {"StartTime", "1030"},  // only the settings form cuts it to the hour
    };
    EXPECT_EQ(settings(), expected);
    EXPECT_EQ(ReadText(settingsFile()).find("argon2id"), std::string::npos);
}

TEST_F(LauncherStart, EveryCommandEmptiesThePasswordAndOnlySAndCDoMore) {
    struct Case {
        const char* commandLine;
        bool formShown;
        bool saverRan;
    };
    const Case cases[] = {
        {"/p 1234", false, false}, {"-x", false, false}, {"s", false, false},
        {"/C:1234", true, false},  {"/c", true, false},  {"/S", false, true},
        {"/scr", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        WriteText(settingsFile(), "[ScreenSaver.Tidelark]\nPassword=hash-of-a-secret\n");
        fs::remove(temp() / "started.txt");
        StartDevice();
        bool shownAtOnce = false;
        // The settings form, if it is there, is closed by its Done button.
        platform::headless::After(100, [&] {
            if (launcher::Form_TidePlayConfigDialog &&
                launcher::Form_TidePlayConfigDialog->Visible()) {
                shownAtOnce = true;
                SendMessageA(launcher::Form_TidePlayConfigDialog->Butt_DoneClick.Handle(), BM_CLICK,
                             0, 0);
            }
        });
        const auto result = Run(c.commandLine, 5000);
        EXPECT_EQ(result.reason, EndReason::Returned);
        EXPECT_EQ(shownAtOnce, c.formShown);
        EXPECT_EQ(fs::exists(temp() / "started.txt"), c.saverRan);
        EXPECT_EQ(settings().at("Password"), "");
        platform::headless::Stop();
    }
}

}  // namespace
}  // namespace launcher_test
