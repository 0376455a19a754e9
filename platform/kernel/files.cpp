// Files and folders by Windows or host path: streams, current drive and folder, deletion,
// attributes, and the Windows and temporary folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/host_paths.h"
#include "win_kernel.h"

namespace platform {

unsigned long CopyOutText(const std::string& text, char* buffer, unsigned long size) {
    if (!buffer || size <= text.size()) return static_cast<unsigned long>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<unsigned long>(text.size());
}

}  // namespace platform

FILE* win_fopen(const char* path, const char* mode) {
    if (!path || !mode || !*path) {
        errno = EINVAL;
        return nullptr;
    }
    std::string hostMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't') hostMode += *m;  // text mode is the only mode here
    hostMode += 'e';                    // not inherited by programs this one starts
    return std::fopen(platform::ResolvePath(path).c_str(), hostMode.c_str());
}

int _getdrive(void) {
    return platform::CurrentDrive();
}

int _chdrive(int drive) {
    return platform::ChangeDrive(drive) ? 0 : -1;
}

char* _getcwd(char* buffer, int size) {
    std::string cwd = platform::WindowsCwd();
    if (!buffer) {
        // As the runtime does: allocate at least `size` bytes, or as many as needed.
        size_t bytes = std::max(static_cast<size_t>(size > 0 ? size : 0), cwd.size() + 1);
        buffer = static_cast<char*>(std::malloc(bytes));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
        std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
        return buffer;
    }
    if (size <= 0 || cwd.size() + 1 > static_cast<size_t>(size)) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
    return buffer;
}

int _chdir(const char* path) {
    if (platform::ChangeFolder(path, false)) return 0;
    errno = ENOENT;
    return -1;
}

int _mkdir(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    return mkdir(platform::ResolvePath(path).c_str(), 0777) == 0 ? 0 : -1;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    return static_cast<DWORD>(platform::CopyOutText(platform::WindowsCwd(), buffer, size));
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
    if (platform::ChangeFolder(path, true)) return TRUE;
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    std::string folder = platform::WindowsFolder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return static_cast<UINT>(platform::CopyOutText(folder, buffer, size));
}

DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
    std::string folder = platform::TempFolder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    char last = folder.back();
    if (last != '/' && last != '\\')
        folder += (folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos)
                      ? '\\'
                      : '/';
    return static_cast<DWORD>(platform::CopyOutText(folder, buffer, size));
}

BOOL WINAPI DeleteFileA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string host = platform::ResolvePath(path);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || unlink(host.c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string host = platform::ResolvePath(path);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) {
        const int error = errno;
        // As Windows tells them apart: the name is missing from its folder, or the folder is.
        size_t slash = host.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : host.substr(0, slash + 1);
        struct stat folderStat;
        if (error == ENOENT && stat(folder.c_str(), &folderStat) == 0 &&
            S_ISDIR(folderStat.st_mode))
            SetLastError(ERROR_FILE_NOT_FOUND);
        else if (error == ENOENT || error == ENOTDIR)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_ATTRIBUTES;
    }
    // As on Windows, a symbolic link is reported itself, marked as a reparse point, whether or not
    // it names anything; what it names gives the folder and read-only marks.
    DWORD attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        attributes = FILE_ATTRIBUTE_REPARSE_POINT;
        if (stat(host.c_str(), &st) != 0) return attributes;
    }
    if (S_ISDIR(st.st_mode)) return attributes | FILE_ATTRIBUTE_DIRECTORY;
    // Named pipes, sockets and devices are no files to read or write as such.
    if (!S_ISREG(st.st_mode)) attributes |= FILE_ATTRIBUTE_DEVICE;
    if (faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}
