// Sound effects from the engine program's own "WAVE" resources.
#include "engine/base/sounds.h"

#include <winapi.h>

#include <cstdio>

#include "engine/base/base_state.h"
#include "engine/base/settings.h"
#include "engine/base/trace.h"

// The table is cleared before the switch is tested, so a reload with sounds off also drops the
// pointers of an earlier load.
void LoadSoundsSwitched(bool on) {
    BaseState::SoundTable& sounds = Base.sounds;
    sounds = BaseState::SoundTable{};
    sounds.on = on;
    if (!on) return;
    HMODULE module = GetModuleHandleA(nullptr);
    for (int n = 1; n <= kSoundCount; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "WAVESFX%d", n);
        HRSRC found = FindResourceA(module, name, "WAVE");
        // A missing resource leaves its slot untouched and the others keep their places: WAVESFX3
        // goes to slot 2 even when WAVESFX2 is absent.
        if (!found) continue;
        HGLOBAL loaded = LoadResource(module, found);
        if (!loaded) continue;
        BaseState::SoundSlot& slot = sounds.slots[static_cast<size_t>(n - 1)];
        slot.resource = loaded;
        slot.data = LockResource(loaded);
    }
}

void LoadSounds() {
    LoadSoundsSwitched(Settings.sounds != 0);
}

void PlaySoundEffect(int16_t n) {
    if (!Base.sounds.on || n < 1 || n > kSoundCount) return;
    const void* data = Base.sounds.slots[static_cast<size_t>(n - 1)].data;
    if (!data) return;
    TraceOut("sound: %d", n);
    // SND_MEMORY makes the first argument the wave image itself, and SND_ASYNC returns while it is
    // still playing, so that memory must outlive the call.
    sndPlaySound(static_cast<LPCSTR>(data), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
}

// The resources stay loaded until the process ends; a sound still playing runs to its end.
void StopSounds() {}

const void* SoundData(int n) {
    if (n < 1 || n > kSoundCount) return nullptr;
    return Base.sounds.slots[static_cast<size_t>(n - 1)].data;
}
