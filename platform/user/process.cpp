// The end of the process and the previous-instance rule of the program entry.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "backend/headless/headless_device.h"
#include "internal/bytes.h"
#include "kernel/host_paths.h"

namespace platform {
namespace {

struct HeldLock {
    int fd = -1;  // -1: held inside this process only
};

std::map<std::string, HeldLock>& Held() {
    static std::map<std::string, HeldLock> held;
    return held;
}

// A file name of letters, digits, '-' and '_' only, so the program name cannot leave the folder.
std::string LockName(const std::string& programName) {
    std::string base = programName;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    std::string name;
    for (char c : base) {
        c = bytes::AsciiLower(c);
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name.push_back(ok ? c : '_');
    }
    if (name.empty()) name = "program";
    return name;
}

}  // namespace

bool AcquireInstanceLock(const std::string& programName, bool inProcess) {
    std::string name = LockName(programName);
    auto& held = Held();
    if (held.count(name)) return true;
    if (inProcess) {
        held[name] = HeldLock{};
        return false;
    }
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        // Without a private folder there is no safe place for the lock; run as the only copy.
        held[name] = HeldLock{};
        return false;
    }
    std::string path = folder + "/" + name + ".instance";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        held[name] = HeldLock{};
        return false;
    }
    // The lock belongs to the open file and dies with the process, so a file left behind by a
    // program that ended or crashed does not count.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return true;
    }
    if (ftruncate(fd, 0) == 0) {
        std::string pid = std::to_string(getpid()) + "\n";
        ssize_t written = write(fd, pid.data(), pid.size());
        (void)written;
    }
    held[name] = HeldLock{fd};
    return false;
}

void ReleaseInstanceLock(const std::string& programName) {
    auto& held = Held();
    auto it = held.find(LockName(programName));
    if (it == held.end()) return;
    if (it->second.fd >= 0) close(it->second.fd);
    held.erase(it);
}

void ReleaseAllInstanceLocks() {
    for (auto& [name, lock] : Held())
        if (lock.fd >= 0) close(lock.fd);
    Held().clear();
}

}  // namespace platform

void WINAPI ExitProcess(UINT exitCode) {
    if (platform::HeadlessRunActive())
        throw platform::HeadlessProgramExit{static_cast<int>(exitCode)};
    if (platform::headless::IsStarted()) {
        // Code driven by a test outside a program run: quietly ending the test process with
        // its code would look like success.
        std::fprintf(stderr, "ExitProcess(%u) outside a headless program run\n", exitCode);
        std::abort();
    }
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(exitCode));
}
