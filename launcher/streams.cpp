/*
 * Copies a resource of the program into a new file. CopyFrom hands the resource's memory straight
 * to Write, and a failure at any step throws, so a copy that returns has written every byte.
 */
#include "launcher/streams.h"

#include <algorithm>

#include "launcher/forms.h"

namespace launcher {

ResourceStream::ResourceStream(const char* name) {
    HRSRC found = FindResourceA(nullptr, name, RT_RCDATA);
    if (found) loaded_ = LoadResource(nullptr, found);
    if (loaded_) data_ = static_cast<const uint8_t*>(LockResource(loaded_));
    // One test covers all three steps, because a failed find or load leaves data_ null.
    if (!data_) throw forms::Exception(std::string("Resource ") + name + " not found");
    size_ = SizeofResource(nullptr, found);
}

FileStream::FileStream(const std::string& path) {
    file_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) throw forms::Exception("Cannot create file " + path);
}

FileStream::~FileStream() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void FileStream::Write(const uint8_t* data, size_t size) {
    while (size > 0) {
        // Pieces of at most 1 MiB keep the size within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
        DWORD written = 0;
        // A short write counts as a failure too and is not retried.
        if (!WriteFile(file_, data, chunk, &written, nullptr) || written != chunk)
            throw forms::Exception("Stream write error");
        data += chunk;
        size -= chunk;
    }
}

void FileStream::CopyFrom(const ResourceStream& source) {
    Write(source.Data(), source.Size());
}

}  // namespace launcher
