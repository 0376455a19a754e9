// The tick scheduler and the scene clock, on the platform's virtual clock.
#include "engine/base/clock.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include "engine/base/base_state.h"
#include "platform/kernel/host_clock.h"

namespace {

int g_calls = 0;
void CountCall() {
    ++g_calls;
}
void StopFromInside() {
    ++g_calls;
    TickStop();
}

class TickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ClockSetVirtual(true);
        ResetBaseState();
        g_calls = 0;
    }
    void TearDown() override {
        ResetBaseState();
        platform::ClockSetVirtual(false);
    }
    // The run loop's steady state: started, aligned, and run once at the current time.
    void StartSceneClock() {
        ASSERT_EQ(TickStart(13), 1);
        ASSERT_EQ(TickAdd(OnSceneTick, 4), 1);
        TickRun();  // aligns only
        EXPECT_EQ(SceneTicks, 0u);
        TickRun();  // the tick due now
        EXPECT_EQ(SceneTicks, 1u);
    }
};

TEST_F(TickTest, RateThirteenGivesFourMillisecondsAndSixteenPerSceneTick) {
    EXPECT_EQ(TickBasePeriod(), 0);
    StartSceneClock();
    EXPECT_EQ(TickBasePeriod(), 4);
    EXPECT_EQ(TickStart(13), 0);  // already running

    platform::ClockAdvance(15);
    TickRun();
    EXPECT_EQ(SceneTicks, 1u);
    platform::ClockAdvance(1);
    TickRun();
    EXPECT_EQ(SceneTicks, 2u);
}

TEST_F(TickTest, SlowFrameIsCaughtUpTickByTick) {
    StartSceneClock();
    platform::ClockAdvance(100);
    TickRun();
    EXPECT_EQ(SceneTicks, 1u + 6u);  // 100 / 16, rounded down
    // The part period left over is not lost: the next tick is due 12 ms later, not 16.
    platform::ClockAdvance(11);
    TickRun();
    EXPECT_EQ(SceneTicks, 7u);
    platform::ClockAdvance(1);
    TickRun();
    EXPECT_EQ(SceneTicks, 8u);
    // One second of catching up keeps pace with real time.
    platform::ClockAdvance(1000);
    TickRun();
    EXPECT_EQ(SceneTicks, 8u + 62u);
}

TEST_F(TickTest, ClockKeepsCountingAcrossTheMillisecondWrap) {
    uint32_t now = timeGetTime();
    platform::ClockAdvance(0x100000000ULL - now - 40);  // 40 ms before the 32-bit wrap
    StartSceneClock();
    platform::ClockAdvance(160);
    TickRun();
    EXPECT_EQ(SceneTicks, 11u);
}

TEST_F(TickTest, BaseTimeMovesOnInWholePeriodsUntilItIsNotEarlierThanNow) {
    uint32_t start = timeGetTime();
    StartSceneClock();
    EXPECT_EQ(TickBaseTime(), start);  // aligned to the start by the first run
    struct Step {
        uint32_t advance;
        uint32_t expected;  // base time after the run, from the start
    };
    const Step steps[] = {{10, 12}, {2, 12}, {1, 16}, {100, 116}, {0, 116}, {4, 120}};
    uint32_t elapsed = 0;
    for (const Step& s : steps) {
        platform::ClockAdvance(s.advance);
        elapsed += s.advance;
        TickRun();
        EXPECT_EQ(TickBaseTime() - start, s.expected) << "after " << elapsed << " ms";
    }
}

TEST_F(TickTest, AddRefusesWhatCannotRun) {
    EXPECT_EQ(TickAdd(CountCall, 1), 0);  // stopped
    ASSERT_EQ(TickStart(13), 1);
    EXPECT_EQ(TickAdd(nullptr, 1), 0);
    EXPECT_EQ(TickAdd(CountCall, 0), 0);
    EXPECT_EQ(TickAdd(CountCall, -2), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TickAdd(CountCall, 1), 1) << i;
    EXPECT_EQ(TickAdd(CountCall, 1), 0);  // a sixth
    TickRemove(2);
    EXPECT_EQ(TickAdd(CountCall, 1), 1);
    for (int16_t ignored : {0, 5, 6, -1}) TickRemove(ignored);
    EXPECT_EQ(TickAdd(CountCall, 1), 0);  // those numbers freed nothing

    TickRun();
    TickRun();
    EXPECT_EQ(g_calls, 5);  // each registration once, at its first due time
    TickStop();
    EXPECT_EQ(TickAdd(CountCall, 1), 0);
    TickRun();
    EXPECT_EQ(g_calls, 5);
}

TEST_F(TickTest, StartRefusesRatesWithoutAPeriod) {
    for (int16_t rate : {0, -1, 56, 1000}) EXPECT_EQ(TickStart(rate), 0) << rate;
    EXPECT_EQ(TickBasePeriod(), 0);
    EXPECT_EQ(TickStart(55), 1);
    EXPECT_EQ(TickBasePeriod(), 1);
}

TEST_F(TickTest, CallbackThatStopsTheSchedulerEndsTheRun) {
    ASSERT_EQ(TickStart(13), 1);
    ASSERT_EQ(TickAdd(StopFromInside, 1), 1);
    ASSERT_EQ(TickAdd(CountCall, 1), 1);
    TickRun();
    platform::ClockAdvance(100);
    TickRun();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(TickBasePeriod(), 0);
}

TEST_F(TickTest, SceneTickCountsDownEachCounterToZero) {
    WalkStepDelay = 2;
    StoryIdleCountdown = 1;
    BreakerDelay = 0;
    WaveDelay = 3;
    SceneTicks = 0xFFFFFFFFu;
    OnSceneTick();
    EXPECT_EQ(SceneTicks, 0u);  // the scene clock wraps as an unsigned 32-bit count
    EXPECT_EQ(WalkStepDelay, 1);
    EXPECT_EQ(StoryIdleCountdown, 0);
    EXPECT_EQ(BreakerDelay, 0);
    EXPECT_EQ(WaveDelay, 2);
    OnSceneTick();
    OnSceneTick();
    EXPECT_EQ(WalkStepDelay, 0);
    EXPECT_EQ(StoryIdleCountdown, 0);
    EXPECT_EQ(BreakerDelay, 0);
    EXPECT_EQ(WaveDelay, 0);
    EXPECT_EQ(SceneTicks, 2u);
}

}  // namespace
