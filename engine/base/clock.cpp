#include "engine/base/clock.h"

#include <winapi.h>

uint32_t SceneTicks = 0;
uint16_t WalkStepDelay = 0;
uint16_t StoryIdleCountdown = 0;
uint16_t BreakerDelay = 0;
uint16_t WaveDelay = 0;

namespace {

constexpr int kTickSlots = 5;

struct TickSlot {
    TickCallback callback = nullptr;  // none: the slot is free
    uint32_t period = 0;              // ms
    uint32_t nextDue = 0;             // ms of system time
};

struct TickScheduler {
    int16_t basePeriod = 0;  // ms; 0 while stopped
    bool resyncPending = true;
    uint32_t baseTime = 0;
    TickSlot slots[kTickSlots];
};

TickScheduler g_scheduler;

// Whether a time is not later than now, on a millisecond clock that wraps after 49.7 days.
bool IsDue(uint32_t due, uint32_t now) {
    return static_cast<int32_t>(due - now) <= 0;
}

void CountDown(uint16_t& counter) {
    if (counter != 0) --counter;
}

}  // namespace

int16_t TickStart(int16_t rate) {
    if (g_scheduler.basePeriod != 0) return 0;
    // rate x 18 ticks per second; a rate that gives no whole millisecond would never stop
    // calling, and rate 0 would divide by zero.
    if (rate < 1) return 0;
    int period = 1000 / (rate * 18);
    if (period < 1) return 0;
    g_scheduler = TickScheduler{};
    g_scheduler.basePeriod = static_cast<int16_t>(period);
    g_scheduler.resyncPending = true;
    g_scheduler.baseTime = timeGetTime();
    return 1;
}

void TickStop() {
    g_scheduler = TickScheduler{};
}

int16_t TickAdd(TickCallback callback, int16_t multiple) {
    if (g_scheduler.basePeriod == 0 || !callback || multiple <= 0) return 0;
    for (TickSlot& slot : g_scheduler.slots) {
        if (slot.callback) continue;
        slot.callback = callback;
        slot.period =
            static_cast<uint32_t>(multiple) * static_cast<uint32_t>(g_scheduler.basePeriod);
        slot.nextDue = timeGetTime();
        return 1;
    }
    return 0;
}

void TickRemove(int16_t slot) {
    if (slot < 1 || slot > 4) return;
    g_scheduler.slots[slot - 1] = TickSlot{};
}

void TickRun() {
    if (g_scheduler.basePeriod == 0) return;
    uint32_t now = timeGetTime();
    if (g_scheduler.resyncPending) {
        for (TickSlot& slot : g_scheduler.slots)
            if (slot.callback) slot.nextDue = now;
        g_scheduler.baseTime = now;
        g_scheduler.resyncPending = false;
        return;
    }
    for (TickSlot& slot : g_scheduler.slots) {
        // A slot that fell behind is called once for every period that passed. The callback
        // may stop the scheduler or free its own slot, which ends the catching up.
        while (slot.callback && IsDue(slot.nextDue, now)) {
            slot.nextDue += slot.period;
            slot.callback();
        }
        if (g_scheduler.basePeriod == 0) return;
    }
    // The base time moves on in whole base periods until it is not earlier than now.
    if (!IsDue(g_scheduler.baseTime, now)) return;
    uint32_t period = static_cast<uint32_t>(g_scheduler.basePeriod);
    uint32_t behind = now - g_scheduler.baseTime;
    g_scheduler.baseTime += (behind + period - 1) / period * period;
}

void OnSceneTick() {
    ++SceneTicks;
    CountDown(WalkStepDelay);
    CountDown(StoryIdleCountdown);
    CountDown(BreakerDelay);
    CountDown(WaveDelay);
}

int16_t TickBasePeriod() {
    return g_scheduler.basePeriod;
}

uint32_t TickBaseTime() {
    return g_scheduler.baseTime;
}
