// The platform's program entry (platform/program_main.h).
#include "platform/program_main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/headless_device.h"
#include "backend/sdl/sdl_device.h"
#include "backend/sdl/x11_windows.h"
#include "platform/headless.h"
#include "user/user_internal.h"

namespace platform {
namespace {

// Turns the start of a host process into a WinMain call, on an SDL device or on the headless one.
// RunProgramMain separates the host's options from the program's arguments, picks the device from
// the environment and sets it up before any program code runs. The SDL path goes on through
// CallWinMain. The headless path, also taken when the display cannot be opened and no existing
// window was to be drawn into, adds a timed picture, a key press and a time limit. Both paths
// build the command line the same way and take the instance lock before WinMain.
constexpr uint64_t kDefaultHeadlessMs = 5000;
// Time a program gets after the key press to end by itself before it is stopped.
constexpr uint64_t kGraceMs = 10000;

// A decimal number of at most 9 digits, or the fallback.
uint64_t ReadNumber(const char* text, uint64_t fallback) {
    if (!text || !*text) return fallback;
    uint64_t v = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        // The digit limit keeps the value at or below 999999999, so the sum cannot overflow.
        // Leading zeros count as digits, and a sign, a space or a unit as in "5s" gives the
        // fallback.
        if (*p < '0' || *p > '9' || ++digits > 9) return fallback;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
    }
    return v;
}

// Reads "640x480" as 640 and 480. The outputs are written only on success, so a caller can pass
// fields that already hold a default and ignore the result.
bool ReadScreenSize(const char* text, int* width, int* height) {
    if (!text || !*text) return false;
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    // The split is at the first 'x', so "640x480x2" leaves "480x2" as the height, which is no
    // number and is refused.
    std::string w(text, x), h(x + 1);
    // With 0 as the fallback, a part that is empty or not a number fails the same lower bound as a
    // real 0.
    uint64_t wv = ReadNumber(w.c_str(), 0), hv = ReadNumber(h.c_str(), 0);
    if (wv < 1 || hv < 1 || wv > 8192 || hv > 8192) return false;
    *width = static_cast<int>(wv);
    *height = static_cast<int>(hv);
    return true;
}

// Keeps what follows the last slash of either kind, extension included: "bin/clock.exe" gives
// "clock.exe". A path that ends in a slash leaves nothing and becomes "program".
std::string ProgramNameOf(const char* argv0) {
    std::string name = argv0 ? argv0 : "program";
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name.empty() ? "program" : name;
}

// Declared ahead because RunProgramMain calls it before its definition; the unnamed namespace
// blocks of one source file are the same namespace, so the two match.
int RunHeadless(const std::string& programName, const std::vector<std::string>& arguments);

bool Equals(const std::string& arg, const char* name) {
    // XScreenSaver's programs take their options with one dash or two.
    return arg == std::string("-") + name || arg == std::string("--") + name;
}

// "/p N", "-P:N" and the like: a preview request with the host's window number.
bool ReadPreview(const std::vector<std::string>& args, uint64_t* parent) {
    if (args.empty()) return false;
    const std::string& first = args[0];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-') ||
        (first[1] != 'p' && first[1] != 'P'))
        return false;
    std::string number;
    if (first.size() == 2) {
        if (args.size() < 2) return false;
        number = args[1];
    } else if (first[2] == ':') {
        // In "/p:123" the number starts at index 3. A bare "/p:" gives an empty string, which
        // ReadWindowId refuses.
        number = first.substr(3);
    } else {
        // "/p123" and words such as "-print" are not preview requests.
        return false;
    }
    return ReadWindowId(number.c_str(), parent);
}

// Owns the SDL device beyond the return of RunProgramMain, since SetCurrentDevice is given only a
// bare pointer.
std::unique_ptr<Device>& HeldDevice() {
    static std::unique_ptr<Device> device;
    return device;
}

int CallWinMain(const std::string& programName, const std::vector<std::string>& args) {
    // The pointers refer to the strings of programName and args, which must stay unchanged until
    // the command line is built. Entry 0 is needed because BuildCommandLine skips it.
    std::vector<const char*> argv{programName.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::string commandLine = BuildCommandLine(static_cast<int>(argv.size()), argv.data());
    bool previous = AcquireInstanceLock(programName, false);
    // A non-null previous instance tells the program that the lock was already held. The value is
    // only a marker, different from ProgramInstance().
    HINSTANCE prev =
        previous ? reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x300000)) : nullptr;
    // WinMain takes a writable string, so it gets the buffer of commandLine itself, which lives
    // until the call returns.
    int code = WinMain(user::ProgramInstance(), prev, commandLine.data(), SW_SHOWNORMAL);
    // A lock that was already held is not this call's to release. A program that leaves through
    // ExitProcess does not come back here; its lock then goes with the process.
    if (!previous) ReleaseInstanceLock(programName);
    return code;
}

}  // namespace

// Accepts decimal or hexadecimal after 0x: "26" and "0x1A" both give 26. The id is written only on
// success, and 0 is refused because the options use it for no window.
bool ReadWindowId(const char* text, uint64_t* id) {
    if (!text || !*text) return false;
    const char* digits = text;
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits = text + 2;
        base = 16;
    }
    // Catches "0x" with no digits after it.
    if (!*digits) return false;
    uint64_t value = 0;
    for (const char* p = digits; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return false;
        // Tested before the multiplication, so value cannot pass UINT32_MAX. In decimal, 429496729
        // followed by 5 is accepted, as (4294967295 - 5) / 10 is 429496729; followed by 6 the
        // bound is 429496728 and the text is refused.
        if (value > (UINT32_MAX - digit) / base) return false;  // X11 ids have 29 bits
        value = value * base + digit;
    }
    if (value == 0) return false;
    *id = value;
    return true;
}

// Walks the arguments once, taking out the host's options and keeping the rest in order: "-screen
// 640x480 /c" gives a 640 by 480 screen and the one argument "/c". Faults become messages for the
// caller to print and do not stop the run.
HostOptions ReadHostOptions(int argc, const char* const* argv, const char* saverWindow) {
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (Equals(arg, "root")) {
            options.root = true;
        } else if (Equals(arg, "window-id") || Equals(arg, "screen")) {
            if (i + 1 >= argc) {
                options.messages.push_back(arg + " needs a value; ignored");
                continue;
            }
            // Stepping i here uses up the value even when it proves bad, so it does not end up
            // among the program's arguments.
            std::string value = argv[++i] ? argv[i] : "";
            if (Equals(arg, "screen")) {
                if (value == "native") {
                    // A size of 0 by 0 stands for native; screenGiven is what keeps TIDE_SCREEN
                    // from being read in its place.
                    options.screenGiven = true;
                    options.screenWidth = options.screenHeight = 0;
                } else if (ReadScreenSize(value.c_str(), &options.screenWidth,
                                          &options.screenHeight)) {
                    options.screenGiven = true;
                } else {
                    options.messages.push_back("the screen size '" + value +
                                               "' is not WIDTHxHEIGHT or native; ignored");
                }
            } else if (!ReadWindowId(value.c_str(), &options.windowId)) {
                options.messages.push_back("the window id '" + value +
                                           "' is not a number; ignored");
            }
        } else {
            options.arguments.push_back(arg);
        }
    }
    // The environment's window counts only when the command line gave no usable id.
    if (!options.windowId && saverWindow && *saverWindow &&
        !ReadWindowId(saverWindow, &options.windowId))
        options.messages.push_back(std::string("XSCREENSAVER_WINDOW '") + saverWindow +
                                   "' is not a window id; ignored");
    // The result is not needed, as previewParent changes only when a number was read. The request
    // also stays in the arguments, so the program can still answer it itself.
    ReadPreview(options.arguments, &options.previewParent);
    // A saver started into a window runs the saver: XScreenSaver gives no mode of its own.
    if ((options.windowId || options.root) && options.arguments.empty())
        options.arguments.push_back("/s");
    return options;
}

// Joins the arguments so that the usual Windows rules split them back into the same strings. Index
// 0, the program's name, is left out because WinMain's command line does not carry it.
std::string BuildCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i > 1) line += ' ';
        // An empty argument needs quotes or it would vanish between two spaces. Backslashes alone
        // need none.
        bool quote = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
        if (!quote) {
            line += arg;
            continue;
        }
        line += '"';
        // Backslashes are held back until the next character is known, because they are special
        // only in front of a quote.
        size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // A run of n backslashes before a quote becomes 2n + 1, the last one escaping the
            // quote: a\"b comes out as "a\\\"b".
            if (c == '"')
                line.append(backslashes * 2 + 1, '\\');
            else
                line.append(backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

int RunProgramMain(int argc, char** argv) {
    const std::string programName = ProgramNameOf(argc > 0 ? argv[0] : nullptr);
    HostOptions host = ReadHostOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    for (const std::string& message : host.messages)
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());

    const char* device = std::getenv("TIDE_DEVICE");
    const std::string chosen = device ? device : "";
    if (!chosen.empty() && chosen != "headless" && chosen != "sdl")
        std::fprintf(stderr, "%s: there is no device '%s'; choosing one by the display\n",
                     programName.c_str(), chosen.c_str());
    const char* display = std::getenv("DISPLAY");
    const bool haveDisplay = display && *display;
    // Headless wins when it is named. Otherwise SDL is tried if there is a display, or if it was
    // named even without one; an unknown name counts as no choice.
    if (chosen != "headless" && (haveDisplay || chosen == "sdl")) {
        SdlDeviceOptions sdl;
        sdl.title = programName;
        std::vector<std::string> arguments = host.arguments;
        if (host.windowId) {
            int width, height;
            // The size is not used; the call tests that the window exists.
            if (!sdl_internal::X11WindowSize(host.windowId, &width, &height)) {
                std::fprintf(stderr, "%s: there is no window 0x%llx to draw into\n",
                             programName.c_str(), static_cast<unsigned long long>(host.windowId));
                return 1;
            }
            sdl.foreignWindow = host.windowId;
        } else if (host.root) {
            sdl.foreignWindow = sdl_internal::X11RootWindow();
            if (!sdl.foreignWindow) {
                std::fprintf(stderr, "%s: the display has no root window to draw into\n",
                             programName.c_str());
                return 1;
            }
        } else if (host.previewParent) {
            // A preview inside the host's window when it names one; otherwise the program
            // answers the request itself.
            int width, height;
            // Failure here is not an error: the program then gets its original preview request.
            // With a child window the preview becomes an ordinary /s run inside it.
            if (sdl_internal::X11WindowSize(host.previewParent, &width, &height)) {
                sdl.foreignWindow = sdl_internal::X11CreateChildWindow(host.previewParent);
                if (sdl.foreignWindow) arguments = {"/s"};
            }
        }
        if (const char* windowed = std::getenv("TIDE_WINDOW");
            windowed && *windowed && std::strcmp(windowed, "0") != 0)
            sdl.windowed = !sdl.foreignWindow;
        bool screenGiven = host.screenGiven;
        // A size from the command line goes before TIDE_SCREEN. When neither gives one, the shared
        // display mode is applied after the device is open.
        if (screenGiven) {
            sdl.screenWidth = host.screenWidth;
            sdl.screenHeight = host.screenHeight;
        } else if (ReadScreenSize(std::getenv("TIDE_SCREEN"), &sdl.screenWidth,
                                  &sdl.screenHeight)) {
            screenGiven = true;
        }
        std::string error;
        std::unique_ptr<Device> opened = OpenSdlDevice(sdl, &error);
        if (opened) {
            // The device is stored and made current before WinMain, since calls such as
            // GetSystemMetrics go straight to the current device.
            HeldDevice() = std::move(opened);
            SetCurrentDevice(HeldDevice().get());
            ResetDisplayMode();
            user::ResetState();
            user::SetProgramName(programName);
            if (!screenGiven) ApplySharedDisplayMode();
            int code = CallWinMain(programName, arguments);
            std::fflush(nullptr);
            return code;
        }
        // No headless fallback here: the output was meant for this window, and a headless run
        // would leave it without a picture.
        if (sdl.foreignWindow) {
            std::fprintf(stderr, "%s: could not draw into window 0x%llx: %s\n", programName.c_str(),
                         static_cast<unsigned long long>(sdl.foreignWindow), error.c_str());
            return 1;
        }
        std::fprintf(stderr,
                     "%s: the display could not be opened (%s); running on the headless "
                     "device\n",
                     programName.c_str(), error.c_str());
    }
    return RunHeadless(programName, host.arguments);
}

namespace {

// Captures the screen after runMs, presses Space, and gives the program kGraceMs more to end. The
// result is the program's exit code, or 1 when it had to be stopped or when a picture failed after
// a code of 0.
int RunHeadless(const std::string& programName, const std::vector<std::string>& arguments) {
    headless::Options options;
    options.programName = programName;
    // Without a valid TIDE_SCREEN the options keep their default size.
    ReadScreenSize(std::getenv("TIDE_SCREEN"), &options.width, &options.height);
    headless::Start(options);
    // The headless screen is the monitor; a mode another program set is in force here too.
    ApplySharedDisplayMode();

    uint64_t runMs = ReadNumber(std::getenv("TIDE_HEADLESS_MS"), kDefaultHeadlessMs);
    std::string capture;
    if (const char* c = std::getenv("TIDE_CAPTURE")) capture = c;
    // "%p" stands for the program's name without its extension, so that a program and the
    // programs it starts, which see the same environment, each write a picture of their own.
    for (size_t at = capture.find("%p"); at != std::string::npos; at = capture.find("%p", at)) {
        // For "clock.exe", "out/%p.bmp" becomes "out/clock.bmp". A name without a dot is used
        // whole, and ".exe", which would leave nothing, is kept as it is.
        std::string base = programName.substr(0, programName.rfind('.'));
        if (base.empty()) base = programName;
        capture.replace(at, 2, base);
        // Goes on after the inserted name; a name that itself contains "%p" would otherwise be
        // expanded without end.
        at += base.size();
    }
    // A picture that was asked for and not written fails the run: a program that ends with 0
    // ends with 1 instead.
    auto captureFailed = std::make_shared<bool>(false);
    auto captured = std::make_shared<bool>(false);
    // The timed call holds a copy of this lambda, so the flags are shared pointers: what a capture
    // sets there is seen by the checks after the run.
    auto captureNow = [capture, captureFailed, captured, name = options.programName] {
        *captured = true;
        // Cleared first, so that a failure that sets no errno is not reported with an old reason.
        errno = 0;
        if (!capture.empty() && !headless::CaptureScreen(capture.c_str())) {
            // Saved before fprintf, which may change errno.
            const int error = errno;
            *captureFailed = true;
            std::fprintf(stderr, "%s: could not write the screen to %s%s%s\n", name.c_str(),
                         capture.c_str(), error ? ": " : "", error ? std::strerror(error) : "");
        }
    };
    // The picture comes before the key, as the key may end the program or change what it shows.
    headless::After(runMs, [captureNow] {
        captureNow();
        headless::KeyPress(VK_SPACE);
    });

    std::vector<const char*> argv{programName.c_str()};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    std::string commandLine = BuildCommandLine(static_cast<int>(argv.size()), argv.data());
    bool previous = AcquireInstanceLock(options.programName, false);
    // The limit covers the wait before the key as well as the grace after it: 5000 + 10000 = 15000
    // ms by default.
    headless::ProgramResult result = headless::RunProgram(
        [&] {
            HINSTANCE prev =
                previous ? reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x300000)) : nullptr;
            return WinMain(user::ProgramInstance(), prev, commandLine.data(), SW_SHOWNORMAL);
        },
        runMs + kGraceMs);
    if (!previous) ReleaseInstanceLock(options.programName);
    // A program that ended before the key (an error box at start-up) still leaves the picture
    // that was asked for: the screen as it left it.
    if (!*captured) captureNow();
    int code = result.exitCode;
    if (result.reason == headless::EndReason::TimeLimit) {
        std::fprintf(stderr, "%s was still running %llu ms after the key; stopped\n",
                     options.programName.c_str(), static_cast<unsigned long long>(kGraceMs));
        code = 1;
    }
    if (*captureFailed && code == 0) code = 1;
    headless::Stop();
    return code;
}

}  // namespace

}  // namespace platform
