// Screen DCs: a window's DC draws into the screen buffer at the window's origin, clipped to the
// visible rectangle, and follows the buffer when the device resizes it.
#include <gtest/gtest.h>
#include <winapi.h>

#include "platform/gdi/gdi_surface.h"

namespace {

using platform::PixelBuffer;

PixelBuffer MakeScreen(int w, int h, uint32_t fill) {
    PixelBuffer b;
    b.width = w;
    b.height = h;
    b.pixels.assign(size_t(w) * size_t(h), fill);
    return b;
}

TEST(GdiScreenDc, DrawsAtTheWindowOriginClippedToTheVisibleRectangle) {
    PixelBuffer screen = MakeScreen(20, 10, 0x000000);
    RECT visible{3, 2, 12, 8};
    HDC dc = platform::GdiCreateScreenDC(&screen, 3, 2, visible);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 20);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 10);
    PatBlt(dc, -5, -5, 100, 100, WHITENESS);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            uint32_t want = (x >= 3 && x < 12 && y >= 2 && y < 8) ? 0xFFFFFF : 0;
            if (x == 3 && y == 2) want = 0xFF0000;
            ASSERT_EQ(screen.pixels[size_t(y * 20 + x)], want) << x << "," << y;
        }
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 9, 0), CLR_INVALID) << "outside the visible part";
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 9);
    EXPECT_EQ(box.bottom, 6);
    EXPECT_FALSE(DeleteDC(dc)) << "the window layer releases screen DCs";
    platform::GdiDeleteScreenDC(dc);
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(GdiScreenDc, CopiesToAndFromMemoryDcsAndAlignsPatternsToTheWindow) {
    PixelBuffer screen = MakeScreen(16, 8, 0x000000);
    HDC dc = platform::GdiCreateScreenDC(&screen, 5, 1, RECT{0, 0, 16, 8});
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ old = SelectObject(mem, bm);
    BITMAP info{};
    GetObjectA(bm, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    PatBlt(mem, 0, 0, 4, 4, WHITENESS);
    BitBlt(dc, 1, 1, 4, 4, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.pixels[size_t(2 * 16 + 6)], 0xFFFFFFu);
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    BitBlt(mem, 0, 0, 1, 1, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 255));
    // A two-pixel pattern tile starts at the window's point (0, 0), not the screen's.
    const WORD rows[2] = {0x80, 0x80};
    HBITMAP tile = CreateBitmap(2, 2, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(tile);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    RECT r{0, 5, 4, 6};
    FillRect(dc, &r, brush);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(screen.pixels[size_t(6 * 16 + 5 + x)], x % 2 == 0 ? 0xFFFFFFu : 0u) << x;
    DeleteObject(brush);
    DeleteObject(tile);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    platform::GdiDeleteScreenDC(dc);
}

TEST(GdiScreenDc, FollowsTheBufferWhenItIsResized) {
    PixelBuffer screen = MakeScreen(8, 8, 0);
    HDC dc = platform::GdiCreateScreenDC(&screen, 0, 0, RECT{0, 0, 8, 8});
    screen = MakeScreen(4, 2, 0);
    // Drawing beyond the smaller buffer touches nothing outside it.
    PatBlt(dc, 0, 0, 8, 8, WHITENESS);
    for (uint32_t p : screen.pixels) EXPECT_EQ(p, 0xFFFFFFu);
    screen.pixels.clear();  // an inconsistent buffer draws nothing at all
    EXPECT_TRUE(PatBlt(dc, 0, 0, 8, 8, BLACKNESS));
    platform::GdiDeleteScreenDC(dc);
}

}  // namespace

// What a screen DC draws is marked in the screen's damage tiles (32 x 8 pixels), so that a device
// looks at those tiles only. On a screen with exact changes the small copies and fills compare
// as they write: they mark the tiles they changed as changed, and nothing when the pixels were
// already so (elsewhere they mark what they cover as possibly changed). Plain and
// stretched copies mark the tiles they reach as possibly changed; drawing cut away by the visible
// part marks nothing outside it.
TEST(GdiScreenDc, MarksTheTilesItDrawsInto) {
    using platform::ScreenDamage;
    constexpr int kW = ScreenDamage::kTileWidth, kH = ScreenDamage::kTileHeight;
    PixelBuffer screen = MakeScreen(320, 80, 0x123456);
    screen.damage.Fit(320, 80);
    screen.exactChanges = true;
    HDC dc = platform::GdiCreateScreenDC(&screen, 0, 0, RECT{0, 0, 200, 80});
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ old = SelectObject(mem, bm);
    PatBlt(mem, 0, 0, 40, 40, WHITENESS);
    using Tiles = std::vector<std::pair<int, int>>;
    // The marked tiles, and whether all of them carry `kind`; the marks are cleared.
    auto marked = [&](uint8_t kind = 0) {
        Tiles tiles;
        for (int row = 0; row < screen.damage.rows; ++row)
            for (int column = 0; column < screen.damage.columns; ++column) {
                const uint8_t mark = screen.damage.tiles[size_t(row * screen.damage.columns + column)];
                if (!mark) continue;
                tiles.emplace_back(column, row);
                if (kind) {
                    EXPECT_EQ(mark, kind) << column << "," << row;
                }
            }
        screen.damage.Clear();
        return tiles;
    };
    marked();
    // A 14 x 14 tile copy at (60, 20) covers columns 1..2 and rows 2..4; copied again it changes
    // nothing and marks nothing.
    BitBlt(dc, 60, 20, 14, 14, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(marked(ScreenDamage::kChanged),
              (Tiles{{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}}));
    BitBlt(dc, 60, 20, 14, 14, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(marked(), Tiles{});
    EXPECT_EQ(screen.pixels[size_t(20 * 320 + 60)], 0xFFFFFFu);
    screen.exactChanges = false;
    BitBlt(dc, 60, 20, 14, 14, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(marked(ScreenDamage::kMaybe).size(), 6u);
    screen.exactChanges = true;
    // An opaque empty text over one tile's pixels, likewise.
    RECT cell{2 * kW, 0, 2 * kW + 14, kH};
    ExtTextOutA(dc, cell.left, cell.top, ETO_OPAQUE, &cell, "", 0, nullptr);
    EXPECT_EQ(marked(ScreenDamage::kChanged), (Tiles{{2, 0}}));
    ExtTextOutA(dc, cell.left, cell.top, ETO_OPAQUE, &cell, "", 0, nullptr);
    EXPECT_EQ(marked(), Tiles{});
    // A larger plain copy and a pattern fill may have changed what they reach.
    BitBlt(dc, 0, 0, 40, 8, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(marked(ScreenDamage::kMaybe), (Tiles{{0, 0}, {1, 0}}));
    PatBlt(dc, 100, 70, 10, 10, BLACKNESS);
    EXPECT_EQ(marked(ScreenDamage::kMaybe), (Tiles{{3, 8}, {3, 9}}));
    // A stretched copy marks what it reaches; one that falls outside the visible part nothing.
    StretchBlt(dc, 0, 40, 20, 20, mem, 0, 0, 10, 10, SRCCOPY);
    EXPECT_EQ(marked(ScreenDamage::kMaybe), (Tiles{{0, 5}, {0, 6}, {0, 7}}));
    StretchBlt(dc, 220, 0, 20, 20, mem, 0, 0, 10, 10, SRCCOPY);
    BitBlt(dc, 250, 10, 14, 14, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(marked(), Tiles{});
    // Anything else marks at most the visible part.
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 300, 79);
    const Tiles line = marked(ScreenDamage::kMaybe);
    ASSERT_FALSE(line.empty());
    for (const auto& [column, row] : line) EXPECT_LT(column * kW, 200) << column << "," << row;
    // A mark never weakens: a tile marked changed stays so when it is marked again as possibly
    // changed.
    screen.damage.Mark(0, 0, 1, 1, ScreenDamage::kChanged);
    screen.damage.Mark(0, 0, 40, 8);
    screen.damage.MarkAll();
    EXPECT_EQ(screen.damage.tiles[0], ScreenDamage::kChanged);
    EXPECT_EQ(screen.damage.tiles[1], ScreenDamage::kMaybe);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    platform::GdiDeleteScreenDC(dc);
}
