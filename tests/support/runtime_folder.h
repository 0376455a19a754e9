// A private runtime folder for a test: a fresh folder (mode 0700) that XDG_RUNTIME_DIR names while
// the object lives, so the lock files, the shared display mode and the window listings of the
// programs a test starts stay in it. POSIX: the native tests only.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string_view>

#include "support/temp_folder.h"

namespace test_support {

class PrivateRuntimeFolder {
public:
    explicit PrivateRuntimeFolder(std::string_view tag) : folder_(tag), runtime_(folder_ / "runtime") {
        std::filesystem::create_directories(runtime_);
        chmod(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    ~PrivateRuntimeFolder() { unsetenv("XDG_RUNTIME_DIR"); }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    // The runtime folder, and the fresh folder it lies in (for files a test keeps elsewhere).
    const std::filesystem::path& path() const { return runtime_; }
    const std::filesystem::path& outside() const { return folder_.path(); }

private:
    TempFolder folder_;
    std::filesystem::path runtime_;
};

}  // namespace test_support
