// Time, global memory, environment: the kernel services besides files, as the programs use them.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>
#include <string>

namespace {

// These tests pin down what callers may rely on from the memory, clock and environment calls of
// the Windows API. Each test carries its own setup: blocks are allocated, locked, used and freed
// within one test, and clock readings are compared as differences or as dates taken close
// together. The environment tests go through the process's own variables, so the one that sets a
// value also removes it.
TEST(MemoryContract, MoveableBlocksLockZeroAndGrow) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1000);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GlobalSize(mem), 1000u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(mem));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(GlobalHandle(bytes), mem);
    // The pattern differs from zero, so after the block grows, bytes that were kept can be told
    // from bytes newly cleared.
    std::memset(bytes, 0x5A, 1000);
    GlobalUnlock(mem);

    // Growing may return another handle and move the bytes, so from here on only the new handle
    // and a fresh lock are used. Bytes 0 to 999 must keep the pattern, and bytes 1000 to 69999
    // must be zero.
    HGLOBAL grown = GlobalReAlloc(mem, 70000, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(GlobalSize(grown), 70000u);
    bytes = static_cast<unsigned char*>(GlobalLock(grown));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], 0x5A) << i;
    for (int i = 1000; i < 70000; ++i) ASSERT_EQ(bytes[i], 0) << i;
    GlobalUnlock(grown);
    // Null means success here; a failed free returns the handle itself.
    EXPECT_EQ(GlobalFree(grown), nullptr);
}

TEST(MemoryContract, FixedBlockHandleIsItsAddress) {
    HGLOBAL mem = GlobalAlloc(GPTR, 64);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GlobalLock(mem), static_cast<LPVOID>(mem));
    EXPECT_EQ(static_cast<unsigned char*>(mem)[63], 0);
    EXPECT_EQ(GlobalHandle(mem), mem);
    EXPECT_EQ(GlobalSize(mem), 64u);
    GlobalUnlock(mem);
    EXPECT_EQ(GlobalFree(mem), nullptr);

    HLOCAL local = LocalAlloc(LPTR, 16);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(local)[15], 0);
    EXPECT_EQ(LocalFree(local), nullptr);
}

TEST(MemoryContract, FreeMemoryIsReported) {
    EXPECT_GT(GetFreeSpace(0), 0u);
    EXPECT_GT(GetFreeSpace(GMEM_NOT_BANKED), 0u);
    MEMORYSTATUS status;
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    EXPECT_GT(status.dwAvailPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
}

// The two structures count differently: March 2024 is year 2024, month 3 in the first, but 124 and
// 2 in the second. Weekdays start at Sunday as 0 in both.
bool SameDate(const SYSTEMTIME& a, const struct tm& b) {
    return a.wYear == b.tm_year + 1900 && a.wMonth == b.tm_mon + 1 && a.wDay == b.tm_mday &&
           a.wDayOfWeek == b.tm_wday;
}

TEST(TimeContract, ClockAndCalendarAreConsistent) {
    DWORD first = GetTickCount();
    DWORD multimedia = timeGetTime();
    Sleep(40);
    // The tick count may move in steps of a timer interrupt (about 16 ms), so it is only held to
    // having moved at all; the multimedia clock is held to the time slept.
    EXPECT_GE(GetTickCount() - first, 1u);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x18 is still
    // 40. The limit of 30 leaves 10 ms of slack under the sleep.
    EXPECT_GE(timeGetTime() - multimedia, 30u);

    SYSTEMTIME before;
    GetLocalTime(&before);
    time_t now = win_time(nullptr);
    struct tm broken = *win_localtime(&now);
    SYSTEMTIME after;
    GetLocalTime(&after);
    EXPECT_GE(before.wYear, 2000);
    EXPECT_GE(before.wMonth, 1);
    EXPECT_LE(before.wMonth, 12);
    EXPECT_LE(before.wHour, 23);
    // The runtime's time of day names the same date (midnight may pass in between).
    EXPECT_TRUE(SameDate(before, broken) || SameDate(after, broken));
}

TEST(EnvironmentContract, SetGetAndRemove) {
    ASSERT_TRUE(SetEnvironmentVariableA("TIDE_CONTRACT_VALUE", "island"));
    char buffer[32];
    EXPECT_EQ(GetEnvironmentVariableA("TIDE_CONTRACT_VALUE", buffer, sizeof buffer), 6u);
    EXPECT_STREQ(buffer, "island");
    char small[3];
    // When the buffer is too small, the result is the size needed with the terminator, 6 + 1 = 7;
    // on success it is the length without it.
    EXPECT_EQ(GetEnvironmentVariableA("TIDE_CONTRACT_VALUE", small, sizeof small), 7u);
    ASSERT_TRUE(SetEnvironmentVariableA("TIDE_CONTRACT_VALUE", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("TIDE_CONTRACT_VALUE", buffer, sizeof buffer), 0u);
    // A result of 0 could also mean an empty value, so the error code is what shows that the
    // variable is gone.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(EnvironmentContract, WindowsAndTempFoldersAreSet) {
    char buffer[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("WINDIR", buffer, sizeof buffer);
    EXPECT_GT(n, 0u);
    // A result at or above the buffer size would mean that the value did not fit.
    EXPECT_LT(n, sizeof buffer);
    n = GetEnvironmentVariableA("TEMP", buffer, sizeof buffer);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, sizeof buffer);
}

}  // namespace
