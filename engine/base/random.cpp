#include "engine/base/random.h"

#include <winapi.h>

namespace {

constexpr int kTableWords = 56;

constexpr uint16_t kInitialTable[kTableWords] = {
    56611, 38195, 62413, 19394, 63458, 41695, 43632, 24746, 5195,  35144, 6442,  27405,
    40459, 64497, 34311, 18013, 60148, 27133, 27716, 6951,  56177, 58255, 43956, 56391,
    4062,  19854, 64637, 36152, 22856, 58223, 43554, 12070, 17402, 46501, 8427,  60805,
    62915, 33183, 11676, 45677, 59691, 38869, 15777, 35309, 58356, 29877, 44,    54111,
    15112, 3573,  62078, 49776, 9609,  11915, 25426, 55853};

struct RandomState {
    uint16_t table[kTableWords];
    int j = 24;
    int k = 55;
    RandomState() {
        for (int i = 0; i < kTableWords; ++i) table[i] = kInitialTable[i];
    }
};

RandomState g_random;

}  // namespace

uint16_t RandomWord() {
    RandomState& s = g_random;
    s.table[s.k] = static_cast<uint16_t>(s.table[s.k] + s.table[s.j]);
    uint16_t result = s.table[s.k];
    s.j = (s.j + 1) % kTableWords;
    s.k = (s.k + 1) % kTableWords;
    return result;
}

void SeedRandom() {
    unsigned draws = static_cast<unsigned>(win_time(nullptr)) & 0xFFFFu;
    for (unsigned i = 0; i < draws; ++i) RandomWord();
}

void RandomRestart() {
    g_random = RandomState{};
}

int16_t RandomChanceFor(uint16_t r, const int16_t* percents, size_t count) {
    int32_t left = r;
    for (size_t i = 0; i < count && percents[i] != 0; ++i) {
        int32_t t = static_cast<int32_t>(percents[i]) * 655;
        if (t > left) return static_cast<int16_t>(i + 1);
        left -= t;
    }
    return 0;
}

int16_t RandomChanceList(const int16_t* percents, size_t count) {
    return RandomChanceFor(RandomWord(), percents, count);
}
