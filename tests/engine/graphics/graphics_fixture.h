// Shared fixtures of the drawing-layer tests: resources made by our own packer, a fresh archive
// folder made current, open surfaces with a window stand-in, and pixel readers.
#pragma once

#include <gtest/gtest.h>
#include <winapi.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/surfaces.h"
#include "support/builtin_colors.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"

namespace graphics_test {

// One sprite (or screen) as 4-bit pixel values, one byte per pixel, row-major.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width x height values 0-15
    uint8_t at(int x, int y) const { return pixels[y * width + x]; }
};

Picture SolidPicture(int width, int height, uint8_t value);
// A picture whose pixel (x, y) is f(x, y).
template <typename F>
Picture PatternPicture(int width, int height, F f) {
    Picture p{width, height, std::vector<uint8_t>(width * height)};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            p.pixels[y * width + x] = static_cast<uint8_t>(f(x, y) & 15);
    return p;
}
// Two pixels per byte, left in the high nibble, width / 2 bytes per row.
std::vector<uint8_t> PackNibbles(const Picture& picture);

archive_tools::ArchiveMember SheetMember(const std::string& name,
                                         const std::vector<Picture>& sprites, int method = 2,
                                         bool withVga = false);
archive_tools::ArchiveMember ScreenMember(const std::string& name, const Picture& picture,
                                          bool withDim = true, int method = 2);
// 16 entries of stored 6-bit (red, green, blue); the rest of the 256 entries zero.
archive_tools::ArchiveMember PaletteMember(const std::string& name,
                                           const std::vector<std::array<uint8_t, 3>>& colors);

// A fresh folder holding an archive of the members, made current (with the archive layer reset)
// for the test's lifetime.
class ArchiveFolder {
  public:
    explicit ArchiveFolder(const std::vector<archive_tools::ArchiveMember>& members);
    ~ArchiveFolder();
    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    test_support::TempFolder folder_{"graphics-archive"};
    std::filesystem::path previous_;
};

// The drawing layer reset, the surfaces open with the built-in colours, no palette, an empty
// update pool, and an 800 x 600 window stand-in that PresentRect draws into.
class SurfacesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // 0x00RRGGBB of a surface pixel / of the window stand-in.
    uint32_t Pixel(Surface surface, int x, int y) const;
    uint32_t WindowPixel(int x, int y) const;
    void FillSurface(Surface surface, uint32_t rgb);
    void FillWindow(uint32_t rgb);

    // Whether sprites and copies may work on the surface pixels directly (both ways are tested).
    bool direct_ = true;
    HDC window_ = nullptr;
    HBITMAP windowBitmap_ = nullptr;
    HGDIOBJ windowPrevious_ = nullptr;
};

// Runs a fixture's tests once with direct pixel access and once through raster operations.
template <typename Base>
class BothPaths : public Base, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        this->direct_ = this->GetParam();
        Base::SetUp();
    }
};
std::string PathName(const ::testing::TestParamInfo<bool>& info);

// The built-in colour of a colour value, as 0x00RRGGBB.
using test_support::BuiltIn;
using test_support::Rgb;

}  // namespace graphics_test
