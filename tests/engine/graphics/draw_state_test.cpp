// The drawing layer's one reset.
#include <gtest/gtest.h>

#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics.h"
#include "graphics_fixture.h"
#include "tools/archive_tools/chunk_builder.h"

namespace {

using graphics_test::ArchiveFolder;
using graphics_test::BuiltIn;
using graphics_test::PaletteMember;
using graphics_test::Rgb;
using graphics_test::SolidPicture;

class DrawStateTest : public graphics_test::SurfacesTest {};

// Counts calls to the present observer. It stands outside the test because the observer lambda
// captures nothing.
int g_presented = 0;

// The test takes a baseline after one reset, moves the layer's state away from it, resets again
// and compares. It then uses the layer once more, to show that the reset leaves it usable.
TEST_F(DrawStateTest, OneResetReturnsTheWholeLayerToItsStart) {
    // One tile of 8 x 4 and a map of one place.
    const std::vector<uint8_t> info = {1, 0, 8, 0, 4, 0};
    // Little-endian 16-bit words: 1 column, 1 row, then tile 0 for the only place.
    const std::vector<uint8_t> map = {1, 0, 1, 0, 0, 0};
    // Built by hand because SheetMember writes no MTX: chunk, and TiledPictureLoad needs one.
    archive_tools::ArchiveMember tiles{
        "TILES.BMP", archive_tools::BuildChunks({archive_tools::Container(
                         "BMP:", {archive_tools::Leaf("INF:", info),
                                  archive_tools::PackedLeaf(
                                      "BIN:", 2, graphics_test::PackNibbles(SolidPicture(8, 4, 3))),
                                  archive_tools::Leaf("MTX:", map)})})};
    ArchiveFolder folder({PaletteMember("A.PAL", {{63, 0, 0}}), tiles});
    ResStream other = ResOpen("A.PAL", "rb");  // the archive layer's, not to be touched
    ASSERT_TRUE(other);
    ResetDrawState();
    // Read after the stream was opened, so whatever the stream may hold on the small heap counts
    // in both readings and the two can be compared for equality.
    const uint32_t smallBefore = SmallHeapInUse();

    // Everything away from its start.
    ASSERT_TRUE(SurfacesOpen(2));
    ASSERT_TRUE(UpdatePoolInit(20));
    QueueUpdate(0, 0, 16, 16, Surface::Composite, Surface::Front, 1);
    // The pointer is not kept, so only the reset can free this palette.
    PaletteApply(PaletteLoad("A.PAL"));
    DialogFontGet("dialog");
    SurfacesSetPresentDC(window_);
    SurfacesSetPresentObserver([](int, int, int, int) { ++g_presented; });
    SurfacesSetWindowSize(800, 600);
    SurfacesSetDirectAccess(false);
    SetFlipEnabled(false);
    Draw = DrawState{Surface::Background,
                     Surface::Background,
                     ClipRectangle{1, 2, 3, 4, true},
                     ColorPair{5, 6},
                     false,
                     7,
                     true,
                     true};
    SetClip(true);
    ASSERT_TRUE(TiledPictureLoad("TILES.BMP"));

    ResetDrawState();

    EXPECT_FALSE(SurfacesAreOpen());
    EXPECT_EQ(SurfaceDC(Surface::Front), nullptr);
    EXPECT_EQ(UpdatePoolSize(), 0);
    EXPECT_EQ(UpdateQueuedCount(), 0);
    EXPECT_EQ(AppliedPalette(), nullptr);
    // Both ends of the table tell the palettes apart. Under A.PAL colour 0 would be (255, 0, 0),
    // and colour 15 would be black because PaletteMember fills the missing entries with zero.
    EXPECT_EQ(ColorRGB(0), RGB(0, 0, 0));
    EXPECT_EQ(ColorRGB(15), RGB(255, 255, 255)) << "the built-in colours are current again";
    EXPECT_EQ(SmallHeapInUse(), smallBefore) << "palettes and the colour table are freed";
    EXPECT_FALSE(TiledPictureExists());
    EXPECT_TRUE(FlipEnabled());
    EXPECT_TRUE(SurfacesDirectAccess());
    EXPECT_EQ(SurfacesDrawWindow(), nullptr);
    EXPECT_EQ(ScenePresentOffset().x, 0);
    EXPECT_EQ(ScenePresentOffset().y, 0);
    EXPECT_EQ(Draw.source, DrawState{}.source);
    EXPECT_EQ(Draw.target, DrawState{}.target);
    EXPECT_FALSE(Draw.clip.on);
    EXPECT_EQ(Draw.clip.right, kSceneWidth - 1);
    EXPECT_EQ(Draw.colors.foreground, 0);
    EXPECT_EQ(Draw.colors.background, 0);
    EXPECT_TRUE(Draw.fill);
    EXPECT_EQ(Draw.textColor, 0);
    EXPECT_FALSE(Draw.permanentDrawing);
    EXPECT_FALSE(Draw.fullRefresh);

    // The present DC and observer are forgotten: with the surfaces open again nothing reaches
    // the window stand-in.
    ASSERT_TRUE(SurfacesOpen(2));
    FillWindow(Rgb(1, 2, 3));
    g_presented = 0;
    Draw.source = Surface::Composite;
    Draw.target = Surface::Front;
    CopyRect(0, 0, 8, 8);
    EXPECT_EQ(g_presented, 0);
    EXPECT_EQ(WindowPixel(0, 0), Rgb(1, 2, 3));
    // The font is made afresh and text still draws.
    Draw.target = Surface::Composite;
    Draw.textColor = 15;
    DialogFontGet("dialog");
    DrawTextLine("H", 0, 0);
    // One pixel in colour 15 is enough: the surface was cleared to colour 0, so it can only come
    // from the text.
    bool inked = false;
    for (int y = 0; y < kTextLineHeight; y++)
        for (int x = 0; x < 8; x++) inked |= Pixel(Surface::Composite, x, y) == BuiltIn(15);
    EXPECT_TRUE(inked);

    // The archive layer was not touched.
    EXPECT_GE(ResGetc(other), 0);
    // The stream has to be closed before folder goes out of scope, as that destructor resets the
    // archive layer.
    ResClose(other);
}

}  // namespace
