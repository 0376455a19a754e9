// Current drive and folder, file streams and file names, as the programs rely on them.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>
#include <string>

#include "test_folder.h"

namespace {

// Changes the current folder for one test and puts the old one back.
class CurrentFolderTest : public ::testing::Test {
  protected:
    // Folder and drive are saved separately, because a test may change either one.
    void SetUp() override {
        ASSERT_NE(_getcwd(saved_, sizeof saved_), nullptr);
        savedDrive_ = _getdrive();
    }
    void TearDown() override {
        // Both calls are needed: _chdir with a drive letter sets the folder of that drive but does
        // not make the drive current.
        _chdrive(savedDrive_);
        _chdir(saved_);
    }
    // A member outlives TearDown, so the process has already left this folder when it is
    // destroyed.
    TestFolder folder_;

  private:
    char saved_[1024] = "";
    int savedDrive_ = 0;
};

TEST_F(CurrentFolderTest, CurrentFolderHasDriveForm) {
    ASSERT_EQ(_chdir(folder_.path().string().c_str()), 0);
    char cwd[1024];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_GE(std::strlen(cwd), 3u);
    EXPECT_GE(cwd[0], 'A');
    EXPECT_LE(cwd[0], 'Z');
    EXPECT_EQ(cwd[1], ':');
    EXPECT_EQ(cwd[2], '\\');
    // Drives count from 1 for A, so C: gives 3.
    EXPECT_EQ(_getdrive(), cwd[0] - 'A' + 1);

    char other[1024];
    DWORD n = GetCurrentDirectoryA(sizeof other, other);
    // On success the length comes back without the terminator. The failure below returns one more
    // than that, which is how a caller tells the two apart.
    EXPECT_EQ(n, std::strlen(cwd));
    EXPECT_STREQ(other, cwd);
    // Too small: nothing copied, the size needed (with the terminator) is returned.
    char tiny[3];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), std::strlen(cwd) + 1);
    EXPECT_EQ(_getcwd(tiny, sizeof tiny), nullptr);

    // The folder given back is one the program can go to again.
    ASSERT_EQ(_chdir("\\"), 0);
    // The step to the root just before makes this a real change of folder, not a return to where
    // the process already was.
    ASSERT_EQ(_chdir(cwd), 0);
    ASSERT_NE(_getcwd(other, sizeof other), nullptr);
    EXPECT_STREQ(other, cwd);
    EXPECT_EQ(_chdir((folder_ / "no such folder").c_str()), -1);
}

TEST_F(CurrentFolderTest, RelativeWindowsPathsResolveAgainstTheCurrentFolder) {
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.path().string().c_str()));
    ASSERT_EQ(_mkdir("SUB"), 0);
    FILE* out = win_fopen("SUB\\DATA.BIN", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("abc", out);
    std::fclose(out);
    // Reading by the folder's own path, not by the relative name, shows that the file landed
    // inside the current folder.
    EXPECT_EQ(folder_.Read("SUB/DATA.BIN"), "abc");
    EXPECT_EQ(GetFileAttributesA("SUB") & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // A failed lookup returns a value with every bit set, directory bit included, so this line
    // also fails when the file is not found.
    EXPECT_EQ(GetFileAttributesA("SUB\\DATA.BIN") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // A missing name and a missing folder on its way are told apart.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA("SUB\\NONE.BIN"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA("NODIR\\NONE.BIN"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FilesContract, BinaryStreamsKeepEveryByte) {
    TestFolder folder;
    std::string bytes;
    // Each byte value occurs once, followed by mixed line ends and 0x1A. A stream in text mode
    // could convert CR LF pairs or take 0x1A for the end of the file.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += "\r\n\n\x1a\r";
    std::string path = folder / "bytes.bin";
    FILE* out = win_fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
    FILE* in = win_fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // The buffer has room for 8 bytes more than were written (269 for 261), so bytes added on the
    // way would show up as a longer result. The resize then cuts it to what was really read.
    std::string back(bytes.size() + 8, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), in));
    std::fclose(in);
    EXPECT_EQ(back, bytes);
}

TEST(FilesContract, NamesMatchWithoutCase) {
    TestFolder folder;
    std::filesystem::create_directory(folder.path() / "Data");
    folder.Write("Data/Resource.Map", "index");
    FILE* in = win_fopen((folder / "DATA\\RESOURCE.MAP").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char text[8] = "";
    // Five of the eight zeroed bytes are filled, so the text is still terminated for the
    // comparison below.
    EXPECT_EQ(std::fread(text, 1, 5, in), 5u);
    std::fclose(in);
    EXPECT_STREQ(text, "index");
    EXPECT_NE(GetFileAttributesA((folder / "data\\resource.map").c_str()), INVALID_FILE_ATTRIBUTES);

    // Writing through another spelling changes the file that is there, not a second one.
    FILE* out = win_fopen((folder / "DATA\\resource.MAP").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    std::fclose(out);
    // Opening with "wb" empties the existing file first. Otherwise the old "index" would leave
    // "newex".
    EXPECT_EQ(folder.Read("Data/Resource.Map"), "new");
    // The entries are counted because a host file system that respects case could hold both
    // spellings side by side, and reading the first one would not reveal the second.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "Data")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(FilesContract, DeleteFileRemovesOnlyFiles) {
    TestFolder folder;
    folder.Write("gone.tmp", "x");
    EXPECT_TRUE(DeleteFileA((folder / "GONE.TMP").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "gone.tmp"));
    // The file is already gone, so a second delete has to report failure.
    EXPECT_FALSE(DeleteFileA((folder / "gone.tmp").c_str()));
    // The folder is a valid name that exists, but this call must refuse it and leave it in place.
    EXPECT_FALSE(DeleteFileA(folder.path().string().c_str()));
    EXPECT_TRUE(std::filesystem::exists(folder.path()));
}

TEST(FilesContract, WindowsAndTempFoldersExist) {
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    ASSERT_GT(n, 0u);
    // A result as large as the buffer or larger would mean that the path did not fit, so this has
    // to hold before the text is used.
    ASSERT_LT(n, sizeof windows);
    EXPECT_EQ(n, std::strlen(windows));
    EXPECT_NE(GetFileAttributesA(windows) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    char small[2];
    // With too little room the result is the size needed, terminator included, so it is one more
    // than the length returned above.
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), n + 1);

    char temp[MAX_PATH];
    DWORD t = GetTempPathA(sizeof temp, temp);
    ASSERT_GT(t, 0u);
    ASSERT_LT(t, sizeof temp);
    char last = temp[t - 1];
    // The path ends with a separator so that a program can append a file name directly. Either
    // kind of slash is accepted.
    EXPECT_TRUE(last == '\\' || last == '/');
    EXPECT_NE(GetFileAttributesA(temp) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
