// A fresh, empty folder for one test, removed again at its end, with small helpers to write and
// read whole files in it. Portable: only the standard library and the shared fresh-folder helper,
// so the contract tests that use it also build against the system's headers.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

class TestFolder {
  public:
    TestFolder() = default;
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    // A path inside the folder in the host's own spelling.
    std::string operator/(const std::string& name) const { return (path() / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const {
        WriteFile(path() / name, bytes);
    }
    std::string Read(const std::string& name) const { return ReadFile(path() / name); }

    // The same for any path.
    static void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    test_support::TempFolder folder_{"kernel"};
};
