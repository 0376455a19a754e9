// glimra's random numbers: a 16-bit shift register, cheap enough to draw several per cell and
// frame, and reproducible from a given state for the tracer and the tests.
#pragma once

#include <cstdint>

// One generator. Until it is seeded, its first draw takes the low 16 bits of the tick count.
struct RandomRegister {
    uint16_t state = 0;
    bool seeded = false;
};

// Advances the register (right shift, feedback 0xB400 when the bit shifted out is 1) and returns
// the new state, 0 to 65535. A state of 0 stays 0 for ever.
int NextRandom(RandomRegister* generator);

// The rain's generator, also drawn by the coded messages.
extern RandomRegister RainRandomState;
int RainRandom();
// Sets the state before the next draw (instead of the tick count).
void SeedRainRandom(uint16_t state);
