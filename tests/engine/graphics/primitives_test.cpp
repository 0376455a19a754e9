// Primitives, regions, the tiled picture, transitions and text.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "engine/graphics/graphics.h"
#include "graphics_fixture.h"

namespace {

using graphics_test::ArchiveFolder;
using graphics_test::BuiltIn;
using graphics_test::PatternPicture;
using graphics_test::Picture;
using graphics_test::Rgb;

// Gives each test a composite surface in a known ground colour and a record of the rectangles that
// were shown. Tests compare sets of painted pixels, or the order and size of the entries in
// shown_.
class PrimitivesTest : public graphics_test::SurfacesTest {
  protected:
    void SetUp() override {
        SurfacesTest::SetUp();
        FillSurface(Surface::Composite, kGround);
        // Drawing from and to the composite surface shows nothing on the window, so shown_ stays
        // empty until a test targets the front surface or calls something that shows.
        Draw.target = Draw.source = Surface::Composite;
        // shown_ is static and outlives each test, so entries from the previous one must go.
        shown_.clear();
        SurfacesSetPresentObserver([](int x, int y, int w, int h) {
            shown_.push_back({x, y, w, h});
        });
    }
    // The set of pixels of the box (x0..x1 exclusive) that differ from the ground.
    std::set<std::pair<int, int>> Painted(int x0, int y0, int x1, int y1) const {
        // Collects each pixel that is no longer the ground colour, whatever it became, so stray
        // pixels in a wrong colour are caught too.
        std::set<std::pair<int, int>> out;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (Pixel(Surface::Composite, x, y) != kGround) out.insert({x, y});
        return out;
    }
    static constexpr uint32_t kGround = 0x0A0B0C;
    // Static because the observer lambda captures nothing and so cannot reach a member of the test
    // object. Entries are x, y, width, height.
    static inline std::vector<std::array<int, 4>> shown_;
};

TEST_F(PrimitivesTest, ANarrowFilledRectangleIsOnlyItsOutline) {
    Draw.colors = {5, 10};
    // One column wide, the rectangle has no interior: x = 10, y = 10 to 14, all in foreground 5
    // and none in fill colour 10.
    DrawRect(10, 10, 1, 5);
    std::set<std::pair<int, int>> expected;
    for (int y = 10; y < 15; y++) expected.insert({10, y});
    EXPECT_EQ(Painted(0, 0, 40, 40), expected);
    EXPECT_EQ(Pixel(Surface::Composite, 10, 12), BuiltIn(5));
}

TEST_F(PrimitivesTest, RectangleOutlinesFillsAndFrames) {
    // Foreground 5 around a checkerboard of 5 and 10.
    Draw.colors = {5, 0x5A};
    DrawRect(20, 20, 10, 6);
    for (int y = 20; y < 26; y++)
        for (int x = 20; x < 30; x++) {
            // 10 x 6 pixels from (20, 20) end at column 29 and row 25; the edges lie inside the
            // given size.
            bool edge = x == 20 || x == 29 || y == 20 || y == 25;
            // An even x + y takes the high nibble of 0x5A and an odd one the low nibble: (21, 21)
            // is 5 and (22, 21) is 10.
            uint32_t expected = edge ? BuiltIn(5) : BuiltIn((x + y) % 2 == 0 ? 5 : 10);
            ASSERT_EQ(Pixel(Surface::Composite, x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(Pixel(Surface::Composite, 30, 20), kGround);
    EXPECT_EQ(Pixel(Surface::Composite, 20, 26), kGround);

    // Fill off: only the four sides.
    Draw.fill = false;
    Draw.colors = {12, 3};
    DrawRect(100, 100, 5, 4);
    std::set<std::pair<int, int>> frame;
    // The corners are inserted twice, which a set ignores. Background 3 must not appear anywhere,
    // as the fill is off.
    for (int x = 100; x < 105; x++) frame.insert({x, 100}), frame.insert({x, 103});
    for (int y = 100; y < 104; y++) frame.insert({100, y}), frame.insert({104, y});
    EXPECT_EQ(Painted(90, 90, 120, 120), frame);
}

TEST_F(PrimitivesTest, ACircleFillsItsBoxWithoutTheRightAndBottomEdges) {
    Draw.colors = {4, 4};
    // Radius 3 around (13, 13) gives the box 10 to 16. The right and bottom edges are left out, so
    // the last painted column and row are 15.
    DrawCircle(3, 13, 13);
    std::set<std::pair<int, int>> painted = Painted(0, 0, 30, 30);
    ASSERT_FALSE(painted.empty());
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (auto [x, y] : painted) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(maxX, 15);
    EXPECT_EQ(minY, 10);
    EXPECT_EQ(maxY, 15);
    EXPECT_EQ(Pixel(Surface::Composite, 13, 13), BuiltIn(4));
    EXPECT_EQ(Pixel(Surface::Composite, 10, 10), kGround) << "a circle, not a box";
}

TEST_F(PrimitivesTest, PixelsAndLinesHonourTheClipRectangle) {
    // Both corners belong to the clip rectangle: columns 50 and 59 are painted, 49 and 60 are not.
    Draw.clip = ClipRectangle{50, 50, 59, 59, true};
    DrawPixel(49, 55, 14);
    // Pixels also use only the low nibble, so 0x1E draws colour 14.
    DrawPixel(50, 55, 0x1E);
    DrawPixel(59, 59, 14);
    DrawPixel(60, 59, 14);
    Draw.colors = {2, 0};
    DrawLine(40, 52, 70, 52);
    std::set<std::pair<int, int>> expected = {{50, 55}, {59, 59}};
    for (int x = 50; x < 60; x++) expected.insert({x, 52});
    EXPECT_EQ(Painted(30, 30, 80, 80), expected);
    EXPECT_EQ(Pixel(Surface::Composite, 50, 55), BuiltIn(14));
    // The line reports its bounding box; the pixel reports itself.
    EXPECT_TRUE(shown_.empty()) << "nothing is shown while the target is not the front surface";
    // The clip rectangle is still on and this line lies outside it, yet its box is reported in
    // full. The box is ordered from the smaller coordinates and includes the end point: 70 - 60 +
    // 1 = 11.
    Draw.target = Surface::Front;
    Draw.source = Surface::Composite;
    DrawLine(70, 90, 60, 80);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], (std::array<int, 4>{60, 80, 11, 11}));
}

TEST_F(PrimitivesTest, ARegionSavedFromTheSourceIsRestoredIntoTheTarget) {
    // An odd width checks that rows are kept apart without relying on a round row length.
    // PatternPicture keeps the low four bits, so (5, 3) gives 16 and is stored as 0.
    Picture pattern = PatternPicture(37, 11, [](int x, int y) { return x * y + 1; });
    for (int y = 0; y < 11; y++)
        for (int x = 0; x < 37; x++)
            SetPixelV(SurfaceDC(Surface::Composite), 200 + x, 100 + y, ColorRGB(pattern.at(x, y)));
    // The caller provides the block, so its size has to be asked for first. A zero or negative
    // side needs 0 bytes.
    uint32_t bytes = RegionBytes(37, 11);
    ASSERT_GE(bytes, 37u * 11u);
    EXPECT_EQ(RegionBytes(0, 5), 0u);
    EXPECT_EQ(RegionBytes(5, -1), 0u);
    std::vector<uint8_t> block(bytes);
    Draw.clip = ClipRectangle{0, 0, 10, 10, true};  // regions ignore the clip rectangle
    // Saving reads Draw.source and restoring writes Draw.target, so the same block can be moved to
    // another surface and another place.
    SaveRegion(block.data(), 200, 100, 37, 11);
    Draw.target = Surface::Background;
    RestoreRegion(block.data(), 3, 4, 37, 11);
    for (int y = 0; y < 11; y++)
        for (int x = 0; x < 37; x++)
            ASSERT_EQ(Pixel(Surface::Background, 3 + x, 4 + y), BuiltIn(pattern.at(x, y)));
    // The restored columns are 3 to 39; column 40 is the first that must stay untouched.
    EXPECT_EQ(Pixel(Surface::Background, 40, 4), BuiltIn(0));
}

TEST_F(PrimitivesTest, TheTiledPictureIsBuiltFromItsMapAndPanned) {
    // Three tiles of 8 x 4 in solid colours 1, 2, 3; a map of 3 columns by 2 rows, column after
    // column: (0,0)=2 (0,1)=1 (1,0)=0 (1,1)=2 (2,0)=1 (2,1)=0.
    std::vector<Picture> tiles = {graphics_test::SolidPicture(8, 4, 1),
                                  graphics_test::SolidPicture(8, 4, 2),
                                  graphics_test::SolidPicture(8, 4, 3)};
    // Only the name of this member is kept. Its data is replaced below, because SheetMember cannot
    // add the MTX: chunk with the map.
    archive_tools::ArchiveMember member = graphics_test::SheetMember("TILES.BMP", tiles);
    // 16-bit words: 3 columns, 2 rows, then the tiles 2, 1, 0, 2, 1, 0. The place (column, row) is
    // entry column * 2 + row.
    std::vector<uint8_t> map = {3, 0, 2, 0, 2, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0, 0};
    std::vector<uint8_t> info = {3, 0, 8, 0, 8, 0, 8, 0, 4, 0, 4, 0, 4, 0};
    std::vector<uint8_t> bin;
    for (const Picture& t : tiles) {
        std::vector<uint8_t> packed = graphics_test::PackNibbles(t);
        bin.insert(bin.end(), packed.begin(), packed.end());
    }
    member.data = archive_tools::BuildChunks({archive_tools::Container(
        "BMP:", {archive_tools::Leaf("INF:", info), archive_tools::PackedLeaf("BIN:", 2, bin),
                 archive_tools::Leaf("MTX:", map)})});
    ArchiveFolder folder({member, graphics_test::SheetMember("NOMAP.BMP", tiles)});

    // A sheet without a map is refused and leaves no picture loaded, after which drawing must do
    // nothing.
    EXPECT_FALSE(TiledPictureLoad("NOMAP.BMP"));
    EXPECT_FALSE(TiledPictureExists());
    TiledPictureDraw(0, 0, 24, 8);  // nothing
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), kGround);

    ASSERT_TRUE(TiledPictureLoad("TILES.BMP"));
    TiledPictureDraw(100, 100, 24, 8);
    // Tile n is drawn in colour n + 1. The top row of the map holds tiles 2, 0, 1, which gives 3,
    // 1, 2.
    const int expected[2][3] = {{3, 1, 2}, {2, 3, 1}};  // [row][column]
    for (int row = 0; row < 2; row++)
        for (int col = 0; col < 3; col++)
            EXPECT_EQ(Pixel(Surface::Composite, 100 + col * 8 + 3, 100 + row * 4 + 1),
                      BuiltIn(expected[row][col]))
                << col << "," << row;
    // The view now starts at column 2, which holds tile 1 over tile 0, so colours 2 and 1 are
    // expected. Only 8 of the 16 columns asked for are left in the picture.
    TiledPicturePan(3, 2);  // two tiles right
    TiledPicturePan(7, 5);  // no such direction
    // The ground is painted again before each draw, so pixels of the previous one cannot satisfy
    // the checks.
    FillSurface(Surface::Composite, kGround);
    TiledPictureDraw(0, 0, 16, 8);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), BuiltIn(2));
    EXPECT_EQ(Pixel(Surface::Composite, 0, 5), BuiltIn(1));
    EXPECT_EQ(Pixel(Surface::Composite, 8, 0), kGround) << "past the picture nothing is copied";
    // Between them the two pans move the view from column 2, row 0 to column 1, row 1. That place
    // holds tile 2, drawn in colour 3.
    TiledPicturePan(1, 1);
    TiledPicturePan(2, 1);
    FillSurface(Surface::Composite, kGround);
    TiledPictureDraw(0, 0, 8, 4);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), BuiltIn(3));  // column 1, row 1
    TiledPictureFree();
    EXPECT_FALSE(TiledPictureExists());
}

// Showing copies the composite surface onto the window; small rectangles are skipped.
TEST_F(PrimitivesTest, ShowRectAndShowIfLarge) {
    FillSurface(Surface::Composite, BuiltIn(11));
    // A side of 2 is too small in either direction; 3 x 3 is the smallest size shown.
    ShowIfLarge(0, 0, 2, 10);
    ShowIfLarge(0, 0, 10, 2);
    EXPECT_TRUE(shown_.empty());
    // Columns 3 to 5 are widened to multiples of 8, so 0 to 7 are shown. The height stays 3.
    ShowIfLarge(3, 0, 3, 3);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], (std::array<int, 4>{0, 0, 8, 3})) << "widened to a whole column";
    // Column 7 was not asked for and is on the window only through the widening.
    EXPECT_EQ(WindowPixel(7, 2), BuiltIn(11));
    EXPECT_EQ(Draw.target, Surface::Composite);
    EXPECT_EQ(Draw.source, Surface::Composite);
}

// Keeps the transitions in a suite of their own. They are checked through shown_, which holds
// their steps in order.
class TransitionsTest : public PrimitivesTest {};

TEST_F(TransitionsTest, CloseOverTheWholeSceneTakesThreeHundredTwentySteps) {
    FillSurface(Surface::Composite, BuiltIn(13));
    TransitionClose(0, 0, 640, 480);
    // The left band grows by one column per step; it is shown from width 3 on.
    std::vector<int> leftWidths;
    // Picks the left band out of the record: full height, starting at the top left corner.
    for (const auto& r : shown_)
        if (r[0] == 0 && r[1] == 0 && r[3] == 480) leftWidths.push_back(r[2]);
    std::vector<int> expected;
    // Each width is rounded up to a multiple of 8: 3 gives 8, 9 gives 16, and 320 stays 320. That
    // makes 318 entries, since widths 1 and 2 are skipped.
    for (int w = 3; w <= 320; w++) expected.push_back((w + 7) / 8 * 8);
    EXPECT_EQ(leftWidths, expected);
    ASSERT_GE(shown_.size(), 2u);
    // The last step shows both halves, 320 columns each, which together cover the 640 of the
    // scene.
    EXPECT_EQ(shown_[shown_.size() - 2], (std::array<int, 4>{0, 0, 320, 480}));
    EXPECT_EQ(shown_.back(), (std::array<int, 4>{320, 0, 320, 480}));
    EXPECT_EQ(WindowPixel(0, 0), BuiltIn(13));
    EXPECT_EQ(WindowPixel(639, 479), BuiltIn(13));
    EXPECT_EQ(Draw.target, Surface::Composite) << "restored afterwards";
}

TEST_F(TransitionsTest, BlindsShowRowsOneToHeightInTenPasses) {
    // The left edge and the width are multiples of 8, so the widening to whole columns changes
    // neither.
    TransitionBlinds(40, 100, 64, 25);
    std::vector<int> rows;
    for (const auto& r : shown_) {
        EXPECT_EQ(r[3], 1);
        EXPECT_EQ(r[0], 40);
        EXPECT_EQ(r[2], 64);
        rows.push_back(r[1]);
    }
    std::vector<int> expected;
    // Each pass takes every tenth row: pass 1 shows 101, 111 and 121, pass 10 shows 110 and 120.
    // The first five passes show three rows and the others two, 25 in all.
    for (int pass = 1; pass <= 10; pass++)
        for (int r = 100 + pass; r <= 125; r += 10) expected.push_back(r);
    EXPECT_EQ(rows, expected);
    // As many distinct rows as shown ones means that no row is shown twice.
    std::set<int> distinct(rows.begin(), rows.end());
    EXPECT_EQ(distinct.size(), 25u);
    EXPECT_EQ(*distinct.begin(), 101);
    EXPECT_EQ(*distinct.rbegin(), 125);
}

TEST_F(TransitionsTest, EveryTransitionEndsWithTheRectangleOnTheWindow) {
    using Transition = void (*)(int, int, int, int);
    struct Case {
        const char* name;
        Transition run;
        int firstRow, lastRow;  // rows around the rectangle's 16..79 that end up shown
        bool pastRightEdge;     // the last step reaches one column beyond the rectangle
    } cases[] = {
        {"show", TransitionShow, 16, 79, false},
        {"close", TransitionClose, 16, 79, false},
        {"open", TransitionOpen, 16, 79, true},
        {"blinds", TransitionBlinds, 17, 80, false},
        {"strips down", TransitionStripsDown, 16, 76, false},
        {"strips up", TransitionStripsUp, 19, 79, false},
    };
    FillSurface(Surface::Composite, BuiltIn(6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window must return to its marker colour for each case, or rows shown by the previous
        // transition would count for this one.
        FillWindow(Rgb(1, 2, 3));
        shown_.clear();
        // Covers columns 64 to 159 and rows 16 to 79. Both column bounds lie on multiples of 8, so
        // widening cannot reach past them.
        c.run(64, 16, 96, 64);
        EXPECT_FALSE(shown_.empty());
        // The scan starts above the rectangle and ends below it, so rows shown outside the
        // expected range fail as well.
        for (int y = 10; y < 90; y++) {
            bool inside = y >= c.firstRow && y <= c.lastRow;
            ASSERT_EQ(WindowPixel(100, y), inside ? BuiltIn(6) : Rgb(1, 2, 3)) << "row " << y;
        }
        EXPECT_EQ(WindowPixel(64, 40), BuiltIn(6));
        EXPECT_EQ(WindowPixel(159, 40), BuiltIn(6));
        EXPECT_EQ(WindowPixel(160, 40), c.pastRightEdge ? BuiltIn(6) : Rgb(1, 2, 3));
        EXPECT_EQ(Draw.target, Surface::Composite);
    }
}

TEST_F(PrimitivesTest, TextIsDrawnInTheLowNibbleColourAndLeavesTheTargetColoursAsTheyWere) {
    // The name does not matter: any name gives font 1, and asking again gives the same one. Text
    // can still be drawn after the release below.
    EXPECT_EQ(DialogFontGet("any"), 1);
    EXPECT_EQ(DialogFontGet("again"), 1);
    DialogFontSelect(1);
    DialogFontRelease(1);
    HDC dc = SurfaceDC(Surface::Composite);
    // Only the low nibble counts, so 0x2F draws in colour 15.
    Draw.textColor = 0x2F;
    DrawTextLine("HI", 300, 200);
    // The box is larger than the text on all sides, so ink outside the two 8-pixel cells, columns
    // 300 to 315, is found.
    std::set<std::pair<int, int>> painted = Painted(290, 190, 330, 230);
    ASSERT_FALSE(painted.empty());
    for (auto [x, y] : painted) {
        EXPECT_EQ(Pixel(Surface::Composite, x, y), BuiltIn(15));
        EXPECT_GE(x, 300);
        EXPECT_LT(x, 316);
        EXPECT_GE(y, 200);
        EXPECT_LT(y, 208) << "an 8-pixel font";
    }
    // Black on opaque white are GDI's defaults for a DC. DrawTextLine has to put them back, so
    // that other users of this DC are not affected by the text colour.
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);

    Draw.target = Surface::Front;
    shown_.clear();
    DrawTextLine("ABC", 10, 20);
    ASSERT_EQ(shown_.size(), 1u);
    // Three characters of 8 pixels make 24. The reported height is 15, more than the 8 rows the
    // glyphs use, and x stays 10 without widening.
    EXPECT_EQ(shown_[0], (std::array<int, 4>{10, 20, 24, 15}));
}

}  // namespace
