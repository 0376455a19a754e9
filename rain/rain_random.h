// glimra's random numbers: a 16-bit shift register, cheap enough to draw several per cell and
// frame, and reproducible from a given state for the tracer and the tests.
#pragma once

#include <cstdint>

// One generator. Until it is seeded, its first draw takes the low 16 bits of the tick count.
struct RandomRegister {
    uint16_t state = 0;
    bool seeded = false;
};

// Gives an unseeded generator the low 16 bits of the tick count.
void SeedFromTickCount(RandomRegister* generator);

// Advances the register (right shift, feedback 0xB400 when the bit shifted out is 1) and returns
// the new state, 0 to 65535. A state of 0 stays 0 for ever. Inline: the rain draws it for every
// new glyph.
inline int NextRandom(RandomRegister* generator) {
    if (!generator->seeded) SeedFromTickCount(generator);
    const uint16_t state = generator->state;
    generator->state = (state & 1) ? static_cast<uint16_t>((state >> 1) ^ 0xB400)
                                   : static_cast<uint16_t>(state >> 1);
    return generator->state;
}

// The rain's generator, also drawn by the coded messages.
extern RandomRegister RainRandomState;
inline int RainRandom() {
    return NextRandom(&RainRandomState);
}
// Sets the state before the next draw (instead of the tick count).
void SeedRainRandom(uint16_t state);
