// Sound effects: the "WAVE" resources "WAVESFX1".."WAVESFX25" of the engine program, loaded once at
// start-up and played by number without waiting. A new sound cuts off the one playing.
#pragma once

#include <cstdint>

constexpr int kSoundCount = 25;

// Fills the sound table when the "Sounds" setting is on; otherwise the table stays empty.
void LoadSounds();
// Plays sound n (1..25) when sounds are on and that sound exists; otherwise nothing. (Not named
// PlaySound: the Windows headers define that name as a macro for their own call.)
void PlaySoundEffect(int16_t n);
// First step of the shutdown. The effects are short and the process ends right after, so the one
// still playing is left to finish rather than cut off mid-sound; no device is held to release.
void StopSounds();

// For tests and tools: load with the switch given here instead of the settings record, and look at
// the table.
void LoadSoundsSwitched(bool on);
const void* SoundData(int n);  // the wave file of slot n, or null
