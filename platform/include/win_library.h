// Windows-style loadable libraries and the system's version (POSIX build only).
//
// Libraries. A program loads a library by name and looks its entry points up by name. The host
// has no libraries of that kind: a name is found only when the host program (or a test) has
// registered a built-in library of that name (platform/libraries.h), matched without regard to
// case and to any folder in front of it. Every other name fails with ERROR_MOD_NOT_FOUND.
//
// Version. GetVersion reports a system of the NT family (the top bit clear): that family locks
// the desktop itself when a screen saver ends, so programs ask for no password of their own.
#pragma once

#include "win_crt.h"
#include "win_types.h"

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L

// An entry point as the lookup returns it; the caller casts it to the entry's real type.
typedef INT_PTR(WINAPI* FARPROC)(void);

// NULL (ERROR_MOD_NOT_FOUND) when no library of that name exists. Each load counts; the library
// stays until as many FreeLibrary calls have been made.
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
// NULL (ERROR_PROC_NOT_FOUND) when the library has no entry of that name; names are matched
// exactly, as on Windows.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
// FALSE (ERROR_INVALID_HANDLE) for a handle that is not a loaded library.
BOOL WINAPI FreeLibrary(HMODULE module);

// The low byte is the major version, the next byte the minor version; the top bit is clear for
// the NT family, and the rest of the high word is then the build number.
DWORD WINAPI GetVersion(void);
