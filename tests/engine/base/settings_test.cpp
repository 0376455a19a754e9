// The engine's settings file.
#include "engine/base/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winapi.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/base_state.h"
#include "platform/kernel/host_ini.h"
#include "platform/kernel/host_test_support.h"
#include "platform/kernel/test_folder.h"

namespace fs = std::filesystem;

namespace {

// Counts overlapping matches too, because the search resumes one character after each hit: "aa" is
// found twice in "aaa". Most callers pass "\n" to count the lines that went to standard error.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Points WINDIR at a folder of the test's own. The environment, the current folder and the global
// Settings belong to the whole process, so SetUp saves or resets them and TearDown puts them back;
// otherwise one test's values would leak into the next.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char old[4096];
        // The call returns 0 when it finds no value and the size it needs when the buffer is too
        // small. Only a result between the two means that old holds a complete string.
        DWORD n = GetEnvironmentVariableA("WINDIR", old, sizeof old);
        hadWindir_ = n > 0 && n < sizeof old;
        if (hadWindir_) oldWindir_ = old;
        SetEnvironmentVariableA("WINDIR", windows_.path().string().c_str());
        ASSERT_NE(_getcwd(oldCwd_, sizeof oldCwd_), nullptr);
        ResetBaseState();
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the process no longer stands inside
        // windows_ when that happens.
        _chdir(oldCwd_);
        // A null value deletes the variable, so a WINDIR that was absent becomes absent again and
        // not merely empty.
        SetEnvironmentVariableA("WINDIR", hadWindir_ ? oldWindir_.c_str() : nullptr);
        ResetBaseState();
    }
    void WriteIni(const std::string& text) { windows_.Write("tideplay.ini", text); }
    std::string ReadIni() { return windows_.Read("tideplay.ini"); }

    TestFolder windows_;

  private:
    bool hadWindir_ = false;
    std::string oldWindir_;
    char oldCwd_[4096] = "";
};

TEST_F(SettingsTest, FileWithOnlySourceDirGivesTheEngineDefaults) {
    // SourceDir is given so that the current folder plays no part here; the other keys are absent
    // and must come out as the defaults.
    WriteIni("[ScreenSaver.Tidelark]\r\nSourceDir=C:\\TIDE\r\n");
    ReadSettings();
    EXPECT_STREQ(Settings.sourceDir, "C:\\TIDE");
    EXPECT_EQ(Settings.background, 1);
    EXPECT_EQ(Settings.clouds, 1);
    EXPECT_EQ(Settings.waves, 1);
    EXPECT_EQ(Settings.sounds, 1);
    EXPECT_STREQ(Settings.password, "");
    EXPECT_EQ(Settings.numDays, 0);
    EXPECT_EQ(Settings.introduction, 0);
    EXPECT_EQ(Settings.currentYear, 0);
    EXPECT_EQ(Settings.currentMonth, 0);
    EXPECT_EQ(Settings.currentDay, 0);
    // Times are kept as hours * 100 + minutes, so 900 is 9:00.
    EXPECT_EQ(Settings.startTime, 900);
}

TEST_F(SettingsTest, MissingSourceDirIsTheCurrentDriveAndFolder) {
    ASSERT_EQ(_chdir(windows_.path().string().c_str()), 0);
    // The same size as the field, which holds 79 characters and a terminator. A longer path makes
    // _getcwd fail and stops the test here, before a cut path could be compared with a full one.
    char cwd[80];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr) << "test folder path too long for the field";
    ReadSettings();  // no file at all
    EXPECT_STREQ(Settings.sourceDir, cwd);
    // _getdrive counts from 1 for drive A, so drive C returns 3 and 'A' + 3 - 1 is 'C'.
    EXPECT_EQ(Settings.sourceDir[0], static_cast<char>('A' + _getdrive() - 1));
    EXPECT_EQ(std::string(Settings.sourceDir).substr(1, 2), ":\\");
}

TEST_F(SettingsTest, EightBitFieldsKeepTheLowByteWithItsSign) {
    // The number is parsed first and then reduced to a signed byte: 300 is 256 + 44 and leaves 44,
    // 200 becomes 200 - 256 = -56, and 65535 has the low byte 0xFF, which is -1. Parsing stops at
    // the first character that is no digit, so "7 days" is 7 and "abc" is 0.
    struct Case {
        const char* text;
        int8_t expected;
    } cases[] = {{"300", 44},   {"200", -56},  {"-1", -1}, {"65535", -1},
                 {"127", 127},  {"128", -128}, {"11", 11}, {"abc", 0},
                 {"7 days", 7}, {"", 5}};  // an empty value keeps the field as it was
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteIni(std::string("[ScreenSaver.Tidelark]\nNumDays=") + c.text +
                 "\nIntroduction=" + c.text + "\n");
        // A start value that is neither the default nor zero tells the last two kinds of row
        // apart: "abc" must overwrite the 5 with 0, while an empty value must leave it.
        Settings.numDays = 5;
        Settings.introduction = 5;
        ReadSettings();
        EXPECT_EQ(Settings.numDays, c.expected);
        EXPECT_EQ(Settings.introduction, c.expected);
    }
}

TEST_F(SettingsTest, SixteenBitFieldsWrapAndTextsAreCut) {
    std::string password(50, 'P');
    // 103 characters long, so it must lose 24 to fit 79 and the terminator; the 50 of the password
    // are cut to 39 in the same way.
    std::string folder = "C:\\" + std::string(100, 'F');
    // The section and some of the keys are spelled in another case than elsewhere, so this also
    // needs names to match without regard to case.
    WriteIni(
        "[screensaver.tidelark]\nBACKGROUND=65535\nclouds=0\nWaves=70000\nStartTime=1330\n"
        "Password=" +
        password + "\nSourceDir=" + folder + "\n");
    ReadSettings();
    EXPECT_EQ(Settings.background, -1);
    EXPECT_EQ(Settings.clouds, 0);
    // 70000 does not fit 16 bits and wraps to 4464, just as 65535 becomes -1 above.
    EXPECT_EQ(Settings.waves, 70000 - 65536);
    EXPECT_EQ(Settings.startTime, 1330);
    EXPECT_EQ(std::string(Settings.password), password.substr(0, 39));
    EXPECT_EQ(std::string(Settings.sourceDir), folder.substr(0, 79));
}

TEST_F(SettingsTest, AbsentKeysKeepWhatChangedInMemory) {
    WriteIni("[ScreenSaver.Tidelark]\nClouds=0\n");
    ReadSettings();
    Settings.waves = 0;
    Settings.startTime = 1500;
    std::snprintf(Settings.password, sizeof Settings.password, "%s", "scrambled");
    // For a key the file lacks, the second read falls back on the value now in memory, not on the
    // engine's default. Anyone who wants the defaults back must reset the settings before reading.
    ReadSettings();
    EXPECT_EQ(Settings.clouds, 0);
    EXPECT_EQ(Settings.waves, 0);
    EXPECT_EQ(Settings.startTime, 1500);
    EXPECT_STREQ(Settings.password, "scrambled");
}

TEST_F(SettingsTest, WriteStoresEveryKeyButSourceDirAndKeepsTheRestOfTheFile) {
    // Background also stands in [Other], where it must stay 7. The comments, the blank lines and
    // the order of the sections must survive as well.
    const std::string before =
        "; written by hand\r\n"
        "[Other]\r\n"
        "Background=7\r\n"
        "\r\n"
        "[ScreenSaver.Tidelark]\r\n"
        "SourceDir=C:\\TIDE\r\n"
        "; the calendar\r\n"
        "Clouds=1\r\n"
        "\r\n"
        "[Last]\r\n"
        "x=y\r\n";
    WriteIni(before);
    ReadSettings();
    // Negative values go to the file as unsigned 16-bit numbers: -1 as 65535 and -56 as 65536 - 56
    // = 65480. Reading undoes this, since the low byte of 65480 is 200, which is -56 again.
    Settings.background = -1;
    Settings.clouds = 0;
    Settings.numDays = -56;
    Settings.introduction = 3;
    Settings.currentYear = 2024;
    Settings.currentMonth = 12;
    Settings.currentDay = 25;
    Settings.startTime = 1330;
    // Changed in memory only: the file must keep C:\TIDE, because the write leaves this key out.
    std::snprintf(Settings.sourceDir, sizeof Settings.sourceDir, "%s", "D:\\CHANGED");
    WriteSettings();

    // Clouds is replaced where it stood. The keys that were missing follow the section's last
    // entry, ahead of the blank line that separates it from [Last].
    EXPECT_EQ(ReadIni(),
              "; written by hand\r\n"
              "[Other]\r\n"
              "Background=7\r\n"
              "\r\n"
              "[ScreenSaver.Tidelark]\r\n"
              "SourceDir=C:\\TIDE\r\n"
              "; the calendar\r\n"
              "Clouds=0\r\n"
              "Background=65535\r\n"
              "Waves=1\r\n"
              "Sounds=1\r\n"
              "Password=\r\n"
              "NumDays=65480\r\n"
              "Introduction=3\r\n"
              "CurrentYear=2024\r\n"
              "CurrentMonth=12\r\n"
              "CurrentDay=25\r\n"
              "StartTime=1330\r\n"
              "\r\n"
              "[Last]\r\n"
              "x=y\r\n");

    // What was written reads back as it was in memory.
    SettingsRecord written = Settings;
    // Without this reset, a key that was never written would keep its value in memory and the
    // comparisons below would pass anyway.
    ResetSettings();
    ReadSettings();
    EXPECT_EQ(Settings.background, written.background);
    EXPECT_EQ(Settings.numDays, written.numDays);
    EXPECT_EQ(Settings.startTime, written.startTime);
    EXPECT_STREQ(Settings.sourceDir, "C:\\TIDE");
}

TEST_F(SettingsTest, IntroductionIsWrittenFromTheSavedProgressWhenSet) {
    Settings.introduction = 4;
    Settings.savedProgress = 6;
    WriteSettings();
    // The fallback 0 differs from both 6 and 4, so a key that was not written cannot pass for
    // either.
    EXPECT_EQ(GetPrivateProfileIntA(kSettingsSection, "Introduction", 0, kSettingsFile), 6u);
    Settings.savedProgress = 0;
    WriteSettings();
    EXPECT_EQ(GetPrivateProfileIntA(kSettingsSection, "Introduction", 0, kSettingsFile), 4u);
    // The saved progress replaces the number only in the file; the field in memory stays as it
    // was.
    EXPECT_EQ(Settings.introduction, 4);
}

TEST_F(SettingsTest, WriteInterruptedBeforeItsRenameLeavesTheOldFileWhole) {
    const std::string before = "[ScreenSaver.Tidelark]\nSourceDir=C:\\TIDE\nNumDays=3\n";
    WriteIni(before);
    ReadSettings();
    Settings.numDays = 9;
    platform::SetIniFailBeforeRename(true);
    ::testing::internal::CaptureStderr();
    WriteSettings();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Switched off straight after the one write it is meant for, so that later writes in this
    // process can finish.
    platform::SetIniFailBeforeRename(false);
    EXPECT_EQ(ReadIni(), before);
    // The failure is said, once, naming the file.
    EXPECT_EQ(CountOf(said, "\n"), 1u) << said;
    EXPECT_EQ(CountOf(said, "TIDEPLAY.INI could not be written"), 1u) << said;
}

// A settings path that is no file the engine can use: the engine runs on its defaults, says so
// once, and writes nothing over it at exit.
TEST_F(SettingsTest, APathThatIsNoUsableFileIsLeftAsItIsAndTheEngineRunsOnDefaults) {
    // The lambdas capture nothing, which lets them convert to plain function pointers; the path
    // has to reach them as an argument.
    struct Case {
        const char* what;
        void (*make)(const fs::path& ini);
        const char* said;
    };
    const Case cases[] = {
        {"a folder",
         [](const fs::path& ini) {
             fs::create_directory(ini);
             fs::create_directory(ini / "inside");
         },
         "is a folder"},
        {"a link to nothing",
         [](const fs::path& ini) { fs::create_symlink(ini.parent_path() / "gone.ini", ini); },
         "is a symbolic link to nothing"},
        {"a link to a folder",
         [](const fs::path& ini) {
             fs::create_directory(ini.parent_path() / "elsewhere");
             fs::create_directory_symlink(ini.parent_path() / "elsewhere", ini);
         },
         "is a folder"},
        {"a file over the size limit",
         [](const fs::path& ini) {
             // Holds valid settings that differ from the defaults, so reading even the start of
             // this file would show up as Clouds 0 or NumDays 7.
             TestFolder::WriteFile(ini, "[ScreenSaver.Tidelark]\nClouds=0\nNumDays=7\n");
             fs::resize_file(ini, kSettingsFileMaxBytes + 1);  // sparse: no disk space taken
         },
         "is larger than"},
        {"a named pipe", [](const fs::path& ini) { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); },
         "is not a regular file"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = windows_.path() / std::to_string(index++);
        fs::create_directory(folder);
        SetEnvironmentVariableA("WINDIR", folder.string().c_str());
        c.make(folder / "TIDEPLAY.INI");
        const std::string before = Inventory(folder);
        // A read keeps values already in memory, so without this the NumDays of 5 set by one case
        // would still be there in the next, which expects 0.
        ResetBaseState();

        ::testing::internal::CaptureStderr();
        // For the named pipe, a plain open for reading would wait for a writer that never comes,
        // so a hang here points at that case.
        ReadSettings();
        EXPECT_EQ(Settings.clouds, 1);
        EXPECT_EQ(Settings.numDays, 0);
        ReadSettings();  // the configuration dialog reads again
        Settings.numDays = 5;
        WriteSettings();
        // Two reads and two writes have now met the same bad path, yet the checks below allow a
        // single line of output.
        WriteSettings();
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(Inventory(folder), before);
        EXPECT_EQ(CountOf(said, "\n"), 1u) << said;
        EXPECT_EQ(CountOf(said, c.said), 1u) << said;
        EXPECT_EQ(CountOf(said, (folder / "TIDEPLAY.INI").string()), 1u) << said;
    }
}

// Files the user may not read or write, really out of reach: as the superuser, the checks run
// in a child process that has given up the superuser's rights.
TEST_F(SettingsTest, AFileTheUserCannotReadOrWriteIsLeftAsItIs) {
    // Clouds=0 and NumDays=7 are the opposite of the defaults 1 and 0, which shows whether the
    // file was read: a readable one must give 0 and 7, an unreadable one 1 and 0.
    const std::string text =
        "; the user's own\n[Other]\nkeep=1\n[ScreenSaver.Tidelark]\nClouds=0\nNumDays=7\n";
    int index = 0;
    for (const OutOfReachFile& c : kOutOfReachFiles) {
        SCOPED_TRACE(c.what);
        if (!CanMake(c)) continue;
        const fs::path folder = windows_.path() / std::to_string(index++);
        fs::create_directory(folder);
        const fs::path ini = folder / "TIDEPLAY.INI";
        ASSERT_TRUE(MakeOutOfReach(c, ini, text));
        const char* const expectedReason = c.readable ? "is read-only" : "cannot be read";
        SetEnvironmentVariableA("WINDIR", folder.string().c_str());
        const std::string before = Inventory(folder);
        ResetBaseState();

        // The body may run in a child process, where a failed EXPECT would not reach this one. It
        // therefore returns a bool and prints its reasons to standard error.
        const ChildOutcome outcome = RunWithoutPermissionBypass(folder.string(), [&] {
            ::testing::internal::CaptureStderr();
            ReadSettings();
            // Copied before NumDays becomes 9, so the checks see what the read gave.
            const SettingsRecord read = Settings;
            Settings.numDays = 9;
            WriteSettings();
            const std::string said = ::testing::internal::GetCapturedStderr();
            bool ok = true;
            // Notes a failure and carries on, so one run reports each check that fails. It is used
            // only after the capture has ended, or its messages would be swallowed.
            auto check = [&](bool holds, const std::string& what) {
                if (!holds) std::fprintf(stderr, "%s: %s\n", c.what, what.c_str());
                ok = ok && holds;
            };
            check(read.clouds == (c.readable ? 0 : 1), "Clouds is " + std::to_string(read.clouds));
            check(read.numDays == (c.readable ? 7 : 0),
                  "NumDays is " + std::to_string(read.numDays));
            check(CountOf(said, "\n") == 1 && CountOf(said, expectedReason) == 1 &&
                      CountOf(said, ini.string()) == 1,
                  "standard error said: " + said);
            return ok;
        });
        // Skipping returns from the whole test, so the remaining cases do not run either.
        if (outcome == ChildOutcome::CannotReachTheFolder)
            GTEST_SKIP() << "the unprivileged user cannot reach " << folder;
        EXPECT_EQ(outcome, ChildOutcome::Passed);
        EXPECT_EQ(Inventory(folder), before);
        // Comes after the inventory is compared, since it changes the file's mode; an unreadable
        // file needs it before its text can be read back.
        chmod(ini.c_str(), 0600);
        EXPECT_EQ(TestFolder::ReadFile(ini), text);
    }
}

TEST_F(SettingsTest, AWriteIntoAMissingWindowsFolderSaysSo) {
    const fs::path folder = windows_.path() / "gone";
    SetEnvironmentVariableA("WINDIR", folder.string().c_str());
    // Stays outside the capture: only the write is under test here, and a missing file is no fault
    // to a read.
    ReadSettings();
    ::testing::internal::CaptureStderr();
    WriteSettings();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(said, "\n"), 1u) << said;
    EXPECT_EQ(CountOf(said, (folder / "TIDEPLAY.INI").string() + " could not be written"), 1u)
        << said;
    // The write must not create the folder to make room for its file.
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SettingsTest, AMissingFileIsNoFaultAndTheWriteMakesIt) {
    ::testing::internal::CaptureStderr();
    ReadSettings();
    Settings.numDays = 4;
    WriteSettings();
    // Covers the read and the write together. Unlike the case above, the Windows folder exists, so
    // creating the file succeeds without a word.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(windows_.Read("TIDEPLAY.INI").find("NumDays=4"), std::string::npos);
}

TEST(StartTime, RoundsToWholeHalfHours) {
    // Minutes are rounded down, never to the nearest half hour: 929 gives 9:00 and 959 gives 9:30.
    // 2400, the end of the day, comes out as hour 0, the same as 0.
    struct Case {
        int16_t value, hours, minutes;
    } cases[] = {{900, 9, 0},    {929, 9, 0},  {930, 9, 30}, {959, 9, 30},
                 {1330, 13, 30}, {2400, 0, 0}, {0, 0, 0},    {2359, 23, 30}};
    for (const Case& c : cases) {
        // No row expects -1, so an output the function fails to set is noticed.
        int16_t h = -1, m = -1;
        StartTimeHalfHour(c.value, &h, &m);
        EXPECT_EQ(h, c.hours) << c.value;
        EXPECT_EQ(m, c.minutes) << c.value;
    }
}

}  // namespace
