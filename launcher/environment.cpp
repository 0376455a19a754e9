/*
 * Fetches an environment variable by asking for its size first, then reading it into a buffer;
 * unset, empty or failed reads give empty text.
 */
#include "launcher/environment.h"

#include <winapi.h>

#include <vector>

namespace launcher {

std::string EnvironmentText(const char* name) {
    DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0) return "";
    std::vector<char> buffer(needed + 1);
    DWORD n = GetEnvironmentVariableA(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return "";
    return std::string(buffer.data(), n);
}

}  // namespace launcher
