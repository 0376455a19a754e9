#include "engine/base/clock.h"

#include <winapi.h>

#include "engine/base/base_state.h"

uint32_t& SceneTicks = Base.clock.sceneTicks;
uint16_t& WalkStepDelay = Base.clock.walkStepDelay;
uint16_t& StoryIdleCountdown = Base.clock.storyIdleCountdown;
uint16_t& BreakerDelay = Base.clock.breakerDelay;
uint16_t& WaveDelay = Base.clock.waveDelay;

namespace {

using TickSlot = BaseState::TickSlot;
using TickScheduler = BaseState::TickScheduler;

// Whether a time is not later than now, on a millisecond clock that wraps after 49.7 days.
bool IsDue(uint32_t due, uint32_t now) {
    return static_cast<int32_t>(due - now) <= 0;
}

void CountDown(uint16_t& counter) {
    if (counter != 0) --counter;
}

}  // namespace

int16_t TickStart(int16_t rate) {
    TickScheduler& scheduler = Base.scheduler;
    if (scheduler.basePeriod != 0) return 0;
    // rate x 18 ticks per second; a rate that gives no whole millisecond would never stop
    // calling, and rate 0 would divide by zero.
    if (rate < 1) return 0;
    int period = 1000 / (rate * 18);
    if (period < 1) return 0;
    scheduler = TickScheduler{};
    scheduler.basePeriod = static_cast<int16_t>(period);
    scheduler.resyncPending = true;
    scheduler.baseTime = timeGetTime();
    return 1;
}

void TickStop() {
    Base.scheduler = TickScheduler{};
}

int16_t TickAdd(TickCallback callback, int16_t multiple) {
    TickScheduler& scheduler = Base.scheduler;
    if (scheduler.basePeriod == 0 || !callback || multiple <= 0) return 0;
    for (TickSlot& slot : scheduler.slots) {
        if (slot.callback) continue;
        slot.callback = callback;
        slot.period = static_cast<uint32_t>(multiple) * static_cast<uint32_t>(scheduler.basePeriod);
        slot.nextDue = timeGetTime();
        return 1;
    }
    return 0;
}

void TickRemove(int16_t slot) {
    if (slot < 1 || slot > TickScheduler::kRemovableSlots) return;
    Base.scheduler.slots[static_cast<size_t>(slot - 1)] = TickSlot{};
}

void TickRun() {
    TickScheduler& scheduler = Base.scheduler;
    if (scheduler.basePeriod == 0) return;
    uint32_t now = timeGetTime();
    if (scheduler.resyncPending) {
        for (TickSlot& slot : scheduler.slots)
            if (slot.callback) slot.nextDue = now;
        scheduler.baseTime = now;
        scheduler.resyncPending = false;
        return;
    }
    for (TickSlot& slot : scheduler.slots) {
        // A slot that fell behind is called once for every period that passed. The callback
        // may stop the scheduler or free its own slot, which ends the catching up.
        while (slot.callback && IsDue(slot.nextDue, now)) {
            slot.nextDue += slot.period;
            slot.callback();
        }
        if (scheduler.basePeriod == 0) return;
    }
    // The base time moves on in whole base periods until it is not earlier than now.
    if (!IsDue(scheduler.baseTime, now)) return;
    uint32_t period = static_cast<uint32_t>(scheduler.basePeriod);
    uint32_t behind = now - scheduler.baseTime;
    scheduler.baseTime += (behind + period - 1) / period * period;
}

void OnSceneTick() {
    BaseState::SceneClock& clock = Base.clock;
    ++clock.sceneTicks;
    CountDown(clock.walkStepDelay);
    CountDown(clock.storyIdleCountdown);
    CountDown(clock.breakerDelay);
    CountDown(clock.waveDelay);
}

int16_t TickBasePeriod() {
    return Base.scheduler.basePeriod;
}

uint32_t TickBaseTime() {
    return Base.scheduler.baseTime;
}
