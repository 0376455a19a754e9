// The archive tool run as a program in a fresh folder of its own, the way users and the content
// build run it.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace resarc_test {

namespace fs = std::filesystem;

class Resarc : public testing::Test {
  protected:
    Resarc() : temp_("resarc"), folder_(temp_.path()) {}

    // Runs a shell command line in the test folder; returns its exit status (128 + the signal
    // when a program of the line was ended by one, as the shell reports it). Standard output
    // goes to out.txt and standard error to err.txt unless the line redirects them itself.
    int Run(const std::string& line) {
        const std::string command =
            "cd '" + folder_.string() + "' && { " + line + " ; } >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() { return ReadText("out.txt"); }
    std::string Errors() { return ReadText("err.txt"); }

    std::string ReadText(const std::string& name) {
        const std::vector<uint8_t> data = Read(name);
        return std::string(data.begin(), data.end());
    }
    std::vector<uint8_t> Read(const fs::path& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const fs::path& name, const std::vector<uint8_t>& data) {
        fs::create_directories((folder_ / name).parent_path());
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    }
    // Overwrites bytes at offset of an existing file (which grows, sparse, when offset is past its
    // end).
    void Patch(const fs::path& name, uint64_t offset, const std::vector<uint8_t>& data) {
        std::fstream file(folder_ / name, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        ASSERT_TRUE(file.good()) << name;
    }
    // Files of a folder, names sorted.
    std::vector<std::string> Names(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_ / dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Tool() { return std::string("'") + RESARC_PATH + "'"; }
    static bool HaveCompress() { return std::system("command -v compress >/dev/null 2>&1") == 0; }
    // Root reads and writes files whatever their mode, so mode-based cases are skipped for it.
    static bool IsRoot() { return ::geteuid() == 0; }

    test_support::TempFolder temp_;
    fs::path folder_;
};

inline std::vector<uint8_t> Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    return data;
}

inline std::vector<uint8_t> Text(size_t size) {
    const std::string words =
        "On the island the islander fishes, builds his raft and watches the clouds go by. ";
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += words.substr(i % 7) + std::to_string(i) + "\r\n";
    text.resize(size);
    return {text.begin(), text.end()};
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

inline std::vector<uint8_t> Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

}  // namespace resarc_test
