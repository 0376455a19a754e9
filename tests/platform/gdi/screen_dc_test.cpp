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
