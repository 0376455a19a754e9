/*
 * Sets a generator's state and marks it seeded, so that NextRandom does not replace it from the
 * clock.
 */
#include "rain/rain_random.h"

#include <winapi.h>

RandomRegister RainRandomState;

void SeedFromTickCount(RandomRegister* generator) {
    generator->state = static_cast<uint16_t>(GetTickCount() & 0xFFFF);
    generator->seeded = true;
}

void SeedRainRandom(uint16_t state) {
    RainRandomState.state = state;
    RainRandomState.seeded = true;
}
