// Display modes: EnumDisplaySettingsA and ChangeDisplaySettingsA over a virtual mode.
//
// The monitor keeps its own mode; a program that asks for another one gets a screen of that size,
// which the device scales to the monitor. The mode is shared with the user's other programs (a
// launcher switches the mode and then starts the program that expects it) through a small file
// in the per-user runtime folder: "width height bits pid", where pid is the program that asked
// with CDS_FULLSCREEN (the mode ends with it) or 0 for a mode of the whole session. Restoring
// the display removes the file.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/host_paths.h"
#include "user/user_internal.h"

namespace platform {
namespace {

constexpr int kNativeBits = 32;
constexpr int kMaxSide = 8192;
constexpr const char* kModeFileName = "display-mode";

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = kNativeBits;
};

struct DisplayState {
    bool virtualMode = false;  // the screen is not at the monitor's own mode
    int bits = kNativeBits;    // bits per pixel of the current mode
};

DisplayState g_display;

std::string ModeFilePath() {
    std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + kModeFileName;
}

bool SaneMode(const DisplayMode& mode) {
    bool bitsOk = mode.bits == 8 || mode.bits == 16 || mode.bits == 24 || mode.bits == 32;
    return bitsOk && mode.width >= 1 && mode.height >= 1 && mode.width <= kMaxSide &&
           mode.height <= kMaxSide;
}

// The shared mode, when the file is ours (a regular file of this user that nobody else may
// write) and names a sane mode whose program, if it named one, still runs.
bool ReadSharedMode(DisplayMode* out) {
    std::string path = ModeFilePath();
    if (path.empty()) return false;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char text[128] = {};
    long long size = 0;
    const bool usable = IsOwnRegularFile(fd, &size, true) && size < 128;
    ssize_t got = usable ? read(fd, text, sizeof text - 1) : -1;
    close(fd);
    if (got <= 0) return false;
    DisplayMode mode;
    long pid = -1;
    char tail = 0;
    if (std::sscanf(text, "%d %d %d %ld %c", &mode.width, &mode.height, &mode.bits, &pid, &tail) !=
        4)
        return false;
    if (!SaneMode(mode) || pid < 0) return false;
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    *out = mode;
    return true;
}

bool WriteSharedMode(const DisplayMode& mode, bool untilExit) {
    std::string path = ModeFilePath();
    if (path.empty()) return false;
    std::string temporary = path + "." + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text = std::to_string(mode.width) + " " + std::to_string(mode.height) + " " +
                       std::to_string(mode.bits) + " " +
                       std::to_string(untilExit ? static_cast<long>(getpid()) : 0L) + "\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool RemoveSharedMode() {
    std::string path = ModeFilePath();
    if (path.empty()) return true;
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

DisplayMode NativeMode() {
    DisplayMode mode;
    CurrentDevice().NativeSize(&mode.width, &mode.height);
    return mode;
}

DisplayMode CurrentMode() {
    PixelBuffer& screen = CurrentDevice().Screen();
    return DisplayMode{screen.width, screen.height, g_display.bits};
}

// The modes the display offers: the usual sizes that fit the monitor and the monitor's own, each
// at 8, 16 and 32 bits per pixel, smallest first.
std::vector<DisplayMode> OfferedModes() {
    static const int sizes[][2] = {{640, 480},   {800, 600},   {1024, 768}, {1280, 720},
                                   {1280, 1024}, {1600, 1200}, {1920, 1080}};
    DisplayMode native = NativeMode();
    std::vector<DisplayMode> list;
    for (int bits : {8, 16, 32}) {
        for (const auto& size : sizes)
            if (size[0] <= native.width && size[1] <= native.height &&
                !(size[0] == native.width && size[1] == native.height))
                list.push_back(DisplayMode{size[0], size[1], bits});
        list.push_back(DisplayMode{native.width, native.height, bits});
    }
    std::stable_sort(list.begin(), list.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width * a.height != b.width * b.height)
            return a.width * a.height < b.width * b.height;
        return a.bits < b.bits;
    });
    return list;
}

void FillDevMode(const DisplayMode& mode, DEVMODEA* out) {
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->dmDeviceName, "DISPLAY", 7);
    out->dmSpecVersion = 0x0401;
    out->dmSize = sizeof *out;
    out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS |
                    DM_DISPLAYFREQUENCY | DM_POSITION;
    out->dmLogPixels = 96;
    out->dmBitsPerPel = static_cast<DWORD>(mode.bits);
    out->dmPelsWidth = static_cast<DWORD>(mode.width);
    out->dmPelsHeight = static_cast<DWORD>(mode.height);
    out->dmDisplayFrequency = 60;
}

void SetMode(const DisplayMode& mode, bool isVirtual) {
    PixelBuffer& screen = CurrentDevice().Screen();
    bool resized = screen.width != mode.width || screen.height != mode.height;
    bool changed = resized || g_display.bits != mode.bits;
    if (resized) CurrentDevice().SetScreenSize(mode.width, mode.height);
    g_display.virtualMode = isVirtual;
    g_display.bits = mode.bits;
    if (!changed) return;
    std::vector<HWND> tops = user::UserState().topLevel;
    for (HWND top : tops)
        user::Send(top, WM_DISPLAYCHANGE, static_cast<WPARAM>(mode.bits),
                   MAKELPARAM(mode.width, mode.height));
}

bool KnownDevice(LPCSTR device) {
    if (!device || !*device) return true;
    return std::strcmp(device, "\\\\.\\DISPLAY1") == 0 || std::strcmp(device, "DISPLAY") == 0;
}

}  // namespace

void ApplySharedDisplayMode() {
    DisplayMode mode;
    if (!ReadSharedMode(&mode)) return;
    DisplayMode native = NativeMode();
    bool isNative =
        mode.width == native.width && mode.height == native.height && mode.bits == kNativeBits;
    SetMode(mode, !isNative);
}

void ResetDisplayMode() {
    g_display = DisplayState{};
}

}  // namespace platform

using namespace platform;

BOOL WINAPI EnumDisplaySettingsA(LPCSTR device, DWORD modeNum, LPDEVMODEA mode) {
    if (!mode || !KnownDevice(device)) return FALSE;
    if (modeNum == ENUM_CURRENT_SETTINGS) {
        FillDevMode(CurrentMode(), mode);
        return TRUE;
    }
    if (modeNum == ENUM_REGISTRY_SETTINGS) {
        FillDevMode(NativeMode(), mode);
        return TRUE;
    }
    std::vector<DisplayMode> modes = OfferedModes();
    if (modeNum >= modes.size()) return FALSE;
    FillDevMode(modes[modeNum], mode);
    return TRUE;
}

LONG WINAPI ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags) {
    const DWORD known = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL |
                        CDS_SET_PRIMARY | CDS_NORESET | CDS_RESET;
    if (flags & ~known) return DISP_CHANGE_BADFLAGS;
    if ((flags & CDS_TEST) && (flags & CDS_UPDATEREGISTRY)) return DISP_CHANGE_BADFLAGS;
    DisplayMode native = NativeMode();
    DisplayMode wanted = native;
    if (mode) {
        DisplayMode current = CurrentMode();
        wanted.width =
            (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : current.width;
        wanted.height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight)
                                                         : current.height;
        wanted.bits =
            (mode->dmFields & DM_BITSPERPEL) ? static_cast<int>(mode->dmBitsPerPel) : current.bits;
        if (mode->dmPelsWidth > kMaxSide || mode->dmPelsHeight > kMaxSide || !SaneMode(wanted))
            return DISP_CHANGE_BADMODE;
    }
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    bool restoring = wanted.width == native.width && wanted.height == native.height &&
                     wanted.bits == kNativeBits;
    if (restoring) {
        RemoveSharedMode();
    } else if (!WriteSharedMode(wanted, (flags & CDS_FULLSCREEN) != 0)) {
        // The programs started next would not see the mode: the change does not happen.
        return DISP_CHANGE_FAILED;
    }
    SetMode(wanted, !restoring);
    return DISP_CHANGE_SUCCESSFUL;
}
