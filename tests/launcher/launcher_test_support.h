// Shared pieces of the launcher's tests: fresh settings, temporary and runtime folders for each
// test, the settings file read back, and the launcher run in this process on the headless
// device.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <winapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "launcher/config_form.h"
#include "platform/headless.h"
#include "support/temp_folder.h"

namespace launcher_test {

namespace fs = std::filesystem;

inline int WINAPI TidelarkWinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return launcher::TidelarkMain(commandLine);
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The keys of the launcher's section, as the file holds them.
inline std::map<std::string, std::string> ReadSettings(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[ScreenSaver.Tidelark]";
            continue;
        }
        size_t eq = line.find('=');
        if (inSection && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

inline unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Whether the named mutex can be taken now (nobody holds it).
inline bool MutexFree(const char* name) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    const bool free = mutex && GetLastError() != ERROR_ALREADY_EXISTS;
    if (mutex) CloseHandle(mutex);
    return free;
}

class LauncherFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(windows());
        fs::create_directory(temp());
        fs::create_directory(runtime());
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(temp(), fs::perms::owner_all, fs::perm_options::replace);
        setenv("WINDIR", windows().c_str(), 1);
        setenv("TEMP", temp().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
    }
    void TearDown() override {
        platform::headless::Stop();
        unsetenv("WINDIR");
        unsetenv("TEMP");
        unsetenv("XDG_RUNTIME_DIR");
    }

    fs::path windows() const { return folder_ / "windows"; }
    fs::path temp() const { return folder_ / "temp"; }
    fs::path runtime() const { return folder_ / "runtime"; }
    // The platform's private folder inside the runtime folder: locks and the display mode.
    fs::path privateFolder() const { return runtime() / "tidesuite"; }
    fs::path settingsFile() const { return windows() / "tideplay.ini"; }
    std::map<std::string, std::string> settings() const { return ReadSettings(settingsFile()); }

    // Runs the launcher with the command line on a fresh headless device; the actions scripted
    // before (platform::headless::At / After) run while it does.
    platform::headless::ProgramResult Run(const char* commandLine, uint64_t limitMs = 60000) {
        return platform::headless::RunWinMain(TidelarkWinMain, commandLine, limitMs);
    }
    void StartDevice() {
        platform::headless::Start({.width = 800, .height = 600, .programName = "tidelark"});
    }

    test_support::TempFolder folder_{"launcher"};
};

}  // namespace launcher_test
