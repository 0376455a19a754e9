// The headless device: a screen in memory, input from a script, the platform clock in virtual
// time, and records of what the program played and showed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "user/device.h"

namespace platform {

// Thrown out of the program's waits when a headless run ends it (time limit or nothing left to
// wait for), and out of ExitProcess while a headless run is active.
struct HeadlessRunStopped {
    headless::EndReason reason;
};
struct HeadlessProgramExit {
    int code;
};

class HeadlessDevice : public Device {
  public:
    HeadlessDevice(int width, int height);

    const char* Name() const override { return "headless"; }
    PixelBuffer& Screen() override { return screen_; }
    bool PollInput(DeviceInput* out) override;
    void Wait(uint64_t wakeMs) override;
    void IdlePeek(uint64_t wakeMs) override;
    void PlaySound(const SoundRequest& sound) override;
    bool SoundPlaying() override;
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
    void Beep(UINT type) override;

    void NativeSize(int* width, int* height) override {
        *width = nativeWidth_;
        *height = nativeHeight_;
    }
    void SetScreenSize(int width, int height) override;

    // The monitor's size; the screen takes it too.
    void Resize(int width, int height);
    void Enqueue(const DeviceInput& input) { input_.push_back(input); }
    void At(uint64_t timeMs, std::function<void()> action);
    void ClearScript();

    // A run of a program: waits past `limitMs` (or with nothing left to wait for) stop it.
    struct RunLimits {
        bool active = false;
        uint64_t limitMs = kNoWake;
    };
    RunLimits& Limits() { return limits_; }

    std::vector<headless::SoundPlay> sounds;
    std::vector<headless::MessageBoxShown> messageBoxes;
    std::vector<headless::BeepSounded> beeps;
    std::deque<int> boxAnswers;

  private:
    void RunDueActions();
    [[noreturn]] void Stop(headless::EndReason reason);

    PixelBuffer screen_;
    int nativeWidth_ = 640, nativeHeight_ = 480;
    std::deque<DeviceInput> input_;
    std::multimap<uint64_t, std::function<void()>> actions_;
    RunLimits limits_;
    uint64_t soundEndMs_ = 0;
    bool soundLoops_ = false;
};

// The headless device of the process (made on first use).
HeadlessDevice& TheHeadlessDevice();

// Whether a headless run of a program is going on (ExitProcess then ends the run).
bool HeadlessRunActive();

// The instance lock of a program (the previous-instance rule): true when another copy holds
// it. inProcess: only copies run in this process count (headless runs); otherwise a lock file in
// the per-user runtime folder, released when the process ends, so stale files do not count.
bool AcquireInstanceLock(const std::string& programName, bool inProcess);
void ReleaseInstanceLock(const std::string& programName);
void ReleaseAllInstanceLocks();

}  // namespace platform
