// Sprite sheets and sprites: loading, masks, transparency, flipping, colours at load time.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics.h"
#include "graphics_fixture.h"
#include "tools/archive_tools/chunk_builder.h"

namespace {

using graphics_test::ArchiveFolder;
using graphics_test::BuiltIn;
using graphics_test::PaletteMember;
using graphics_test::PatternPicture;
using graphics_test::Picture;
using graphics_test::Rgb;
using graphics_test::SheetMember;
using graphics_test::SolidPicture;

class SpritesTest : public graphics_test::BothPaths<graphics_test::SurfacesTest> {
  protected:
    static constexpr uint32_t kGround = 0x102030;

    // Draws into a composite surface filled with kGround and checks every pixel of the box at
    // (x, y) against `expected` (value 0 = ground shows through).
    void ExpectDrawn(int x, int y, const Picture& expected) {
        for (int j = 0; j < expected.height; j++)
            for (int i = 0; i < expected.width; i++) {
                uint8_t v = expected.at(i, j);
                ASSERT_EQ(Pixel(Surface::Composite, x + i, y + j), v ? BuiltIn(v) : kGround)
                    << "sprite pixel " << i << "," << j;
            }
    }
    void Ground() {
        FillSurface(Surface::Composite, kGround);
        Draw.target = Surface::Composite;
    }
};

// Every pixel distinct enough to tell flips apart; some transparent.
Picture Asymmetric(int w, int h) {
    return PatternPicture(
        w, h, [](int x, int y) { return (x * 3 + y * 5) % 7 == 0 ? 0 : 1 + (x + 2 * y) % 15; });
}

Picture Mirrored(const Picture& p) {
    return PatternPicture(p.width, p.height,
                          [&](int x, int y) { return p.at(p.width - 1 - x, y); });
}
Picture UpsideDown(const Picture& p) {
    return PatternPicture(p.width, p.height,
                          [&](int x, int y) { return p.at(x, p.height - 1 - y); });
}

TEST_P(SpritesTest, ASheetLoadsItsSpritesInOrderWithTheirSizes) {
    std::vector<Picture> clouds = {Asymmetric(208, 74), Asymmetric(104, 34), Asymmetric(96, 17),
                                   Asymmetric(56, 20)};
    ArchiveFolder folder({SheetMember("CLOUDS.BMP", clouds),
                          SheetMember("WALK.BMP", clouds, 2, true),
                          SheetMember("RLE.BMP", clouds, 1)});
    for (const char* name : {"CLOUDS.BMP", "WALK.BMP", "RLE.BMP"}) {
        SCOPED_TRACE(name);
        SpriteSheet* sheet = SheetLoad(name);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(SheetCount(sheet), 4);
        EXPECT_EQ(SheetSprite(sheet, 4), nullptr);
        EXPECT_EQ(SheetSprite(sheet, -1), nullptr);
        const int sizes[4][2] = {{208, 74}, {104, 34}, {96, 17}, {56, 20}};
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(SheetSprite(sheet, k)->width, sizes[k][0]);
            EXPECT_EQ(SheetSprite(sheet, k)->height, sizes[k][1]);
        }
        Ground();
        SpriteDraw(SheetSprite(sheet, 3), 300, 200, 0);
        ExpectDrawn(300, 200, clouds[3]);
        SpriteDraw(SheetSprite(sheet, 0), 10, 10, 0);
        ExpectDrawn(10, 10, clouds[0]);
        SheetRelease(sheet);
    }
    EXPECT_EQ(SheetCount(nullptr), 0);
}

TEST_P(SpritesTest, TransparentPixelsMaskOutAndOnlyColouredPixelsAreDrawn) {
    Picture alternating = PatternPicture(16, 2, [](int x, int) { return x % 2 ? 5 : 0; });
    std::vector<uint8_t> packed = graphics_test::PackNibbles(alternating);
    std::vector<uint8_t> mask(MaskRowBytes(16) * 2);
    SpriteMaskBits(packed.data(), 16, 2, mask.data());
    EXPECT_EQ(mask, (std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55}));

    // Rows of masks are padded to 16 bits.
    Picture narrow = PatternPicture(24, 1, [](int x, int) { return x < 9 ? 1 : 0; });
    std::vector<uint8_t> narrowMask(MaskRowBytes(24));
    ASSERT_EQ(narrowMask.size(), 4u);
    SpriteMaskBits(graphics_test::PackNibbles(narrow).data(), 24, 1, narrowMask.data());
    EXPECT_EQ(narrowMask, (std::vector<uint8_t>{0xFF, 0x80, 0x00, 0x00}));

    ArchiveFolder folder({SheetMember("ALT.BMP", {alternating})});
    SpriteSheet* sheet = SheetLoad("ALT.BMP");
    ASSERT_NE(sheet, nullptr);
    Ground();
    SpriteDraw(SheetSprite(sheet, 0), 21, 33, 0);
    ExpectDrawn(21, 33, alternating);
    EXPECT_EQ(Pixel(Surface::Composite, 20, 33), kGround);
    EXPECT_EQ(Pixel(Surface::Composite, 37, 33), kGround);
    // The mask step needs black text and white background colours on the target.
    EXPECT_EQ(GetTextColor(SurfaceDC(Surface::Composite)), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(SurfaceDC(Surface::Composite)), RGB(255, 255, 255));
    SheetRelease(sheet);
}

TEST_P(SpritesTest, MirroringRowsSwapsBytesAndNibbles) {
    const uint8_t row[4] = {0x12, 0x34, 0x56, 0x78};
    uint8_t out[4];
    MirrorPixelRow(row, 8, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x87, 0x65, 0x43, 0x21}));
}

// The flips drawn through the ready-made mirrored pair and by mirroring while drawing agree.
TEST_P(SpritesTest, FlagsGiveTheSamePictureWithAndWithoutMirroredCopies) {
    Picture p = Asymmetric(24, 9);
    ArchiveFolder folder({SheetMember("P.BMP", {p})});
    SpriteSheet* plain = SheetLoad("P.BMP", false);
    SpriteSheet* paired = SheetLoad("P.BMP", true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(paired, nullptr);
    EXPECT_EQ(SheetSprite(plain, 0)->mirroredImage, nullptr);
    EXPECT_NE(SheetSprite(paired, 0)->mirroredImage, nullptr);
    EXPECT_NE(SheetSprite(paired, 0)->mirroredMask, nullptr);

    struct Case {
        int flags;
        Picture expectedPlain, expectedPaired;
    } cases[] = {
        {0, p, p},
        {kFlipMirrored, Mirrored(p), Mirrored(p)},
        {kFlipUpsideDown, UpsideDown(p), UpsideDown(p)},
        // Both flags: the mirrored pair is drawn as it is, without turning it upside down.
        {kFlipMirrored | kFlipUpsideDown, UpsideDown(Mirrored(p)), Mirrored(p)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Ground();
        SpriteDraw(SheetSprite(plain, 0), 101, 50, c.flags);
        ExpectDrawn(101, 50, c.expectedPlain);
        Ground();
        SpriteDraw(SheetSprite(paired, 0), 101, 50, c.flags);
        ExpectDrawn(101, 50, c.expectedPaired);
        EXPECT_EQ(Pixel(Surface::Composite, 100, 50), kGround);
        EXPECT_EQ(Pixel(Surface::Composite, 125, 58), kGround);
    }
    SheetRelease(plain);
    SheetRelease(paired);

    // Without the flip-enable flag no mirrored copies are made, asked or not.
    SetFlipEnabled(false);
    SpriteSheet* refused = SheetLoad("P.BMP", true);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(SheetSprite(refused, 0)->mirroredImage, nullptr);
    Ground();
    SpriteDraw(SheetSprite(refused, 0), 101, 50, kFlipMirrored);
    ExpectDrawn(101, 50, Mirrored(p));
    SheetRelease(refused);
}

// A sprite cut by the scene's edges or by the clip rectangle shows exactly the part of its picture
// (flipped as asked) that lies inside, on both drawing paths.
TEST_P(SpritesTest, SpritesAreCutAtTheSceneEdgesAndTheClipRectangle) {
    Picture p = Asymmetric(24, 9);
    ArchiveFolder folder({SheetMember("P.BMP", {p})});
    SpriteSheet* sheet = SheetLoad("P.BMP", false);
    ASSERT_NE(sheet, nullptr);
    struct Case {
        int x, y;
        ClipRectangle clip;
    } cases[] = {
        {-5, -3, {}},                         // over the top left corner
        {627, 474, {}},                       // over the bottom right corner
        {100, 50, {105, 52, 117, 55, true}},  // clipped on all four sides
        {100, 50, {90, 40, 110, 200, true}},  // clipped on the right only
        {-10, 470, {0, 0, 639, 475, true}},   // clip and scene together
    };
    for (const Case& c : cases) {
        for (int flags : {0, kFlipUpsideDown, kFlipMirrored, kFlipMirrored | kFlipUpsideDown}) {
            SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " flags " << flags);
            Picture expected = p;
            if (flags & kFlipMirrored) expected = Mirrored(expected);
            if (flags & kFlipUpsideDown) expected = UpsideDown(expected);
            Ground();
            Draw.clip = c.clip;
            SpriteDraw(SheetSprite(sheet, 0), c.x, c.y, flags);
            Draw.clip = ClipRectangle{};
            int left = c.clip.on ? c.clip.left : 0, top = c.clip.on ? c.clip.top : 0;
            int right = c.clip.on ? c.clip.right : kSceneWidth - 1;
            int bottom = c.clip.on ? c.clip.bottom : kSceneHeight - 1;
            for (int j = -1; j <= p.height; j++) {
                for (int i = -1; i <= p.width; i++) {
                    int sx = c.x + i, sy = c.y + j;
                    if (sx < 0 || sy < 0 || sx >= kSceneWidth || sy >= kSceneHeight) continue;
                    bool inBox = i >= 0 && j >= 0 && i < p.width && j < p.height;
                    bool inClip = sx >= left && sx <= right && sy >= top && sy <= bottom;
                    uint8_t v = inBox && inClip ? expected.at(i, j) : 0;
                    ASSERT_EQ(Pixel(Surface::Composite, sx, sy), v ? BuiltIn(v) : kGround)
                        << "sprite pixel " << i << "," << j;
                }
            }
        }
    }
    SheetRelease(sheet);
}

TEST_P(SpritesTest, StretchedSpritesScaleAndFlip) {
    Picture p = PatternPicture(8, 2, [](int x, int y) { return x < 4 ? (y ? 3 : 0) : 9; });
    ArchiveFolder folder({SheetMember("S.BMP", {p})});
    SpriteSheet* sheet = SheetLoad("S.BMP");
    ASSERT_NE(sheet, nullptr);
    Ground();
    SpriteDrawStretched(SheetSprite(sheet, 0), 40, 40, 0, 16, 4);
    Picture doubled = PatternPicture(16, 4, [&](int x, int y) { return p.at(x / 2, y / 2); });
    ExpectDrawn(40, 40, doubled);
    Ground();
    SpriteDrawStretched(SheetSprite(sheet, 0), 40, 40, kFlipMirrored | kFlipUpsideDown, 16, 4);
    ExpectDrawn(40, 40, UpsideDown(Mirrored(doubled)));
    SheetRelease(sheet);
}

TEST_P(SpritesTest, ASpriteKeepsTheColoursOfItsLoadTimeAndTheClipApplies) {
    Picture p = SolidPicture(8, 4, 7);
    ArchiveFolder folder({SheetMember("S.BMP", {p}),
                          PaletteMember("P.PAL", {{}, {}, {}, {}, {}, {}, {}, {10, 20, 30}})});
    SpriteSheet* before = SheetLoad("S.BMP");
    ASSERT_NE(PaletteApply(PaletteLoad("P.PAL")), nullptr);
    SpriteSheet* after = SheetLoad("S.BMP");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    Ground();
    SpriteDraw(SheetSprite(before, 0), 0, 0, 0);
    SpriteDraw(SheetSprite(after, 0), 16, 0, 0);
    EXPECT_EQ(Pixel(Surface::Composite, 3, 3), BuiltIn(7));
    EXPECT_EQ(Pixel(Surface::Composite, 19, 3), Rgb(40, 80, 120));

    Draw.clip = ClipRectangle{34, 0, 36, 1, true};
    SpriteDraw(SheetSprite(after, 0), 32, 0, 0);
    EXPECT_EQ(Pixel(Surface::Composite, 33, 0), kGround);
    EXPECT_EQ(Pixel(Surface::Composite, 34, 0), Rgb(40, 80, 120));
    EXPECT_EQ(Pixel(Surface::Composite, 36, 1), Rgb(40, 80, 120));
    EXPECT_EQ(Pixel(Surface::Composite, 37, 0), kGround);
    EXPECT_EQ(Pixel(Surface::Composite, 34, 2), kGround);
    SheetRelease(before);
    SheetRelease(after);
}

TEST_P(SpritesTest, BrokenSheetsFailAndLeaveNoMemoryBehind) {
    using archive_tools::BuildChunks;
    using archive_tools::Container;
    using archive_tools::Leaf;
    std::vector<uint8_t> info = {2, 0, 8, 0, 16, 0, 2, 0, 3, 0};
    ArchiveFolder folder({
        {"NOBIN.BMP", BuildChunks({Container("BMP:", {Leaf("INF:", info)})})},
        {"SHORTINF.BMP",
         BuildChunks({Container("BMP:", {Leaf("INF:", std::vector<uint8_t>{2, 0, 8, 0})})})},
        {"NOINF.BMP",
         BuildChunks({Container("BMP:", {Leaf("BIN:", std::vector<uint8_t>{0, 0, 0, 0, 0})})})},
        {"BADPACK.BMP",
         BuildChunks({Container(
             "BMP:", {Leaf("INF:", info), Leaf("BIN:", std::vector<uint8_t>{7, 1, 0, 0, 0})})})},
        {"SHORTBIN.BMP",
         BuildChunks({Container(
             "BMP:", {Leaf("INF:", info),
                      archive_tools::PackedLeaf("BIN:", 1, std::vector<uint8_t>(8, 0x11))})})},
    });
    uint32_t inUse = SmallHeapInUse();
    for (const char* name :
         {"NOBIN.BMP", "SHORTINF.BMP", "NOINF.BMP", "BADPACK.BMP", "ABSENT.BMP"}) {
        EXPECT_EQ(SheetLoad(name), nullptr) << name;
        EXPECT_EQ(SmallHeapInUse(), inUse) << name;
    }
    // Short packed data still give a sheet; what is missing is transparent.
    SpriteSheet* partial = SheetLoad("SHORTBIN.BMP");
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(SheetCount(partial), 2);
    Ground();
    SpriteDraw(SheetSprite(partial, 1), 0, 0, 0);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), kGround);
    SpriteDraw(SheetSprite(partial, 0), 0, 0, 0);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), BuiltIn(1));
    SheetRelease(partial);
    EXPECT_EQ(SmallHeapInUse(), inUse);
}

// With little room in the small heap the work area is not lent and the sheet still loads.
TEST_P(SpritesTest, ASheetLoadsWhenTheSmallHeapIsNearlyFull) {
    Picture p = Asymmetric(32, 48);
    ArchiveFolder folder({SheetMember("P.BMP", {p, p, p})});
    SmallHeapSetCapacity(SmallHeapInUse() + 2048);
    SpriteSheet* sheet = SheetLoad("P.BMP");
    ASSERT_NE(sheet, nullptr);
    Ground();
    SpriteDraw(SheetSprite(sheet, 2), 64, 64, 0);
    ExpectDrawn(64, 64, p);
    SheetRelease(sheet);
}

// A sheet whose declared sizes would take more than 64 MB once built, or a sprite wider or taller
// than 2,048 pixels, fails its load, however small the sheet itself is: its packed pixels may be a
// few bytes (short data are allowed), the bitmaps would still be made at the declared sizes.
class SheetCostTest : public graphics_test::SurfacesTest {
  protected:
    // A sheet of sprites of the given sizes whose packed pixels are 64 bytes of colour 1.
    static archive_tools::ArchiveMember Declared(const std::string& name,
                                                 const std::vector<std::pair<int, int>>& sizes) {
        std::vector<uint8_t> info;
        auto put = [&](int v) {
            info.push_back(static_cast<uint8_t>(v));
            info.push_back(static_cast<uint8_t>(v >> 8));
        };
        put(static_cast<int>(sizes.size()));
        for (auto [w, h] : sizes) put(w);
        for (auto [w, h] : sizes) put(h);
        return {
            name,
            archive_tools::BuildChunks({archive_tools::Container(
                "BMP:", {archive_tools::Leaf("INF:", info),
                         archive_tools::PackedLeaf("BIN:", 1, std::vector<uint8_t>(64, 0x11))})})};
    }
};

TEST_F(SheetCostTest, SheetsThatWouldBeTooBigOnceBuiltFail) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sizes;
        bool mirrored;
        bool loads;
    };
    const Case cases[] = {
        {"HUGE.BMP", {{8192, 8192}}, false, false},
        {"WIDE.BMP", {{2056, 8}}, false, false},
        {"TALL.BMP", {{8, 2049}}, false, false},
        {"EDGES.BMP", {{2048, 2}, {8, 2048}}, true, true},
        // Each sprite is allowed, all of them together are not: the packed pixels (6 MB) are
        // far below the limit, the bitmaps made from them far above.
        {"MANY.BMP", {{2048, 2048}, {2048, 2048}, {2048, 2048}}, false, false},
        // Alone, one such sprite fits; its mirrored pair does not.
        {"ONE.BMP", {{2048, 2048}}, true, false},
        {"ONE.BMP", {{2048, 2048}}, false, true},
    };
    std::vector<archive_tools::ArchiveMember> members;
    for (const Case& c : cases) members.push_back(Declared(c.name, c.sizes));
    members.pop_back();  // ONE.BMP once
    ArchiveFolder folder(members);
    const uint32_t inUse = SmallHeapInUse();
    for (const Case& c : cases) {
        SpriteSheet* sheet = SheetLoad(c.name, c.mirrored);
        EXPECT_EQ(sheet != nullptr, c.loads) << c.name << (c.mirrored ? " mirrored" : "");
        if (sheet) {
            EXPECT_EQ(SheetCount(sheet), static_cast<int>(c.sizes.size()));
            EXPECT_EQ(SheetSprite(sheet, 0)->width, c.sizes[0].first);
        }
        SheetRelease(sheet);
        EXPECT_EQ(SmallHeapInUse(), inUse) << c.name;
    }
}

// Each sheet within its own limit, but not all of them together: the fifth 30 MB sheet is refused
// until one of the others goes.
TEST_F(SheetCostTest, AllLoadedSheetsTogetherStayWithinTheirBudget) {
    ArchiveFolder folder({Declared("HALF.BMP", {{1024, 2048}})});
    std::vector<SpriteSheet*> loaded;
    for (int i = 0; i < 4; ++i) {
        loaded.push_back(SheetLoad("HALF.BMP"));
        ASSERT_NE(loaded.back(), nullptr) << "sheet " << i + 1;
    }
    EXPECT_EQ(SheetLoad("HALF.BMP"), nullptr);
    SheetRelease(loaded.back());
    loaded.pop_back();
    SpriteSheet* again = SheetLoad("HALF.BMP");
    EXPECT_NE(again, nullptr);
    loaded.push_back(again);
    for (SpriteSheet* sheet : loaded) SheetRelease(sheet);
}

INSTANTIATE_TEST_SUITE_P(Paths, SpritesTest, ::testing::Bool(), graphics_test::PathName);

}  // namespace
