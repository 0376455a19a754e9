// Driving the engine's dialogs on the headless device: a fresh Windows folder for the settings,
// the dialog that is open now, its controls, clicks on them, and steps run one after another
// from inside the dialogs' own message loops.
#pragma once

#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/base_state.h"
#include "engine/base/settings.h"
#include "engine/frame/dialogs.h"
#include "engine/frame/frame.h"
#include "platform/headless.h"
#include "support/temp_folder.h"

namespace dialog_test {

namespace hl = platform::headless;
namespace fs = std::filesystem;

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "windows");
        fs::create_directories(dir_ / "temp");
        setenv("WINDIR", (dir_ / "windows").c_str(), 1);
        setenv("TEMP", (dir_ / "temp").c_str(), 1);
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        ResetBaseState();
        Frame.instance = GetModuleHandleA(nullptr);
        SetEngineStartForTests([] { Frame.started = true; });
    }
    void TearDown() override {
        SetEngineStartForTests(nullptr);
        hl::Stop();
        ResetFrameState();
        ResetBaseState();
        unsetenv("WINDIR");
        unsetenv("TEMP");
    }

    void WriteKey(const char* key, const char* value) {
        WritePrivateProfileStringA(kSettingsSection, key, value, kSettingsFile);
    }
    std::string ReadKey(const char* key) {
        char text[128];
        GetPrivateProfileStringA(kSettingsSection, key, "(absent)", text, sizeof text,
                                 kSettingsFile);
        return text;
    }
    // Stores the password as the engine does, in the file only.
    void StorePassword(const char* password) {
        ScramblePassword(password);
        WriteKey("Password", Settings.password);
        Settings.password[0] = '\0';
    }
    std::string IniText() {
        std::ifstream in(dir_ / "windows" / kSettingsFile);
        if (!in) in.open(dir_ / "windows" / "tideplay.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs `entry` as a program; each step runs 60 ms of virtual time after the one before it,
    // from inside whatever message loop is waiting then.
    hl::ProgramResult RunSteps(const std::function<int()>& entry,
                               std::vector<std::function<void()>> steps, uint64_t limitMs = 0) {
        uint64_t at = hl::Now();
        for (auto& step : steps) {
            at += 60;
            hl::At(at, std::move(step));
        }
        return hl::RunProgram(entry, limitMs ? limitMs : 60 * (steps.size() + 20));
    }

    test_support::TempFolder folder_{"dialogs"};
    const fs::path& dir_ = folder_.path();
};

// The dialog opened last that is still there (a dialog over another one comes later).
inline HWND OpenDialog() {
    HWND found = nullptr;
    for (const hl::WindowInfo& w : hl::TopLevelWindows())
        if (w.className == WC_DIALOG && w.visible) found = w.hwnd;
    return found;
}
inline int OpenDialogCount() {
    int count = 0;
    for (const hl::WindowInfo& w : hl::TopLevelWindows()) count += w.className == WC_DIALOG;
    return count;
}
inline int DialogsCreated() {
    int count = 0;
    for (const hl::WindowInfo& w : hl::CreatedWindows()) count += w.className == WC_DIALOG;
    return count;
}
inline std::string WindowText(HWND hwnd) {
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}
inline std::string ItemText(int id) {
    char text[256] = "";
    GetDlgItemTextA(OpenDialog(), id, text, sizeof text);
    return text;
}
inline bool ItemEnabled(int id) {
    return IsWindowEnabled(GetDlgItem(OpenDialog(), id)) != 0;
}
inline bool ItemChecked(int id) {
    return IsDlgButtonChecked(OpenDialog(), id) == BST_CHECKED;
}
inline int FocusId() {
    return GetDlgCtrlID(GetFocus());
}
// A click in the middle of a control of a dialog (the open one unless named).
inline void ClickItem(int id, HWND dialog = nullptr) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog ? dialog : OpenDialog(), id), &r);
    hl::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    hl::Click(hl::Button::Left);
}
inline void AltKey(char letter) {
    hl::KeyDown(VK_MENU);
    hl::KeyPress(letter);
    hl::KeyUp(VK_MENU);
}
inline void ShiftTab() {
    hl::KeyDown(VK_SHIFT);
    hl::KeyPress(VK_TAB);
    hl::KeyUp(VK_SHIFT);
}
// Beeps of the given kind so far.
inline int BeepCount(UINT type) {
    int count = 0;
    for (const hl::BeepSounded& b : hl::Beeps()) count += b.type == type;
    return count;
}
// Writes the screen to a PNG for a look, next to the other test files of the build.
inline std::string CaptureFor(const char* name) {
    const char* base = std::getenv("TIDE_TEST_TMP");
    fs::path folder =
        fs::path(base && *base ? base : fs::temp_directory_path().string()) / "dialog-captures";
    fs::create_directories(folder);
    const std::string path = (folder / (std::string(name) + ".png")).string();
    hl::CaptureScreen(path.c_str());
    return path;
}

}  // namespace dialog_test
