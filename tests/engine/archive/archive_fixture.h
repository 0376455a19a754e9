// A fresh current folder per test, with the archive layer reset, and helpers to put archives
// (made by our own packer) and loose files into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"

class ArchiveFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        temp_.emplace("engine_archive");
        folder_ = temp_->path();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        ResetArchiveState();
    }

    void TearDown() override {
        ResetArchiveState();
        std::filesystem::current_path(previous_);
        temp_.reset();
    }

    // Packs the members into RESOURCE.MAP and RESOURCE.001 of the current folder.
    void WriteArchive(const std::vector<archive_tools::ArchiveMember>& members) {
        std::string error;
        ASSERT_TRUE(archive_tools::WriteArchive(folder_.string(), members, &error)) << error;
    }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& data) {
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    }

    static std::vector<uint8_t> Bytes(const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // count bytes 0, 1, 2, ... (mod 251), shifted by seed.
    static std::vector<uint8_t> Counting(size_t count, int seed = 0) {
        std::vector<uint8_t> data(count);
        for (size_t i = 0; i < count; ++i)
            data[i] = static_cast<uint8_t>((i + static_cast<size_t>(seed)) % 251);
        return data;
    }

    std::optional<test_support::TempFolder> temp_;
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};
