// Tick counts, calendar time and the C runtime's time of day, all from the platform clock.
#include <chrono>
#include <ctime>

#include "kernel/host_clock.h"
#include "win_kernel.h"

namespace {

void FillSystemTime(const std::tm& t, unsigned milliseconds, LPSYSTEMTIME out) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
}

// The calendar time now, in seconds, and the milliseconds into that second.
int64_t NowSeconds(unsigned* milliseconds) {
    if (platform::ClockIsVirtual()) {
        *milliseconds = static_cast<unsigned>(platform::ClockNowMs() % 1000);
        return platform::ClockEpochSeconds();
    }
    auto since = std::chrono::system_clock::now().time_since_epoch();
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    *milliseconds = static_cast<unsigned>(ms % 1000);
    return ms / 1000;
}

}  // namespace

DWORD WINAPI GetTickCount(void) {
    return static_cast<DWORD>(platform::ClockNowMs());
}

DWORD WINAPI timeGetTime(void) {
    return static_cast<DWORD>(platform::ClockNowMs());
}

void WINAPI Sleep(DWORD milliseconds) {
    platform::ClockSleepUntil(platform::ClockNowMs() + milliseconds);
}

void WINAPI GetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    unsigned ms = 0;
    int64_t seconds = NowSeconds(&ms);
    std::tm t{};
    if (!platform::ClockBreakDown(seconds, &t)) t = std::tm{};
    FillSystemTime(t, ms, time);
}

void WINAPI GetSystemTime(LPSYSTEMTIME time) {
    if (!time) return;
    unsigned ms = 0;
    std::time_t now = static_cast<std::time_t>(NowSeconds(&ms));
    // Virtual time has no time zone, so there local and universal time are the same.
    std::tm t{};
    if (!gmtime_r(&now, &t)) t = std::tm{};
    FillSystemTime(t, ms, time);
}

time_t win_time(time_t* out) {
    time_t now = static_cast<time_t>(platform::ClockEpochSeconds());
    if (out) *out = now;
    return now;
}

struct tm* win_localtime(const time_t* t) {
    static thread_local std::tm result;
    if (!t || !platform::ClockBreakDown(static_cast<int64_t>(*t), &result)) return nullptr;
    return &result;
}
