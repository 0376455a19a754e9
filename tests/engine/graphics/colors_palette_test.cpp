// The colour model and palettes.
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
using graphics_test::Rgb;

// Adds only a suite name. direct_ keeps its default of true, so these tests run with direct pixel
// access and not through raster operations.
class ColorsTest : public graphics_test::SurfacesTest {};

// The shipped main palette's 16 entries, as stored (6 bits per component).
const std::vector<std::array<uint8_t, 3>> kMainColors = {
    {42, 0, 42}, {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0}, {0, 0, 0},
    {42, 42, 0}, {53, 53, 53}, {32, 32, 32}, {0, 0, 63},   {0, 63, 0}, {0, 63, 63},
    {63, 0, 0},  {63, 0, 63},  {63, 63, 0},  {63, 63, 63},
};

TEST_F(ColorsTest, SetUpClearsEverySurfaceToColourZeroAndResetsTheState) {
    // The state is moved off its start values first, so the checks after SurfacesOpen cannot pass
    // on what SetUp left behind. The surfaces are already open here, which makes the call a
    // reopening.
    FillSurface(Surface::Background, Rgb(9, 9, 9));
    Draw.colors = {3, 4};
    Draw.fill = false;
    Draw.clip = ClipRectangle{1, 2, 3, 4, true};
    ASSERT_TRUE(SurfacesOpen(0));
    for (Surface s : {Surface::Front, Surface::Composite, Surface::Background}) {
        EXPECT_EQ(Pixel(s, 0, 0), BuiltIn(0));
        EXPECT_EQ(Pixel(s, 639, 479), BuiltIn(0));
    }
    EXPECT_EQ(Draw.source, Surface::Front);
    EXPECT_EQ(Draw.target, Surface::Front);
    EXPECT_EQ(Draw.colors.foreground, 0);
    EXPECT_EQ(Draw.colors.background, 0);
    EXPECT_TRUE(Draw.fill);
    EXPECT_FALSE(Draw.clip.on);
    EXPECT_EQ(Draw.clip.right, 639);
    EXPECT_EQ(Draw.clip.bottom, 479);

    // A refused mode does not leave the old surfaces in place: after the failure they are closed
    // and their DCs are gone. A later call with an accepted mode opens them again.
    EXPECT_FALSE(SurfacesOpen(1));
    EXPECT_FALSE(SurfacesAreOpen());
    EXPECT_EQ(SurfaceDC(Surface::Composite), nullptr);
    ASSERT_TRUE(SurfacesOpen(2));
}

TEST_F(ColorsTest, BuiltInColoursAndValuesAboveFifteen) {
    for (int v = 0; v < 16; v++) {
        COLORREF c = ColorRGB(static_cast<uint8_t>(v));
        EXPECT_EQ(Rgb(GetRValue(c), GetGValue(c), GetBValue(c)), BuiltIn(v)) << v;
        // Only the low nibble picks the colour: 5 + 0x70 is 0x75, which gives colour 5 again.
        EXPECT_EQ(ColorRGB(static_cast<uint8_t>(v + 0x70)), c);
    }
    EXPECT_EQ(ColorRGB(6), RGB(128, 64, 0));
}

// 0x35 fills as a checkerboard of 3 and 5 aligned to the surface, but lines take the low nibble.
TEST_F(ColorsTest, ATwoNibbleValueFillsAsACheckerboardAndDrawsLinesInItsLowNibble) {
    Draw.target = Surface::Composite;
    Draw.colors = {0x35, 0x35};
    DrawRect(13, 21, 12, 9);  // equal values: only the fill
    for (int y = 21; y < 30; y++)
        for (int x = 13; x < 25; x++)
            ASSERT_EQ(Pixel(Surface::Composite, x, y), BuiltIn((x + y) % 2 == 0 ? 3 : 5))
                << x << "," << y;
    // The rectangle starts at 13 and is 12 wide, so 24 is its last column and 25 must still be
    // clear.
    EXPECT_EQ(Pixel(Surface::Composite, 25, 21), BuiltIn(0));
    DrawLine(100, 200, 140, 200);
    for (int x = 100; x < 140; x++) ASSERT_EQ(Pixel(Surface::Composite, x, 200), BuiltIn(5));
    EXPECT_EQ(Pixel(Surface::Composite, 140, 200), BuiltIn(0)) << "the end point is not drawn";

    HBRUSH solid = FillBrush(0x0C);
    RECT r = {0, 0, 4, 4};
    FillRect(SurfaceDC(Surface::Composite), &r, solid);
    DeleteObject(solid);
    EXPECT_EQ(Pixel(Surface::Composite, 1, 0), BuiltIn(12));
    EXPECT_EQ(Pixel(Surface::Composite, 0, 1), BuiltIn(12));
}

TEST_F(ColorsTest, TheMainPaletteScalesSixBitsToEightWithSixtyThreeAsFull) {
    // Each component is multiplied by 4, so 42 gives 168 and 62 gives 248. 63 would give only 252,
    // so it is raised to 255 to make full intensity reachable.
    EXPECT_EQ(PaletteScale6To8(0), 0);
    EXPECT_EQ(PaletteScale6To8(32), 128);
    EXPECT_EQ(PaletteScale6To8(42), 168);
    EXPECT_EQ(PaletteScale6To8(53), 212);
    EXPECT_EQ(PaletteScale6To8(62), 248);
    EXPECT_EQ(PaletteScale6To8(63), 255);

    ArchiveFolder folder({PaletteMember("PAKKMAIN.PAL", kMainColors)});
    Palette* main = PaletteLoad("PAKKMAIN.PAL");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(PaletteApply(main), main);
    EXPECT_EQ(AppliedPalette(), main);
    // Entry 7 is stored as 53, 53, 53, and 53 x 4 = 212. The built-in colour 7 is 192, so this
    // value shows that the palette is in force.
    EXPECT_EQ(ColorRGB(7), RGB(212, 212, 212));
    EXPECT_EQ(ColorRGB(0), RGB(168, 0, 168));
    EXPECT_EQ(ColorRGB(8), RGB(128, 128, 128));
    EXPECT_EQ(ColorRGB(15), RGB(255, 255, 255));
    EXPECT_EQ(ColorRGB(9), RGB(0, 0, 255));

    // Releasing the applied palette leaves its colours in force.
    PaletteFree(main);
    EXPECT_EQ(AppliedPalette(), nullptr);
    EXPECT_EQ(ColorRGB(7), RGB(212, 212, 212));
    // Drawing, and not just the ColorRGB lookup, must keep using the colours of the freed palette.
    Draw.target = Surface::Composite;
    DrawPixel(5, 5, 7);
    EXPECT_EQ(Pixel(Surface::Composite, 5, 5), Rgb(212, 212, 212));
}

TEST_F(ColorsTest, TheFirstApplyReplacesTheBuiltInColoursEvenWithoutAPalette) {
    EXPECT_EQ(PaletteApply(nullptr), nullptr);
    for (int v = 0; v < 16; v++) EXPECT_EQ(ColorRGB(static_cast<uint8_t>(v)), RGB(0, 0, 0)) << v;

    // A palette that is not a loaded one is refused.
    Palette stranger{};
    // Had this palette been accepted, colour 1 would become (4, 8, 12); it stays black. The object
    // lives on the stack, so PaletteFree must recognise that it is not one of its slots.
    stranger.colors[1] = {1, 2, 3};
    EXPECT_EQ(PaletteApply(&stranger), nullptr);
    EXPECT_EQ(ColorRGB(1), RGB(0, 0, 0));
    PaletteFree(&stranger);  // ignored
}

TEST_F(ColorsTest, NinePaletteSlotsAndLoadFailures) {
    ArchiveFolder folder({
        PaletteMember("A.PAL", kMainColors),
        {"NOVGA.PAL", archive_tools::BuildChunks({archive_tools::Container(
                          "PAL:", {archive_tools::Leaf("RGB:", std::vector<uint8_t>(768))})})},
    });
    // Neither failure may use up a slot, because the loop below still has to fill all of them.
    // NOVGA.PAL fails because it holds an RGB: chunk but no VGA: chunk.
    EXPECT_EQ(PaletteLoad("MISSING.PAL"), nullptr);
    EXPECT_EQ(PaletteLoad("NOVGA.PAL"), nullptr);
    std::vector<Palette*> held;
    // Loading one name repeatedly takes a new slot each time; if the loads shared a slot, the
    // tenth would succeed.
    for (int i = 0; i < kPaletteSlots; i++) {
        held.push_back(PaletteLoad("A.PAL"));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    EXPECT_EQ(PaletteLoad("A.PAL"), nullptr) << "a tenth palette";
    // A slot freed in the middle can be used again. The palettes still held are freed by
    // ResetDrawState in TearDown.
    PaletteFree(held[4]);
    EXPECT_NE(PaletteLoad("A.PAL"), nullptr);
}

TEST_F(ColorsTest, WithoutMemoryForTheColourTableTheBuiltInColoursStay) {
    ArchiveFolder folder({PaletteMember("A.PAL", kMainColors)});
    Palette* p = PaletteLoad("A.PAL");
    ASSERT_NE(p, nullptr);
    // With the capacity set to what is already in use, the next small-heap allocation fails. The
    // palette is loaded before this, so the failure falls on PaletteApply, which needs memory for
    // the colour table.
    SmallHeapSetCapacity(SmallHeapInUse());
    EXPECT_EQ(PaletteApply(p), nullptr);
    EXPECT_EQ(ColorRGB(7), RGB(192, 192, 192));
    // Capacity 0 lifts the limit, and the same palette can then be applied: the earlier failure
    // did not damage it.
    SmallHeapSetCapacity(0);
    EXPECT_EQ(PaletteApply(p), p);
    EXPECT_EQ(ColorRGB(7), RGB(212, 212, 212));
}

}  // namespace
