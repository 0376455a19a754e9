// sndPlaySoundA: checks the wave image and hands it to the device.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "internal/bytes.h"
#include "kernel/host_clock.h"
#include "resources/resource_store.h"
#include "user/device.h"
#include "win_crt.h"
#include "win_mmsystem.h"

namespace platform {
namespace {

// Checks a RIFF wave image of at most `limit` bytes: its size and its play time. False when it
// is not a wave image with a format and a data chunk inside its bounds.
bool ParseWave(const uint8_t* data, size_t limit, size_t* size, uint64_t* durationMs) {
    if (!data || limit < 12) return false;
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    uint64_t total = static_cast<uint64_t>(bytes::ReadLe32(data + 4)) + 8;
    if (total > limit) total = limit;
    uint32_t bytesPerSecond = 0;
    uint64_t dataBytes = 0;
    bool haveFormat = false, haveData = false;
    uint64_t pos = 12;
    while (pos + 8 <= total) {
        uint32_t chunkSize = bytes::ReadLe32(data + pos + 4);
        const uint8_t* body = data + pos + 8;
        uint64_t available = total - (pos + 8);
        if (std::memcmp(data + pos, "fmt ", 4) == 0 && chunkSize >= 16 && available >= 16) {
            bytesPerSecond = bytes::ReadLe32(body + 8);
            haveFormat = true;
        } else if (std::memcmp(data + pos, "data", 4) == 0) {
            dataBytes = std::min<uint64_t>(chunkSize, available);
            haveData = true;
        }
        pos += 8 + static_cast<uint64_t>(chunkSize) + (chunkSize & 1);
    }
    if (!haveFormat || !haveData || bytesPerSecond == 0) return false;
    *size = static_cast<size_t>(total);
    *durationMs = dataBytes * 1000 / bytesPerSecond;
    return true;
}

}  // namespace
}  // namespace platform

BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags) {
    platform::Device& device = platform::CurrentDevice();
    if (!sound) {
        device.PlaySound(platform::SoundRequest{});
        return TRUE;
    }
    if ((flags & SND_NOSTOP) && device.SoundPlaying()) return FALSE;
    platform::SoundRequest request;
    request.flags = flags;
    std::vector<uint8_t> fileBytes;
    const uint8_t* data = nullptr;
    size_t limit = 0;
    if (flags & SND_MEMORY) {
        data = reinterpret_cast<const uint8_t*>(sound);
        // A wave in the program's resources cannot be read past its end; any other image is
        // trusted to be as long as its header says, as the system does.
        limit = platform::ResourceBytesFrom(data);
        if (limit == 0) limit = SIZE_MAX;
    } else {
        FILE* f = win_fopen(sound, "rb");
        if (!f) return FALSE;
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && fileBytes.size() < (64u << 20))
            fileBytes.insert(fileBytes.end(), chunk, chunk + n);
        std::fclose(f);
        data = fileBytes.data();
        limit = fileBytes.size();
        request.fileName = sound;
    }
    size_t size = 0;
    uint64_t duration = 0;
    if (!platform::ParseWave(data, limit, &size, &duration)) return FALSE;
    request.data = data;
    request.size = size;
    request.durationMs = duration;
    device.PlaySound(request);
    if (!(flags & SND_ASYNC) && !(flags & SND_LOOP))
        platform::ClockSleepUntil(platform::ClockNowMs() + duration);
    return TRUE;
}
