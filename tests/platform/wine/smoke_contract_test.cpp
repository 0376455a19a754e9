// A small check that a contract test built for Windows runs and reports through GoogleTest:
// pixels on a memory device context and posted messages on the thread's own queue.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdint>
#include <vector>

namespace {

// A colour memory DC compatible with the screen, holding a bitmap of the given size filled
// with one colour. Everything is released when it goes out of scope.
class MemoryCanvas {
  public:
    MemoryCanvas(int width, int height, COLORREF fill) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all = {0, 0, width, height};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    ~MemoryCanvas() {
        if (dc_ != nullptr) {
            SelectObject(dc_, old_);
            DeleteDC(dc_);
        }
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC dc() const { return dc_; }
    bool ok() const { return dc_ != nullptr && bitmap_ != nullptr && old_ != nullptr; }

  private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST(SmokeContract, SetPixelThenGetPixelOnMemoryDC) {
    MemoryCanvas canvas(16, 8, RGB(0, 0, 0));
    ASSERT_TRUE(canvas.ok());

    struct Case {
        int x, y;
        COLORREF colour;
    };
    const std::vector<Case> cases = {
        {0, 0, RGB(255, 255, 255)}, {15, 7, RGB(255, 0, 0)}, {3, 4, RGB(12, 34, 56)},
        {15, 0, RGB(0, 255, 0)},    {0, 7, RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        EXPECT_EQ(SetPixel(canvas.dc(), c.x, c.y, c.colour), c.colour);
        EXPECT_EQ(GetPixel(canvas.dc(), c.x, c.y), c.colour);
    }
    // Neighbours of the pixels set keep the fill.
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 4, 4), RGB(0, 0, 0));
}

TEST(SmokeContract, PixelsOutsideTheBitmapAreNotDrawn) {
    MemoryCanvas canvas(16, 8, RGB(10, 20, 30));
    ASSERT_TRUE(canvas.ok());
    const POINT outside[] = {{-1, 0}, {0, -1}, {16, 0}, {0, 8}, {16, 8}, {1000, 1000}};
    for (const POINT& p : outside) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
        EXPECT_EQ(GetPixel(canvas.dc(), p.x, p.y), CLR_INVALID);
        // What SetPixel returns outside the bitmap differs between implementations; that it
        // draws nothing does not.
        SetPixel(canvas.dc(), p.x, p.y, RGB(1, 2, 3));
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(GetPixel(canvas.dc(), x, y), RGB(10, 20, 30)) << x << "," << y;
        }
    }
}

void DrainThreadQueue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(SmokeContract, PostedThreadMessagesComeBackInOrderWithTheirParameters) {
    DrainThreadQueue();
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Posted posted[] = {
        {WM_USER + 1, 7, 9}, {WM_USER + 2, 0, -1}, {WM_USER + 3, 0x1234, 0x7fff0000}};
    for (const Posted& p : posted) {
        ASSERT_TRUE(PostMessageA(nullptr, p.message, p.wParam, p.lParam));
    }

    // Looking without removing sees the oldest message and leaves it queued.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));

    // A range picks the matching message out of the middle of the queue.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(0));
    EXPECT_EQ(msg.lParam, static_cast<LPARAM>(-1));

    // The rest come out oldest first, each once.
    for (const Posted& p : {posted[0], posted[2]}) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, p.message);
        EXPECT_EQ(msg.hwnd, nullptr);
        EXPECT_EQ(msg.wParam, p.wParam);
        EXPECT_EQ(msg.lParam, p.lParam);
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
