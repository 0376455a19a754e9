// Windows-style kernel objects and the shell's program start (POSIX build only): files opened by
// handle, processes started through the shell and waited on, and named mutexes.
//
// Handles. CreateFileA, ShellExecuteExA (SEE_MASK_NOCLOSEPROCESS) and CreateMutexA give handles
// that CloseHandle closes; an unknown or closed handle is ERROR_INVALID_HANDLE.
//
// Files. CreateFileA takes Windows or host paths as the other file services do (win_kernel.h).
// It never follows a symbolic link at the last component and opens only regular files owned by
// the user; anything else is ERROR_ACCESS_DENIED. A file it creates is readable and writable by
// its owner only (0600); a file whose name ends in ".exe" is a program, as on Windows, and is
// also executable by its owner (0700). Nothing opened here is inherited by started programs.
//
// Processes. ShellExecuteExA with the default verb (NULL or "open") starts a program file: a
// regular file that the user may execute. lpParameters is split into arguments by the Windows
// command-line rules (blanks separate, quotes group, backslashes before a quote escape it);
// lpDirectory, when given, is the new program's current folder; the program sees this
// program's environment. Other files (documents, folders) are SE_ERR_NOASSOC. A process ended
// by a signal reports the exit code 128 + the signal's number, as a shell does.
//
// WaitForSingleObject on a process waits in real time (the process runs on the host's clock),
// at most the given milliseconds; the platform clock moves on by the time waited, so a program
// on the headless device's virtual clock sees the wait too.
//
// Mutexes. A named mutex is a lock file in the per-user private runtime folder (win_kernel.h),
// held for as long as a handle that created it is open, and released by the system when its
// process ends in any way, so a program that crashed does not leave it held. CreateMutexA of a
// name that another open handle holds (in this process or another of the user's) returns a handle
// and sets ERROR_ALREADY_EXISTS; that handle owns nothing. Names are letters, digits, '-', '_' and
// '.', others are ERROR_INVALID_NAME; unnamed mutexes are ERROR_INVALID_PARAMETER.
// WaitForSingleObject on a mutex is not provided (WAIT_FAILED).
#pragma once

#include "win_kernel.h"
#include "win_types.h"
#include "win_user.h"

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define ERROR_INVALID_NAME 123L
#define ERROR_BAD_FORMAT 11L
#define ERROR_NOT_OWNER 288L

BOOL WINAPI CloseHandle(HANDLE object);

// ---------------------------------------------------------------------------------------------
// Files by handle

#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// security and templateFile are ignored; INVALID_HANDLE_VALUE on failure.
HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                          HANDLE templateFile);
// overlapped must be NULL.
BOOL WINAPI WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPVOID overlapped);
BOOL WINAPI ReadFile(HANDLE file, LPVOID data, DWORD size, LPDWORD read, LPVOID overlapped);

#define CreateFile CreateFileA

// ---------------------------------------------------------------------------------------------
// Processes

#define INFINITE 0xFFFFFFFFUL
#define WAIT_OBJECT_0 0x00000000UL
#define WAIT_TIMEOUT 0x00000102UL
#define WAIT_FAILED 0xFFFFFFFFUL
#define STILL_ACTIVE 259

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds);
// STILL_ACTIVE while the process runs.
BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// ---------------------------------------------------------------------------------------------
// The shell's program start

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;  // > 32 on success, else an SE_ERR_* code
    LPVOID lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;  // with SEE_MASK_NOCLOSEPROCESS: the new process, for CloseHandle
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;

BOOL WINAPI ShellExecuteExA(LPSHELLEXECUTEINFOA info);

#define SHELLEXECUTEINFO SHELLEXECUTEINFOA
#define ShellExecuteEx ShellExecuteExA

// ---------------------------------------------------------------------------------------------
// Named mutexes

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
BOOL WINAPI ReleaseMutex(HANDLE mutex);

#define CreateMutex CreateMutexA
