// The island's 23 sound effects, WAVESFX1 .. WAVESFX25 (11 and 13 do not exist): each a recipe of
// the voice toolkit in synth.h, at the length the scene scripts' timing is built around.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "content/sounds/synth.h"

namespace island_sounds {

struct SoundEffect {
    int number;       // the resource is WAVESFX<number>
    int sampleCount;  // the length, which the scenes are timed to
    double peak;      // loudest sample, as a fraction of full scale
    Samples (*make)(int sampleCount);
};

// In the order of their numbers.
std::span<const SoundEffect> SoundEffects();

// The finished wave file of one effect.
std::vector<uint8_t> SoundFile(const SoundEffect& effect);

}  // namespace island_sounds
