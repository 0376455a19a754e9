#include <winapi.h>

#include <cstdio>

#include "engine/archive/archive_internal.h"

std::FILE* ArchiveFileOpen(const char* path, const char* mode) {
    return std::fopen(path, mode);
}
