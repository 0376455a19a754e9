// The scripts' fuzz targets run each process in its own folder, so that parallel workers never
// share their inputs.
#include "fuzz/scripts/script_fuzz_setup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The folder a new process's first input runs in: the child reports the current folder it sees
// while the fuzz folder is in force.
std::string FolderOfAChild() {
    int channel[2];
    if (::pipe(channel) != 0) return "";
    std::fflush(nullptr);  // the child ends through exit, which flushes what it inherited
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string seen;
        {
            ScriptFuzzFolder folder("ttm-script");
            seen = std::filesystem::current_path().string();
        }
        const bool kept = std::filesystem::is_directory(seen);
        seen += kept ? "\n" : "\n(gone)";
        if (::write(channel[1], seen.data(), seen.size()) < 0) ::_exit(2);
        ::close(channel[1]);
        std::exit(0);  // as a fuzzer ends: the folder is removed at exit
    }
    ::close(channel[1]);
    std::string reported;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        reported.append(buffer, static_cast<size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return reported;
}

TEST(ScriptFuzzFolder, EachProcessHasAFolderOfItsOwn) {
    const std::string first = FolderOfAChild();
    const std::string second = FolderOfAChild();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.back(), '\n') << first;  // the folder stood while the input ran
    EXPECT_NE(first, second);
    // Both processes ended normally: their folders are gone.
    EXPECT_FALSE(std::filesystem::exists(first.substr(0, first.size() - 1)));
    EXPECT_FALSE(std::filesystem::exists(second.substr(0, second.size() - 1)));
}

}  // namespace
