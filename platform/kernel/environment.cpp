// Environment variables and debugger output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/host_paths.h"
#include "win_kernel.h"

namespace {

bool SameNameNoCase(const char* a, const char* b) {
    return _stricmp(a, b) == 0;
}

bool ValidName(const char* name) {
    // An environment entry has the form name=value, so a name holding '=' could never match one.
    return name && *name && !std::strchr(name, '=');
}

}  // namespace

// A variable set on the host wins; the platform folders stand in for WINDIR, TEMP and TMP only
// when getenv finds nothing under the name as given.
DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    if (!ValidName(name)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::string value;
    if (const char* host = std::getenv(name)) {
        value = host;
    } else if (SameNameNoCase(name, "WINDIR")) {
        value = platform::WindowsFolder();
    } else if (SameNameNoCase(name, "TEMP") || SameNameNoCase(name, "TMP")) {
        value = platform::TempFolder();
    } else {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // An empty value alone is ambiguous, so getenv is asked again: a host variable set to empty
    // text still goes on to the copy.
    if (value.empty() && !std::getenv(name)) {
        // The default folder could not be made safely: the variable stays unset.
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // With the value "/tmp", a size of 5 copies it and returns 4, while a size of 4 copies nothing
    // and returns 5, the room needed with the terminator.
    return static_cast<DWORD>(platform::CopyOutText(value, buffer, size));
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int result = value ? setenv(name, value, 1) : unsetenv(name);
    if (result != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    const char* debug = std::getenv("TIDE_DEBUG");
    if (!debug || std::strcmp(debug, "1") != 0) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}
