/*
 * Keeps one shared clock state that answers either with elapsed steady time or with a counter
 * moved by hand. Readings are milliseconds; calendar time in virtual mode is derived from them
 * through a base pair, a local second count and the reading at which it held. Switching to virtual
 * time fills that pair from the host, and ClockSetLocalTime can replace it afterwards, so the
 * switch must come first.
 */
#include "kernel/host_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct ClockState {
    SteadyClock::time_point realStart = SteadyClock::now();
    bool isVirtual = false;
    uint64_t virtualNow = 0;
    // Local wall time (seconds since 1970, local) at reading `localBaseMs`.
    bool localSet = false;
    int64_t localBaseSeconds = 0;
    uint64_t localBaseMs = 0;
};

ClockState& State() {
    static ClockState state;
    return state;
}

uint64_t RealNowMs() {
    auto elapsed = SteadyClock::now() - State().realStart;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int64_t HostLocalEpochSeconds() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Adding the zone offset yields a count that reads as local time when broken down as UTC.
    return static_cast<int64_t>(now) + local.tm_gmtoff;
}

}  // namespace

uint64_t ClockNowMs() {
    return State().isVirtual ? State().virtualNow : RealNowMs();
}

void ClockSetVirtual(bool on) {
    ClockState& s = State();
    if (on == s.isVirtual) return;
    if (on) {
        // Starting from the real reading keeps time from jumping at the switch.
        s.virtualNow = RealNowMs();
        if (!s.localSet) {
            s.localBaseSeconds = HostLocalEpochSeconds();
            s.localBaseMs = s.virtualNow;
        }
    } else {
        s.localSet = false;
    }
    s.isVirtual = on;
}

bool ClockIsVirtual() {
    return State().isVirtual;
}

void ClockAdvance(uint64_t ms) {
    if (State().isVirtual) State().virtualNow += ms;
}

void ClockSleepUntil(uint64_t ms) {
    ClockState& s = State();
    if (s.isVirtual) {
        if (ms > s.virtualNow) s.virtualNow = ms;
        return;
    }
    uint64_t now = RealNowMs();
    if (ms > now) std::this_thread::sleep_for(std::chrono::milliseconds(ms - now));
}

void ClockSetLocalTime(int year, int month, int day, int hour, int minute, int second) {
    ClockState& s = State();
    if (!s.isVirtual) return;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm applies no time zone, so ClockBreakDown, which uses gmtime_r in virtual mode, gives
    // the same fields back.
    s.localBaseSeconds = static_cast<int64_t>(timegm(&t));
    s.localBaseMs = s.virtualNow;
    s.localSet = true;
}

int64_t ClockLocalEpochSeconds() {
    ClockState& s = State();
    if (!s.isVirtual) return HostLocalEpochSeconds();
    // Only whole seconds count: with a base reading of 500, a reading of 2499 adds 1 second.
    return s.localBaseSeconds + static_cast<int64_t>((s.virtualNow - s.localBaseMs) / 1000);
}

int64_t ClockEpochSeconds() {
    if (!State().isVirtual) return static_cast<int64_t>(std::time(nullptr));
    return ClockLocalEpochSeconds();
}

bool ClockBreakDown(int64_t epochSeconds, std::tm* out) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    // Catches a value that a narrower time_t cannot hold.
    if (static_cast<int64_t>(t) != epochSeconds) return false;
    if (State().isVirtual) return gmtime_r(&t, out) != nullptr;
    return localtime_r(&t, out) != nullptr;
}

}  // namespace platform
