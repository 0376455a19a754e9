// Sound effects from the engine program's own "WAVE" resources.
#include "engine/base/sounds.h"

#include <winapi.h>

#include <cstdio>

#include "engine/base/settings.h"

namespace {

struct SoundSlot {
    HGLOBAL resource = nullptr;
    const void* data = nullptr;
};

// Slot n - 1 holds sound n.
SoundSlot g_sounds[kSoundCount];
bool g_soundsOn = false;

}  // namespace

void LoadSoundsSwitched(bool on) {
    g_soundsOn = on;
    for (SoundSlot& slot : g_sounds) slot = SoundSlot{};
    if (!on) return;
    HMODULE module = GetModuleHandleA(nullptr);
    for (int n = 1; n <= kSoundCount; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "WAVESFX%d", n);
        HRSRC found = FindResourceA(module, name, "WAVE");
        if (!found) continue;
        HGLOBAL loaded = LoadResource(module, found);
        if (!loaded) continue;
        g_sounds[n - 1].resource = loaded;
        g_sounds[n - 1].data = LockResource(loaded);
    }
}

void LoadSounds() {
    LoadSoundsSwitched(Settings.sounds != 0);
}

void PlaySoundEffect(int16_t n) {
    if (!g_soundsOn || n < 1 || n > kSoundCount) return;
    const void* data = g_sounds[n - 1].data;
    if (!data) return;
    sndPlaySound(static_cast<LPCSTR>(data), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
}

// The resources stay loaded until the process ends; a sound still playing runs to its end.
void StopSounds() {}

const void* SoundData(int n) {
    if (n < 1 || n > kSoundCount) return nullptr;
    return g_sounds[n - 1].data;
}
