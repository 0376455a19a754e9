// The two streams the unpacking uses: a raw data resource of the program and a file created
// for writing. Both raise the general exception (forms::Exception) when they cannot do their
// work, and close what they opened when they go.
#pragma once

#include <winapi.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace launcher {

class ResourceStream {
  public:
    // An RCDATA resource of the program by name.
    explicit ResourceStream(const char* name);
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

  private:
    HGLOBAL loaded_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

class FileStream {
  public:
    // Creates the file, or empties it when it is there.
    explicit FileStream(const std::string& path);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    void Write(const uint8_t* data, size_t size);
    // Copies the whole resource into the file.
    void CopyFrom(const ResourceStream& source);

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace launcher
