// Pieces of the archive library shared between its files; not for callers.
#pragma once

#include <cstdio>

// Opens a file by Windows or host path, the name matched without case.
std::FILE* ArchiveFileOpen(const char* path, const char* mode);

// Frees every chunk cursor / packed stream (closing nothing else); part of ArchiveResetForTests.
void ChunkResetAll();
void PackResetAll();
// Closes every stream slot and the data file and drops the index.
void ResourceResetAll();
