// The user's top-level windows across processes: each process lists its top-level windows (class
// and title) as small files in the private runtime folder, each held under a lock for as long as
// the window lives, so FindWindowExA can also find a window of another program of the same user,
// as a program's one-copy rule expects. A file whose lock nobody holds belongs to a process that
// ended without tidying up; whoever finds it removes it. Only programs on the user's real display
// take part: a headless screen is the process's own, and so are its windows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "kernel/host_paths.h"
#include "user/device.h"
#include "user/user_internal.h"

namespace platform::user {
namespace {

struct Listing {
    std::string path;
    int fd = -1;
};

std::map<HWND, Listing>& Listings() {
    static std::map<HWND, Listing> listings;
    return listings;
}

std::string DirectoryFolder() {
    if (!CurrentDevice().SharedDisplay()) return {};
    const std::string runtime = RuntimeFolder();
    if (runtime.empty()) return {};
    const std::string folder = runtime + "/windows";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!IsPrivateFolder(folder)) return {};
    return folder;
}

bool WriteAll(int fd, const std::string& text) {
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Entry(const std::string& className, const std::string& title) {
    return className + "\n" + title;
}

bool SameClassName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; b[i]; ++i) {
        if (i >= a.size()) return false;
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size();
}

}  // namespace

void PublishTopLevel(HWND hwnd, const std::string& className, const std::string& title) {
    auto& listings = Listings();
    auto found = listings.find(hwnd);
    if (found != listings.end()) {
        WriteAll(found->second.fd, Entry(className, title));
        return;
    }
    const std::string folder = DirectoryFolder();
    if (folder.empty()) return;  // no runtime folder: the window is known in this process only
    const std::string name =
        std::to_string(getpid()) + "." + std::to_string(reinterpret_cast<uintptr_t>(hwnd));
    // Locked and written under a name the readers skip, then given its own: nobody ever sees
    // the listing unlocked and takes it for a leftover.
    const std::string path = folder + "/" + name;
    const std::string fresh = folder + "/.new." + name;
    const int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, Entry(className, title)) ||
        rename(fresh.c_str(), path.c_str()) != 0) {
        close(fd);
        unlink(fresh.c_str());
        return;
    }
    listings[hwnd] = Listing{path, fd};
}

void WithdrawTopLevel(HWND hwnd) {
    auto& listings = Listings();
    auto found = listings.find(hwnd);
    if (found == listings.end()) return;
    unlink(found->second.path.c_str());
    close(found->second.fd);
    listings.erase(found);
}

void WithdrawAllTopLevel() {
    while (!Listings().empty()) WithdrawTopLevel(Listings().begin()->first);
}

bool OtherProcessHasTopLevel(const char* className, const char* title) {
    const std::string folder = DirectoryFolder();
    if (folder.empty()) return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    const std::string own = std::to_string(getpid()) + ".";
    bool found = false;
    while (!found) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name[0] == '.' || name.compare(0, own.size(), own) == 0) continue;
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        long long size = 0;
        if (!IsOwnRegularFile(fd, &size) || size > 4096) {
            close(fd);
            continue;
        }
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: its process ended without withdrawing it.
            unlink(path.c_str());
            close(fd);
            continue;
        }
        char text[4097];
        ssize_t n = pread(fd, text, sizeof text - 1, 0);
        close(fd);
        if (n <= 0) continue;
        const std::string listed(text, static_cast<size_t>(n));
        const size_t split = listed.find('\n');
        if (split == std::string::npos) continue;
        const std::string listedClass = listed.substr(0, split);
        const std::string listedTitle = listed.substr(split + 1);
        if (className && !SameClassName(listedClass, className)) continue;
        if (title && listedTitle != title) continue;
        found = true;
    }
    closedir(dir);
    return found;
}

}  // namespace platform::user
