// A private folder for a fuzz target, made current while one input runs (so that the fuzzer's own
// relative paths keep working between inputs), and the drawing layer opened once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/archive/resource_stream.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"

class ScriptFuzzFolder {
  public:
    explicit ScriptFuzzFolder(const char* name) {
        static std::filesystem::path folder;
        if (folder.empty()) {
            folder = std::filesystem::temp_directory_path() /
                     (std::string("tide-fuzz-") + name + "-" +
                      std::to_string(reinterpret_cast<uintptr_t>(&folder) & 0xFFFFFF));
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            SurfacesOpen(2);
            TtmSetSoundHook([](int16_t) {});
        }
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        ArchiveResetForTests();  // no index: members are plain files of this folder
    }
    ~ScriptFuzzFolder() {
        ArchiveResetForTests();
        std::filesystem::current_path(previous_);
    }

  private:
    std::filesystem::path previous_;
};

inline void WriteScriptFuzzFile(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}
