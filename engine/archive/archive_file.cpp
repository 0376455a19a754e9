#include <winapi.h>

#include <cstdio>

#include "engine/archive/archive_internal.h"

namespace archive_internal {

// Names are matched without case, as on the system the archives were made for. There a folder
// never opens as a file; hosts that open one for reading would give reads that fail, so a folder
// is refused here too (a loose file that is a folder then leaves the member to be read).
std::FILE* ArchiveFileOpen(const char* path, const char* mode) {
    std::FILE* file = win_fopen(path, mode);
    if (!file) return nullptr;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace archive_internal
