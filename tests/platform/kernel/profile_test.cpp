// INI files: exact preservation of what a write does not change, the atomic replacement, damaged
// files, and the Windows folder as home of bare names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winapi.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host_test_support.h"
#include "platform/kernel/host_ini.h"
#include "test_folder.h"

namespace {

// Runs the profile calls against real files and compares the resulting bytes with what is
// expected. A typical test puts an INI text into its own TestFolder, makes one or more calls with
// the full path, and then reads the file back or lists the folder. Refusals are provoked by a
// switch that stops a write before its rename, by names and values the format cannot hold, and by
// paths that cannot be read or written. FilesIn counts the direct entries of a folder, so a
// temporary file left beside the INI file raises the count above one. The last test passes bare
// names, which are looked up under WINDIR.
int FilesIn(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

// Each row holds a whole file before and after one call, so a change to any other line fails the
// comparison. A replaced line keeps its own ending, while an added line takes the ending the file
// already uses. In the second row n=v lands right after x=1, ahead of the comment and the blank
// line that close the section.
TEST(Profile, WritesChangeOnlyTheirLinesAndKeepEachLineEnding) {
    struct Case {
        const char* name;
        // Empty means that the file does not exist before the call.
        const char* before;
        const char* section;
        const char* key;
        // A null value deletes the key, and a null key deletes the section. Both sections named A
        // go in the "[A]...[a]" row, as names match without case.
        const char* value;
        const char* after;
    } cases[] = {
        {"update keeps spacing elsewhere and LF", "; top\n[A]\n  x = 1  \ny=2\n\n[B]\nz=3\n", "a",
         "Y", "9", "; top\n[A]\n  x = 1  \ny=9\n\n[B]\nz=3\n"},
        {"new key after the section's last key", "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\n", "A", "n",
         "v", "[A]\r\nx=1\r\nn=v\r\n; note\r\n\r\n[B]\r\n"},
        {"new section at the end, unterminated last line", "[A]\nx=1", "New", "k", "v",
         "[A]\nx=1\n\n[New]\nk=v\n"},
        {"new file writes CRLF", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"delete key keeps the comment beside it", "[A]\r\n;c\r\nx=1\r\ny=2\r\n", "A", "x", nullptr,
         "[A]\r\n;c\r\ny=2\r\n"},
        {"delete section up to the next", "[A]\nx=1\n;a\n[B]\ny=2\n[a]\nw=0\n", "a", nullptr,
         nullptr, "[B]\ny=2\n"},
        {"mixed endings stay mixed", "[A]\r\nx=1\ny=2\r\n", "A", "x", "5", "[A]\r\nx=5\ny=2\r\n"},
        {"header with trailing text", "[A] ; main\nx=1\n", "A", "x", "2", "[A] ; main\nx=2\n"},
        {"delete of what is absent changes nothing", "[A]\nx=1\n", "Q", "x", nullptr, "[A]\nx=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // Skipping the write for an empty text makes that row cover the creation of a file.
        if (*c.before) folder.Write("t.ini", c.before);
        // Success is expected in the last row too: deleting a key from a section that is absent is
        // no error.
        EXPECT_TRUE(
            WritePrivateProfileStringA(c.section, c.key, c.value, (folder / "t.ini").c_str()));
        EXPECT_EQ(folder.Read("t.ini"), c.after);
        EXPECT_EQ(FilesIn(folder.path()), 1);  // no temporary file left behind
    }
}

// The new content replaces the old by a rename, so a failure just before that step must leave the
// old bytes untouched. The switch stays on until it is turned off, hence both calls in between
// fail.
TEST(Profile, WriteInterruptedBeforeRenameLeavesTheOldFileWhole) {
    TestFolder folder;
    const std::string old = "; keep me\r\n[S]\r\nkey=old\r\nother=1\r\n";
    folder.Write("t.ini", old);
    std::string file = folder / "t.ini";
    platform::SetIniFailBeforeRename(true);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "key", "new", file.c_str()));
    // Deleting a section rewrites the file by the same route and has to fail in the same way.
    EXPECT_FALSE(WritePrivateProfileStringA("S", nullptr, nullptr, file.c_str()));
    platform::SetIniFailBeforeRename(false);
    EXPECT_EQ(folder.Read("t.ini"), old);
    // The single entry is t.ini, so the abandoned new copy was removed as well.
    EXPECT_EQ(FilesIn(folder.path()), 1);

    // The same write succeeds once the switch is off, which shows that the failure left nothing in
    // the way of a retry.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "key", "new", file.c_str()));
    EXPECT_EQ(folder.Read("t.ini"), "; keep me\r\n[S]\r\nkey=new\r\nother=1\r\n");
}

// A plain rename onto the given path would replace the link itself and give the file the mode of
// the new copy. The write therefore has to resolve the link first and carry the old mode over.
TEST(Profile, WriteKeepsPermissionsAndWritesThroughALink) {
    TestFolder folder;
    folder.Write("real.ini", "[S]\nk=1\n");
    // 0640 differs from the usual 0644 or 0600 of a new file, so finding it afterwards means it
    // was kept.
    ASSERT_EQ(chmod((folder / "real.ini").c_str(), 0640), 0);
    std::filesystem::create_symlink(folder.path() / "real.ini", folder.path() / "link.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "2", (folder / "link.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.ini"));
    EXPECT_EQ(folder.Read("real.ini"), "[S]\nk=2\n");
    struct stat st;
    ASSERT_EQ(stat((folder / "real.ini").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Each refused text would read back as something else. Key "a=b" with value 1 would give the line
// a=b=1, which is key a with value b=1, and section "S]x" would give the header [S]x], which reads
// as S. A line break would start a new line, and a key beginning with a bracket would look like a
// header.
TEST(Profile, TextThatWouldBreakTheFileIsRefused) {
    TestFolder folder;
    folder.Write("t.ini", "[S]\nk=1\n");
    std::string file = folder / "t.ini";
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "two\nlines", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "cr\rhere", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "a=b", "1", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S]x", "k", "1", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "[k", "1", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "1", file.c_str()));
    EXPECT_EQ(folder.Read("t.ini"), "[S]\nk=1\n");
}

TEST(Profile, DamagedFileIsReadAsFarAsItIsSound) {
    TestFolder folder;
    std::string damaged = "[S]\nbefore=1\n[C\nq=5\nnoequals\n=nameless\nafter";
    // Appended on its own because building a string from a literal stops at the first NUL.
    damaged += '\0';
    damaged += "junk=2\n[T]\nt=3\n\xff\xfe binary tail";
    folder.Write("d.ini", damaged);
    std::string file = folder / "d.ini";
    EXPECT_EQ(GetPrivateProfileIntA("S", "before", 0, file.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileIntA("S", "q", 0, file.c_str()), 5u);  // "[C" is no header
    // The default 7 comes back because reading ends at the line with the NUL. Reading on would
    // return 2 here, and 3 for the key in [T] below.
    EXPECT_EQ(GetPrivateProfileIntA("S", "junk", 7, file.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntA("T", "t", 7, file.c_str()), 7u);

    // A write changes the sound part and keeps the damaged rest byte for byte.
    EXPECT_TRUE(WritePrivateProfileStringA("New", "k", "v", file.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("S", "before", 0, file.c_str()), 1u);
    char value[8];
    // The new section can be found only if it was put ahead of the NUL; at the very end of the
    // file it would be out of reach.
    GetPrivateProfileStringA("new", "K", "", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "v");
    std::string after = folder.Read("d.ini");
    // The kept part begins with the whole line that contains the NUL, not with the NUL itself.
    std::string tail = damaged.substr(damaged.find("after"));
    // Without this check a shorter file would make the unsigned subtraction below wrap around.
    ASSERT_GE(after.size(), tail.size());
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
}

TEST(Profile, DuplicateSectionsAndKeysReadTheFirstAndListOnce) {
    TestFolder folder;
    folder.Write("t.ini", "[S]\nk=1\n[T]\nx=0\n[s]\nk=2\nm=3\n");
    std::string file = folder / "t.ini";
    // The first copy of k wins, but m is found in the second section of that name, so a lookup
    // goes on through later sections with the same name.
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, file.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileIntA("S", "m", 0, file.c_str()), 3u);
    char list[64];
    // A null key lists the key names, each ended by a NUL. The count leaves out the extra NUL that
    // closes the list, so k and m give 4.
    DWORD n = GetPrivateProfileStringA("S", nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string(list, n), std::string("k\0m\0", 4));
    // A null section lists the sections; [s] is a repeat of [S] and is left out.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string(list, n), std::string("S\0T\0", 4));
    // Deleting the key removes every copy, so it reads as absent afterwards.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", nullptr, file.c_str()));
    // With only the first copy deleted this would return 2 from [s].
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 9, file.c_str()), 9u);
}

TEST(Profile, WhatIsThereButCannotBeReadIsNeverReplaced) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& file);
    };
    const Case cases[] = {
        {"a folder",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directory(file);
             std::filesystem::create_directory(file / "inside");
         }},
        {"a link to nothing",
         [](const std::filesystem::path& file) {
             // A write that simply followed the link would create gone.ini.
             std::filesystem::create_symlink(file.parent_path() / "gone.ini", file);
         }},
        {"a named pipe",  // opening one to read would wait for a writer
         [](const std::filesystem::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const std::string file = folder / "t.ini";
        c.make(file);
        const std::string before = Inventory(folder.path());
        EXPECT_EQ(GetPrivateProfileIntA("S", "k", 7, file.c_str()), 7u);
        // Cleared first, so that an error left by an earlier call cannot pass for the expected
        // one.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "1", file.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_FALSE(WritePrivateProfileStringA("S", nullptr, nullptr, file.c_str()));
        // Taken over the whole folder, so that a replaced entry or an added file shows up as well.
        EXPECT_EQ(Inventory(folder.path()), before);
    }
}

// As the superuser passes every permission, the calls run in a child without that power.
TEST(Profile, AFileTheCallerMayNotReadOrWriteIsNeverReplaced) {
    const std::string text = "; mine\n[S]\nk=1\n[Other]\nx=2\n";
    for (const OutOfReachFile& c : kOutOfReachFiles) {
        SCOPED_TRACE(c.what);
        // Some kinds of file cannot be set up everywhere; those are passed over and the rest still
        // run.
        if (!CanMake(c)) continue;
        TestFolder folder;
        const std::string file = folder / "t.ini";
        ASSERT_TRUE(MakeOutOfReach(c, file, text));
        const std::string before = Inventory(folder.path());
        // A failed EXPECT in the child would be recorded only there, so the lambda reports on
        // stderr and hands back one verdict.
        const ChildOutcome outcome = RunWithoutPermissionBypass(folder.path().string(), [&] {
            const UINT read = GetPrivateProfileIntA("S", "k", 7, file.c_str());
            SetLastError(0);
            const BOOL wrote = WritePrivateProfileStringA("S", "k", "5", file.c_str());
            const DWORD error = GetLastError();
            // A readable file must give its stored 1 and an unreadable one the default 7, while
            // the write is denied in both cases.
            const bool ok =
                read == (c.readable ? 1u : 7u) && !wrote && error == ERROR_ACCESS_DENIED;
            if (!ok)
                std::fprintf(stderr, "%s: read %u, wrote %d, error %lu\n", c.what, read, wrote,
                             static_cast<unsigned long>(error));
            return ok;
        });
        // Skipping leaves the test function, so the remaining kinds are not tried either.
        if (outcome == ChildOutcome::CannotReachTheFolder)
            GTEST_SKIP() << "the unprivileged user cannot reach " << folder.path();
        EXPECT_EQ(outcome, ChildOutcome::Passed);
        EXPECT_EQ(Inventory(folder.path()), before);
        // Opened up only after the inventory comparison, so that the comparison still sees the
        // mode the case had set.
        chmod(file.c_str(), 0600);
        EXPECT_EQ(folder.Read("t.ini"), text);
    }
}

TEST(Profile, BareNameLivesInTheWindowsFolderWhateverItsCase) {
    TestFolder windows;
    ScopedEnv windir("WINDIR", windows.path().c_str());
    windows.Write("tideplay.ini", "[ScreenSaver.Tidelark]\nSourceDir=/data\n");
    char value[32];
    GetPrivateProfileStringA("screensaver.tidelark", "SOURCEDIR", "", value, sizeof value,
                             "TIDEPLAY.INI");
    EXPECT_STREQ(value, "/data");
    EXPECT_TRUE(WritePrivateProfileStringA("ScreenSaver.Tidelark", "Clouds", "0", "TIDEPLAY.INI"));
    // The write found the lower-case file instead of making a second one named TIDEPLAY.INI.
    EXPECT_EQ(FilesIn(windows.path()), 1);
    EXPECT_EQ(windows.Read("tideplay.ini"), "[ScreenSaver.Tidelark]\nSourceDir=/data\nClouds=0\n");

    // The profile calls without a file name use WIN.INI there.
    EXPECT_TRUE(WriteProfileStringA("Desktop", "Wallpaper", "sea"));
    // The section exists but the key does not, which is enough for the default.
    EXPECT_EQ(GetProfileIntA("desktop", "missing", 4), 4u);
    GetProfileStringA("DESKTOP", "wallpaper", "", value, sizeof value);
    EXPECT_STREQ(value, "sea");
    // The file did not exist before, so it is created under this name and with CRLF endings.
    EXPECT_EQ(windows.Read("WIN.INI"), "[Desktop]\r\nWallpaper=sea\r\n");
}

}  // namespace
