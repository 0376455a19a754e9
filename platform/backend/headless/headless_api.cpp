// The in-process driver of the headless device (platform/headless.h).
#include <cstring>

#include "backend/headless/headless_device.h"
#include "gdi/gdi_surface.h"
#include "internal/bytes.h"
#include "kernel/host_clock.h"
#include "platform/headless.h"
#include "user/user_internal.h"

namespace platform {
namespace headless {
namespace {

// The options outlive Stop, so that RunProgram can start the driver again with them. runDepth
// counts the RunProgram calls now nested in one another.
struct DriverState {
    bool started = false;
    Options options;
    uint64_t runDepth = 0;
};

DriverState& Driver() {
    static DriverState d;
    return d;
}

HeadlessDevice& Dev() {
    return TheHeadlessDevice();
}

// Events are only queued here. The device hands them out one by one through PollInput, so a call
// such as KeyDown returns before the program has seen the key.
void Input(const DeviceInput& ev) {
    Dev().Enqueue(ev);
}

// What the end of a process takes with it: windows, classes, queues, timers, activation.
void DropProgramState() {
    // The device contexts go first, while the window records are still in place.
    user::ReleaseAllDCs();
    user::State& s = user::UserState();
    s.windows.clear();
    s.topLevel.clear();
    s.creationOrder.clear();
    s.classes.clear();
    s.queues.clear();
    // These would otherwise go on naming windows that were cleared above.
    s.active = s.focus = s.capture = nullptr;
    s.appActive = false;
    s.cursorShape = nullptr;
    s.cursorCount = 0;
    std::memset(s.keys, 0, sizeof s.keys);
    std::memset(s.syncKeys, 0, sizeof s.syncKeys);
    s.buttons = 0;
    s.lastClick = user::ClickMemory{};
}

WindowInfo Info(const user::WindowSnapshot& snap) {
    WindowInfo info;
    info.hwnd = snap.hwnd;
    info.className = snap.className;
    info.title = snap.title;
    info.style = snap.style;
    info.exStyle = snap.exStyle;
    info.rect = snap.rect;
    info.visible = snap.visible;
    return info;
}

}  // namespace

// Puts the device, the clock and the window state back to a known beginning, so that nothing
// scripted or recorded in an earlier session shows up in the next. The options are stored before
// the rest because size, clock and program name are taken from them.
void Start(const Options& options) {
    DriverState& d = Driver();
    if (d.started) Stop();
    d.options = options;
    SetCurrentDevice(&Dev());
    Dev().Resize(options.width, options.height);
    ResetDisplayMode();
    Dev().ClearScript();
    Dev().sounds.clear();
    Dev().messageBoxes.clear();
    Dev().beeps.clear();
    Dev().boxAnswers.clear();
    // An empty request records nothing but resets the end time and the loop flag, which clearing
    // the list of sounds does not touch.
    Dev().PlaySound(SoundRequest{});
    Dev().Limits() = HeadlessDevice::RunLimits{};
    ClockSetVirtual(options.virtualClock);
    DropProgramState();
    user::ResetState();
    user::SetProgramName(options.programName);
    d.started = true;
}

// Drops program state, instance locks, script and records, and takes the clock off virtual time.
// The screen's pixels and the options are left as they are.
void Stop() {
    DriverState& d = Driver();
    DropProgramState();
    user::ResetState();
    ReleaseAllInstanceLocks();
    Dev().ClearScript();
    Dev().sounds.clear();
    Dev().messageBoxes.clear();
    Dev().beeps.clear();
    Dev().boxAnswers.clear();
    Dev().Limits() = HeadlessDevice::RunLimits{};
    ClockSetVirtual(false);
    d.started = false;
}

bool IsStarted() {
    return Driver().started;
}

uint64_t Now() {
    return ClockNowMs();
}

void Advance(uint64_t ms) {
    ClockAdvance(ms);
}

// Runs the message loop for a span of time. Starting at 1000 with ms = 100, the deadline is 1100:
// a wake at 1050 is waited for and its messages are handled, but if the next wake is at 1150 the
// clock stops at 1100 and Wait ends the loop by throwing.
LoopResult RunFor(uint64_t ms) {
    LoopResult result;
    // A call made from inside a RunProgram replaces that run's limits, so they are kept here and
    // put back after the loop.
    HeadlessDevice::RunLimits saved = Dev().Limits();
    uint64_t deadline = ClockNowMs() + ms;
    Dev().Limits() = HeadlessDevice::RunLimits{true, deadline};
    try {
        for (;;) {
            MSG msg;
            if (user::Retrieve(&msg, nullptr, 0, 0, true)) {
                if (msg.message == WM_QUIT) {
                    result.quit = true;
                    result.exitCode = static_cast<int>(msg.wParam);
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                continue;
            }
            // The deadline is looked at only when no message is left, so messages already waiting
            // are still handled once it has come.
            if (ClockNowMs() >= deadline) break;
            // With nothing due before the deadline this throws HeadlessRunStopped, which is the
            // usual way out of the loop.
            Dev().Wait(user::NextWake(nullptr, 0, 0));
        }
    } catch (const HeadlessRunStopped& stopped) {
        // Nothing was left to happen before the deadline: the time passes all the same.
        if (stopped.reason == EndReason::Idle) ClockSleepUntil(deadline);
    }
    Dev().Limits() = saved;
    return result;
}

// Handles what can be retrieved now and returns at the first empty answer. Unlike RunFor it does
// not call the device's Wait, so it does not sleep until a later timer.
LoopResult Pump() {
    LoopResult result;
    MSG msg;
    while (user::Retrieve(&msg, nullptr, 0, 0, true)) {
        if (msg.message == WM_QUIT) {
            result.quit = true;
            result.exitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return result;
}

void At(uint64_t atMs, std::function<void()> action) {
    Dev().At(atMs, std::move(action));
}

void After(uint64_t delayMs, std::function<void()> action) {
    // The delay is turned into an absolute time at once: 200 asked for at 1000 is due at 1200,
    // whatever runs in between.
    Dev().At(ClockNowMs() + delayMs, std::move(action));
}

// Runs a program's entry under a time limit and reports which way it ended: it returned, it threw
// HeadlessProgramExit, or the device stopped it with HeadlessRunStopped.
ProgramResult RunProgram(const std::function<int()>& entry, uint64_t limitMs) {
    DriverState& d = Driver();
    // Without an earlier Start these are the default options; after a Stop they are those of the
    // last session.
    if (!d.started) Start(d.options);
    SetCurrentDevice(&Dev());
    HeadlessDevice::RunLimits saved = Dev().Limits();
    uint64_t start = ClockNowMs();
    // The limit is kept as a point on the clock: a run begun at 5000 with limitMs 2000 is stopped
    // at 7000.
    Dev().Limits() = HeadlessDevice::RunLimits{true, start + limitMs};
    d.runDepth++;
    ProgramResult result;
    try {
        result.exitCode = entry();
        result.reason = EndReason::Returned;
    } catch (const HeadlessProgramExit& e) {
        result.reason = EndReason::Exited;
        result.exitCode = e.code;
    } catch (const HeadlessRunStopped& e) {
        result.reason = e.reason;
        // A stopped program gave no exit code, so the reason must be read before this 0 is taken
        // for success.
        result.exitCode = 0;
    }
    d.runDepth--;
    // Despite its name this is the time the run took, not a clock reading: from 5000 to 5300 gives
    // 300.
    result.endMs = ClockNowMs() - start;
    Dev().Limits() = saved;
    // A nested run leaves the state alone, because the windows and queues are shared with the
    // program around it.
    if (d.runDepth == 0) DropProgramState();
    return result;
}

// Calls a WinMain-style entry with the arguments such a routine expects, holding the instance lock
// of the program's name for the length of the run.
ProgramResult RunWinMain(WinMainRoutine entry, const char* commandLine, uint64_t limitMs) {
    const std::string name = Driver().options.programName;
    // A true result means that the lock was already held, which the entry is told through a
    // previous instance that is not null.
    bool previous = AcquireInstanceLock(name, true);
    // WinMain takes a writable string, so it gets a copy that lives until the run is over; null
    // becomes an empty line.
    std::string line = commandLine ? commandLine : "";
    ProgramResult result = RunProgram(
        [&] {
            HINSTANCE prev =
                previous ? reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x300000)) : nullptr;
            return entry ? entry(user::ProgramInstance(), prev, line.data(), SW_SHOWNORMAL) : -1;
        },
        limitMs);
    // Only a lock taken by this call is given back. Releasing it when previous is true would take
    // it from its earlier holder.
    if (!previous) platform::ReleaseInstanceLock(name);
    return result;
}

bool HoldInstanceLock(const char* programName, bool throughFile) {
    // Both the flag and the result are turned round: the function returns true when the lock was
    // free and is now held.
    return !AcquireInstanceLock(programName ? programName : "", !throughFile);
}

void ReleaseInstanceLock(const char* programName) {
    platform::ReleaseInstanceLock(programName ? programName : "");
}

// ---------------------------------------------------------------------------------------------
// Input

void KeyDown(int virtualKey) {
    DeviceInput ev;
    ev.kind = DeviceInput::Kind::Key;
    ev.key = virtualKey;
    ev.down = true;
    Input(ev);
}

void KeyUp(int virtualKey) {
    DeviceInput ev;
    ev.kind = DeviceInput::Kind::Key;
    ev.key = virtualKey;
    ev.down = false;
    Input(ev);
}

void KeyPress(int virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

// Turns text into the key strokes of a US keyboard. "A" becomes Shift down, A down, A up, Shift
// up; a null text types nothing.
void TypeText(const char* text) {
    // The place of a sign is its digit: '%' stands at index 5 and is typed as Shift with the 5
    // key.
    static const char shiftedDigits[] = ")!@#$%^&*(";
    struct Sign {
        char plain, shifted;
        int vk;
    };
    static const Sign signs[] = {
        {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
        {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
        {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
        {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7},
    };
    for (const char* p = text ? text : ""; *p; ++p) {
        char c = *p;
        int vk = 0;
        bool shift = false;
        if (c >= 'a' && c <= 'z') {
            // The virtual key of a letter is the code of its capital, so 'a' and 'A' share one key
            // and differ only in Shift.
            vk = bytes::AsciiUpper(c);
        } else if (c >= 'A' && c <= 'Z') {
            vk = c;
            shift = true;
        } else if (c >= '0' && c <= '9') {
            vk = c;
        } else if (c == ' ') {
            vk = VK_SPACE;
        } else if (c == '\n' || c == '\r') {
            // Each of the two characters presses Return, so "\r\n" presses it twice.
            vk = VK_RETURN;
        } else if (c == '\t') {
            vk = VK_TAB;
        } else if (const char* d = std::strchr(shiftedDigits, c); d && c) {
            vk = '0' + static_cast<int>(d - shiftedDigits);
            shift = true;
        } else {
            for (const Sign& s : signs) {
                if (c == s.plain) vk = s.vk;
                if (c == s.shifted) {
                    vk = s.vk;
                    shift = true;
                }
            }
        }
        // A character without a key here, such as an accented letter, is skipped and queues no
        // event.
        if (!vk) continue;
        // Shift is pressed and let go for each character on its own, so it is never left down
        // after the text.
        if (shift) KeyDown(VK_SHIFT);
        KeyPress(vk);
        if (shift) KeyUp(VK_SHIFT);
    }
}

void MouseMove(int x, int y) {
    DeviceInput ev;
    ev.kind = DeviceInput::Kind::MouseMove;
    ev.x = x;
    ev.y = y;
    Input(ev);
}

// The event carries the button and its state but sets no position; MouseMove is the call that
// sends one.
void MouseDown(Button button) {
    DeviceInput ev;
    ev.kind = DeviceInput::Kind::MouseButton;
    ev.button = static_cast<int>(button);
    ev.down = true;
    Input(ev);
}

void MouseUp(Button button) {
    DeviceInput ev;
    ev.kind = DeviceInput::Kind::MouseButton;
    ev.button = static_cast<int>(button);
    ev.down = false;
    Input(ev);
}

// Both events are queued before the program can react to the first.
void Click(Button button) {
    MouseDown(button);
    MouseUp(button);
}

void DeactivateApp() {
    DeviceInput ev;
    ev.kind = DeviceInput::Kind::Deactivate;
    Input(ev);
}

void ActivateApp(HWND hwnd) {
    DeviceInput ev;
    ev.kind = DeviceInput::Kind::Activate;
    ev.hwnd = hwnd;
    Input(ev);
}

// ---------------------------------------------------------------------------------------------
// Screen

int ScreenWidth() {
    return Dev().Screen().width;
}
int ScreenHeight() {
    return Dev().Screen().height;
}

uint32_t ScreenPixel(int x, int y) {
    PixelBuffer& s = Dev().Screen();
    // Outside the screen the answer is 0, which is also the value of a cleared pixel.
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    // Rows follow one another without gaps: on a screen 640 wide, the point (3, 2) is at index
    // 1283.
    return s.pixels[static_cast<size_t>(y) * s.width + x];
}

const uint32_t* ScreenPixels() {
    // The pointer must not be kept across a change of screen size, which refills the vector and
    // may move it.
    return Dev().Screen().pixels.data();
}

bool CaptureScreen(const char* pngPath) {
    PixelBuffer& s = Dev().Screen();
    return WritePng(pngPath, s.pixels.data(), s.width, s.height, s.width);
}

bool CaptureBitmap(HBITMAP bitmap, const char* pngPath) {
    return GdiCaptureBitmapToPng(bitmap, pngPath);
}

bool CursorVisible() {
    user::State& s = user::UserState();
    // A count of 0 still shows the cursor; it is hidden below 0, or when no shape is set.
    return s.cursorCount >= 0 && s.cursorShape != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Records

const std::vector<SoundPlay>& Sounds() {
    return Dev().sounds;
}
void ForgetSounds() {
    // The last one stays: whether a sound is still playing is read from it.
    std::vector<SoundPlay>& sounds = Dev().sounds;
    if (sounds.size() > 1) sounds.erase(sounds.begin(), sounds.end() - 1);
    // Each record holds a copy of its sound's data, and the vector would otherwise keep its grown
    // capacity.
    sounds.shrink_to_fit();
}
const std::vector<MessageBoxShown>& MessageBoxes() {
    return Dev().messageBoxes;
}
// Each box shown takes one answer from the front, and once they are used up the default applies. A
// new list replaces whatever was left of the old one.
void AnswerMessageBoxes(std::vector<int> answers) {
    Dev().boxAnswers.assign(answers.begin(), answers.end());
}
const std::vector<BeepSounded>& Beeps() {
    return Dev().beeps;
}
bool ScreenSaverRunning() {
    return user::UserState().screenSaverRunning;
}
int ScreenSaverRunningCalls() {
    return user::UserState().screenSaverRunningCalls;
}

std::vector<WindowInfo> CreatedWindows() {
    std::vector<WindowInfo> out;
    for (const auto& snap : user::CreatedWindowLog()) out.push_back(Info(snap));
    return out;
}

std::vector<WindowInfo> TopLevelWindows() {
    std::vector<WindowInfo> out;
    user::State& s = user::UserState();
    // The windows come in the order they were created, not in their stacking order.
    for (HWND hwnd : s.creationOrder) {
        user::Window* w = user::Find(hwnd);
        // A handle that no longer finds a window is passed over, and so are child windows.
        if (w && !w->parent) out.push_back(Info(user::Snapshot(*w)));
    }
    return out;
}

void SetMessageObserver(std::function<void(HWND, UINT, WPARAM, LPARAM)> observer) {
    // There is one observer at a time; setting another replaces it.
    user::UserState().observer = std::move(observer);
}

}  // namespace headless
}  // namespace platform
