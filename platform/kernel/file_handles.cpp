// Files by handle: CreateFileA, ReadFile and WriteFile (win_shell.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kernel/host_paths.h"
#include "kernel/kernel_objects.h"

namespace platform {
namespace {

// Owns the descriptor and closes it when destroyed. canRead and canWrite keep the access asked for
// in CreateFileA, so UsableFile can refuse a call before any read or write reaches the system.
class OpenFile : public KernelObject {
  public:
    OpenFile(int fd, bool canRead, bool canWrite)
        : KernelObject(Kind::File), fd(fd), canRead(canRead), canWrite(canWrite) {}
    ~OpenFile() override { close(fd); }
    int fd;
    bool canRead, canWrite;
};

// The open file behind a handle for a plain read or write of `size` bytes at `data`, or null
// with the last error set (a bad handle, an overlapped call, no buffer, or a file not opened
// for that access).
OpenFile* UsableFile(HANDLE file, const void* data, DWORD size, LPVOID overlapped, bool writing) {
    auto* open = static_cast<OpenFile*>(FindKernelObject(file, KernelObject::Kind::File));
    // A null buffer passes when size is 0, since nothing will be read or written.
    if (!open || overlapped || (!data && size)) {
        SetLastError(open ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!(writing ? open->canWrite : open->canRead)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return open;
}

// Codes not listed here, EACCES among them, come out as access denied.
DWORD ErrorOf(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOSPC:
        case EIO:
            return ERROR_WRITE_FAULT;
    }
    return ERROR_ACCESS_DENIED;
}

// Picks the files that get the execute permission in CreateFileA. ASCII capitals are folded first,
// so "SETUP.EXE" matches.
bool EndsWithExe(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".exe";
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                          HANDLE templateFile) {
    if (!path || !*path || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool canRead = (access & GENERIC_READ) != 0;
    const bool canWrite = (access & GENERIC_WRITE) != 0;
    if (disposition == TRUNCATE_EXISTING && !canWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string host = ResolvePath(path);
    // With neither access bit the file is still opened, read-only, but both flags stay false and
    // UsableFile then refuses reads and writes alike.
    int mode = canRead && canWrite ? O_RDWR : canWrite ? O_WRONLY : O_RDONLY;
    // Never through a link, never blocking on a named pipe or a device, never inherited.
    mode |= O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (disposition) {
        case CREATE_NEW:
            mode |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            // O_TRUNC is left out because the old contents must survive until IsOwnRegularFile has
            // accepted the file; ftruncate empties it after that.
            mode |= O_CREAT;
            break;
        case OPEN_ALWAYS:
            mode |= O_CREAT;
            break;
        default:
            break;
    }
    const mode_t permissions = EndsWithExe(host) ? 0700 : 0600;
    int fd = open(host.c_str(), mode, permissions);
    if (fd < 0) {
        SetLastError(errno == ELOOP ? ERROR_ACCESS_DENIED : ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    // The check takes the descriptor rather than the path, so it judges the file that was really
    // opened, even if the name has since been given to another.
    if (!IsOwnRegularFile(fd)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (truncate && ftruncate(fd, 0) != 0) {
        // close may overwrite errno, so the cause is saved first.
        const int error = errno;
        close(fd);
        SetLastError(ErrorOf(error));
        return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_ALWAYS || disposition == CREATE_NEW) {
        // The permissions exactly, whatever the umask or an earlier file had.
        fchmod(fd, permissions);
    }
    // Non-blocking mode was needed only for the open itself; later reads and writes use the
    // descriptor in ordinary blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SetLastError(0);
    return AddKernelObject(std::make_unique<OpenFile>(fd, canRead, canWrite));
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPVOID overlapped) {
    if (written) *written = 0;
    OpenFile* open = UsableFile(file, data, size, overlapped, true);
    if (!open) return FALSE;
    const char* bytes = static_cast<const char*>(data);
    DWORD done = 0;
    // write may take fewer bytes than asked, so the rest is sent from where it stopped: for 10
    // bytes, a first result of 4 leaves 6 to write from offset 4.
    while (done < size) {
        ssize_t n = write(open->fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure, because retrying it could loop forever; errno is not
        // set in that case, hence the fixed code. The caller still learns how many bytes went out.
        if (n <= 0) {
            if (written) *written = done;
            SetLastError(n < 0 ? ErrorOf(errno) : ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

// Reaching the end of the file is a success with a short count: asking for 16 bytes of a 10-byte
// file returns TRUE with 10, and the next call returns TRUE with 0.
BOOL WINAPI ReadFile(HANDLE file, LPVOID data, DWORD size, LPDWORD read, LPVOID overlapped) {
    if (read) *read = 0;
    OpenFile* open = UsableFile(file, data, size, overlapped, false);
    if (!open) return FALSE;
    DWORD done = 0;
    while (done < size) {
        ssize_t n = ::read(open->fd, static_cast<char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (read) *read = done;
            SetLastError(ErrorOf(errno));
            return FALSE;
        }
        if (n == 0) break;  // the end of the file
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}
