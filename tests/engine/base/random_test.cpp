// The additive generator and the chance picker.
#include "engine/base/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/host_clock.h"

namespace {

// Pins the random generator to known words and the chance picker to exact thresholds.
// RandomRestart rewinds the shared sequence, so each test that draws words calls it first; the
// picker is tested both with given values and with drawn ones.
TEST(Random, SequenceStartsFromTheFixedTable) {
    RandomRestart();
    // table[55] + table[24], then table[0] + table[25] (mod 65536).
    EXPECT_EQ(RandomWord(), 59915);
    EXPECT_EQ(RandomWord(), 10929);
    std::vector<uint16_t> first;
    for (int i = 0; i < 200; ++i) first.push_back(RandomWord());
    RandomRestart();
    // Drops the two words checked above, since first[0] holds the third word of the sequence.
    RandomWord();
    RandomWord();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(RandomWord(), first[i]) << i;
}

TEST(Random, ChanceComparesAgainstPercentTimes655) {
    // Percentages add up along the list: 20, 50 and 100 give limits 13100, 32750 and 65500. The
    // result is the 1-based entry whose limit first exceeds r, so 13100 picks 2, and 65500 or more
    // picks 0.
    const int16_t thirds[] = {20, 30, 50, 0};
    const int16_t half[] = {50, 0};
    const int16_t none[] = {0, 30};
    struct Case {
        const int16_t* list;
        size_t count;
        uint16_t r;
        int16_t expected;
    } cases[] = {
        {thirds, 4, 0, 1},     {thirds, 4, 13099, 1}, {thirds, 4, 13100, 2}, {thirds, 4, 32749, 2},
        {thirds, 4, 32750, 3}, {thirds, 4, 65499, 3}, {thirds, 4, 65500, 0}, {thirds, 4, 65535, 0},
        {half, 2, 32749, 1},   {half, 2, 32750, 0},   {none, 2, 0, 0},       {thirds, 2, 20000, 2},
        {thirds, 1, 13100, 0},  // the count ends a list as the 0 does
    };
    for (const Case& c : cases)
        EXPECT_EQ(RandomChanceFor(c.r, c.list, c.count), c.expected) << c.r << " of " << c.count;
}

TEST(Random, ChanceDrawsOneWord) {
    RandomRestart();
    EXPECT_EQ(RandomChance(20, 30, 50, 0), 3);  // r = 59915
    EXPECT_EQ(RandomChance(20, 30, 50, 0), 1);  // r = 10929
    RandomRestart();
    const int16_t list[] = {50, 0};
    // The same two words against a single limit of 32750: 59915 misses, 10929 hits.
    EXPECT_EQ(RandomChanceList(list, 2), 0);
    EXPECT_EQ(RandomChanceList(list, 2), 1);
}

// Restarting before seeding keeps words drawn by an earlier run from affecting the result.
std::vector<uint16_t> SeededRun(int second, uint64_t laterMs) {
    platform::ClockSetLocalTime(2024, 6, 1, 12, 0, second);
    platform::ClockAdvance(laterMs);
    RandomRestart();
    SeedRandom();
    std::vector<uint16_t> words;
    for (int i = 0; i < 8; ++i) words.push_back(RandomWord());
    return words;
}

TEST(Random, SeedDependsOnTheSecondOnly) {
    platform::ClockSetVirtual(true);
    std::vector<uint16_t> a = SeededRun(10, 0);
    std::vector<uint16_t> b = SeededRun(10, 999);  // later in the same second
    std::vector<uint16_t> c = SeededRun(11, 0);
    platform::ClockSetVirtual(false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
