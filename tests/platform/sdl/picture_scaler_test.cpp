// The SDL device's picture placement, scaling and change finding, on small pixel buffers.
#include "platform/backend/sdl/picture_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::sdl_internal::ChangeTracker;
using platform::sdl_internal::FitPicture;
using platform::sdl_internal::PictureScaler;
using platform::sdl_internal::PixelLayout;
using platform::sdl_internal::Placement;

TEST(FitPicture, KeepsTheAspectAndCentres) {
    struct Case {
        int sw, sh, tw, th;
        Placement want;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {640, 480, 1280, 1024, {0, 32, 1280, 960}},    // bars above and below
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {640, 480, 320, 240, {0, 0, 320, 240}},        // smaller than the screen
        {640, 480, 3840, 2160, {480, 0, 2880, 2160}},  // HiDPI monitor
        {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
        {640, 480, 0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Placement p = FitPicture(c.sw, c.sh, c.tw, c.th);
        EXPECT_EQ(p.x, c.want.x) << c.tw << "x" << c.th;
        EXPECT_EQ(p.y, c.want.y) << c.tw << "x" << c.th;
        EXPECT_EQ(p.width, c.want.width) << c.tw << "x" << c.th;
        EXPECT_EQ(p.height, c.want.height) << c.tw << "x" << c.th;
    }
}

struct Scaled {
    int width, height;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Scaled ScaleAll(const std::vector<uint32_t>& source, int sw, int sh, int tw, int th) {
    PictureScaler scaler;
    scaler.Configure(sw, sh, Placement{0, 0, tw, th});
    Scaled out{tw, th, std::vector<uint32_t>(static_cast<size_t>(tw) * th, 0xDEADBEEF)};
    scaler.Draw(source.data(), sw, out.pixels.data(), tw, RECT{0, 0, tw, th}, PixelLayout{});
    return out;
}

TEST(PictureScaler, WholeMultiplesRepeatEachPixelExactly) {
    const std::vector<uint32_t> source = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};  // 2 x 2
    Scaled out = ScaleAll(source, 2, 2, 6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out.at(x, y), source[(y / 3) * 2 + x / 3]) << x << "," << y;
}

TEST(PictureScaler, OtherScalesMixOnlyAtPixelEdges) {
    // One row black then white, scaled 2.5 times: each target pixel is pure except the one
    // that straddles the edge, which is half of each.
    const std::vector<uint32_t> source = {0x000000, 0xFFFFFF};
    Scaled out = ScaleAll(source, 2, 1, 5, 1);
    EXPECT_EQ(out.at(0, 0), 0x000000u);
    EXPECT_EQ(out.at(1, 0), 0x000000u);
    for (int shift : {0, 8, 16}) EXPECT_NEAR((out.at(2, 0) >> shift) & 0xFF, 0x80, 1);
    EXPECT_EQ(out.at(3, 0), 0xFFFFFFu);
    EXPECT_EQ(out.at(4, 0), 0xFFFFFFu);
    // A flat picture stays flat at any scale, up or down.
    const std::vector<uint32_t> flat(16 * 12, 0x336699);
    for (auto [tw, th] : {std::pair{37, 29}, std::pair{9, 7}, std::pair{16, 12}}) {
        Scaled f = ScaleAll(flat, 16, 12, tw, th);
        for (uint32_t p : f.pixels) ASSERT_EQ(p, 0x336699u) << tw << "x" << th;
    }
}

TEST(PictureScaler, DrawsOnlyTheAreaAskedForInTheTargetLayout) {
    const std::vector<uint32_t> source(4 * 4, 0x102030);
    PictureScaler scaler;
    scaler.Configure(4, 4, Placement{2, 1, 8, 8});
    std::vector<uint32_t> target(12 * 10, 0);
    PixelLayout layout{0, 8, 16, 0xFF000000u};  // red in the low byte, opaque alpha
    scaler.Draw(source.data(), 4, target.data(), 12, RECT{0, 0, 12, 10}, layout);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 2 && x < 10 && y >= 1 && y < 9;
            EXPECT_EQ(target[y * 12 + x], inside ? 0xFF302010u : 0u) << x << "," << y;
        }
    // The area a source rectangle touches covers its pixels and stays inside the placement.
    RECT area = scaler.TargetArea(RECT{1, 1, 2, 2});
    EXPECT_LE(area.left, 2 + 2);
    EXPECT_GE(area.right, 2 + 4);
    EXPECT_GE(area.left, 2);
    EXPECT_LE(area.right, 10);
}

TEST(ChangeTracker, FindsTheChangedTilesAmongTheMarkedOnes) {
    const int w = 100, h = 40;  // tiles of 32 x 8, the last column and row cut short
    std::vector<uint32_t> screen(w * h, 0);
    ChangeTracker tracker;
    platform::ScreenDamage damage;
    auto contains = [](const RECT& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    auto all = [&] {
        damage.MarkAll();
        return tracker.Take(screen.data(), w, h, damage);
    };
    // The first look sees everything, marked or not.
    auto first = tracker.Take(screen.data(), w, h, damage);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].right, w);
    EXPECT_EQ(first[0].bottom, h);
    EXPECT_FALSE(damage.any);
    // Nothing changed: nothing to show, however much was marked.
    EXPECT_TRUE(all().empty());
    // Two pixels far apart give two tile-sized rectangles that hold them; the last tile column
    // ends at the screen's edge.
    screen[3 * w + 5] = 1;
    screen[37 * w + 99] = 2;
    auto changes = all();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(contains(changes[0], 5, 3));
    EXPECT_EQ(changes[0].right - changes[0].left, 32);
    EXPECT_EQ(changes[0].bottom - changes[0].top, 8);
    EXPECT_TRUE(contains(changes[1], 99, 37));
    EXPECT_EQ(changes[1].right, w);
    EXPECT_EQ(changes[1].bottom, h);
    // A pixel that changes back and forth is seen each time; a swap of two equal-coloured
    // pixels' places is a change too.
    screen[3 * w + 5] = 0;
    EXPECT_EQ(all().size(), 1u);
    screen[20 * w + 40] = 7;
    all();
    std::swap(screen[20 * w + 40], screen[20 * w + 41]);
    EXPECT_EQ(all().size(), 1u);
    // Changes in two tiles side by side and in the rows below join into one rectangle.
    screen[10 * w + 31] = 5;
    screen[10 * w + 32] = 5;
    screen[17 * w + 33] = 5;
    auto joined = all();
    ASSERT_EQ(joined.size(), 2u);  // rows 8-15 span two tiles, row 16-23 only the second
    EXPECT_TRUE(contains(joined[0], 31, 10) && contains(joined[0], 32, 10));
    EXPECT_TRUE(contains(joined[1], 33, 17));
    // A tile the GDI marked as changed is shown without being hashed, even when its pixels are
    // as they were; its hash is forgotten, so the next look that hashes it finds it changed once.
    damage.Mark(0, 0, 1, 1, platform::ScreenDamage::kChanged);
    auto certain = tracker.Take(screen.data(), w, h, damage);
    ASSERT_EQ(certain.size(), 1u);
    EXPECT_TRUE(contains(certain[0], 0, 0));
    EXPECT_EQ(all().size(), 1u);
    EXPECT_TRUE(all().empty());
    // A change in a tile nobody marked waits until its tile is marked; a mark of one pixel
    // marks its whole tile, and the marks are cleared by the look.
    screen[30 * w + 70] = 3;
    damage.Mark(0, 0, 8, 8);
    EXPECT_TRUE(tracker.Take(screen.data(), w, h, damage).empty());
    EXPECT_FALSE(damage.any);
    damage.Mark(95, 31, 96, 32);
    EXPECT_EQ(tracker.Take(screen.data(), w, h, damage).size(), 1u);
    EXPECT_TRUE(tracker.Take(screen.data(), w, h, damage).empty());
    // A screen of another size counts as changed everywhere.
    std::vector<uint32_t> bigger(40 * 30, 0);
    auto resized = tracker.Take(bigger.data(), 40, 30, damage);
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0].right, 40);
    EXPECT_EQ(resized[0].bottom, 30);
}

}  // namespace
