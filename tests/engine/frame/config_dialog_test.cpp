// The configuration dialog driven as a user drives it (keys, mnemonics, clicks) and by the
// messages the system sends: what it shows from the settings file, the spin buttons, Enter,
// Escape and OK, the switches, the password box, and the entry's modes that show it.
#include <winapi.h>

#include <string>

#include "dialog_test_support.h"

namespace {

using namespace dialog_test;

class ConfigDialog : public DialogTest {
  protected:
    hl::ProgramResult RunDialog(std::vector<std::function<void()>> steps) {
        return RunSteps(
            [] {
                RunConfigurationDialog();
                return 0;
            },
            std::move(steps));
    }
};

TEST_F(ConfigDialog, TheTemplateHasItsCaptionAndControls) {
    RunDialog({
        [] {
            HWND dialog = OpenDialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(WindowText(dialog), "Tidelark");
            const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
            EXPECT_EQ(style & (WS_POPUP | WS_CAPTION), static_cast<DWORD>(WS_POPUP | WS_CAPTION));
            struct Control {
                int id;
                const char* text;
                DWORD kind;  // the low style bits of a button or static
            };
            // OK has the focus, so it is the default push button for now.
            const Control controls[] = {
                {kIdConfigOk, "&OK", BS_DEFPUSHBUTTON},
                {kIdConfigCancel, "&Cancel", BS_PUSHBUTTON},
                {kIdArrowUp, "", BS_OWNERDRAW},
                {kIdBackground, "&Load Background", BS_AUTOCHECKBOX},
                {kIdPasswordBox, "&Password", BS_CHECKBOX},
                {kIdSounds, "&Sounds", BS_AUTOCHECKBOX},
                {kIdAppIcon, "ID_APP", SS_ICON},
            };
            for (const Control& c : controls) {
                HWND item = GetDlgItem(dialog, c.id);
                ASSERT_NE(item, nullptr) << c.id;
                EXPECT_EQ(WindowText(item), c.text) << c.id;
                EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(item, GWL_STYLE)) & 0x1F, c.kind)
                    << c.id;
            }
            // The down arrow is the first control with its id (the label shares it).
            EXPECT_EQ(
                static_cast<DWORD>(GetWindowLongA(GetDlgItem(dialog, kIdArrowDown), GWL_STYLE)) &
                    0x1F,
                static_cast<DWORD>(BS_OWNERDRAW));
            // The two arrows stack: the down one right under the up one, both 10 x 11 units.
            RECT up, down;
            GetWindowRect(GetDlgItem(dialog, kIdArrowUp), &up);
            GetWindowRect(GetDlgItem(dialog, kIdArrowDown), &down);
            EXPECT_EQ(down.left, up.left);
            EXPECT_EQ(down.top, up.bottom);
            EXPECT_EQ(down.right - down.left, up.right - up.left);
            EXPECT_NE(SendDlgItemMessageA(dialog, kIdAppIcon, STM_GETICON, 0, 0), 0);
        },
        [] { hl::KeyPress(VK_ESCAPE); },
    });
    EXPECT_EQ(OpenDialogCount(), 0);
}

TEST_F(ConfigDialog, ItShowsTheStoredSettingsAndStartTimeOnAHalfHour) {
    struct Case {
        const char* background;
        const char* sounds;
        const char* startTime;  // nullptr: absent
        bool password;
        const char* shown;
    };
    const Case cases[] = {
        {"1", "1", nullptr, false, " 9:00 am"},
        {"0", "1", "1345", true, " 1:30 pm"},
        {"1", "0", "0", false, "12:00 am"},
        {"0", "0", "1200", true, "12:00 pm"},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetBaseState();
        fs::remove(dir_ / "windows" / kSettingsFile);
        WriteKey("Background", c.background);
        WriteKey("Sounds", c.sounds);
        if (c.startTime) WriteKey("StartTime", c.startTime);
        if (c.password) StorePassword("SECRET");
        RunDialog({
            [&c] {
                EXPECT_EQ(ItemText(kIdStartTimeText), c.shown) << c.shown;
                EXPECT_EQ(ItemChecked(kIdBackground), c.background[0] == '1') << c.shown;
                EXPECT_EQ(ItemChecked(kIdSounds), c.sounds[0] == '1') << c.shown;
                EXPECT_EQ(ItemChecked(kIdPasswordBox), c.password) << c.shown;
                // The focus starts on OK, the first control that takes it.
                EXPECT_EQ(FocusId(), kIdConfigOk) << c.shown;
            },
            [] { hl::KeyPress(VK_RETURN); },  // OK
        });
        EXPECT_EQ(OpenDialogCount(), 0) << c.shown;
        // 1345 went back to 1330 on the screen and in the file.
        EXPECT_EQ(
            ReadKey("StartTime"),
            std::to_string(NormaliseStartTime(c.startTime ? std::atoi(c.startTime) : 900).value))
            << c.shown;
    }
    EXPECT_EQ(ReadKey("StartTime"), "1200");
}

TEST_F(ConfigDialog, TheArrowsStepHalfHoursAndWrapTheDayWithABeep) {
    WriteKey("StartTime", "0");
    RunDialog({
        [] { ClickItem(kIdArrowDown); },
        [] {
            EXPECT_EQ(ItemText(kIdStartTimeText), "11:30 pm");
            EXPECT_EQ(BeepCount(0), 1);
            EXPECT_EQ(Settings.startTime, 2330);
            ClickItem(kIdArrowUp);
        },
        [] {
            EXPECT_EQ(ItemText(kIdStartTimeText), "12:00 pm");  // 2400, the end of the day
            EXPECT_EQ(BeepCount(0), 1);
            ClickItem(kIdArrowUp);
        },
        [] {
            EXPECT_EQ(ItemText(kIdStartTimeText), "12:30 am");
            EXPECT_EQ(BeepCount(0), 2);
            // The arrows take the focus from the click: Space presses the one that has it.
            EXPECT_EQ(FocusId(), kIdArrowUp);
            hl::KeyPress(VK_SPACE);
        },
        [] {
            EXPECT_EQ(ItemText(kIdStartTimeText), " 1:00 am");
            ClickItem(kIdConfigOk);
        },
    });
    EXPECT_EQ(OpenDialogCount(), 0);
    EXPECT_EQ(ReadKey("StartTime"), "100");
}

TEST_F(ConfigDialog, EnterActsOnlyOnOkAndCancelAndEscapeCancels) {
    struct Case {
        const char* what;
        std::vector<int> keys;  // after a click on "Load Background" (which takes the focus)
        int focus;              // the control that has the focus before the last key
        bool closes;
        bool writes;
    };
    // Tab order: OK, Cancel, up, down, Load Background, Password, Sounds.
    const int shiftTab = -1;
    const Case cases[] = {
        {"Enter on a check box", {VK_RETURN}, kIdBackground, false, false},
        {"Enter on the other check box", {VK_TAB, VK_TAB, VK_RETURN}, kIdSounds, false, false},
        {"Enter on an arrow",
         {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN},
         kIdArrowUp,
         false,
         false},
        {"Enter on Cancel",
         {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN},
         kIdConfigCancel,
         true,
         false},
        {"Enter on OK, reached backwards",
         {shiftTab, shiftTab, shiftTab, shiftTab, VK_RETURN},
         kIdConfigOk,
         true,
         true},
        {"Escape", {VK_ESCAPE}, kIdBackground, true, false},
        {"Alt+C", {'C'}, kIdBackground, true, false},
        {"Alt+O", {'O'}, kIdBackground, true, true},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetBaseState();
        fs::remove(dir_ / "windows" / kSettingsFile);
        WriteKey("Background", "1");
        // A change that only a write keeps.
        std::vector<std::function<void()>> steps = {[] { ClickItem(kIdBackground); }};
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const int key = c.keys[i];
            const bool last = i + 1 == c.keys.size();
            steps.push_back([&c, key, last] {
                if (last) {
                    EXPECT_EQ(FocusId(), c.focus) << c.what;
                }
                if (key == shiftTab)
                    ShiftTab();
                else if (key >= 'A' && key <= 'Z')
                    AltKey(static_cast<char>(key));
                else
                    hl::KeyPress(key);
            });
        }
        // Runs only while the dialog is open: the program ends with it.
        bool open = false;
        steps.push_back([&open] {
            open = OpenDialog() != nullptr;
            hl::KeyPress(VK_ESCAPE);
        });
        RunDialog(steps);
        EXPECT_EQ(open, !c.closes) << c.what;
        EXPECT_EQ(ReadKey("Background"), c.writes ? "0" : "1") << c.what;
        EXPECT_EQ(ReadKey("StartTime"), c.writes ? "900" : "(absent)") << c.what;
    }
}

TEST_F(ConfigDialog, EitherSwitchReadsBothBoxes) {
    WriteKey("Background", "1");
    WriteKey("Sounds", "1");
    RunDialog({
        [] {
            // Unchecked behind the dialog's back: the next click on either box reads it.
            CheckDlgButton(OpenDialog(), kIdSounds, BST_UNCHECKED);
            EXPECT_EQ(Settings.sounds, 1);
            AltKey('L');  // the mnemonic clicks "Load Background"
        },
        [] {
            EXPECT_FALSE(ItemChecked(kIdBackground));
            EXPECT_EQ(Settings.background, 0);
            EXPECT_EQ(Settings.sounds, 0);
            CheckDlgButton(OpenDialog(), kIdBackground, BST_CHECKED);
            ClickItem(kIdSounds);
        },
        [] {
            EXPECT_EQ(Settings.background, 1);
            EXPECT_EQ(Settings.sounds, 1);
            // The system's own form of the click, as a message.
            SendMessageA(OpenDialog(), WM_COMMAND, MAKEWPARAM(kIdSounds, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(OpenDialog(), kIdSounds)));
            EXPECT_EQ(Settings.sounds, 1);  // the box did not change, nor does the setting
            hl::KeyPress(VK_RETURN);
        },
    });
    EXPECT_EQ(ReadKey("Background"), "1");
    EXPECT_EQ(ReadKey("Sounds"), "1");
}

TEST_F(ConfigDialog, ThePasswordBoxMirrorsWhetherAPasswordIsStored) {
    struct Case {
        const char* what;
        bool stored;
        std::vector<std::function<void()>> inChangeDialog;
        bool storedAfter;
    };
    const Case cases[] = {
        {"no password, change cancelled", false, {[] { hl::KeyPress(VK_ESCAPE); }}, false},
        {"a password, change cancelled", true, {[] { ClickItem(IDCANCEL); }}, true},
        {"no password, one set",
         false,
         {[] { hl::TypeText("tide"); }, [] { hl::KeyPress(VK_TAB); }, [] { hl::TypeText("TIDE"); },
          [] { ClickItem(IDOK); }},
         true},
        {"a password, cleared",
         true,
         {[] { hl::TypeText("secret"); }, [] { hl::KeyPress(VK_TAB); }, [] { ClickItem(IDOK); }},
         false},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetBaseState();
        fs::remove(dir_ / "windows" / kSettingsFile);
        if (c.stored) StorePassword("SECRET");
        std::vector<std::function<void()>> steps;
        steps.push_back([] { ClickItem(kIdPasswordBox); });
        steps.push_back([&c] {
            EXPECT_EQ(OpenDialogCount(), 2) << c.what;
            EXPECT_EQ(WindowText(OpenDialog()), "Password") << c.what;
            // The configuration waits under it, disabled, until it closes.
            EXPECT_FALSE(IsWindowEnabled(GetWindow(OpenDialog(), GW_OWNER))) << c.what;
            EXPECT_EQ(WindowText(GetWindow(OpenDialog(), GW_OWNER)), "Tidelark") << c.what;
        });
        for (const auto& step : c.inChangeDialog) steps.push_back(step);
        bool checked = false;
        steps.push_back([&checked] {
            checked = ItemChecked(kIdPasswordBox);
            hl::KeyPress(VK_ESCAPE);  // the configuration itself is cancelled
        });
        RunDialog(steps);
        EXPECT_EQ(checked, c.storedAfter) << c.what;
        // Cancel loses what the change dialog did.
        EXPECT_EQ(ReadKey("Password") != "(absent)", c.stored) << c.what;
    }
}

TEST_F(ConfigDialog, APasswordSetHereReachesTheFileOnlyAsItsHash) {
    RunDialog({
        [] { AltKey('P'); },
        [] {
            EXPECT_EQ(FocusId(), kIdNewPassword);
            hl::TypeText("moonfish");
        },
        [] { hl::KeyPress(VK_TAB); },
        [] { hl::TypeText("moonfish"); },
        [] { hl::KeyPress(VK_RETURN); },
        [] {
            EXPECT_TRUE(ItemChecked(kIdPasswordBox));
            EXPECT_EQ(FocusId(), kIdPasswordBox);
            AltKey('O');  // Enter would do nothing on the check box
        },
    });
    const std::string stored = ReadKey("Password");
    EXPECT_EQ(stored.size(), kPasswordStoredChars);
    std::string file = IniText();
    for (char& ch : file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(file.find("MOONFISH"), std::string::npos) << file;
    ResetBaseState();
    ReadSettings();
    EXPECT_TRUE(PasswordMatches("MOONFISH"));
}

TEST_F(ConfigDialog, TheEntryShowsItForCAndBeforeRunningByDefault) {
    struct Case {
        const char* line;
        bool runs;
    };
    for (const Case c : {Case{"/c", false}, Case{"", true}, Case{"/p 77", true}}) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        bool shown = false;
        hl::After(60, [&shown] {
            shown = OpenDialog() && WindowText(OpenDialog()) == "Tidelark";
            hl::KeyPress(VK_ESCAPE);
        });
        hl::After(300, [] { hl::KeyPress(VK_SPACE); });  // ends the saver, if it runs
        const hl::ProgramResult r = hl::RunWinMain(TidePlayMain, c.line, 2000);
        EXPECT_TRUE(shown) << c.line;
        EXPECT_EQ(r.reason, c.runs ? hl::EndReason::Exited : hl::EndReason::Returned) << c.line;
        EXPECT_EQ(r.exitCode, 0) << c.line;
    }
}

TEST_F(ConfigDialog, ADSCONTROLDIALOGAnswersFalseToEverything) {
    for (UINT message : {WM_INITDIALOG, WM_COMMAND, WM_DRAWITEM, WM_PAINT, WM_CLOSE})
        EXPECT_EQ(ADSCONTROLDIALOG(nullptr, message, 1, 0), FALSE) << message;
}

TEST_F(ConfigDialog, TheSpinButtonsArePaintedByTheDialog) {
    WriteKey("StartTime", "1330");
    RunDialog({
        [] {
            const std::string path = CaptureFor("configuration");
            HWND up = GetDlgItem(OpenDialog(), kIdArrowUp);
            RECT r;
            GetWindowRect(up, &r);
            // The frame leaves the corner pixels out, and the arrow's tip is button text.
            EXPECT_NE(hl::ScreenPixel(r.left, r.top), 0x000000u) << path;
            EXPECT_EQ(hl::ScreenPixel(r.left + 1, r.top), 0x000000u) << path;
            EXPECT_EQ(hl::ScreenPixel(r.left + 1, r.top + 1), 0xFFFFFFu) << path;
            hl::KeyPress(VK_ESCAPE);
        },
    });
}

}  // namespace
