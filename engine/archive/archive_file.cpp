#include <winapi.h>

#include <cstdio>

#include "engine/archive/archive_internal.h"

namespace archive_internal {

// Names are matched without case, as on the system the archives were made for.
std::FILE* ArchiveFileOpen(const char* path, const char* mode) {
    return win_fopen(path, mode);
}

}  // namespace archive_internal
