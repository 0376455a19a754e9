// The base layer's process-wide state in one record, and the one reset that puts it back.
//
// The clock's counters keep their own names (SceneTicks, WalkStepDelay, ...: see clock.h), which
// are other names of the fields here; the settings keep theirs (Settings, settings.h). The small
// block pool is not in the record: its blocks belong to the layers that took them, and each of
// those gives its blocks back in its own reset.
#pragma once

#include <winapi.h>

#include <array>
#include <cstdint>

#include "engine/base/clock.h"
#include "engine/base/memory_blocks.h"
#include "engine/base/sounds.h"
#include "engine/base/trace.h"

struct BaseState {
    // The scene clock and the countdowns that OnSceneTick runs down.
    struct SceneClock {
        uint32_t sceneTicks = 0;
        uint16_t walkStepDelay = 0;
        uint16_t storyIdleCountdown = 0;
        uint16_t breakerDelay = 0;
        uint16_t waveDelay = 0;
    };

    struct TickSlot {
        TickCallback callback = nullptr;  // none: the slot is free
        uint32_t period = 0;              // ms
        uint32_t nextDue = 0;             // ms of system time
    };

    struct TickScheduler {
        static constexpr int kSlots = 5;
        // TickRemove frees only the first four; the fifth stays until TickStop.
        static constexpr int kRemovableSlots = 4;
        int16_t basePeriod = 0;  // ms; 0 while stopped
        bool resyncPending = true;
        uint32_t baseTime = 0;
        std::array<TickSlot, kSlots> slots{};
    };

    // The additive generator: table[k] += table[j], then j and k move on.
    struct RandomGenerator {
        static constexpr int kTableWords = 56;
        static constexpr std::array<uint16_t, kTableWords> kInitialTable = {
            56611, 38195, 62413, 19394, 63458, 41695, 43632, 24746, 5195,  35144, 6442,  27405,
            40459, 64497, 34311, 18013, 60148, 27133, 27716, 6951,  56177, 58255, 43956, 56391,
            4062,  19854, 64637, 36152, 22856, 58223, 43554, 12070, 17402, 46501, 8427,  60805,
            62915, 33183, 11676, 45677, 59691, 38869, 15777, 35309, 58356, 29877, 44,    54111,
            15112, 3573,  62078, 49776, 9609,  11915, 25426, 55853};
        std::array<uint16_t, kTableWords> table = kInitialTable;
        int j = 24;
        int k = 55;
    };

    struct SoundSlot {
        HGLOBAL resource = nullptr;
        const void* data = nullptr;
    };

    // Sound n is slot n - 1.
    struct SoundTable {
        bool on = false;
        std::array<SoundSlot, kSoundCount> slots{};
    };

    struct HeapLimits {
        uint32_t bigLimit = 0;                    // largest large block that may be had; 0: none
        uint32_t smallCapacity = kSmallHeapSize;  // what the small pool may give in all
    };

    // What the settings file turned out to be. A file that exists but cannot be used (a folder, a
    // link to nothing, unreadable, not writable, too large) is left as it is: the values in memory
    // are not written over it at exit.
    struct SettingsFile {
        bool writeRefused = false;  // the write at exit is skipped
        bool reported = false;      // the reason was said on standard error (once a run)
    };

    SceneClock clock;
    TickScheduler scheduler;
    RandomGenerator random;
    SoundTable sounds;
    HeapLimits heap;
    SettingsFile settingsFile;
    void (*inputPumpHook)() = nullptr;
    TraceSink traceSink = nullptr;
};

extern BaseState Base;

// Stops the scheduler, zeroes the clock, empties the sound table, restarts the random generator,
// removes the hooks, the trace sink and the heap limits, and puts the settings record back to the
// engine defaults. Touches no other layer.
void ResetBaseState();
