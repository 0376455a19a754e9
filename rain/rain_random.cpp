#include "rain/rain_random.h"

#include <winapi.h>

RandomRegister RainRandomState;

int NextRandom(RandomRegister* generator) {
    if (!generator->seeded) {
        generator->state = static_cast<uint16_t>(GetTickCount() & 0xFFFF);
        generator->seeded = true;
    }
    const uint16_t state = generator->state;
    generator->state = (state & 1) ? static_cast<uint16_t>((state >> 1) ^ 0xB400)
                                   : static_cast<uint16_t>(state >> 1);
    return generator->state;
}

int RainRandom() {
    return NextRandom(&RainRandomState);
}

void SeedRainRandom(uint16_t state) {
    RainRandomState.state = state;
    RainRandomState.seeded = true;
}
