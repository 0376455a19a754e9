// Libraries by name over the built-in ones a host registers, and the version the layer reports.
#include "platform/libraries.h"

#include <gtest/gtest.h>
#include <winapi.h>

namespace {

// Checks loading libraries by name, looking up their entries and counting their loads, along with
// the reported system version. Answer is the single entry of the library a test registers, and its
// 42 shows that the pointer from GetProcAddress can really be called. Registered libraries and the
// reported version belong to the whole process, so the fixture clears the libraries on both sides
// of a test and resets the version after it.
INT_PTR WINAPI Answer() {
    return 42;
}

class Libraries : public ::testing::Test {
  protected:
    void SetUp() override { platform::ForgetLibraries(); }
    void TearDown() override {
        platform::ForgetLibraries();
        platform::ResetReportedVersion();
    }
};

TEST_F(Libraries, ANameNobodyRegisteredIsNotFound) {
    for (const char* name : {"MPR.DLL", "PASSWORD.CPL", "kernel32.dll", ""}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_NE(GetLastError(), 0u) << name;
    }
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("MPR.DLL"), nullptr);
    // The loop above accepts any nonzero error, but a plain name that is not registered must give
    // exactly this one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(Libraries, ARegisteredLibraryIsFoundWithoutCaseOrFolderAndCountsItsLoads) {
    platform::RegisterLibrary("PASSWORD.CPL", {{"VerifyScreenSavePwd", &Answer}});
    HMODULE first = LoadLibraryA("password.cpl");
    HMODULE second = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\Password.Cpl");
    ASSERT_NE(first, nullptr);
    // Case and folder are ignored, so both spellings reach the same library: one handle, with a
    // load count of 2.
    EXPECT_EQ(second, first);
    EXPECT_EQ(platform::LibraryLoadCount("PASSWORD.CPL"), 2);

    EXPECT_EQ(GetProcAddress(first, "VerifyScreenSavePwd"), &Answer);
    EXPECT_EQ(GetProcAddress(first, "VerifyScreenSavePwd")(), 42);
    // Entry names are exact.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "verifyscreensavepwd"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(first, nullptr), nullptr);

    EXPECT_TRUE(FreeLibrary(first));
    // One of the two loads is still open, so the shared handle must go on working.
    EXPECT_NE(GetProcAddress(second, "VerifyScreenSavePwd"), nullptr);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(platform::LibraryLoadCount("PASSWORD.CPL"), 0);
    // Freed as often as loaded: the handle is no longer a library.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetProcAddress(first, "VerifyScreenSavePwd"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(Libraries, TheVersionIsOfTheNtFamilyUnlessATestSaysOtherwise) {
    // The top bit of the version is clear on the NT family and set on the Windows 95 line; the low
    // byte holds the major version.
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
    EXPECT_GE(GetVersion() & 0xFFu, 4u);
    platform::SetReportedVersion(0xC0000004u);
    EXPECT_NE(GetVersion() & 0x80000000u, 0u);
    platform::ResetReportedVersion();
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
}

}  // namespace
