/*
 * Builds small archive members in memory, writes them to a temporary archive, and sets up the
 * drawing layer that the tests load them into. The member builders turn pictures and colours into
 * chunk trees, sharing PutWord for 16-bit fields and PackNibbles for pixel data. ArchiveFolder
 * changes the process's current folder, and SurfacesTest works on the layer's global state, so
 * each has to undo its changes when it ends. The pixel readers and fill helpers call GDI directly,
 * which keeps the checks independent of the drawing code under test.
 */
#include "graphics_fixture.h"

#include "engine/archive/resource_stream.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics.h"
#include "tools/archive_tools/chunk_builder.h"

namespace graphics_test {

using archive_tools::ArchiveMember;
using archive_tools::BuildChunks;
using archive_tools::Container;
using archive_tools::Leaf;
using archive_tools::PackedLeaf;

namespace {

// Low byte first: 640 (0x0280) becomes 0x80, 0x02. Bits above the low 16 are dropped.
void PutWord(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

}  // namespace

// The value is stored unmasked, unlike in PatternPicture. It must be 0-15, or PackNibbles would
// mix its upper bits into the neighbouring pixel.
Picture SolidPicture(int width, int height, uint8_t value) {
    return Picture{width, height, std::vector<uint8_t>(width * height, value)};
}

// Pixels 3 and 5 become 0x35. In a picture of odd width the last column is left out, because the
// loop takes whole pairs only.
std::vector<uint8_t> PackNibbles(const Picture& p) {
    std::vector<uint8_t> out;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x + 1 < p.width; x += 2)
            out.push_back(static_cast<uint8_t>(p.at(x, y) << 4 | p.at(x + 1, y)));
    return out;
}

// INF: holds the count, then all widths, then all heights: two 8 x 4 sprites give 2, 8, 8, 4, 4.
// The packed sprites follow one another in BIN: without padding, so a reader finds each one by
// adding up the sizes before it. The optional VGA: chunk is all zeros and as long as BIN:.
ArchiveMember SheetMember(const std::string& name, const std::vector<Picture>& sprites, int method,
                          bool withVga) {
    std::vector<uint8_t> info;
    PutWord(info, static_cast<int>(sprites.size()));
    for (const Picture& s : sprites) PutWord(info, s.width);
    for (const Picture& s : sprites) PutWord(info, s.height);
    std::vector<uint8_t> bin;
    for (const Picture& s : sprites) {
        std::vector<uint8_t> packed = PackNibbles(s);
        bin.insert(bin.end(), packed.begin(), packed.end());
    }
    std::vector<archive_tools::ChunkNode> children = {Leaf("INF:", info),
                                                      PackedLeaf("BIN:", method, bin)};
    if (withVga) children.push_back(PackedLeaf("VGA:", method, std::vector<uint8_t>(bin.size())));
    return ArchiveMember{name, BuildChunks({Container("BMP:", children)})};
}

// Without DIM: the member says nothing about the picture's size.
ArchiveMember ScreenMember(const std::string& name, const Picture& picture, bool withDim,
                           int method) {
    std::vector<archive_tools::ChunkNode> children;
    if (withDim) {
        std::vector<uint8_t> dim;
        PutWord(dim, picture.width);
        PutWord(dim, picture.height);
        children.push_back(Leaf("DIM:", dim));
    }
    children.push_back(PackedLeaf("BIN:", method, PackNibbles(picture)));
    return ArchiveMember{name, BuildChunks({Container("SCR:", children)})};
}

// The components are stored unscaled, three bytes per entry, so entry 7 starts at byte 21. Colours
// past the 256th are ignored.
ArchiveMember PaletteMember(const std::string& name,
                            const std::vector<std::array<uint8_t, 3>>& colors) {
    std::vector<uint8_t> vga(768, 0);
    for (size_t i = 0; i < colors.size() && i < 256; i++)
        for (int c = 0; c < 3; c++) vga[i * 3 + c] = colors[i][c];
    return ArchiveMember{name, BuildChunks({Container("PAL:", {Leaf("VGA:", vga)})})};
}

// The archive layer is reset after the folder change, so that nothing cached from an earlier
// folder is used. EXPECT is used because ASSERT returns from the function, which a constructor
// does not allow.
ArchiveFolder::ArchiveFolder(const std::vector<ArchiveMember>& members) {
    std::string error;
    EXPECT_TRUE(archive_tools::WriteArchive(path().string(), members, &error)) << error;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path());
    ResetArchiveState();
}

// The previous folder is made current again before folder_ is destroyed, so the process is not
// left inside it.
ArchiveFolder::~ArchiveFolder() {
    ResetArchiveState();
    std::filesystem::current_path(previous_);
}

std::string PathName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Direct" : "RasterOps";
}

// A COLORREF keeps red in its low byte, while the tests compare 0x00RRGGBB values.
static uint32_t FromColorRef(COLORREF c) {
    return Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void SurfacesTest::SetUp() {
    ResetDrawState();
    SmallHeapSetCapacity(0);
    SurfacesSetDirectAccess(direct_);
    ASSERT_TRUE(SurfacesOpen(2));
    window_ = CreateCompatibleDC(SurfaceDC(Surface::Front));
    // Made compatible with the front surface and not with window_: by GDI's rules a new memory DC
    // holds a monochrome bitmap, and a bitmap compatible with it would have no colours.
    windowBitmap_ = CreateCompatibleBitmap(SurfaceDC(Surface::Front), 800, 600);
    windowPrevious_ = SelectObject(window_, windowBitmap_);
    FillWindow(Rgb(1, 2, 3));
    SurfacesSetPresentDC(window_);
    SurfacesSetWindowSize(0, 0);
    ASSERT_TRUE(UpdatePoolInit(100));
}

// The reset comes first, so the layer forgets window_ before it is deleted. The old bitmap is
// selected back because a bitmap must not be deleted while a DC holds it.
void SurfacesTest::TearDown() {
    ResetDrawState();
    SelectObject(window_, windowPrevious_);
    DeleteDC(window_);
    DeleteObject(windowBitmap_);
    SmallHeapSetCapacity(0);
}

uint32_t SurfacesTest::Pixel(Surface surface, int x, int y) const {
    return FromColorRef(GetPixel(SurfaceDC(surface), x, y));
}

uint32_t SurfacesTest::WindowPixel(int x, int y) const {
    return FromColorRef(GetPixel(window_, x, y));
}

// Fills through GDI, so Draw's colours and clip rectangle play no part and any 24-bit colour can
// be used, including ones outside the 16 drawing colours.
void SurfacesTest::FillSurface(Surface surface, uint32_t rgb) {
    HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255));
    RECT all = {0, 0, kSceneWidth, kSceneHeight};
    FillRect(SurfaceDC(surface), &all, brush);
    DeleteObject(brush);
}

void SurfacesTest::FillWindow(uint32_t rgb) {
    HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255));
    RECT all = {0, 0, 800, 600};
    FillRect(window_, &all, brush);
    DeleteObject(brush);
}

}  // namespace graphics_test
