// Sets or restores the display mode that the user's programs share, through the platform's own
// ChangeDisplaySettingsA, and prints the mode in force. For the tests and the benchmark.
// Usage: display_mode WIDTH HEIGHT BITS | display_mode restore | display_mode show
#include <winapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    LONG result = DISP_CHANGE_SUCCESSFUL;
    int width = 0, height = 0, bits = 0;
    if (std::strcmp(commandLine, "restore") == 0) {
        result = ChangeDisplaySettingsA(nullptr, 0);
    } else if (std::sscanf(commandLine, "%d %d %d", &width, &height, &bits) == 3) {
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        mode.dmBitsPerPel = static_cast<DWORD>(bits);
        result = ChangeDisplaySettingsA(&mode, 0);
    } else if (std::strcmp(commandLine, "show") != 0) {
        std::fprintf(stderr, "usage: display_mode WIDTH HEIGHT BITS | restore | show\n");
        return 2;
    }
    if (result != DISP_CHANGE_SUCCESSFUL) {
        std::fprintf(stderr, "display_mode: the change failed (%ld)\n", static_cast<long>(result));
        return 1;
    }
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    std::printf("%lux%lu %lu\n", static_cast<unsigned long>(mode.dmPelsWidth),
                static_cast<unsigned long>(mode.dmPelsHeight),
                static_cast<unsigned long>(mode.dmBitsPerPel));
    return 0;
}
