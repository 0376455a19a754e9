// The virtual clock behind every time service, and the free-memory override.
#include <gtest/gtest.h>
#include <winapi.h>

#include "platform/kernel/host_clock.h"
#include "platform/kernel/host_memory.h"

namespace {

// Drives the clock and memory services through the Windows calls a program would make, with the
// platform hooks setting up each situation. The clock fixture turns virtual time on before a test
// and off after it, so later tests do not inherit a stopped clock. While it is on, tick counts,
// calendar and C time read one shared clock, which ClockAdvance and Sleep move forward. The
// free-memory override and the count of live blocks also outlast a test, so the tests below clear
// the override with 0 and free what they allocate.
class VirtualClockTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::ClockSetVirtual(true); }
    void TearDown() override { platform::ClockSetVirtual(false); }
};

TEST_F(VirtualClockTest, TickCountsMoveOnlyWithTheClock) {
    DWORD tick = GetTickCount();
    DWORD multimedia = timeGetTime();
    EXPECT_EQ(GetTickCount(), tick);
    platform::ClockAdvance(100);
    // Only differences are compared, since the starting count is arbitrary. Unsigned subtraction
    // stays right even if the counter wraps between the two readings.
    EXPECT_EQ(GetTickCount() - tick, 100u);
    EXPECT_EQ(timeGetTime() - multimedia, 100u);
    Sleep(250);  // a jump, not a wait
    EXPECT_EQ(GetTickCount() - tick, 350u);
}

TEST_F(VirtualClockTest, CalendarFollowsTheSetLocalTime) {
    platform::ClockSetLocalTime(2024, 12, 31, 23, 59, 58);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 31);
    EXPECT_EQ(st.wHour, 23);
    EXPECT_EQ(st.wMinute, 59);
    EXPECT_EQ(st.wSecond, 58);
    EXPECT_EQ(st.wDayOfWeek, 2);  // a Tuesday

    // 23:59:58 plus 2500 ms is half a second past midnight, so the carry runs through minute,
    // hour, day, month and year. The second reads 0 because the half is dropped, not rounded up.
    platform::ClockAdvance(2500);
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2025);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wSecond, 0);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wDay, 1);  // virtual time has no time zone

    time_t now = win_time(nullptr);
    const struct tm* t = win_localtime(&now);
    ASSERT_NE(t, nullptr);
    // tm_year counts from 1900 and tm_mon from 0, so January 2025 reads as 125 and 0.
    EXPECT_EQ(t->tm_year, 125);
    EXPECT_EQ(t->tm_mon, 0);
    EXPECT_EQ(t->tm_mday, 1);
    EXPECT_EQ(t->tm_sec, 0);
    platform::ClockAdvance(1000);
    EXPECT_EQ(win_time(nullptr), now + 1);
}

TEST(FreeMemory, OverrideIsWhatBothQueriesReport) {
    platform::SetFreeMemoryOverride(3000000);
    EXPECT_EQ(GetFreeSpace(0), 3000000u);
    EXPECT_EQ(GetFreeSpace(GMEM_NOT_BANKED), 3000000u);
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwAvailPhys, 3000000u);

    // Figures beyond 32 bits are clamped, never wrapped to a small number.
    platform::SetFreeMemoryOverride(0x1'2345'6789ULL);
    // Keeping just the low 32 bits would have given 0x23456789.
    EXPECT_EQ(GetFreeSpace(0), 0xFFFFFFFFu);

    platform::SetFreeMemoryOverride(0);
    // Zero switches the override off; it does not mean that no memory is free.
    EXPECT_GT(GetFreeSpace(0), 0u);
    EXPECT_NE(GetFreeSpace(0), 3000000u);
}

TEST(GlobalMemory, UnknownHandlesFailCleanly) {
    int before = platform::LiveGlobalBlocks();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 10);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(platform::LiveGlobalBlocks(), before + 1);
    EXPECT_EQ(GlobalFree(mem), nullptr);
    EXPECT_EQ(platform::LiveGlobalBlocks(), before);

    // Freed twice, or never allocated: no crash, the handle comes back as the failure.
    EXPECT_EQ(GlobalFree(mem), mem);
    int local = 0;
    HGLOBAL bogus = static_cast<HGLOBAL>(&local);
    EXPECT_EQ(GlobalLock(bogus), nullptr);
    EXPECT_EQ(GlobalSize(bogus), 0u);
    EXPECT_EQ(GlobalReAlloc(bogus, 20, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, LockedOrFixedBlocksMoveOnlyWhenAllowed) {
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);  // would have to move
    EXPECT_EQ(GlobalReAlloc(fixed, 8, 0), fixed);          // shrinking stays in place
    EXPECT_EQ(GlobalSize(fixed), 8u);
    HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    // GMEM_MOVEABLE in the reallocation only permits a move. The block is still fixed, so its
    // handle is its address and locking returns the same value.
    EXPECT_EQ(GlobalLock(moved), static_cast<LPVOID>(moved));
    EXPECT_EQ(GlobalFree(moved), nullptr);

    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(GlobalLock(moveable), nullptr);
    EXPECT_EQ(GlobalReAlloc(moveable, 1 << 20, 0), nullptr);  // locked: its address is in use
    // GlobalUnlock returns FALSE once the lock count reaches zero, so FALSE is the success here.
    EXPECT_TRUE(GlobalUnlock(moveable) == FALSE);
    // Unlocked, the block may move without the flag, and the handle stays the same because only
    // the memory behind it moves.
    EXPECT_EQ(GlobalReAlloc(moveable, 1 << 20, 0), moveable);
    EXPECT_EQ(GlobalSize(moveable), static_cast<SIZE_T>(1 << 20));
    EXPECT_EQ(GlobalFree(moveable), nullptr);
}

}  // namespace
