/*
 * Reads and writes files through POSIX calls and reports each failure as a text that names the
 * path and the reason. Reading checks the name first, for a clear message, and then the opened
 * descriptor, whose size and type are the ones used. Writing goes through AtomicFile in the order
 * Open, Write, Finish, Commit: the bytes go to a temporary file beside the target, which takes the
 * target's name only once it is complete. A failed step after Open discards the temporary file, so
 * the target keeps its old content. RunGuarded wraps a tool's main function and turns exceptions
 * into an exit status.
 */
#include "tools/tool_io/tool_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <random>

namespace tool_io {
namespace {

// Closes a descriptor on scope exit.
struct Descriptor {
    // -1 means no descriptor is held, as after a failed open, and the destructor then does
    // nothing.
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Takes the error number as an argument so that a caller can save errno before making further
// calls.
std::string ReasonOf(int error) {
    return std::strerror(error);
}

}  // namespace

std::string FileError(const std::filesystem::path& path, const std::string& reason) {
    return path.string() + ": " + reason;
}

// Reads errno as it is now, so call it straight after the call that failed, before anything else
// can change errno.
std::string SystemReason() {
    return ReasonOf(errno);
}

bool CheckRegularFile(const std::filesystem::path& path, std::string* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // The lstat below may overwrite errno, and the first reason is still needed if this is not
        // a broken link.
        const int saved = errno;
        struct stat link {};
        // stat follows links and lstat does not: if only lstat finds the name, the link is there
        // but its target is missing.
        if (saved == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            *error = FileError(path, "is a symbolic link to nothing");
        } else {
            *error = FileError(path, ReasonOf(saved));
        }
        return false;
    }
    // Tested before the general check so that a folder gets its own message.
    if (S_ISDIR(info.st_mode)) {
        *error = FileError(path, "is a folder, not a file");
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = FileError(path, "is not a regular file");
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        *error = FileError(path, SystemReason());
        return false;
    }
    return true;
}

// `data` is emptied first. A file of exactly `limit` bytes is still accepted.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>* data,
                   std::string* error, uint64_t limit) {
    data->clear();
    if (!CheckRegularFile(path, error)) return false;
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        *error = FileError(path, SystemReason());
        return false;
    }
    // The size comes from the open descriptor, so it belongs to the same file as the bytes read
    // below, even if the name now points elsewhere.
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = FileError(path, "is not a regular file");
        return false;
    }
    // Checked before the buffer is sized, so a huge file is refused without allocating memory for
    // it.
    if (static_cast<uint64_t>(info.st_size) > limit) {
        *error = FileError(path, "is too large (" + std::to_string(info.st_size) +
                                     " bytes, at most " + std::to_string(limit) + ")");
        return false;
    }
    try {
        data->resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        *error = FileError(path, "not enough memory to read it");
        return false;
    }
    size_t done = 0;
    // One read may return fewer bytes than asked for, so the loop goes on until the buffer is
    // full. Bytes added to the file after fstat are not read.
    while (done < data->size()) {
        const ssize_t got = ::read(file.fd, data->data() + done, data->size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            *error = FileError(path, SystemReason());
            return false;
        }
        if (got == 0) break;  // the file shrank while we read it
        done += static_cast<size_t>(got);
    }
    // Drops the unread tail if the file shrank; the shorter content still counts as success.
    data->resize(done);
    return true;
}

InputFile::~InputFile() {
    Close();
}

bool InputFile::Open(const std::filesystem::path& path, std::string* error) {
    // Lets one object open several files in turn, and means that a failed Open leaves it closed
    // with size 0. The path is stored before the checks because later error messages use it.
    Close();
    path_ = path;
    if (!CheckRegularFile(path, error)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = FileError(path, SystemReason());
        return false;
    }
    struct stat info {};
    // Checked again on the open file: the name may have been replaced since the first look.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = FileError(path, "is not a regular file");
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(info.st_size);
    return true;
}

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

// One read at a given offset, repeated only when a signal interrupts it. May return fewer bytes
// than asked for; 0 means the end of the file and -1 a failure. pread does not move the file
// position, so calls do not depend on each other's order.
int64_t InputFile::ReadSome(uint64_t offset, void* data, size_t size, std::string* error) {
    if (fd_ < 0) {
        *error = FileError(path_, "is not open for reading");
        return -1;
    }
    for (;;) {
        const ssize_t got = ::pread(fd_, data, size, static_cast<off_t>(offset));
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        *error = FileError(path_, SystemReason());
        return -1;
    }
}

// Succeeds only if all `size` bytes were read; on failure the buffer may be partly filled. Asking
// for 4 bytes at offset 8 of a 10-byte file reads 2, then gets 0 and reports that the file ends at
// byte 10.
bool InputFile::ReadAt(uint64_t offset, void* data, size_t size, std::string* error) {
    auto* bytes = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const int64_t got = ReadSome(offset + done, bytes + done, size - done, error);
        if (got < 0) return false;
        if (got == 0) {
            *error = FileError(path_, "ends at byte " + std::to_string(offset + done) +
                                          ", inside the " + std::to_string(size) +
                                          " bytes to be read at byte " + std::to_string(offset));
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

AtomicFile::AtomicFile(std::filesystem::path path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() {
    // An object dropped before Commit, also by an early return or an exception, takes its
    // temporary file with it.
    if (!committed_) Discard();
}

bool AtomicFile::Open(std::string* error) {
    Discard();
    // The temporary file must be in the target's folder, because rename cannot move a file between
    // file systems. A bare file name has an empty parent path, hence ".".
    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) folder = ".";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(random()));
        std::filesystem::path candidate = folder / ("." + path_.filename().string() + suffix);
        // O_EXCL with O_CREAT never follows a link: a name that exists in any form fails.
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = candidate;
            finished_ = committed_ = false;
            return true;
        }
        // Only a name already in use is worth another random suffix; a missing folder or a lack of
        // permission would fail the same way each time.
        if (errno != EEXIST) {
            *error = FileError(path_, "cannot create a file in its folder: " + SystemReason());
            return false;
        }
    }
    *error = FileError(path_, "cannot find a free temporary name in its folder");
    return false;
}

// Can be called repeatedly to append. After a failed write the object is closed, so a later Write,
// Finish or Commit fails too and a file with a gap cannot be put in place.
bool AtomicFile::Write(const void* data, size_t size, std::string* error) {
    if (fd_ < 0) {
        *error = FileError(path_, "is not open for writing");
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd_, bytes, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            *error = FileError(path_, "cannot write: " + SystemReason());
            // The message is built before this call because Discard's own system calls may change
            // errno.
            Discard();
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Flushes and closes the temporary file without renaming it. Commit calls it as well, so calling
// it beforehand is optional, and a repeated call returns true at once. No Write is possible
// afterwards.
bool AtomicFile::Finish(std::string* error) {
    if (finished_) return true;
    if (fd_ < 0) {
        *error = FileError(path_, "is not open for writing");
        return false;
    }
    // The data must reach the disk before the rename does, or a crash could leave the target's
    // name on an incomplete file.
    if (::fsync(fd_) != 0) {
        *error = FileError(path_, "cannot write: " + SystemReason());
        Discard();
        return false;
    }
    const int fd = fd_;
    // Cleared before close, so that Discard after a failed close does not close the same number
    // again; it might by then belong to another file.
    fd_ = -1;
    if (::close(fd) != 0) {
        *error = FileError(path_, "cannot write: " + SystemReason());
        Discard();
        return false;
    }
    finished_ = true;
    return true;
}

bool AtomicFile::Commit(std::string* error) {
    if (!Finish(error)) return false;
    // rename replaces an existing target in one step: others see either the old file or the whole
    // new one.
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        *error = FileError(path_, "cannot put the new file in place: " + SystemReason());
        Discard();
        return false;
    }
    committed_ = true;
    // The temporary name no longer exists, so there is nothing left for Discard to unlink.
    temp_.clear();
    std::filesystem::path folder = path_.parent_path();
    SyncFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return true;
}

// Works in any state, since it closes and unlinks only what is still held. Clearing finished_
// keeps Commit from trying to rename a file that is gone.
void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    finished_ = false;
}

// The && chain stops at the first failure, whose message stays in `error`; the destructor then
// removes what is left.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> data,
                    std::string* error) {
    AtomicFile file(path);
    return file.Open(error) && file.Write(data.data(), data.size(), error) && file.Commit(error);
}

// Makes a rename in the folder itself durable. Failure is ignored: by then the new file is already
// in place.
void SyncFolder(const std::filesystem::path& folder) {
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
}

// Passes on the status of realMain, or returns 1 after an exception. bad_alloc is itself a
// std::exception, so its handler must stay first to be reached.
int RunGuarded(const char* tool, int (*realMain)(int, char**), int argc, char** argv) {
    try {
        return realMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: not enough memory\n", tool);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: an unexpected error ended the program\n", tool);
    }
    return 1;
}

}  // namespace tool_io
