// A private current folder for a fuzz target, and writing a file into it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

inline void EnterFuzzFolder(const char* name) {
    static bool entered = false;
    if (entered) return;
    entered = true;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (std::string("tide-fuzz-") + name + "-" +
         std::to_string(reinterpret_cast<uintptr_t>(&entered) & 0xFFFFFF));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
}

inline void WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}
