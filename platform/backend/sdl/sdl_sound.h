// Sounds of the SDL device: one wave at a time through an SDL audio device, converted to the
// device's format by SDL. The device is opened at the first sound; when there is none (no sound
// card, no sound server) sounds are skipped.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl_internal {

class SdlSound {
  public:
    ~SdlSound();
    // Starts a RIFF wave image, cutting off the one playing. False when it cannot be played.
    bool Play(const uint8_t* wave, size_t size, bool loop);
    void Stop();
    bool Playing();
    // Keeps a looping sound going and lets the device rest when nothing is queued; the device
    // calls it whenever it waits.
    void Service();
    // A short tone for MessageBeep.
    void Beep();
    void Close();

  private:
    bool Open(const SDL_AudioSpec& wanted);

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec obtained_{};
    bool unavailable_ = false;
    bool paused_ = true;
    bool loop_ = false;
    std::vector<uint8_t> samples_;  // the sound playing, in the device's format
    std::vector<uint8_t> beep_;     // the wave image of the beep
};

}  // namespace platform::sdl_internal
