// The platform's one clock. Every time service of the layer (tick counts, local time, timers,
// waits) reads it, so a test or the headless device can switch it to virtual time and jump.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Milliseconds since the clock began (process start, or the last switch to virtual time).
uint64_t ClockNowMs();

// Switches to virtual time (on) or back to the host's real time (off). Virtual time starts at the
// current reading and moves only through ClockAdvance / ClockSleepUntil.
void ClockSetVirtual(bool on);
bool ClockIsVirtual();

// Moves virtual time forward by ms; ignored on the real clock.
void ClockAdvance(uint64_t ms);

// Waits until ClockNowMs() >= ms: real time sleeps, virtual time jumps there at once.
void ClockSleepUntil(uint64_t ms);

// Sets the local wall-clock time that corresponds to the current reading (virtual clock only);
// GetLocalTime and time() then go on from there as the clock advances.
void ClockSetLocalTime(int year, int month, int day, int hour, int minute, int second);

// Seconds since 1970 in local time as the clock sees it (real or virtual).
int64_t ClockLocalEpochSeconds();

// What time() answers: seconds since 1970. On the real clock the host's UTC time; on the
// virtual clock the virtual local time (virtual time has no time zone).
int64_t ClockEpochSeconds();

// Breaks a ClockEpochSeconds() value into local calendar time; false when it is out of range.
bool ClockBreakDown(int64_t epochSeconds, std::tm* out);

}  // namespace platform
