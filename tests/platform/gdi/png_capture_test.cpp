// PNG writing: what is written reads back pixel for pixel, failures leave no file.
#include <gtest/gtest.h>
#include <png.h>
#include <winapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdi_surface.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Reads an 8-bit RGB PNG into 0x00RRGGBB words.
bool ReadPng(const fs::path& path, int* w, int* h, std::vector<uint32_t>* out) {
    // The image structure carries the state through both libpng calls. The first reads the header
    // and sets width and height, the second decodes the pixels. On failure the caller's outputs
    // stay as they were.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // The size macro uses the width, the height and the format, so it must come after the header
    // was read and the format chosen.
    std::vector<png_byte> buf(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is what lets the loop below find pixel i
    // at byte 3 * i.
    if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) return false;
    *w = int(image.width);
    *h = int(image.height);
    out->resize(size_t(*w) * size_t(*h));
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = (uint32_t(buf[3 * i]) << 16) | (uint32_t(buf[3 * i + 1]) << 8) | buf[3 * i + 2];
    return true;
}

TEST(GdiPng, WritesRowsWithTheirStrideAndReadsBackExactly) {
    test_support::TempFolder folder("gdi-png");
    const fs::path& dir = folder.path();
    const int w = 5, h = 3, stride = 7;
    // Two cells after each row's five pixels keep this filler. A writer that took the rows as
    // packed would start row 1 at cell 5, in the filler, instead of at cell 7.
    std::vector<uint32_t> px(size_t(stride) * h, 0xDEADBE);
    // Each pixel gets its own colour, so swapped rows or columns would show: x = 4, y = 2 gives
    // 160, 180 and 7, or 0xA0B407. No channel exceeds 255 and spills into its neighbour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y * stride + x)] = uint32_t(x * 40) << 16 | uint32_t(y * 90) << 8 | 7;
    fs::path file = dir / "a.png";
    ASSERT_TRUE(platform::WritePng(file.string().c_str(), px.data(), w, h, stride));
    int rw, rh;
    std::vector<uint32_t> back;
    ASSERT_TRUE(ReadPng(file, &rw, &rh, &back));
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(back[size_t(y * w + x)], px[size_t(y * stride + x)]);
}

// A link standing at the picture's name is replaced by the picture, never written through; a
// picture that cannot be written leaves what was there and no stray file.
TEST(GdiPng, ReplacesALinkAtItsNameInsteadOfWritingThroughIt) {
    test_support::TempFolder folder("gdi-png");
    const fs::path& dir = folder.path();
    {
        std::FILE* victim = std::fopen((dir / "victim.txt").string().c_str(), "wb");
        ASSERT_NE(victim, nullptr);
        std::fputs("keep me", victim);
        std::fclose(victim);
    }
    fs::create_symlink(dir / "victim.txt", dir / "shot.png");
    const uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    ASSERT_TRUE(platform::WritePng((dir / "shot.png").string().c_str(), px, 2, 2, 2));
    EXPECT_FALSE(fs::is_symlink(dir / "shot.png"));
    // The seven bytes of "keep me"; picture data written through the link would have changed the
    // size.
    EXPECT_EQ(fs::file_size(dir / "victim.txt"), 7u);
    int w, h;
    std::vector<uint32_t> back;
    ASSERT_TRUE(ReadPng(dir / "shot.png", &w, &h, &back));
    EXPECT_EQ(back, std::vector<uint32_t>(px, px + 4));
    // Just victim.txt and shot.png; a leftover temporary file would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST(GdiPng, RefusesBadArgumentsAndLeavesNoFileBehind) {
    test_support::TempFolder folder("gdi-png");
    const fs::path& dir = folder.path();
    uint32_t px[4] = {};
    // One fault for each call: a missing folder, a width of zero, a stride of 1 that is shorter
    // than the width of 2, and a null path.
    EXPECT_FALSE(platform::WritePng((dir / "no" / "such" / "x.png").string().c_str(), px, 2, 2, 2));
    EXPECT_FALSE(platform::WritePng((dir / "z.png").string().c_str(), px, 0, 2, 2));
    EXPECT_FALSE(platform::WritePng((dir / "s.png").string().c_str(), px, 2, 2, 1));
    EXPECT_FALSE(platform::WritePng(nullptr, px, 2, 2, 2));
    EXPECT_FALSE(fs::exists(dir / "z.png"));
    EXPECT_FALSE(fs::exists(dir / "s.png"));
}

TEST(GdiPng, CapturesMonochromeColourAndBottomUpSectionBitmaps) {
    test_support::TempFolder folder("gdi-png");
    const fs::path& dir = folder.path();
    // 0x80 is 10 in its top two bits and 0x40 is 01, so the rows are white, black and then black,
    // white.
    const BYTE monoBits[] = {0x80, 0x00, 0x40, 0x00};
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, monoBits);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // With a positive height the first row in memory is the lowest one. The PNG runs from the top,
    // so this word comes out third of four, at the start of the second row.
    static_cast<uint32_t*>(bits)[0] = 0x00FF0000;  // bottom left
    ASSERT_TRUE(platform::GdiCaptureBitmapToPng(mono, (dir / "m.png").string().c_str()));
    ASSERT_TRUE(platform::GdiCaptureBitmapToPng(section, (dir / "s.png").string().c_str()));
    int w, h;
    std::vector<uint32_t> back;
    ASSERT_TRUE(ReadPng(dir / "m.png", &w, &h, &back));
    EXPECT_EQ(back, (std::vector<uint32_t>{0xFFFFFF, 0, 0, 0xFFFFFF}));
    ASSERT_TRUE(ReadPng(dir / "s.png", &w, &h, &back));
    EXPECT_EQ(back, (std::vector<uint32_t>{0, 0, 0xFF0000, 0}));
    EXPECT_FALSE(platform::GdiCaptureBitmapToPng(nullptr, (dir / "n.png").string().c_str()));
    DeleteObject(mono);
    // The pixel memory behind bits belongs to the section and goes with it, so it must not be used
    // after this.
    DeleteObject(section);
}

}  // namespace
