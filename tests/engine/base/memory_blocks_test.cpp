#include "engine/base/memory_blocks.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/base_state.h"
#include "platform/kernel/host_memory.h"

namespace {

TEST(BigBlocks, FreeMemoryQueryReportsTheLargerSystemFigureAndAllocatesNothing) {
    platform::SetFreeMemoryOverride(123456789);
    EXPECT_EQ(BigFreeMemory(), 123456789u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(BigAlloc(kBigFreeQuery, 0)), 123456789u);
    EXPECT_EQ(BigFreeMemory(), std::max(GetFreeSpace(GMEM_NOT_BANKED), GetFreeSpace(0)));
    // More free memory than 32 bits can say is reported as the largest figure.
    platform::SetFreeMemoryOverride(uint64_t{1} << 40);
    EXPECT_EQ(BigFreeMemory(), 0xFFFFFFFFu);
    platform::SetFreeMemoryOverride(0);
    EXPECT_GT(BigFreeMemory(), 0u);
}

TEST(BigBlocks, ZeroFillFlagGivesZeroBytes) {
    constexpr uint32_t kSize = 200000;
    // Dirty some memory first so that a fresh block is unlikely to be zero by chance.
    for (int round = 0; round < 3; ++round) {
        auto* dirty = static_cast<uint8_t*>(BigAlloc(kSize, 0));
        ASSERT_NE(dirty, nullptr);
        BigFill(dirty, 0xA5, kSize);
        BigFree(dirty);
        auto* block = static_cast<uint8_t*>(BigAlloc(kSize, kBigZeroFill));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(std::all_of(block, block + kSize, [](uint8_t b) { return b == 0; }));
        BigFree(block);
    }
}

TEST(BigBlocks, FillAndCopyCrossSixtyFourKilobyteBoundaries) {
    constexpr uint32_t kSize = 3 * 65536;
    auto* block = static_cast<uint8_t*>(BigAlloc(kSize, kBigZeroFill));
    ASSERT_NE(block, nullptr);
    std::vector<uint8_t> pattern(300);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 1);
    // 300 bytes that straddle the first 64 KB boundary.
    BigCopy(block + 65536 - 150, pattern.data(), 300);
    EXPECT_EQ(std::memcmp(block + 65536 - 150, pattern.data(), 300), 0);
    EXPECT_EQ(block[65536 - 151], 0);
    EXPECT_EQ(block[65536 + 150], 0);
    // Copy within the block across the second boundary, and a 32-bit fill over both.
    BigCopy(block + 2 * 65536 - 100, block + 65536 - 150, 300);
    EXPECT_EQ(std::memcmp(block + 2 * 65536 - 100, pattern.data(), 300), 0);
    BigFill(block + 10, 0x3C, kSize - 20);
    EXPECT_EQ(block[9], 0);
    EXPECT_EQ(block[10], 0x3C);
    EXPECT_EQ(block[kSize - 11], 0x3C);
    EXPECT_EQ(block[kSize - 10], 0);
    BigFree(block);
}

TEST(BigBlocks, FreeOfNoneAndLimitForTests) {
    BigFree(nullptr);
    BigHeapSetLimit(1000);
    EXPECT_EQ(BigAlloc(1001, 0), nullptr);
    void* fits = BigAlloc(1000, kBigZeroFill);
    EXPECT_NE(fits, nullptr);
    BigFree(fits);
    BigHeapSetLimit(0);
    void* large = BigAlloc(1 << 20, 0);
    EXPECT_NE(large, nullptr);
    BigFree(large);
}

class SmallHeap : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SmallHeapInUse(), 0u) << "a test left small blocks behind"; }
    void TearDown() override { ResetBaseState(); }
};

TEST_F(SmallHeap, IsABoundedPoolOfAboutThirtyTwoKilobytes) {
    EXPECT_EQ(SmallAlloc(kSmallHeapSize + 1), nullptr);
    EXPECT_EQ(SmallAlloc(kSmallHeapSize), nullptr);  // the block header needs room too
    std::vector<void*> blocks;
    while (void* block = SmallAlloc(1000)) blocks.push_back(block);
    // About 32 blocks of 1000 bytes (plus headers) fit, and no more.
    EXPECT_GE(blocks.size(), 31u);
    EXPECT_LE(blocks.size(), 32u);
    EXPECT_LE(SmallHeapInUse(), kSmallHeapSize);
    // Blocks do not overlap: fill each with its own number and check them all.
    for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i], static_cast<int>(i), 1000);
    for (size_t i = 0; i < blocks.size(); ++i) {
        auto* b = static_cast<uint8_t*>(blocks[i]);
        EXPECT_TRUE(
            std::all_of(b, b + 1000, [&](uint8_t v) { return v == static_cast<uint8_t>(i); }));
    }
    for (void* block : blocks) SmallFree(block);
    EXPECT_EQ(SmallHeapInUse(), 0u);
    // The whole pool is one block again.
    void* big = SmallAlloc(kSmallHeapSize - 64);
    EXPECT_NE(big, nullptr);
    SmallFree(big);
}

TEST_F(SmallHeap, FreedNeighboursMergeIntoOneBlock) {
    void* a = SmallAlloc(8000);
    void* b = SmallAlloc(8000);
    void* c = SmallAlloc(8000);
    void* d = SmallAlloc(8000);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(SmallAlloc(8000), nullptr);
    SmallFree(b);
    SmallFree(c);
    // Only the merged space of b and c holds 16,000 bytes.
    void* merged = SmallAlloc(16000);
    EXPECT_EQ(merged, b);
    SmallFree(merged);
    SmallFree(a);
    SmallFree(d);
    EXPECT_EQ(SmallHeapInUse(), 0u);
}

TEST_F(SmallHeap, CallocZeroesAndRejectsOverflowingCounts) {
    void* dirty = SmallAlloc(4000);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xEE, 4000);
    SmallFree(dirty);
    auto* zeroed = static_cast<uint8_t*>(SmallCalloc(100, 40));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + 4000, [](uint8_t v) { return v == 0; }));
    SmallFree(zeroed);
    EXPECT_EQ(SmallCalloc(0x10000, 0x10001), nullptr);  // product wraps in 32 bits
    EXPECT_EQ(SmallCalloc(2, kSmallHeapSize / 2), nullptr);
}

TEST_F(SmallHeap, FreeIgnoresNoneForeignAndRepeatedPointers) {
    int local = 0;
    std::vector<uint8_t> heap(64);
    void* block = SmallAlloc(100);
    ASSERT_NE(block, nullptr);
    const uint32_t used = SmallHeapInUse();
    SmallFree(nullptr);
    SmallFree(&local);
    SmallFree(heap.data());
    SmallFree(static_cast<uint8_t*>(block) + 16);  // inside a block, not its start
    EXPECT_EQ(SmallHeapInUse(), used);
    SmallFree(block);
    SmallFree(block);
    EXPECT_EQ(SmallHeapInUse(), 0u);
}

TEST_F(SmallHeap, CapacityForTestsLimitsWhatCanBeHad) {
    SmallHeapSetCapacity(12000);
    // A loader that halves its buffer until it fits (20,480 -> 10,240) gets the smaller one.
    EXPECT_EQ(SmallAlloc(20480), nullptr);
    void* band = SmallAlloc(10240);
    EXPECT_NE(band, nullptr);
    EXPECT_EQ(SmallAlloc(2000), nullptr);
    SmallFree(band);
    SmallHeapSetCapacity(0);
    band = SmallAlloc(20480);
    EXPECT_NE(band, nullptr);
    SmallFree(band);
}

}  // namespace
