// Runs one of our programs as a process, the way a user starts it, in folders of a test's own:
// its settings folder (WINDIR), temporary folder (TEMP) and private runtime folder (the instance
// lock, the shared display mode, the window listings) under one base folder, on the headless
// device and away from any display.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

struct ProgramEnded {
    int exitCode = -1;  // -1: ended by a signal
    std::string standardError;
};

// Makes the three folders under base; the runtime folder must be private.
inline void MakeProgramFolders(const std::filesystem::path& base) {
    namespace fs = std::filesystem;
    for (const char* name : {"windows", "temp", "runtime"}) fs::create_directories(base / name);
    fs::permissions(base / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

// Runs program with the arguments and, after the folders' and the headless device's settings,
// the extra environment given ("NAME=value" each, later ones win).
inline ProgramEnded RunProgram(const std::filesystem::path& base, const std::string& program,
                               const std::string& arguments,
                               const std::vector<std::string>& environment) {
    const std::filesystem::path errors = base / "stderr.txt";
    std::string command = "env -u DISPLAY -u XSCREENSAVER_WINDOW";
    auto add = [&command](const std::string& assignment) { command += " '" + assignment + "'"; };
    add("WINDIR=" + (base / "windows").string());
    add("TEMP=" + (base / "temp").string());
    add("XDG_RUNTIME_DIR=" + (base / "runtime").string());
    add("TIDE_DEVICE=headless");
    for (const std::string& assignment : environment) add(assignment);
    command += " '" + program + "' " + arguments + " 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    ProgramEnded ended;
    if (status != -1 && WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
    std::ifstream in(errors);
    ended.standardError.assign(std::istreambuf_iterator<char>(in), {});
    return ended;
}

}  // namespace test_support
