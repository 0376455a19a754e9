// A fresh, empty folder for one test, removed again at its end. Portable: only <winapi.h> and the
// standard library, so the contract tests that use it also build against the system's headers.
#pragma once

#include <winapi.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TestFolder {
  public:
    TestFolder() {
        char base[MAX_PATH] = "";
        DWORD n = GetEnvironmentVariableA("TIDE_TEST_TMP", base, sizeof base);
        std::filesystem::path root = (n > 0 && n < sizeof base)
                                         ? std::filesystem::path(base)
                                         : std::filesystem::temp_directory_path();
        std::random_device seed;
        for (;;) {
            path_ = root / ("kernel-" + std::to_string(seed()));
            std::error_code ec;
            std::filesystem::create_directories(root, ec);
            if (std::filesystem::create_directory(path_, ec)) break;
        }
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A path inside the folder in the host's own spelling.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path path_;
};
