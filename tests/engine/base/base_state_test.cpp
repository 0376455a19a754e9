// The base layer's one reset.
#include "engine/base/base_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/clock.h"
#include "engine/base/hooks.h"
#include "engine/base/memory_blocks.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/base/sounds.h"
#include "engine/base/trace.h"
#include "platform/kernel/host_clock.h"

namespace {

// Checks that ResetBaseState puts the base layer's shared state back to its start, yet leaves
// small-heap blocks already handed out alone. The first test disturbs the scheduler, counters,
// random sequence, sound, hooks, heap limits and settings, resets, then probes them through the
// public calls. The second holds a block across a reset and reads it back.
int g_pumps = 0;
int g_ticks = 0;

TEST(BaseState, OneResetReturnsEveryPartOfTheLayerToItsStart) {
    platform::ClockSetVirtual(true);
    ResetBaseState();
    const uint16_t firstWord = RandomWord();
    ResetBaseState();

    // Move every part away from its start.
    ASSERT_EQ(TickStart(13), 1);
    ASSERT_EQ(TickAdd([] { ++g_ticks; }, 4), 1);
    SceneTicks = 77;
    WalkStepDelay = 1;
    StoryIdleCountdown = 2;
    BreakerDelay = 3;
    WaveDelay = 4;
    for (int i = 0; i < 10; ++i) RandomWord();
    LoadSoundsSwitched(true);
    SetInputPumpHook([] { ++g_pumps; });
    SetTraceSink([](const char*) {});
    // Both limits lie below the 1024 bytes requested after the reset, so those allocations succeed
    // only once the limits are lifted.
    BigHeapSetLimit(16);
    SmallHeapSetCapacity(64);
    Settings.clouds = 0;
    std::strcpy(Settings.password, "x");

    ResetBaseState();

    EXPECT_EQ(TickBasePeriod(), 0);
    EXPECT_EQ(TickAdd([] { ++g_ticks; }, 4), 0) << "the scheduler is stopped";
    EXPECT_EQ(SceneTicks, 0u);
    EXPECT_EQ(WalkStepDelay + StoryIdleCountdown + BreakerDelay + WaveDelay, 0);
    EXPECT_EQ(RandomWord(), firstWord);
    EXPECT_FALSE(Base.sounds.on);
    // Zeroed just before the call, so a nonzero count can only come from the hook installed above.
    g_pumps = 0;
    InputPump();
    EXPECT_EQ(g_pumps, 0);
    EXPECT_FALSE(TraceEnabled());
    void* big = BigAlloc(1024, 0);
    EXPECT_NE(big, nullptr);
    BigFree(big);
    void* small = SmallAlloc(1024);
    EXPECT_NE(small, nullptr);
    SmallFree(small);
    EXPECT_EQ(Settings.clouds, 1);
    EXPECT_STREQ(Settings.password, "");
    platform::ClockSetVirtual(false);
}

TEST(BaseState, SmallBlocksGivenOutOutliveTheReset) {
    // They belong to the layers that took them; each frees its own.
    ResetBaseState();
    const uint32_t before = SmallHeapInUse();
    void* block = SmallAlloc(100);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, 100);
    ResetBaseState();
    // Greater rather than exactly 100 more, because block headers take pool space too.
    EXPECT_GT(SmallHeapInUse(), before);
    EXPECT_EQ(static_cast<unsigned char*>(block)[99], 0xA5);
    SmallFree(block);
    EXPECT_EQ(SmallHeapInUse(), before);
}

}  // namespace
