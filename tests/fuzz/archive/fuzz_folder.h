// Runs each input in a private current folder of the fuzz target (the archive reads its files
// from the current folder) and goes back afterwards, so that libFuzzer's own relative paths
// (corpus and artifacts) keep working.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class FuzzFolder {
  public:
    explicit FuzzFolder(const char* name) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(Folder(name), ec);
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }

    static void Write(const char* file, const uint8_t* data, size_t size) {
        std::FILE* out = std::fopen(file, "wb");
        if (!out) return;
        if (size) std::fwrite(data, 1, size, out);
        std::fclose(out);
    }

  private:
    // One folder per target, reused from run to run.
    static const std::filesystem::path& Folder(const char* name) {
        static const std::filesystem::path folder = [&] {
            std::filesystem::path path =
                std::filesystem::temp_directory_path() / (std::string("tide-fuzz-") + name);
            std::error_code ec;
            std::filesystem::create_directories(path, ec);
            return path;
        }();
        return folder;
    }

    std::filesystem::path previous_;
};
