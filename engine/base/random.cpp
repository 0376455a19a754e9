/*
 * Steps the generator kept in Base.random and turns its words into weighted picks; seeding only
 * advances the sequence.
 */
#include "engine/base/random.h"

#include <winapi.h>

#include "engine/base/base_state.h"
#include "engine/base/trace.h"

namespace {
using RandomGenerator = BaseState::RandomGenerator;
}  // namespace

uint16_t RandomWord() {
    RandomGenerator& random = Base.random;
    const size_t j = static_cast<size_t>(random.j);
    const size_t k = static_cast<size_t>(random.k);
    random.table[k] = static_cast<uint16_t>(random.table[k] + random.table[j]);
    // Both indices step together, so k stays 31 places ahead of j, modulo 56.
    random.j = (random.j + 1) % RandomGenerator::kTableWords;
    random.k = (random.k + 1) % RandomGenerator::kTableWords;
    return random.table[k];
}

void SeedRandom() {
    unsigned draws = static_cast<unsigned>(win_time(nullptr)) & 0xFFFFu;
    for (unsigned i = 0; i < draws; ++i) RandomWord();
    // Every later draw follows from this count: a trace of a run starts with it.
    TraceOut("random: %u words discarded", draws);
}

void RandomRestart() {
    Base.random = RandomGenerator{};
}

int16_t RandomChanceFor(uint16_t r, const int16_t* percents, size_t count) {
    int32_t left = r;
    for (size_t i = 0; i < count && percents[i] != 0; ++i) {
        int32_t t = static_cast<int32_t>(percents[i]) * 655;
        // With 50, 50 and r = 40000: 32750 is not above 40000, 7250 is left, and the second entry
        // answers 2.
        if (t > left) return static_cast<int16_t>(i + 1);
        left -= t;
    }
    // A list summing to 100 covers only r below 65500; higher values end here.
    return 0;
}

int16_t RandomChanceList(const int16_t* percents, size_t count) {
    return RandomChanceFor(RandomWord(), percents, count);
}
