// Windows-style kernel services (POSIX build only): time, global memory, private-profile INI
// files, current drive and folder, files, environment and debugger output.
//
// Paths. Every call that takes a file or folder name accepts both Windows paths
// ("C:\DATA\RESOURCE.MAP", "DATA\X.BMP", "\TEMP") and host paths ("/home/me/x.ini"); '\' and '/'
// both separate folders. Every drive letter A to Z names the host's root folder "/"; each drive
// keeps its own current folder, as on Windows, and the current drive starts as C (3). A name
// that does not exist exactly is looked up without regard to case, one folder at a time; when
// nothing matches, the name is used as written (so a new file gets the caller's spelling).
// The current folder is reported in the Windows form: "C:\home\me\data".
//
// Folders. The Windows folder (WINDIR) is the per-user configuration folder
// ($XDG_CONFIG_HOME/tidesuite or ~/.config/tidesuite) and the temporary folder (TEMP) is a
// per-user private runtime folder ($XDG_RUNTIME_DIR/tidesuite or /tmp/tidesuite-<uid>, mode
// 0700, owned by the user), unless the host environment sets WINDIR or TEMP.
#pragma once

#include "win_crt.h"
#include "win_types.h"

// ---------------------------------------------------------------------------------------------
// Errors

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_MORE_DATA 234L

DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD code);

// ---------------------------------------------------------------------------------------------
// Time. All of it reads the platform's one clock, which tests may switch to virtual time.

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// Milliseconds since the clock began; wraps after about 49.7 days.
DWORD WINAPI GetTickCount(void);
// Same clock and resolution as GetTickCount (declared here, not in the multimedia header).
DWORD WINAPI timeGetTime(void);
void WINAPI GetLocalTime(LPSYSTEMTIME time);
void WINAPI GetSystemTime(LPSYSTEMTIME time);
void WINAPI Sleep(DWORD milliseconds);

// ---------------------------------------------------------------------------------------------
// Global and local memory

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

// A fixed block's handle is its address; a moveable block's handle is a token that GlobalLock
// turns into the address. Unknown handles fail cleanly (NULL / 0 / the handle back).
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
LPVOID WINAPI GlobalLock(HGLOBAL mem);
BOOL WINAPI GlobalUnlock(HGLOBAL mem);
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);  // NULL on success, the handle on failure
SIZE_T WINAPI GlobalSize(HGLOBAL mem);
HGLOBAL WINAPI GlobalHandle(LPCVOID address);
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL WINAPI LocalFree(HLOCAL mem);

// Free memory in bytes (the Windows 3.x query). With GMEM_NOT_BANKED or without, the figure is
// the host's available memory, at most 0xFFFFFFFF.
DWORD WINAPI GetFreeSpace(UINT flags);

typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS status);

// ---------------------------------------------------------------------------------------------
// Private-profile INI files
//
// A file named without a folder lives in the Windows folder. Section and key names match without
// regard to case; values are trimmed of blanks and of one pair of enclosing quotes. A NULL
// section lists all section names, a NULL key all keys of the section, each ended by NUL and the
// list by a second NUL. Writes keep every other line of the file, and its line endings, as they
// were, and replace the file atomically. A value may not contain a line break (the write fails).
// A file that is there but cannot be read as a regular file (no permission, a folder, a link to
// nothing, a named pipe) reads as empty, and every write to it fails with ERROR_ACCESS_DENIED,
// leaving it as it is; so does a write to a file the caller may not write. A file over 64 MiB is
// read up to there, and writes to it fail with ERROR_INVALID_PARAMETER.

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                      DWORD size, LPCSTR fileName);
// Reads an optional sign and the leading decimal digits of the value; 0 when there are none.
UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// value NULL deletes the key; key NULL deletes the whole section.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The same on "WIN.INI" in the Windows folder.
DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size);
UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetProfileString GetProfileStringA
#define GetProfileInt GetProfileIntA
#define WriteProfileString WriteProfileStringA

// ---------------------------------------------------------------------------------------------
// Folders and files (the C-runtime ones, win_fopen, _getdrive, _getcwd ..., are in win_crt.h)

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400

// Both return the length written without the terminator, or the size needed (with it) when the
// buffer is too small, or 0 on failure.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR path);
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
// The temporary folder, ending with a separator.
DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer);
BOOL WINAPI DeleteFileA(LPCSTR path);
// INVALID_FILE_ATTRIBUTES when nothing is there (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND
// when its folder is missing) or it cannot be looked at (ERROR_ACCESS_DENIED). A
// symbolic link is itself FILE_ATTRIBUTE_REPARSE_POINT, with the folder and read-only marks of
// what it names, if anything; a named pipe, socket or device is FILE_ATTRIBUTE_DEVICE.
DWORD WINAPI GetFileAttributesA(LPCSTR path);

#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetWindowsDirectory GetWindowsDirectoryA
#define GetTempPath GetTempPathA
#define DeleteFile DeleteFileA
#define GetFileAttributes GetFileAttributesA

// ---------------------------------------------------------------------------------------------
// Environment and debugger output

// Length without the terminator, or the size needed when the buffer is too small, or 0 when the
// variable is not set (last error ERROR_ENVVAR_NOT_FOUND).
DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// value NULL removes the variable.
BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Written to standard error when the environment switch TIDE_DEBUG is "1"; otherwise dropped.
void WINAPI OutputDebugStringA(LPCSTR text);

#define GetEnvironmentVariable GetEnvironmentVariableA
#define SetEnvironmentVariable SetEnvironmentVariableA
#define OutputDebugString OutputDebugStringA

// ---------------------------------------------------------------------------------------------
// Registry
//
// Only the current user's keys exist: HKEY_CURRENT_USER and the keys below it. The other roots
// are refused with ERROR_ACCESS_DENIED. Key and value names match without regard to case; a
// sub-key path separates its keys with '\' (a trailing '\' is ignored, a leading one or an empty
// key name is ERROR_BAD_PATHNAME). Values hold any bytes of any type; REG_SZ data is stored as
// given, so the writer includes the terminating NUL. The keys live in one file in the Windows
// folder, read at first use and replaced atomically on every change (see registry.cpp). One
// thread only.

typedef DWORD REGSAM;
typedef LONG LSTATUS;
typedef HKEY* PHKEY;
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define ERROR_BAD_PATHNAME 161L
#define ERROR_NOACCESS 998L

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

// A handle opened without KEY_QUERY_VALUE cannot query, one without KEY_SET_VALUE cannot set or
// delete values (ERROR_ACCESS_DENIED). An unknown handle is ERROR_INVALID_HANDLE.
LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className,
                               DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                               PHKEY result, LPDWORD disposition);
LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// data NULL with size given reports the size; a buffer too small gives ERROR_MORE_DATA with the
// size needed in *size (and the type in *type). A NULL or empty name is the key's default value.
LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD size);
LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type,
                              const BYTE* data, DWORD size);
LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName);
LSTATUS WINAPI RegCloseKey(HKEY key);

#define RegCreateKeyEx RegCreateKeyExA
#define RegOpenKeyEx RegOpenKeyExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteValue RegDeleteValueA
