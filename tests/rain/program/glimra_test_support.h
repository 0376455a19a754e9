// Running glimra whole on the headless device: a fresh Windows folder (and so a fresh registry),
// the program's state reset as a new process has it, the stored settings, and the saver window.
#pragma once

#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kernel/host_registry.h"
#include "platform/libraries.h"
#include "rain/program/glimra.h"
#include "support/temp_folder.h"

namespace glimra_test {

namespace hl = platform::headless;
namespace fs = std::filesystem;

constexpr const char* kKey = "Software\\vontu\\Glimra Screen Saver";
// A Windows 95-family system: the top bit of the version is set.
constexpr DWORD kWindows95Version = 0xC0000004u;

class GlimraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "windows");
        setenv("WINDIR", (dir_ / "windows").c_str(), 1);
        platform::ForgetRegistry();
        platform::ForgetLibraries();
        platform::ResetReportedVersion();
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
    }
    void TearDown() override {
        hl::SetMessageObserver(nullptr);
        hl::Stop();
        ResetGlimraState();
        platform::ForgetLibraries();
        platform::ResetReportedVersion();
        platform::ForgetRegistry();
        unsetenv("WINDIR");
    }

    static hl::ProgramResult Run(const char* commandLine, uint64_t limitMs = 3000) {
        return hl::RunWinMain(GlimraMain, commandLine, limitMs);
    }

    static void StoreNumber(const char* name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        RegCloseKey(key);
    }
    // The messages as the store keeps them: each with its NUL, then one more.
    static void StoreMessages(const std::vector<std::string>& messages) {
        std::string list;
        for (const std::string& m : messages) list += m + '\0';
        list += '\0';
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "Messages", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                       static_cast<DWORD>(list.size()));
        RegCloseKey(key);
    }
    // The stored bytes of a value, or "<missing>" (and "<no key>" without the key).
    static std::string Stored(const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        DWORD size = 0;
        std::string bytes = "<missing>";
        if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            bytes.assign(size, '\0');
            RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(bytes.data()),
                             &size);
            bytes.resize(size);
        }
        RegCloseKey(key);
        return bytes;
    }
    static bool KeyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    test_support::TempFolder folder_{"glimra"};
    const fs::path& dir_ = folder_.path();
};

// The saver window, while it exists.
inline HWND SaverWindow() {
    return FindWindowExA(nullptr, nullptr, kViewerName, kViewerName);
}
inline bool SaverWindowCreated() {
    for (const hl::WindowInfo& w : hl::CreatedWindows())
        if (w.className == kViewerName) return true;
    return false;
}
inline int DialogsCreated() {
    int count = 0;
    for (const hl::WindowInfo& w : hl::CreatedWindows()) count += w.className == WC_DIALOG;
    return count;
}
// The dialog that is open now.
inline HWND OpenDialog() {
    HWND found = nullptr;
    for (const hl::WindowInfo& w : hl::TopLevelWindows())
        if (w.className == WC_DIALOG && w.visible) found = w.hwnd;
    return found;
}

// Writes the screen to a PNG for a look, next to the other test files of the build.
inline std::string CaptureFor(const char* name) {
    const char* base = std::getenv("TIDE_TEST_TMP");
    fs::path folder =
        fs::path(base && *base ? base : fs::temp_directory_path().string()) / "glimra-captures";
    fs::create_directories(folder);
    const std::string path = (folder / (std::string(name) + ".png")).string();
    hl::CaptureScreen(path.c_str());
    return path;
}

}  // namespace glimra_test
