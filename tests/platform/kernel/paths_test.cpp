// Drives, case-blind names, the per-user folders behind WINDIR and TEMP, debugger output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winapi.h>

#include <filesystem>
#include <string>

#include "host_test_support.h"
#include "platform/kernel/host_paths.h"
#include "test_folder.h"

namespace {

// Checks how drive letters and case-blind names turn into host paths, which folders WINDIR and
// TEMP fall back to, when debugger output is written, and which attributes links and pipes report.
// The drive tests move about with the Windows calls, then compare the drive form from Cwd with one
// built by WindowsForm from the host path. Drive folders, the host's current folder and the
// environment are shared by the whole process. DriveTest therefore resets the first two after each
// test, and ScopedEnv puts variables back at the end of its scope.
std::string Cwd() {
    char buffer[4096];
    return _getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Needs an absolute host path, because it only puts the drive in front and turns the slashes
// round: 'C' and /tmp/One give C:\tmp\One.
std::string WindowsForm(char drive, const std::filesystem::path& host) {
    std::string result(1, drive);
    result += ':';
    for (char c : host.string()) result += c == '/' ? '\\' : c;
    return result;
}

class DriveTest : public ::testing::Test {
  protected:
    void SetUp() override { start_ = std::filesystem::current_path(); }
    void TearDown() override {
        platform::ResetDrives();
        // Set after the drives are reset, so the process ends up in its starting folder whatever
        // the reset did to it.
        std::filesystem::current_path(start_);
    }
    TestFolder folder_;
    std::filesystem::path start_;
};

TEST_F(DriveTest, EachDriveKeepsItsOwnFolder) {
    std::filesystem::create_directory(folder_.path() / "One");
    std::filesystem::create_directory(folder_.path() / "Two");
    ASSERT_EQ(_chdir((folder_ / "one").c_str()), 0);
    EXPECT_EQ(_getdrive(), 3);
    // The request said "one", but the folder is reported with the spelling it has on disk.
    EXPECT_EQ(Cwd(), WindowsForm('C', folder_.path() / "One"));

    // A drive letter in _chdir changes that drive's folder only.
    std::string two = WindowsForm('D', folder_.path() / "TWO");
    ASSERT_EQ(_chdir(two.c_str()), 0);
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(Cwd(), WindowsForm('C', folder_.path() / "One"));
    ASSERT_EQ(_chdrive(4), 0);
    EXPECT_EQ(Cwd(), WindowsForm('D', folder_.path() / "Two"));
    // Selecting a drive also moves the real folder of the process, so host calls with relative
    // paths agree with the Windows ones.
    EXPECT_EQ(std::filesystem::current_path(), folder_.path() / "Two");
    ASSERT_EQ(_chdrive(3), 0);
    EXPECT_EQ(Cwd(), WindowsForm('C', folder_.path() / "One"));

    // A relative path on another drive starts from that drive's folder.
    folder_.Write("Two/x.txt", "two");
    // No slash follows "d:", so the name starts from Two, the folder of D, although C is current.
    // The file is then found without regard to case.
    EXPECT_EQ(platform::ResolvePath("d:X.TXT"), (folder_.path() / "Two" / "x.txt").string());

    // SetCurrentDirectoryA moves the current drive as well.
    ASSERT_TRUE(SetCurrentDirectoryA(two.c_str()));
    EXPECT_EQ(_getdrive(), 4);

    // Valid numbers run from 1 to 26, for A to Z, so 0 and 27 are the nearest wrong ones. A
    // refused call must leave the current drive alone, which is checked next.
    for (int bad : {0, -1, 27, 100}) EXPECT_EQ(_chdrive(bad), -1) << bad;
    EXPECT_EQ(_getdrive(), 4);
}

TEST_F(DriveTest, PathsResolveWithoutCaseOneFolderAtATime) {
    std::filesystem::create_directories(folder_.path() / "Data" / "Sub");
    folder_.Write("Data/Sub/Resource.Map", "m");
    std::string root = folder_.path().string();
    // The drive letters C and z lead to the same host root. In the z: case "." is skipped, "x" and
    // ".." cancel although no x exists, and the trailing backslash is dropped, which leaves
    // Data/Sub. Going up from the root stays at the root, and an empty path stays empty.
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {root + "/DATA/SUB/RESOURCE.MAP", root + "/Data/Sub/Resource.Map"},
        {"C:" + root + "\\data\\sub\\resource.map", root + "/Data/Sub/Resource.Map"},
        {"z:" + root + "\\Data\\.\\x\\..\\SUB\\", root + "/Data/Sub"},
        // Nothing matches: the missing part keeps the caller's spelling.
        {root + "\\DATA\\New Folder\\New.Bin", root + "/Data/New Folder/New.Bin"},
        {"\\..\\..", "/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ResolvePath(c.path.c_str()), c.expected) << c.path;

    ASSERT_EQ(_chdir((root + "\\data").c_str()), 0);
    EXPECT_EQ(platform::ResolvePath("sub\\RESOURCE.map"), root + "/Data/Sub/Resource.Map");
    // This climbs from Data to its parent and comes down again, and the name on the way down is
    // matched to the real spelling.
    EXPECT_EQ(platform::ResolvePath("..\\DATA"), root + "/Data");

    // Two names that differ only in case: the exact one wins, else the same one every time.
    folder_.Write("Data/ab", "1");
    folder_.Write("Data/AB", "2");
    EXPECT_EQ(platform::ResolvePath((root + "/Data/AB").c_str()), root + "/Data/AB");
    // "Ab" equals neither name exactly, so both fit. AB must win although ab was written first, so
    // the choice may not depend on the order in which the files were made.
    EXPECT_EQ(platform::ResolvePath((root + "/Data/Ab").c_str()), root + "/Data/AB");
}

TEST(UserFolders, DefaultsAreCreatedPrivateUnderTheXdgFolders) {
    TestFolder base;
    // Only the runtime folder is made beforehand. The config folder does not exist yet, so the
    // layer has to create it as well as the tidesuite folder inside it.
    std::filesystem::create_directory(base.path() / "run");
    ASSERT_EQ(chmod((base / "run").c_str(), 0700), 0);
    ScopedEnv windir("WINDIR", nullptr);
    // TEMP gets a second guard near the end of the test. Guards are destroyed in reverse order, so
    // that one puts back "unset" first and this one then restores the value from before the test.
    ScopedEnv temp("TEMP", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", (base / "config").c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", (base / "run").c_str());

    char buffer[4096];
    ASSERT_GT(GetEnvironmentVariableA("WINDIR", buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), base / "config/tidesuite");
    ASSERT_GT(GetWindowsDirectoryA(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), base / "config/tidesuite");
    ASSERT_GT(GetEnvironmentVariableA("TEMP", buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), base / "run/tidesuite");
    ASSERT_GT(GetTempPathA(sizeof buffer, buffer), 0u);
    // GetTempPathA adds the closing slash, which the TEMP variable itself does not have.
    EXPECT_EQ(std::string(buffer), base / "run/tidesuite/");

    for (const char* made : {"config/tidesuite", "run/tidesuite"}) {
        struct stat st;
        // lstat does not follow links, so a link to a folder would not pass as the folder itself.
        ASSERT_EQ(lstat((base / made).c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask drops the file type bits and leaves the permissions, where 0700 gives access to
        // the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        EXPECT_EQ(st.st_uid, geteuid());
    }

    // The host's own settings win.
    ScopedEnv own("TEMP", "/somewhere/else");
    ASSERT_GT(GetEnvironmentVariableA("TEMP", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "/somewhere/else");
}

TEST(UserFolders, RuntimeFolderThatOthersCouldUseIsRefused) {
    TestFolder base;
    std::filesystem::create_directory(base.path() / "run");
    ASSERT_EQ(chmod((base / "run").c_str(), 0700), 0);
    ScopedEnv temp("TEMP", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", (base / "run").c_str());
    std::string folder = base / "run/tidesuite";

    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The private folder is accepted first, so that the refusals below can be put down to the
    // changed mode.
    EXPECT_EQ(platform::RuntimeFolder(), folder);
    ASSERT_EQ(chmod(folder.c_str(), 0770), 0);  // group may write
    EXPECT_EQ(platform::RuntimeFolder(), "");
    char buffer[256];
    // The refusal reaches the callers as a result of 0, with no other folder offered in its place.
    EXPECT_EQ(GetEnvironmentVariableA("TEMP", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 0u);
    ASSERT_EQ(chmod(folder.c_str(), 0707), 0);  // anyone may write
    EXPECT_EQ(platform::RuntimeFolder(), "");

    // A link planted where the folder should be is refused, even to a private folder.
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    // The target is private in its own right, as the last check confirms, so only the link can be
    // the reason for the refusal.
    std::filesystem::create_directory(base.path() / "elsewhere");
    ASSERT_EQ(chmod((base / "elsewhere").c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(base.path() / "elsewhere", folder);
    EXPECT_EQ(platform::RuntimeFolder(), "");
    EXPECT_FALSE(platform::IsPrivateFolder(folder));
    EXPECT_TRUE(platform::IsPrivateFolder(base / "elsewhere"));
}

TEST(DebugOutput, WrittenOnlyWhenTheSwitchIsOn) {
    {
        ScopedEnv debug("TIDE_DEBUG", "1");
        ::testing::internal::CaptureStderr();
        OutputDebugStringA("visible\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "visible\n");
    }
    // A null value makes ScopedEnv remove the variable, so the unset case runs through the same
    // loop. "yes" shows that not just any text turns the output on. The cast gives the list one
    // element type.
    for (const char* value : {static_cast<const char*>(nullptr), "0", "yes"}) {
        ScopedEnv debug("TIDE_DEBUG", value);
        ::testing::internal::CaptureStderr();
        OutputDebugStringA("hidden\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << (value ? value : "unset");
    }
}

TEST(FileAttributes, ALinkIsReportedItselfAndAPipeAsADevice) {
    TestFolder folder;
    folder.Write("file.txt", "x");
    std::filesystem::create_directory(folder.path() / "sub");
    std::filesystem::create_symlink(folder.path() / "file.txt", folder.path() / "to-file");
    std::filesystem::create_directory_symlink(folder.path() / "sub", folder.path() / "to-sub");
    // The target does not exist. The link must still be found, because it is the link itself that
    // is reported.
    std::filesystem::create_symlink(folder.path() / "gone", folder.path() / "to-nothing");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        DWORD attributes;
    };
    // Attributes are compared whole, not masked, so an extra bit fails too. A link to a folder
    // carries both the link and the directory bit, while a link to a file or to nothing has the
    // link bit alone.
    const Case cases[] = {
        {"file.txt", FILE_ATTRIBUTE_NORMAL},
        {"sub", FILE_ATTRIBUTE_DIRECTORY},
        {"to-file", FILE_ATTRIBUTE_REPARSE_POINT},
        {"to-sub", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
        {"to-nothing", FILE_ATTRIBUTE_REPARSE_POINT},
        {"pipe", FILE_ATTRIBUTE_DEVICE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileAttributesA((folder / c.name).c_str()), c.attributes) << c.name;
}

}  // namespace
