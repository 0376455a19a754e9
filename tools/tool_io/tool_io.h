// What every command-line tool does with files, done once: read only regular files and say why
// not, write through a temporary file in the same folder that is renamed into place (so a link
// already standing at the name is replaced, never followed, and a failed write leaves the old
// file whole), and end by a message rather than a signal whatever goes wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tool_io {

// "PATH: reason": the text of every file error.
std::string FileError(const std::filesystem::path& path, const std::string& reason);
// The system's reason for the last failed call (strerror of errno).
std::string SystemReason();

// Checks that path names a regular file that can be opened for reading (a link to one counts).
// On failure *error says why ("is a folder", "no such file", "permission denied", ...).
bool CheckRegularFile(const std::filesystem::path& path, std::string* error);

// Reads a whole regular file. Files over limit bytes are refused (their size named).
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>* data,
                   std::string* error, uint64_t limit = uint64_t{1} << 31);

// A regular file open for reading at chosen offsets, so that a tool can read the few bytes it
// needs of a large file instead of all of it. Every read is checked for its full length.
class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens path, which must be a readable regular file (CheckRegularFile's messages).
    bool Open(const std::filesystem::path& path, std::string* error);
    void Close();
    bool isOpen() const { return fd_ >= 0; }
    uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }

    // Reads exactly size bytes at offset. A file that ends before them is an error that says
    // where the file ends.
    bool ReadAt(uint64_t offset, void* data, size_t size, std::string* error);
    // Reads up to size bytes at offset: how many (0 at the end of the file), or -1 with *error.
    int64_t ReadSome(uint64_t offset, void* data, size_t size, std::string* error);

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// A file being written: bytes go to a temporary file beside path; Commit syncs it and renames it
// over path. Destroyed without Commit (or after any failure) the temporary file is removed and
// path is untouched.
class AtomicFile {
  public:
    explicit AtomicFile(std::filesystem::path path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. False with *error when it cannot be made.
    bool Open(std::string* error);
    bool Write(const void* data, size_t size, std::string* error);
    // Flushes and syncs the temporary file, but does not rename it yet (several files can be made
    // ready first and then renamed in a chosen order).
    bool Finish(std::string* error);
    // Renames the finished temporary file over the target. Finish is called first if needed.
    bool Commit(std::string* error);
    // Removes the temporary file, if any.
    void Discard();

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& temporaryPath() const { return temp_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool finished_ = false;
    bool committed_ = false;
};

// Writes a whole file through AtomicFile.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> data,
                    std::string* error);

// Syncs a folder, so that renames in it survive a crash. Failures are ignored (some file systems
// cannot sync folders).
void SyncFolder(const std::filesystem::path& folder);

// Runs a tool's real main and turns any exception that escapes it into a message and exit 1.
int RunGuarded(const char* tool, int (*realMain)(int, char**), int argc, char** argv);

}  // namespace tool_io
