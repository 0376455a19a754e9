// Fresh folders for tests, under TIDE_TEST_TMP (set by the build for ctest) or the system's
// temporary folder. Each name carries a random part, so tests running in parallel processes never
// share one. Standard library only: the Windows build of the tests uses it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

// Creates and returns a new empty folder whose name starts with tag. It is left behind for a look
// after a failure; TempFolder removes its folder.
inline std::filesystem::path FreshTempFolder(std::string_view tag) {
    const char* base = std::getenv("TIDE_TEST_TMP");
    std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::random_device random;
    for (;;) {
        const unsigned long long salt =
            (static_cast<unsigned long long>(random()) << 32) ^ random();
        std::filesystem::path folder = root / (std::string(tag) + "-" + std::to_string(salt));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) return folder;
        if (error) throw std::filesystem::filesystem_error("cannot make a test folder", folder, error);
    }
}

// A fresh folder that is removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(std::string_view tag) : path_(FreshTempFolder(tag)) {}
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace test_support
