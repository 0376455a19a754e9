// The tools' file handling: what counts as a readable file and what the message says otherwise,
// checked reads, and writes that replace links instead of following them and leave nothing half
// written behind.
#include "tools/tool_io/tool_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Google Test builds a new fixture for each test, so each one starts with its own TempFolder, and
// the helpers take names relative to it.
class ToolIo : public testing::Test {
  protected:
    ToolIo() : temp_("tool-io") {}

    fs::path Path(const std::string& name) const { return temp_ / name; }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so the tests compare with contents
    // that are not empty.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A directory is listed in no fixed order; sorting lets the tests compare the whole list,
    // which would show a temporary file left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::TempFolder temp_;
};

TEST_F(ToolIo, OnlyReadableRegularFilesAreAccepted) {
    Write("plain.bin", "plain");
    Write("locked.bin", "locked");
    fs::permissions(Path("locked.bin"), fs::perms::none);
    fs::create_directory(Path("folder"));
    fs::create_symlink("plain.bin", Path("link.bin"));
    fs::create_symlink("gone.bin", Path("dangling.bin"));
    // Opening a FIFO for reading normally waits for a writer, so code that opened first and looked
    // at the type later could hang here.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    struct Case {
        std::string name;
        std::string reason;  // empty: accepted
        // Root may read a file whatever its permission bits, so the denied case is skipped when
        // the test runs as root.
        bool needsNonRoot = false;
    };
    const Case cases[] = {
        {"plain.bin", ""},
        {"link.bin", ""},
        {"folder", "is a folder, not a file"},
        {"dangling.bin", "is a symbolic link to nothing"},
        {"missing.bin", "No such file or directory"},
        {"plain.bin/inner", "Not a directory"},
        {"fifo", "is not a regular file"},
        {"locked.bin", "Permission denied", true},
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        std::string error;
        const bool accepted = tool_io::CheckRegularFile(Path(c.name), &error);
        EXPECT_EQ(accepted, c.reason.empty()) << c.name << ": " << error;
        if (!c.reason.empty()) {
            EXPECT_EQ(error, Path(c.name).string() + ": " + c.reason);
        }
        // The readers refuse the same paths with the same message.
        std::vector<uint8_t> data;
        std::string readError;
        EXPECT_EQ(tool_io::ReadWholeFile(Path(c.name), &data, &readError), c.reason.empty());
        tool_io::InputFile file;
        std::string openError;
        EXPECT_EQ(file.Open(Path(c.name), &openError), c.reason.empty());
        if (!c.reason.empty()) {
            EXPECT_EQ(readError, error);
            EXPECT_EQ(openError, error);
        }
    }
}

TEST_F(ToolIo, ReadsAreCheckedForTheirLength) {
    Write("ten.bin", "0123456789");
    std::vector<uint8_t> data;
    std::string error;
    // The limit itself is allowed: ten bytes are refused at 9 and read at 10.
    EXPECT_FALSE(tool_io::ReadWholeFile(Path("ten.bin"), &data, &error, 9));
    EXPECT_EQ(error, Path("ten.bin").string() + ": is too large (10 bytes, at most 9)");
    ASSERT_TRUE(tool_io::ReadWholeFile(Path("ten.bin"), &data, &error, 10));
    EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");

    tool_io::InputFile file;
    ASSERT_TRUE(file.Open(Path("ten.bin"), &error)) << error;
    EXPECT_EQ(file.size(), 10u);
    char piece[8] = {};
    // Bytes 6 to 9 end exactly at the end of the file. The next read wants bytes 7 to 11, and
    // ReadAt refuses it instead of giving the three that exist.
    ASSERT_TRUE(file.ReadAt(6, piece, 4, &error)) << error;
    EXPECT_EQ(std::string(piece, 4), "6789");
    EXPECT_FALSE(file.ReadAt(7, piece, 5, &error));
    EXPECT_EQ(error, Path("ten.bin").string() +
                         ": ends at byte 10, inside the 5 bytes to be read at byte 7");
    // ReadSome takes what is there: two bytes are left from 8 on. At the end of the file or beyond
    // it the result is 0.
    EXPECT_EQ(file.ReadSome(8, piece, 8, &error), 2);
    EXPECT_EQ(file.ReadSome(10, piece, 8, &error), 0);
    EXPECT_EQ(file.ReadSome(1000, piece, 8, &error), 0);
}

TEST_F(ToolIo, AtomicWritesReplaceLinksAndLeaveNothingOnFailure) {
    // A link at the target is replaced; what it pointed at stays as it was.
    Write("victim.txt", "keep me");
    fs::create_symlink("victim.txt", Path("out.txt"));
    std::string error;
    const std::string text = "new contents";
    ASSERT_TRUE(tool_io::WriteWholeFile(
        Path("out.txt"), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &error))
        << error;
    // Renaming over a link replaces the link itself; writing through it would have changed
    // victim.txt.
    EXPECT_FALSE(fs::is_symlink(Path("out.txt")));
    EXPECT_EQ(Read("out.txt"), "new contents");
    EXPECT_EQ(Read("victim.txt"), "keep me");

    // Abandoned before Commit, or only finished: the old file stays and no temporary remains.
    for (bool finish : {false, true}) {
        {
            // The inner scope ends the object's life before the folder is looked at, since an
            // uncommitted file has to be cleaned up by then.
            tool_io::AtomicFile file(Path("out.txt"));
            ASSERT_TRUE(file.Open(&error)) << error;
            ASSERT_TRUE(file.Write("half", 4, &error));
            if (finish) {
                // Finish alone does not touch the target; Commit is what puts the new file in its
                // place.
                ASSERT_TRUE(file.Finish(&error)) << error;
            }
            // Shows that a temporary file did exist, without which the check for leftovers would
            // prove nothing.
            EXPECT_TRUE(fs::exists(file.temporaryPath()));
        }
        EXPECT_EQ(Read("out.txt"), "new contents");
        EXPECT_EQ(Names(), (std::vector<std::string>{"out.txt", "victim.txt"}));
    }

    // A folder that is not there: the message says where and why.
    EXPECT_FALSE(tool_io::WriteWholeFile(Path("none/out.txt"), {}, &error));
    EXPECT_NE(error.find(Path("none/out.txt").string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// A write that fails half way (the file size limit stands in for a full disk) gives the reason,
// removes the temporary file and leaves the target alone. Run in a child: the limit is
// process-wide.
TEST_F(ToolIo, AFailedWriteRemovesItsTemporaryFile) {
    Write("out.bin", "old");
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are 4096 bytes, below the 10,000 to be written. Passing the limit
        // raises SIGXFSZ, which ends the process by default; with the signal ignored the write
        // fails with EFBIG instead, the "File too large" of the message.
        const struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const std::vector<uint8_t> data(10000, 7);
        const bool written = tool_io::WriteWholeFile(Path("out.bin"), data, &error);
        // The child reports through its exit status, because a failed EXPECT in it would not reach
        // the parent. _exit leaves without running the exit handlers and stream flushing that the
        // child inherited.
        const bool said = error.find("out.bin: cannot write: File too large") != std::string::npos;
        ::_exit(!written && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by a signal counts as a failure too, so WIFEXITED is asked before the status is used.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read("out.bin"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
}

// Plays the part of a tool's main function, with argv[0] selecting what is thrown. The plain int
// 42 reaches the handling of things that are not a std::exception.
int Throws(int, char** argv) {
    const std::string what = argv[0];
    if (what == "logic") throw std::logic_error("a broken promise");
    if (what == "memory") throw std::bad_alloc();
    if (what == "other") throw 42;
    // Neither 0 nor 1, so the test can tell that the status is passed on unchanged.
    return 7;
}

TEST(RunGuarded, AnExceptionBecomesAMessageAndExitOne) {
    struct Case {
        std::string argument;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"logic", 1, "tool: a broken promise\n"},
        {"memory", 1, "tool: not enough memory\n"},
        {"other", 1, "tool: an unexpected error ended the program\n"},
        {"none", 7, ""},
    };
    for (const Case& c : cases) {
        // argv needs writable characters and c is const, so the argument is copied; data() ends
        // with a NUL.
        std::string argument = c.argument;
        char* argv[] = {argument.data(), nullptr};
        testing::internal::CaptureStderr();
        EXPECT_EQ(tool_io::RunGuarded("tool", Throws, 1, argv), c.status) << c.argument;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.argument;
    }
}

}  // namespace
