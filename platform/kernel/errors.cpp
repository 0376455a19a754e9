// The calling thread's last error code.
#include "win_kernel.h"

namespace {
thread_local DWORD g_lastError = ERROR_SUCCESS;
}

DWORD WINAPI GetLastError(void) {
    return g_lastError;
}

void WINAPI SetLastError(DWORD code) {
    g_lastError = code;
}
