// The engine's only random source: an additive generator over a 56-word table, and a chance
// picker over a list of percentages. The sequence depends only on how many words were drawn.
#pragma once

#include <cstddef>
#include <cstdint>

// table[k] += table[j] (mod 65536), answers the new table[k], then j and k move on by one.
uint16_t RandomWord();

// Draws and discards as many words as the low 16 bits of the current time in seconds.
void SeedRandom();

// Puts the generator back to its state at program start (for reproducible runs and tests).
void RandomRestart();

// Picks by percentages: r is compared with each p x 655 in turn; the 1-based index of the first
// one above what is left of r, or 0 when the list (ended by 0 or by `count`) runs out first.
int16_t RandomChanceFor(uint16_t r, const int16_t* percents, size_t count);

// RandomChance(p1, p2, ..., 0) with r := RandomWord(). A list summing to less than 100 leaves
// the rest to 0: RandomChance(50, 0) answers 1 about half of the time.
int16_t RandomChanceList(const int16_t* percents, size_t count);

template <typename... Percent>
int16_t RandomChance(Percent... percents) {
    const int16_t list[] = {static_cast<int16_t>(percents)...};
    return RandomChanceList(list, sizeof...(percents));
}
