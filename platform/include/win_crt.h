// The few C-runtime services of the Windows compilers that the programs use: current drive and
// folder, file streams by Windows or host path, and the time of day. On Windows they are the
// runtime's own; elsewhere the platform layer provides them, reading the platform's clock and
// resolving names as its kernel services do (see win_kernel.h).
//
//   FILE* win_fopen(path, mode)     fopen with Windows or host paths, names matched without case;
//                                   creates a file with the given spelling when nothing matches.
//   time_t win_time(time_t*)        time(): seconds since 1970 on the platform clock.
//   struct tm* win_localtime(const time_t*)   localtime() for values from win_time.
//   _getdrive / _chdrive            current drive, 1 = A, 2 = B, 3 = C ...
//   _getcwd / _chdir                current folder in the "C:\FOLDER" form / change it.
//   _stricmp / _strnicmp / _strupr  ASCII comparison without case, upper-casing in place.
#pragma once

// Resource scripts read these headers for their constants only (the resource compiler defines
// RC_INVOKED); the C++ library headers are not theirs to read.
#ifndef RC_INVOKED
#include <cstdio>
#include <ctime>
#endif

#ifdef _WIN32
#ifndef RC_INVOKED

#include <direct.h>
#include <string.h>

inline FILE* win_fopen(const char* path, const char* mode) {
    return fopen(path, mode);
}
inline time_t win_time(time_t* out) {
    return time(out);
}
inline struct tm* win_localtime(const time_t* t) {
    return localtime(t);
}

#endif
#else

#ifndef _MAX_PATH
#define _MAX_PATH 260
#endif

FILE* win_fopen(const char* path, const char* mode);
time_t win_time(time_t* out);
// The result lives in one buffer per thread, overwritten by the next call.
struct tm* win_localtime(const time_t* t);

int _getdrive(void);
// 0 on success, -1 when the drive number is not 1 to 26.
int _chdrive(int drive);
// NULL when the folder does not fit in size characters with the terminator.
char* _getcwd(char* buffer, int size);
// 0 on success, -1 when the folder does not exist. A path with a drive letter changes that
// drive's current folder and leaves the current drive as it is.
int _chdir(const char* path);
int _mkdir(const char* path);

int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
char* _strupr(char* text);

#endif
