// The folder the archive fuzz targets run their inputs in: one per process, so that the parallel
// workers of -jobs and -fork never overwrite each other's files. (The targets themselves build
// only with clang's fuzzer; their folder helper is plain C++ and is tried here.)
#include "fuzz/archive/fuzz_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FuzzFolder, EachProcessRunsInAFolderOfItsOwn) {
    const fs::path before = fs::current_path();
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::string seen;
        {
            FuzzFolder folder("probe");
            FuzzFolder::Write("INPUT.BIN", reinterpret_cast<const uint8_t*>("child"), 5);
            seen = fs::current_path().string();
        }
        const bool back = fs::current_path() == before;
        // A normal end, as a fuzzer's, runs the cleanup that removes the folder.
        std::exit(::write(pipe[1], seen.data(), seen.size()) > 0 && back ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string childFolder;
    char piece[256];
    for (ssize_t got; (got = ::read(pipe[0], piece, sizeof piece)) > 0;)
        childFolder.append(piece, got);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    fs::path mine;
    {
        FuzzFolder folder("probe");
        FuzzFolder::Write("INPUT.BIN", reinterpret_cast<const uint8_t*>("parent"), 6);
        mine = fs::current_path();
    }
    EXPECT_EQ(fs::current_path(), before);
    ASSERT_FALSE(childFolder.empty());
    EXPECT_NE(fs::path(childFolder), mine);
    EXPECT_NE(mine.filename().string().find("-" + std::to_string(::getpid()) + "-"),
              std::string::npos)
        << mine;
    // The child's folder went with the child; this one holds this process's input only.
    EXPECT_FALSE(fs::exists(childFolder));
    EXPECT_EQ(fs::file_size(mine / "INPUT.BIN"), 6u);
}

}  // namespace
