/*
 * Decodes a whole wave at once, converts it to the format the audio device was opened with and
 * hands it over through SDL's audio queue, with no callback. Play replaces the queue and resumes
 * the device; Service, called repeatedly, tops the queue up for a looping sound and pauses the
 * device once the queue has run dry. The device opened for the first wave also serves later ones,
 * whatever their own format.
 */
#include "backend/sdl/sdl_sound.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

namespace platform::sdl_internal {
namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A wave image of 8-bit mono samples.
std::vector<uint8_t> WaveImage(const std::vector<uint8_t>& samples, uint32_t rate) {
    std::vector<uint8_t> out;
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of the format chunk and
    // 8 of the data header make 36, so 1378 samples give 1414.
    PutLe(out, static_cast<uint32_t>(36 + samples.size()), 4);
    const char* head = "WAVEfmt ";
    out.insert(out.end(), head, head + 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, rate, 4);
    PutLe(out, rate, 4);
    PutLe(out, 1, 2);
    PutLe(out, 8, 2);
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    PutLe(out, static_cast<uint32_t>(samples.size()), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

}  // namespace

SdlSound::~SdlSound() {
    Close();
}

void SdlSound::Close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

// The first failure sets unavailable_, and from then on Play gives up at once instead of trying to
// open a device for every sound.
bool SdlSound::Open(const SDL_AudioSpec& wanted) {
    if (device_) return true;
    if (unavailable_) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        unavailable_ = true;
        return false;
    }
    SDL_AudioSpec want = wanted;
    want.samples = 1024;
    want.callback = nullptr;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (!device_) {
        unavailable_ = true;
        return false;
    }
    paused_ = true;
    return true;
}

bool SdlSound::Play(const uint8_t* wave, size_t size, bool loop) {
    if (!wave || size == 0 || size > 0x7FFFFFFF || unavailable_) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(wave, static_cast<int>(size));
    if (!stream) return false;
    SDL_AudioSpec waveFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL free the stream, also on failure; the buffer it returns must go back through
    // SDL_FreeWAV.
    if (!SDL_LoadWAV_RW(stream, 1, &waveFormat, &buffer, &length)) return false;
    bool ok = Open(waveFormat);
    if (ok) {
        SDL_AudioStream* convert =
            SDL_NewAudioStream(waveFormat.format, waveFormat.channels, waveFormat.freq,
                               obtained_.format, obtained_.channels, obtained_.freq);
        // Without the flush the converter may hold back the last samples, and the size asked for
        // below would be short.
        ok = convert && SDL_AudioStreamPut(convert, buffer, static_cast<int>(length)) == 0 &&
             SDL_AudioStreamFlush(convert) == 0;
        if (ok) {
            samples_.resize(static_cast<size_t>(SDL_AudioStreamAvailable(convert)));
            int got =
                SDL_AudioStreamGet(convert, samples_.data(), static_cast<int>(samples_.size()));
            samples_.resize(got > 0 ? static_cast<size_t>(got) : 0);
        }
        if (convert) SDL_FreeAudioStream(convert);
    }
    SDL_FreeWAV(buffer);
    if (!ok) return false;
    // The old sound is dropped only here, so a wave that fails to decode or convert leaves it
    // playing, loop included.
    SDL_ClearQueuedAudio(device_);
    loop_ = loop;
    if (!samples_.empty())
        SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size()));
    if (paused_) {
        SDL_PauseAudioDevice(device_, 0);
        paused_ = false;
    }
    return true;
}

void SdlSound::Stop() {
    loop_ = false;
    if (device_) SDL_ClearQueuedAudio(device_);
}

bool SdlSound::Playing() {
    return device_ && (loop_ || SDL_GetQueuedAudioSize(device_) > 0);
}

void SdlSound::Service() {
    if (!device_) return;
    Uint32 queued = SDL_GetQueuedAudioSize(device_);
    // Another copy goes in as soon as less than one is left: with 1000 bytes of samples, 999
    // queued become 1999. Calls must come more often than the sound lasts, or the loop has gaps.
    if (loop_ && !samples_.empty() && queued < samples_.size()) {
        SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size()));
        return;
    }
    if (queued == 0 && !paused_) {
        SDL_PauseAudioDevice(device_, 1);
        paused_ = true;
    }
}

void SdlSound::Beep() {
    if (beep_.empty()) {
        constexpr uint32_t kRate = 11025;
        std::vector<uint8_t> samples(kRate / 8);
        // An eighth of a second (1378 samples) of 880 Hz around 128, the silence of unsigned 8-bit
        // sound, fading from a swing of 60 to nearly none so that it ends without a click.
        for (size_t i = 0; i < samples.size(); ++i) {
            double fade = 1.0 - static_cast<double>(i) / samples.size();
            samples[i] = static_cast<uint8_t>(
                128 + 60 * fade * std::sin(2 * 3.14159265358979 * 880.0 * i / kRate));
        }
        beep_ = WaveImage(samples, kRate);
    }
    Play(beep_.data(), beep_.size(), false);
}

}  // namespace platform::sdl_internal
