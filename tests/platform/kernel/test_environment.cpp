// Every test of this program runs with WINDIR and TEMP in fresh folders of its own, so none of
// them touches the user's real configuration or runtime folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_folder.h"

namespace {

class FreshWindowsFolders : public ::testing::Environment {
  public:
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>();
        std::filesystem::create_directory(folder_->path() / "windows");
        std::filesystem::create_directory(folder_->path() / "temp");
        setenv("WINDIR", (*folder_ / "windows").c_str(), 1);
        setenv("TEMP", (*folder_ / "temp").c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

  private:
    std::unique_ptr<TestFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FreshWindowsFolders);

}  // namespace
