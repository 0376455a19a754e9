// The engine's scene clock and its tick scheduler.
//
// Every duration in the scripts and the story is counted in SceneTicks, one tick every 16 ms
// (62.5 per second). The window's frame timer only paces the frames; the run loop keeps calling
// TickRun, which calls each registered callback once per elapsed period, catching up one period
// at a time after a slow frame, so the scene clock keeps pace with real time.
#pragma once

#include <cstdint>

using TickCallback = void (*)();

// The scene clock: unsigned 32-bit, starts at 0, advanced by OnSceneTick. (This and the counters
// below are the fields of Base.clock, base_state.h, under the names every layer knows.)
extern uint32_t& SceneTicks;

// Countdown counters that OnSceneTick runs down by 1 per scene tick until they reach 0. Each
// belongs to the subsystem named beside it, which sets it and reads it; the clock only counts.
extern uint16_t& WalkStepDelay;       // walking layer: ticks until the next walking frame
extern uint16_t& StoryIdleCountdown;  // story: ticks left for an idle scene
extern uint16_t& BreakerDelay;        // island effects: ticks until the breakers change phase
extern uint16_t& WaveDelay;           // island effects: ticks until the waves move

// Starts the scheduler with base period 1000 / (rate x 18) ms (rate 13: 4 ms). Returns 1, or 0
// when it is already running or the rate gives no period (rate below 1 or above 55).
int16_t TickStart(int16_t rate);

// Clears every slot and stops.
void TickStop();

// Registers a callback with period multiple x base period, first due now. Returns 1, or 0 when
// stopped, the callback is missing, multiple is not positive, or all five slots are taken.
int16_t TickAdd(TickCallback callback, int16_t multiple);

// Frees slot 1 to 4 (slots count from 1 in registration order); other numbers are ignored.
void TickRemove(int16_t slot);

// Calls every callback that is due, as many times as its periods have passed. The first run
// after TickStart only aligns the slots to the current time.
void TickRun();

// The scene clock's callback (registered with multiple 4): SceneTicks + 1, and every countdown
// above that is not 0 goes down by 1.
void OnSceneTick();

// The scheduler's base period in ms; 0 while stopped.
int16_t TickBasePeriod();
// The scheduler's base time (ms of system time), for tests.
uint32_t TickBaseTime();
