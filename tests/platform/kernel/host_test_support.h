// Helpers for the tests of the layer's internals (POSIX only).
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

// Sets (or with nullptr removes) an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Files that a test makes unreadable or unwritable must really be so for the code under test,
// and the superuser passes every permission. So such a test runs its body in a child process that
// has no such power: run by the superuser, the child becomes the unprivileged user below; run by
// anyone else, the child stays that user, for whom the permissions already hold.
inline constexpr uid_t kUnprivilegedUser = 65534;  // "nobody"

inline bool RunningAsSuperuser() {
    return geteuid() == 0;
}

// The kinds of file a user may not read or write, for the tests of what is done with them.
struct OutOfReachFile {
    const char* what;
    uid_t owner;  // 0: the test's own user
    mode_t mode;
    bool readable;  // only writing is refused
};
inline constexpr OutOfReachFile kOutOfReachFiles[] = {
    {"mode 000", 0, 0000, false},
    {"another user's", 12345, 0600, false},
    {"read-only", 0, 0444, true},
};

// Only the superuser can give a file away.
inline bool CanMake(const OutOfReachFile& kind) {
    return kind.owner == 0 || RunningAsSuperuser();
}

// Writes `text` into `file` and gives it the kind's owner and mode; run by the superuser, the
// folder then goes to the unprivileged user, so that a careless replacement by rename would be
// allowed. False when a step fails.
inline bool MakeOutOfReach(const OutOfReachFile& kind, const std::filesystem::path& file,
                           const std::string& text) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) return false;
    if (chmod(file.c_str(), kind.mode) != 0) return false;
    if (kind.owner != 0 && chown(file.c_str(), kind.owner, kind.owner) != 0) return false;
    const std::string folder = file.parent_path().string();
    return !RunningAsSuperuser() ||
           chown(folder.c_str(), kUnprivilegedUser, kUnprivilegedUser) == 0;
}

// What became of a body run without the power to pass permissions.
enum class ChildOutcome { Passed, Failed, CannotReachTheFolder };

inline void PrintTo(ChildOutcome outcome, std::ostream* out) {
    *out << (outcome == ChildOutcome::Passed   ? "passed"
             : outcome == ChildOutcome::Failed ? "failed"
                                               : "cannot reach the folder");
}

// Runs `body` (returning true when all its checks hold; it reports what failed on standard
// error, as test assertions do not cross the fork) in such a child. `folder` must be within the
// child's reach (searchable by it), or nothing the body finds would mean anything.
template <typename Body>
ChildOutcome RunWithoutPermissionBypass(const std::string& folder, Body body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return ChildOutcome::Failed;
    if (child == 0) {
        if (RunningAsSuperuser()) {
            const gid_t group = kUnprivilegedUser;
            if (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 ||
                setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0) {
                std::fprintf(stderr, "the child could not give up the superuser's rights\n");
                _exit(1);
            }
        }
        if (access(folder.c_str(), X_OK) != 0) _exit(2);
        const bool passed = body();
        std::fflush(nullptr);
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ChildOutcome::Failed;
    if (WEXITSTATUS(status) == 2) return ChildOutcome::CannotReachTheFolder;
    return WEXITSTATUS(status) == 0 ? ChildOutcome::Passed : ChildOutcome::Failed;
}

// Everything in a folder as it stands: names, kinds, link targets, sizes, modes and owners, and
// the folders inside it, so that "left as it is" can be checked whatever the entry is.
inline std::string Inventory(const std::filesystem::path& folder) {
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st;
        if (lstat(entry.path().c_str(), &st) != 0) continue;
        out += entry.path().filename().string() + " mode " + std::to_string(st.st_mode) +
               " owner " + std::to_string(st.st_uid) + " size " + std::to_string(st.st_size);
        if (S_ISLNK(st.st_mode))
            out += " -> " + std::filesystem::read_symlink(entry.path()).string();
        if (S_ISDIR(st.st_mode)) out += " [" + Inventory(entry.path()) + "]";
        out += "\n";
    }
    return out;
}
