// A private folder for a fuzz target, made current while one input runs (so that the fuzzer's own
// relative paths keep working between inputs), and the drawing layer opened once.
//
// Each process makes its own folder (mkdtemp), so the workers of -jobs and -fork never write
// their inputs over one another's; the folder goes when the process ends normally.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/archive/resource_stream.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"

class ScriptFuzzFolder {
  public:
    explicit ScriptFuzzFolder(const char* name) {
        const std::filesystem::path& folder = Folder(name);
        std::error_code ignored;
        previous_ = std::filesystem::current_path(ignored);
        std::filesystem::current_path(folder, ignored);
        ResetArchiveState();  // no index: members are plain files of this folder
    }
    ~ScriptFuzzFolder() {
        ResetArchiveState();
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

    // The process's folder for the target (made on first use).
    static const std::filesystem::path& Folder(const char* name) {
        static const std::filesystem::path folder = MakeFolder(name);
        // Registered once the folder stands, so that it runs before the path is destroyed.
        static const bool removedAtExit = std::atexit([] {
                                              std::error_code ignored;
                                              std::filesystem::remove_all(folder, ignored);
                                          }) == 0;
        (void)removedAtExit;
        return folder;
    }

  private:
    static std::filesystem::path MakeFolder(const char* name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() /
             (std::string("tide-fuzz-") + name + "-" + std::to_string(::getpid()) + "-XXXXXX"))
                .string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("fuzz folder");
            std::abort();
        }
        SurfacesOpen(2);
        TtmSetSoundHook([](int16_t) {});
        return pattern;
    }

    std::filesystem::path previous_;
};

inline void WriteScriptFuzzFile(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}
