// Named mutexes as lock files in the per-user private runtime folder (CreateMutexA, ReleaseMutex;
// win_shell.h). The lock is a flock on the open file: it belongs to the open file, is never
// inherited by started programs, and goes when the process ends however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kernel/host_paths.h"
#include "kernel/kernel_objects.h"

namespace platform {
namespace {

class NamedMutex : public KernelObject {
  public:
    explicit NamedMutex(int fd) : KernelObject(Kind::Mutex), fd(fd) {}
    // The file stays: removing it would let a later opener lock a file that nobody else can find.
    ~NamedMutex() override {
        if (fd >= 0) close(fd);
    }
    int fd;  // -1: a handle of a mutex held elsewhere
};

bool ValidName(const char* name) {
    if (!*name) return false;
    if (name[0] == '.') return false;  // no hidden files, no "." or ".."
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    const std::string folder = RuntimeFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::string path = folder + "/" + name + ".mutex";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!IsOwnRegularFile(fd)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        HANDLE handle = AddKernelObject(std::make_unique<NamedMutex>(-1));
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    HANDLE handle = AddKernelObject(std::make_unique<NamedMutex>(fd));
    SetLastError(0);
    return handle;
}

BOOL WINAPI ReleaseMutex(HANDLE mutex) {
    auto* held = static_cast<NamedMutex*>(FindKernelObject(mutex, KernelObject::Kind::Mutex));
    if (!held) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Ownership is the open handle that took the lock; the lock itself goes with CloseHandle.
    if (held->fd < 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
