// The platform services the saver run stands on: files created by handle, programs started
// through the shell and waited on, and named mutexes as per-user locks.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "launcher_test_support.h"

namespace launcher_test {
namespace {

// Checks the Windows calls the launcher relies on against what they leave on the POSIX side: file
// modes, exit codes and lock files. WriteScript and StartAndWait give the program tests a shell
// script to run and a way to collect its end. The file and mutex tests call the API directly and
// then look at the disk through ModeOf and ReadText. The tests work inside the fixture's own
// folders, which SetUp makes afresh.
class PlatformServices : public LauncherFolders {
  protected:
    void WriteScript(const fs::path& path, const std::string& body) {
        WriteText(path, "#!/bin/sh\n" + body);
        // The script needs its execute bit, since it is started as a program and not handed to a
        // shell by name.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
    }
    // Starts the program and waits for its end; returns the exit code (or -1 on no start).
    long StartAndWait(const fs::path& program, const char* parameters, const fs::path& folder,
                      int* shellError = nullptr) {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        // Without this flag the call returns no process handle, and there would be nothing to wait
        // on.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = program.c_str();
        info.lpParameters = parameters;
        info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
        info.nShow = SW_SHOWNORMAL;
        const BOOL ok = ShellExecuteExA(&info);
        // On failure hInstApp carries a small SE_ERR_ code in place of a handle, so it is read as
        // a number.
        if (shellError) *shellError = static_cast<int>(reinterpret_cast<uintptr_t>(info.hInstApp));
        if (!ok) return -1;
        EXPECT_NE(info.hProcess, nullptr);
        DWORD code = 0;
        // The program may still be running here, so only the call's success is checked; the code
        // that counts is read after the wait.
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        while (WaitForSingleObject(info.hProcess, 50) == WAIT_TIMEOUT) {
        }
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_TRUE(CloseHandle(info.hProcess));
        // Closing a second time must fail, which shows that the first close really gave the handle
        // up.
        EXPECT_FALSE(CloseHandle(info.hProcess));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return static_cast<long>(code);
    }
};

TEST_F(PlatformServices, CreatedFilesAreTheOwnersOnlyAndNoLinkIsFollowed) {
    const fs::path target = folder_ / "target.txt";
    WriteText(target, "kept");
    fs::create_symlink(target, temp() / "LINK.MAP");
    // The pipe has no reader, so a plain blocking open for writing would hang the test here
    // instead of failing.
    mkfifo((temp() / "PIPE.001").c_str(), 0600);
    struct Case {
        const char* name;
        bool created;
        unsigned mode;
    };
    const Case cases[] = {
        {"plain.dat", true, 0600},
        {"Program.EXE", true, 0700},  // a program by its name
        {"LINK.MAP", false, 0},
        {"PIPE.001", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (temp() / c.name).string();
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // A refused name must give INVALID_HANDLE_VALUE, not null, as CreateFileA does on Windows.
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.created);
        if (file == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            continue;
        }
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
        EXPECT_EQ(written, 3u);
        EXPECT_TRUE(CloseHandle(file));
        EXPECT_EQ(ModeOf(path), c.mode);
        EXPECT_EQ(ReadText(path), "abc");
    }
    // The link's target keeps its text, so the refusal came before anything was emptied.
    EXPECT_EQ(ReadText(target), "kept");
    // An existing file of the same name is emptied, and its mode set again.
    fs::permissions(temp() / "plain.dat", fs::perms::all, fs::perm_options::replace);
    HANDLE again = CreateFileA((temp() / "plain.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
    EXPECT_EQ(ReadText(temp() / "plain.dat"), "");
    EXPECT_EQ(ModeOf(temp() / "plain.dat"), 0600u);
}

TEST_F(PlatformServices, AStartedProgramGetsItsArgumentsAndFolderAndReportsItsEnd) {
    const fs::path program = folder_ / "program.sh";
    WriteScript(program,
                "pwd > where.txt\nfor a in \"$@\"; do echo \"[$a]\"; done >> where.txt\nexit 7\n");
    // The parameters are one string that has to be split by the Windows quoting rules: quotes join
    // "two words" into one argument, and a backslash before a quote makes it a plain character,
    // giving a"b. Exit code 7 comes back unchanged.
    EXPECT_EQ(StartAndWait(program, "/s \"two words\" a\\\"b", temp()), 7);
    EXPECT_EQ(ReadText(temp() / "where.txt"), temp().string() + "\n[/s]\n[two words]\n[a\"b]\n");

    // Killed by a signal: 128 and the signal's number, as a shell reports it.
    WriteScript(program, "kill -9 $$\n");
    EXPECT_EQ(StartAndWait(program, nullptr, {}), 128 + 9);
}

TEST_F(PlatformServices, WhatIsNoProgramIsNotStarted) {
    const fs::path document = folder_ / "notes.txt";
    WriteText(document, "just text");
    // No execute bit is set, which is what makes this file a document here.
    fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    struct Case {
        const char* what;
        fs::path file;
        int shellError;
    };
    const Case cases[] = {
        {"a document", document, SE_ERR_NOASSOC},
        {"a folder", folder_.path(), SE_ERR_NOASSOC},
        {"nothing", folder_ / "missing.exe", SE_ERR_FNF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int error = 0;
        EXPECT_EQ(StartAndWait(c.file, "/s", {}, &error), -1);
        EXPECT_EQ(error, c.shellError);
    }
    // A program file that the system cannot run.
    const fs::path broken = folder_ / "broken.exe";
    WriteText(broken, "no program inside");
    // The execute bit is set this time, so the mode alone does not give the file away; its content
    // has neither a program format nor a "#!" line.
    fs::permissions(broken, fs::perms::owner_all, fs::perm_options::replace);
    int error = 0;
    EXPECT_EQ(StartAndWait(broken, "/s", {}, &error), -1);
    EXPECT_EQ(error, SE_ERR_NOASSOC);
}

TEST_F(PlatformServices, ANamedMutexIsHeldUntilClosedOrItsProcessEnds) {
    HANDLE first = CreateMutexA(nullptr, TRUE, "TestLock");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE second = CreateMutexA(nullptr, TRUE, "TestLock");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(ReleaseMutex(first));
    // The second handle opened the mutex but never owned it, so it has nothing to release.
    EXPECT_FALSE(ReleaseMutex(second));
    CloseHandle(second);
    // The first handle has released the mutex but is still open, and the name stays taken until
    // that handle is closed.
    EXPECT_FALSE(MutexFree("TestLock"));
    CloseHandle(first);
    EXPECT_TRUE(MutexFree("TestLock"));
    EXPECT_EQ(ModeOf(privateFolder() / "TestLock.mutex"), 0600u);

    // Held by another process that is then killed: free again at once.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        HANDLE held = CreateMutexA(nullptr, TRUE, "TestLock");
        // A last error of 0 tells the child that it made the mutex itself and did not join an
        // existing one.
        char byte = held && GetLastError() == 0 ? 'y' : 'n';
        ssize_t ignored = write(ready[1], &byte, 1);
        (void)ignored;
        // Keeps the child alive with its handle open until the signal ends it, so no clean-up code
        // of its own runs.
        pause();
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child has tried for the mutex; without this the next check could run too
    // early.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_FALSE(MutexFree("TestLock"));
    kill(child, SIGKILL);
    // Waits until the child is really gone, since kill only sends the signal.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(MutexFree("TestLock"));
    close(ready[0]);
    close(ready[1]);

    // A mutex name becomes a file name in the private folder, so names with a slash, a leading dot
    // or no characters are refused.
    for (const char* bad : {"../escape", "a/b", ".hidden", ""}) {
        EXPECT_EQ(CreateMutexA(nullptr, TRUE, bad), nullptr) << bad;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << bad;
    }
}

}  // namespace
}  // namespace launcher_test
