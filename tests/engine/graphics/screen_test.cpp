// Screens: bands, the band buffer under memory pressure, the default size and colours.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics.h"
#include "graphics_fixture.h"

namespace {

using graphics_test::ArchiveFolder;
using graphics_test::BuiltIn;
using graphics_test::PaletteMember;
using graphics_test::PatternPicture;
using graphics_test::Picture;
using graphics_test::Rgb;
using graphics_test::ScreenMember;

// Loads screens from a temporary archive onto a surface and checks the pixels, the bands used and
// the small heap. A test creates an ArchiveFolder, sets Draw.target, and then calls ScreenLoad,
// which returns 1 when it has drawn and 0 when it could not. Target, palette and heap capacity are
// shared state that a load picks up at the time of the call. Filling the surface with the grey (7,
// 7, 7) beforehand makes untouched pixels recognisable.
class ScreenTest : public graphics_test::SurfacesTest {};

// Neighbouring rows differ by one colour, so a band drawn a row too high or too low is noticed.
// Values stay within 0 to 15, the range of a four-bit pixel.
int Stripes(int x, int y) {
    return (x / 8 + y) % 16;
}

// Describes the latest ScreenLoad only, so call it before loading another screen.
std::vector<int> Bands() {
    std::vector<int> rows;
    for (int i = 0; i < ScreenLastBandCount(); i++) rows.push_back(ScreenLastBandRows(i));
    return rows;
}

TEST_F(ScreenTest, FullScreensAreDrawnInBandsOfSixtyFourRowsAndTheLastIsShorter) {
    Picture big = PatternPicture(640, 480, Stripes);
    Picture wide = PatternPicture(640, 350, Stripes);
    ArchiveFolder folder({ScreenMember("BIG.SCR", big), ScreenMember("WIDE.SCR", wide, true, 1)});
    Draw.target = Surface::Composite;

    ASSERT_EQ(ScreenLoad("BIG.SCR"), 1);
    EXPECT_EQ(Bands(), (std::vector<int>{64, 64, 64, 64, 64, 64, 64, 32}));
    // Steps of 7 rows drift against the 64-row bands, so the samples reach every row position
    // within a band.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(Pixel(Surface::Composite, x, y), BuiltIn(big.at(x, y))) << x << "," << y;

    // A shorter screen leaves the rows below it as they were.
    FillSurface(Surface::Composite, Rgb(7, 7, 7));
    ASSERT_EQ(ScreenLoad("WIDE.SCR"), 1);
    // 350 rows are five bands of 64 and a last one of 30.
    EXPECT_EQ(Bands(), (std::vector<int>{64, 64, 64, 64, 64, 30}));
    EXPECT_EQ(Pixel(Surface::Composite, 639, 349), BuiltIn(wide.at(639, 349)));
    EXPECT_EQ(Pixel(Surface::Composite, 0, 350), Rgb(7, 7, 7));
    EXPECT_EQ(SmallHeapInUse(), 0u) << "the band buffer is given back";
}

TEST_F(ScreenTest, BandsGetThinnerWhenTheSmallHeapIsShort) {
    Picture big = PatternPicture(640, 480, Stripes);
    ArchiveFolder folder({ScreenMember("BIG.SCR", big)});
    Draw.target = Surface::Composite;
    // Room for a 5,120-byte buffer (and the packed reader's own small records), not 10,240.
    uint32_t base = SmallHeapInUse();
    // A row of 640 four-bit pixels takes 320 bytes, so 5,120 bytes hold 16 rows and 480 rows need
    // 30 bands. The base is measured with the archive already open, so what it holds is not
    // counted against this room.
    SmallHeapSetCapacity(base + 5120 + 1024);
    ASSERT_EQ(ScreenLoad("BIG.SCR"), 1);
    std::vector<int> bands = Bands();
    ASSERT_EQ(ScreenLastBandCount(), 30);
    for (int i = 0; i < 30; i++) EXPECT_EQ(ScreenLastBandRows(i), 16) << i;
    EXPECT_EQ(Pixel(Surface::Composite, 333, 477), BuiltIn(big.at(333, 477)));

    // Not even one row: nothing drawn.
    FillSurface(Surface::Composite, Rgb(7, 7, 7));
    SmallHeapSetCapacity(base + 200);
    EXPECT_EQ(ScreenLoad("BIG.SCR"), 0);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), Rgb(7, 7, 7));
}

TEST_F(ScreenTest, WithoutDimensionsAScreenIsDrawnThreeHundredTwentyByFourHundred) {
    // Values run from 1 to 15, so colour 0 just outside the 320 by 400 area cannot have come from
    // the picture.
    Picture small = PatternPicture(320, 400, [](int x, int y) { return 1 + (x + y) % 15; });
    ArchiveFolder folder({ScreenMember("NODIM.SCR", small, false)});
    Draw.target = Surface::Composite;
    ASSERT_EQ(ScreenLoad("NODIM.SCR"), 1);
    EXPECT_EQ(Pixel(Surface::Composite, 319, 399), BuiltIn(small.at(319, 399)));
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), BuiltIn(small.at(0, 0)));
    EXPECT_EQ(Pixel(Surface::Composite, 320, 0), BuiltIn(0));
    EXPECT_EQ(Pixel(Surface::Composite, 0, 400), BuiltIn(0));
}

TEST_F(ScreenTest, PixelZeroIsAnOrdinaryColourAndTheColoursAreThoseAtLoadTime) {
    Picture zeros = PatternPicture(64, 8, [](int x, int) { return x < 32 ? 0 : 7; });
    // The empty entries keep 53 at index 7; only values 0 and 7 occur in the picture.
    ArchiveFolder folder(
        {ScreenMember("Z.SCR", zeros),
         PaletteMember("P.PAL", {{42, 0, 42}, {}, {}, {}, {}, {}, {}, {53, 53, 53}})});
    Draw.target = Surface::Composite;
    FillSurface(Surface::Composite, Rgb(7, 7, 7));
    ASSERT_EQ(ScreenLoad("Z.SCR"), 1);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), BuiltIn(0)) << "not transparent";
    EXPECT_EQ(Pixel(Surface::Composite, 40, 0), BuiltIn(7));

    Palette* p = PaletteLoad("P.PAL");
    ASSERT_NE(PaletteApply(p), nullptr);
    EXPECT_EQ(Pixel(Surface::Composite, 40, 0), BuiltIn(7)) << "drawn pixels keep their colour";
    // Loading onto a second surface shows the new palette in use: 42 becomes 168 and 53 becomes
    // 212.
    Draw.target = Surface::Background;
    ASSERT_EQ(ScreenLoad("Z.SCR"), 1);
    EXPECT_EQ(Pixel(Surface::Background, 0, 0), Rgb(168, 0, 168));
    EXPECT_EQ(Pixel(Surface::Background, 40, 0), Rgb(212, 212, 212));
}

TEST_F(ScreenTest, MissingPartsDrawNothing) {
    Picture pic = PatternPicture(64, 8, Stripes);
    // The dimension bytes are little-endian 16-bit values, width 64 and height 8; there is no BIN:
    // chunk to go with them.
    archive_tools::ArchiveMember noBin{
        "NOBIN.SCR",
        archive_tools::BuildChunks({archive_tools::Container(
            "SCR:", {archive_tools::Leaf("DIM:", std::vector<uint8_t>{64, 0, 8, 0})})})};
    // Packed data that end early: the rest of the picture is drawn in colour 0.
    archive_tools::ArchiveMember shortBin = ScreenMember("SHORT.SCR", pic);
    {
        // The full picture packs into 256 bytes, 32 a row. Half of that ends exactly after row 3,
        // so row 4 is the first one filled with colour 0.
        std::vector<uint8_t> half(graphics_test::PackNibbles(pic));
        half.resize(half.size() / 2);
        std::vector<uint8_t> dim = {64, 0, 8, 0};
        shortBin.data = archive_tools::BuildChunks(
            {archive_tools::Container("SCR:", {archive_tools::Leaf("DIM:", dim),
                                               archive_tools::PackedLeaf("BIN:", 0, half)})});
    }
    ArchiveFolder folder({noBin, shortBin});
    Draw.target = Surface::Composite;
    FillSurface(Surface::Composite, Rgb(7, 7, 7));
    EXPECT_EQ(ScreenLoad("NOBIN.SCR"), 0);
    EXPECT_EQ(ScreenLoad("ABSENT.SCR"), 0);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), Rgb(7, 7, 7));
    EXPECT_EQ(ScreenLoad("SHORT.SCR"), 1);
    EXPECT_EQ(Pixel(Surface::Composite, 63, 3), BuiltIn(pic.at(63, 3)));
    EXPECT_EQ(Pixel(Surface::Composite, 63, 4), BuiltIn(0));
}

// Each band reaches the window as it is drawn when the target is the front surface.
TEST_F(ScreenTest, EachBandIsPresentedWhenDrawingOntoTheWindow) {
    Picture pic = PatternPicture(640, 200, Stripes);
    ArchiveFolder folder({ScreenMember("S.SCR", pic)});
    // Static, so the lambda can reach it without a capture; cleared because it would outlive a
    // repeated run of the test.
    static std::vector<std::array<int, 4>> shown;
    shown.clear();
    SurfacesSetPresentObserver([](int x, int y, int w, int h) { shown.push_back({x, y, w, h}); });
    Draw.target = Draw.source = Surface::Front;
    ASSERT_EQ(ScreenLoad("S.SCR"), 1);
    // 200 rows make three bands of 64 and one of 8, which starts at row 192.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], (std::array<int, 4>{0, 0, 640, 64}));
    EXPECT_EQ(shown[3], (std::array<int, 4>{0, 192, 640, 8}));
    EXPECT_EQ(WindowPixel(100, 150), BuiltIn(pic.at(100, 150)));
}

}  // namespace
