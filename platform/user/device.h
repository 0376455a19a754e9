// The device under the user services: it owns the screen the windows draw into, delivers
// keyboard and mouse input, does the waiting of the message queue, and plays sounds and shows
// message boxes. The message code only talks to this interface, so another device (a real
// display) can be added without touching it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gdi/gdi_surface.h"
#include "win_user.h"

namespace platform {

inline constexpr uint64_t kNoWake = UINT64_MAX;

struct DeviceInput {
    enum class Kind {
        Key,          // key: virtual key code, down
        MouseMove,    // x, y: new cursor position on the screen
        MouseButton,  // button 0 left, 1 right, 2 middle; down
        Deactivate,   // another program took the activation
        Activate,     // the user switched back to the program (hwnd: the window, or NULL)
    };
    Kind kind = Kind::Key;
    int key = 0;
    bool down = false;
    int x = 0, y = 0;
    int button = 0;
    HWND hwnd = nullptr;
};

struct SoundRequest {
    const uint8_t* data = nullptr;  // the wave image (SND_MEMORY) or the file's bytes
    size_t size = 0;
    std::string fileName;  // without SND_MEMORY
    UINT flags = 0;
    uint64_t durationMs = 0;  // from the wave header
};

class Device {
  public:
    virtual ~Device() = default;
    virtual const char* Name() const = 0;

    // The screen the window DCs draw into.
    virtual PixelBuffer& Screen() = 0;
    // Pixels of `area` (screen pixels) changed without the GDI: a window's bits moved along with
    // it. (What is drawn through DCs the GDI marks in the screen's damage tiles itself.)
    virtual void ScreenChanged(const RECT& area) {}

    // The next pending input event, without waiting. False when there is none.
    virtual bool PollInput(DeviceInput* out) = 0;
    // The queue has nothing to deliver: wait until the clock reaches wakeMs (kNoWake: no timer
    // is pending) or input arrives.
    virtual void Wait(uint64_t wakeMs) = 0;
    // A PeekMessage that asked for every message found nothing: a moment passes (never beyond
    // wakeMs).
    virtual void IdlePeek(uint64_t wakeMs) = 0;

    // A sound starts (it cuts off the one playing) or, with data NULL and no file, stops.
    virtual void PlaySound(const SoundRequest& sound) = 0;
    // Whether a sound started earlier is still playing now.
    virtual bool SoundPlaying() = 0;
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
    virtual void Beep(UINT type) = 0;

    // The program moved the cursor (SetCursorPos) or changed its shape or visibility.
    virtual void CursorMoved(int x, int y) {}
    virtual void CursorChanged(HCURSOR cursor, bool visible) {}

    // The size in pixels of the monitor itself (the display's own mode), whatever virtual mode
    // the screen has now.
    virtual void NativeSize(int* width, int* height) {
        *width = Screen().width;
        *height = Screen().height;
    }
    // A display mode change: the screen the programs see takes this size; the device shows it
    // scaled to the monitor.
    virtual void SetScreenSize(int width, int height) {}

    // Whether the screen is the user's real display, shared with the user's other programs (so
    // that they see each other's top-level windows), rather than one of this process's own.
    virtual bool SharedDisplay() const { return false; }
};

// The display mode (display_settings.cpp). A program starts with the mode that a program of the
// user set for the session, if there is one that is still in force: the screen of the current
// device takes its size.
void ApplySharedDisplayMode();
// Forgets this process's display mode: the display is at its own mode again (nothing shared is
// touched). For the start of a headless run.
void ResetDisplayMode();

// The device the user services use now. When no device was set, a headless device with a
// 640 x 480 screen is made on first use.
Device& CurrentDevice();
void SetCurrentDevice(Device* device);

}  // namespace platform
