/*
 * Plays the part of screen, input, sound and message boxes in memory, with time taken from the
 * host clock. A program that waits makes the device run due actions, which may queue input, and
 * then sleep until the next wake or action. When limits are active and nothing more can happen in
 * time, Stop throws HeadlessRunStopped through the program to the driver. Sounds, beeps and boxes
 * are kept as records with their times.
 */
#include "backend/headless/headless_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kernel/host_clock.h"

namespace platform {
namespace {

uint64_t Fnv1a(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

int DefaultAnswer(UINT type) {
    // The mask drops icon and default-button bits, so MB_YESNO with MB_ICONQUESTION still gives
    // IDYES.
    switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
    }
    return IDOK;
}

}  // namespace

HeadlessDevice::HeadlessDevice(int width, int height) {
    Resize(width, height);
}

// Sets the native size and the current one; SetScreenSize alone leaves the native size as it was.
void HeadlessDevice::Resize(int width, int height) {
    nativeWidth_ = std::clamp(width, 1, 8192);
    nativeHeight_ = std::clamp(height, 1, 8192);
    SetScreenSize(width, height);
}

void HeadlessDevice::SetScreenSize(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    screen_.width = width;
    screen_.height = height;
    // A change of size also clears the picture to 0, even when the size is the same.
    screen_.pixels.assign(static_cast<size_t>(width) * height, 0);
}

bool HeadlessDevice::PollInput(DeviceInput* out) {
    if (input_.empty()) return false;
    *out = input_.front();
    input_.pop_front();
    return true;
}

void HeadlessDevice::At(uint64_t timeMs, std::function<void()> action) {
    actions_.emplace(timeMs, std::move(action));
}

void HeadlessDevice::ClearScript() {
    actions_.clear();
    input_.clear();
}

void HeadlessDevice::RunDueActions() {
    // The first entry is looked up anew each time, so an action that adds another one already due
    // has it run in this same call.
    while (!actions_.empty() && actions_.begin()->first <= ClockNowMs()) {
        // The action is taken out of the list before it runs, because it may itself add actions or
        // clear the script.
        auto action = std::move(actions_.begin()->second);
        actions_.erase(actions_.begin());
        if (action) action();
    }
}

void HeadlessDevice::Stop(headless::EndReason reason) {
    throw HeadlessRunStopped{reason};
}

void HeadlessDevice::Wait(uint64_t wakeMs) {
    RunDueActions();
    // Input that was waiting, or that an action has just queued, ends the wait without moving the
    // clock.
    if (!input_.empty()) return;
    uint64_t target = wakeMs;
    if (!actions_.empty()) target = std::min(target, actions_.begin()->first);
    if (target == kNoWake) {
        // Only a run with limits has a driver ready to catch the stop. Without one the wait could
        // never end, so the process is aborted with a message.
        if (limits_.active) Stop(headless::EndReason::Idle);
        std::fprintf(stderr,
                     "headless device: the program waits for input, but no timer is set and no "
                     "input is scripted\n");
        std::abort();
    }
    // A wake exactly at the limit is still reached; only a later one stops the run, with the clock
    // moved to the limit first.
    if (limits_.active && target > limits_.limitMs) {
        ClockSleepUntil(limits_.limitMs);
        Stop(headless::EndReason::TimeLimit);
    }
    ClockSleepUntil(target);
    RunDueActions();
}

void HeadlessDevice::IdlePeek(uint64_t wakeMs) {
    uint64_t now = ClockNowMs();
    if (limits_.active && now >= limits_.limitMs) Stop(headless::EndReason::TimeLimit);
    // Moving on by one millisecond per call lets time pass for a program that polls instead of
    // waiting, so its timers come due and the limit is reached.
    uint64_t target = now + 1;
    if (wakeMs > now) target = std::min(target, wakeMs);
    if (!actions_.empty() && actions_.begin()->first > now)
        target = std::min(target, actions_.begin()->first);
    ClockSleepUntil(target);
    RunDueActions();
}

void HeadlessDevice::PlaySound(const SoundRequest& sound) {
    uint64_t now = ClockNowMs();
    // This must come before the two resets below, since SoundPlaying reads both. A 500 ms sound
    // begun at 1000 and followed by another at 1200 is marked as cut off.
    if (!sounds.empty() && SoundPlaying()) sounds.back().cutOff = true;
    soundLoops_ = false;
    soundEndMs_ = now;
    // A request with neither data nor file name only silences the device and leaves no record.
    if (!sound.data && sound.fileName.empty()) return;
    headless::SoundPlay play;
    play.timeMs = now;
    play.flags = sound.flags;
    play.bytes = sound.size;
    play.hash = Fnv1a(sound.data, sound.size);
    play.data.assign(sound.data, sound.data + sound.size);
    play.fileName = sound.fileName;
    play.durationMs = sound.durationMs;
    sounds.push_back(std::move(play));
    soundEndMs_ = now + sound.durationMs;
    soundLoops_ = (sound.flags & SND_LOOP) != 0;
}

bool HeadlessDevice::SoundPlaying() {
    // The loop flag can outlast a cleared list, so an empty list is tested first.
    if (sounds.empty()) return false;
    return soundLoops_ || ClockNowMs() < soundEndMs_;
}

int HeadlessDevice::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    int answer = DefaultAnswer(type);
    if (!boxAnswers.empty()) {
        // A scripted answer is taken as given, without a check that the box has such a button.
        answer = boxAnswers.front();
        boxAnswers.pop_front();
    }
    messageBoxes.push_back(
        headless::MessageBoxShown{ClockNowMs(), owner, text, caption, type, answer});
    return answer;
}

void HeadlessDevice::Beep(UINT type) {
    beeps.push_back(headless::BeepSounded{ClockNowMs(), type});
}

HeadlessDevice& TheHeadlessDevice() {
    static HeadlessDevice device(640, 480);
    return device;
}

namespace {
Device* g_device = nullptr;
}

Device& CurrentDevice() {
    if (!g_device) g_device = &TheHeadlessDevice();
    return *g_device;
}

void SetCurrentDevice(Device* device) {
    g_device = device;
}

bool HeadlessRunActive() {
    // The pointer is compared directly, so this is false until a device has been set or first
    // asked for.
    return g_device == &TheHeadlessDevice() && TheHeadlessDevice().Limits().active;
}

}  // namespace platform
