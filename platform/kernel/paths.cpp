// Windows and host paths, drives, and the per-user folders behind WINDIR and TEMP.
//
// Every drive letter names the host root "/". What makes drives differ is their current folder:
// each drive remembers its own, as on Windows, and the current drive's folder is the process's
// host working folder.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/host_paths.h"
#include "win_kernel.h"

namespace platform {
namespace {

struct Drives {
    std::mutex mutex;
    int current = 3;                     // 1 = A
    std::array<std::string, 27> folder;  // remembered folders of the drives that are not current
};

Drives& TheDrives() {
    static Drives drives;
    return drives;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The drive number (1 to 26) a path starts with, or 0.
int DriveOf(const char* path) {
    char c = path[0];
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':')
        return (c | 0x20) - 'a' + 1;
    return 0;
}

std::string HostCwd() {
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The current folder of drive `drive`; the caller holds the lock.
std::string DriveFolderLocked(Drives& drives, int drive) {
    if (drive == drives.current || drives.folder[drive].empty()) return HostCwd();
    return drives.folder[drive];
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` without case; the smallest such name when
// there are several, so the choice does not depend on the order the folder lists them in.
bool FindNoCase(const std::string& folder, const std::string& name, std::string* found) {
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        if (!EqualNoCase(name, entry->d_name)) continue;
        if (!any || std::strcmp(entry->d_name, found->c_str()) < 0) *found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

bool MakeFolders(const std::string& path, mode_t mode) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), mode))
        return false;
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    if (passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
    return "";
}

}  // namespace

std::string ResolvePath(const char* path) {
    if (!path || !*path) return "";
    int drive = DriveOf(path);
    const char* rest = drive ? path + 2 : path;
    std::string base;
    if (!IsSeparator(*rest)) {
        Drives& drives = TheDrives();
        std::lock_guard<std::mutex> lock(drives.mutex);
        base = DriveFolderLocked(drives, drive ? drive : drives.current);
    }
    // Components of the base and of the path, with "." and ".." applied as Windows does: by
    // text, never above the root.
    std::vector<std::string> parts;
    size_t fixedParts = 0;  // leading parts known to exist as written (the base folder's)
    auto addParts = [&parts, &fixedParts](const std::string& text, bool lookup) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && IsSeparator(text[i])) ++i;
            size_t start = i;
            while (i < text.size() && !(lookup ? IsSeparator(text[i]) : text[i] == '/')) ++i;
            if (i == start) break;
            std::string part = text.substr(start, i - start);
            if (part == ".") continue;
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
                if (fixedParts > parts.size()) fixedParts = parts.size();
                continue;
            }
            parts.push_back(part);
        }
    };
    addParts(base, false);
    fixedParts = parts.size();
    addParts(rest, true);
    std::string result;
    bool lookingUp = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string next = result + "/" + parts[i];
        if (i >= fixedParts && lookingUp && !Exists(next)) {
            std::string found;
            if (FindNoCase(result, parts[i], &found)) {
                next = result + "/" + found;
            } else {
                // Nothing further down can exist: keep the rest as written.
                lookingUp = false;
            }
        }
        result = next;
    }
    return result.empty() ? "/" : result;
}

bool IsPrivateFolder(const std::string& folder) {
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return false;  // a symbolic link is refused too
    if (st.st_uid != geteuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsOwnRegularFile(int fd, long long* size, bool private_) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
    if (private_ && (st.st_mode & (S_IWGRP | S_IWOTH))) return false;
    if (size) *size = static_cast<long long>(st.st_size);
    return true;
}

std::string ConfigFolder() {
    std::string base = EnvOrEmpty("XDG_CONFIG_HOME");
    if (base.empty() || base[0] != '/') {
        std::string home = HomeFolder();
        if (home.empty() || home[0] != '/') return "";
        base = home + "/.config";
    }
    std::string folder = base + "/tidesuite";
    if (!MakeFolders(folder, 0700)) return "";
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & S_IWOTH))
        return "";
    return folder;
}

std::string RuntimeFolder() {
    std::string folder;
    std::string base = EnvOrEmpty("XDG_RUNTIME_DIR");
    if (!base.empty() && base[0] == '/' && IsPrivateFolder(base))
        folder = base + "/tidesuite";
    else
        folder = "/tmp/tidesuite-" + std::to_string(static_cast<unsigned long>(geteuid()));
    if (mkdir(folder.c_str(), 0700) == 0) {
        // The umask may have taken bits away; the folder is ours, so set its mode exactly.
        chmod(folder.c_str(), 0700);
    } else if (errno != EEXIST) {
        return "";
    }
    if (!IsPrivateFolder(folder)) return "";
    return folder;
}

std::string WindowsFolder() {
    std::string value = EnvOrEmpty("WINDIR");
    return value.empty() ? ConfigFolder() : value;
}

std::string TempFolder() {
    std::string value = EnvOrEmpty("TEMP");
    return value.empty() ? RuntimeFolder() : value;
}

void ResetDrives() {
    Drives& drives = TheDrives();
    std::lock_guard<std::mutex> lock(drives.mutex);
    drives.current = 3;
    for (std::string& folder : drives.folder) folder.clear();
}

// Drive services used by files.cpp.
int CurrentDrive() {
    Drives& drives = TheDrives();
    std::lock_guard<std::mutex> lock(drives.mutex);
    return drives.current;
}

bool ChangeDrive(int drive) {
    if (drive < 1 || drive > 26) return false;
    Drives& drives = TheDrives();
    std::lock_guard<std::mutex> lock(drives.mutex);
    if (drive == drives.current) return true;
    std::string target = drives.folder[drive];
    drives.folder[drives.current] = HostCwd();
    if (!target.empty() && chdir(target.c_str()) != 0) {
        // The drive's folder has gone away meanwhile; like a removed disk, start at its root.
        if (chdir("/") != 0) return false;
    }
    drives.folder[drive].clear();
    drives.current = drive;
    return true;
}

bool ChangeFolder(const char* path, bool alsoDrive) {
    if (!path || !*path) return false;
    std::string host = ResolvePath(path);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    int drive = DriveOf(path);
    Drives& drives = TheDrives();
    std::unique_lock<std::mutex> lock(drives.mutex);
    if (drive && drive != drives.current) {
        if (!alsoDrive) {
            drives.folder[drive] = host;
            return true;
        }
        drives.folder[drives.current] = HostCwd();
        drives.folder[drive].clear();
        drives.current = drive;
    }
    return chdir(host.c_str()) == 0;
}

std::string WindowsCwd() {
    int drive = CurrentDrive();
    std::string cwd = HostCwd();
    std::string result;
    result += static_cast<char>('A' + drive - 1);
    result += ':';
    if (cwd.empty() || cwd[0] != '/') result += '\\';
    for (char c : cwd) result += (c == '/') ? '\\' : c;
    return result;
}

}  // namespace platform
