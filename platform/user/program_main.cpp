// The platform's program entry (platform/program_main.h).
#include "platform/program_main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "backend/headless/headless_device.h"
#include "platform/headless.h"
#include "user/user_internal.h"

namespace platform {
namespace {

constexpr uint64_t kDefaultHeadlessMs = 5000;
constexpr uint64_t kGraceMs = 10000;

// A decimal number of at most 9 digits, or the fallback.
uint64_t ReadNumber(const char* text, uint64_t fallback) {
    if (!text || !*text) return fallback;
    uint64_t v = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || ++digits > 9) return fallback;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
    }
    return v;
}

bool ReadScreenSize(const char* text, int* width, int* height) {
    if (!text || !*text) return false;
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    std::string w(text, x), h(x + 1);
    uint64_t wv = ReadNumber(w.c_str(), 0), hv = ReadNumber(h.c_str(), 0);
    if (wv < 1 || hv < 1 || wv > 8192 || hv > 8192) return false;
    *width = static_cast<int>(wv);
    *height = static_cast<int>(hv);
    return true;
}

std::string ProgramNameOf(const char* argv0) {
    std::string name = argv0 ? argv0 : "program";
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name.empty() ? "program" : name;
}

}  // namespace

std::string BuildCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i > 1) line += ' ';
        bool quote = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
        if (!quote) {
            line += arg;
            continue;
        }
        line += '"';
        size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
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
    const char* device = std::getenv("TIDE_DEVICE");
    if (device && *device && std::strcmp(device, "headless") != 0)
        std::fprintf(stderr, "the device '%s' is not available; running on the headless device\n",
                     device);
    headless::Options options;
    options.programName = ProgramNameOf(argc > 0 ? argv[0] : nullptr);
    ReadScreenSize(std::getenv("TIDE_SCREEN"), &options.width, &options.height);
    headless::Start(options);

    uint64_t runMs = ReadNumber(std::getenv("TIDE_HEADLESS_MS"), kDefaultHeadlessMs);
    std::string capture;
    if (const char* c = std::getenv("TIDE_CAPTURE")) capture = c;
    // A picture that was asked for and not written fails the run: a program that ends with 0
    // ends with 1 instead.
    auto captureFailed = std::make_shared<bool>(false);
    auto captured = std::make_shared<bool>(false);
    auto captureNow = [capture, captureFailed, captured, name = options.programName] {
        *captured = true;
        errno = 0;
        if (!capture.empty() && !headless::CaptureScreen(capture.c_str())) {
            const int error = errno;
            *captureFailed = true;
            std::fprintf(stderr, "%s: could not write the screen to %s%s%s\n", name.c_str(),
                         capture.c_str(), error ? ": " : "", error ? std::strerror(error) : "");
        }
    };
    headless::After(runMs, [captureNow] {
        captureNow();
        headless::KeyPress(VK_SPACE);
    });

    std::string commandLine = BuildCommandLine(argc, argv);
    bool previous = AcquireInstanceLock(options.programName, false);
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

}  // namespace platform
