// Programs started through the shell, their process handles, waits and exit codes
// (ShellExecuteExA, WaitForSingleObject, GetExitCodeProcess; win_shell.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/host_clock.h"
#include "kernel/host_paths.h"
#include "kernel/kernel_objects.h"

extern char** environ;

namespace platform {
namespace {

class StartedProcess : public KernelObject {
  public:
    explicit StartedProcess(pid_t pid) : KernelObject(Kind::Process), pid(pid) {}
    // Closing the handle leaves the program running, as on Windows.
    pid_t pid;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;

    // Collects the end of the process when it has ended; true then.
    bool Poll() {
        if (ended) return true;
        int status = 0;
        pid_t got;
        do {
            got = waitpid(pid, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == 0) return false;
        ended = true;
        if (got < 0)
            exitCode = 0;  // reaped elsewhere: the code is lost
        else if (WIFEXITED(status))
            exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
        return true;
    }
};

// The Windows rules for splitting a command line into arguments: blanks separate, double
// quotes group, 2n backslashes before a quote give n and open or close the group, 2n+1 give n
// and a literal quote; other backslashes are themselves.
std::vector<std::string> SplitParameters(const char* text) {
    std::vector<std::string> args;
    if (!text) return args;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p == '\\') {
                size_t n = 0;
                while (p[n] == '\\') ++n;
                if (p[n] == '"') {
                    arg.append(n / 2, '\\');
                    p += n;
                    if (n % 2) {
                        arg += '"';
                        continue;
                    }
                    quoted = !quoted;
                    continue;
                }
                arg.append(n, '\\');
                p += n - 1;
                continue;
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {  // "" inside quotes: a literal quote
                    arg += '"';
                    ++p;
                    continue;
                }
                quoted = !quoted;
                continue;
            }
            arg += *p;
        }
        args.push_back(arg);
    }
    return args;
}

int ShellError(int error) {
    switch (error) {
        case ENOENT:
            return SE_ERR_FNF;
        case ENOTDIR:
            return SE_ERR_PNF;
        case ENOMEM:
            return SE_ERR_OOM;
        case ENOEXEC:
            return SE_ERR_NOASSOC;
    }
    return SE_ERR_ACCESSDENIED;
}

DWORD LastErrorOf(int shellError) {
    switch (shellError) {
        case SE_ERR_FNF:
            return ERROR_FILE_NOT_FOUND;
        case SE_ERR_PNF:
            return ERROR_PATH_NOT_FOUND;
        case SE_ERR_OOM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case SE_ERR_NOASSOC:
            return ERROR_BAD_FORMAT;
    }
    return ERROR_ACCESS_DENIED;
}

BOOL Fail(LPSHELLEXECUTEINFOA info, int shellError) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(shellError));
    SetLastError(LastErrorOf(shellError));
    return FALSE;
}

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// Real time in milliseconds, whatever the platform clock does.
uint64_t HostMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace
}  // namespace platform

using namespace platform;

BOOL WINAPI ShellExecuteExA(LPSHELLEXECUTEINFOA info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA) || !info->lpFile || !*info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    if (info->lpVerb && *info->lpVerb && !SameNoCase(info->lpVerb, "open"))
        return Fail(info, SE_ERR_NOASSOC);
    const std::string program = ResolvePath(info->lpFile);
    struct stat st;
    if (stat(program.c_str(), &st) != 0) return Fail(info, ShellError(errno));
    if (!S_ISREG(st.st_mode)) return Fail(info, SE_ERR_NOASSOC);
    if (access(program.c_str(), X_OK) != 0) return Fail(info, SE_ERR_NOASSOC);
    std::string folder;
    if (info->lpDirectory && *info->lpDirectory) {
        folder = ResolvePath(info->lpDirectory);
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(info, SE_ERR_PNF);
    }

    // Everything the new process needs is made before the fork: the child only changes folder
    // and runs the program, and tells an exec failure through a pipe that the exec closes.
    std::vector<std::string> args = SplitParameters(info->lpParameters);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return Fail(info, SE_ERR_OOM);
    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return Fail(info, SE_ERR_OOM);
    }
    if (pid == 0) {
        // The new program starts with the default signal handling and mask.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP}) signal(sig, SIG_DFL);
        int error = 0;
        if (!folder.empty() && chdir(folder.c_str()) != 0) error = errno;
        if (!error) {
            execve(program.c_str(), argv.data(), environ);
            error = errno;
        }
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return Fail(info, ShellError(error));
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
    auto process = std::make_unique<StartedProcess>(pid);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        info->hProcess = AddKernelObject(std::move(process));
    } else {
        // Nobody waits for it; the handle goes at once and the program runs on.
        HANDLE handle = AddKernelObject(std::move(process));
        CloseHandle(handle);
    }
    SetLastError(0);
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    auto* process =
        static_cast<StartedProcess*>(FindKernelObject(object, KernelObject::Kind::Process));
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const uint64_t start = HostMs();
    DWORD result = WAIT_OBJECT_0;
    for (;;) {
        if (process->Poll()) break;
        const uint64_t waited = HostMs() - start;
        if (milliseconds != INFINITE && waited >= milliseconds) {
            result = WAIT_TIMEOUT;
            break;
        }
        uint64_t nap = 2;
        if (milliseconds != INFINITE) nap = std::min<uint64_t>(nap, milliseconds - waited);
        timespec ts{0, static_cast<long>(nap * 1000000u)};
        nanosleep(&ts, nullptr);
    }
    ClockAdvance(HostMs() - start);
    return result;
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto* started =
        static_cast<StartedProcess*>(FindKernelObject(process, KernelObject::Kind::Process));
    if (!started || !exitCode) {
        SetLastError(started ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    started->Poll();
    *exitCode = started->exitCode;
    return TRUE;
}
