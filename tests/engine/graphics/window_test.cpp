// Presenting on a real window of the headless device: the window DC, centring and releasing it.
#include <gtest/gtest.h>
#include <platform/headless.h>
#include <winapi.h>

#include "engine/graphics/graphics.h"
#include "graphics_fixture.h"

namespace {

using graphics_test::BuiltIn;

TEST(PresentOnWindowTest, TheSceneReachesTheWindowCentredInIt) {
    platform::headless::Start({.width = 800, .height = 600});
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "GraphicsPresentTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "GraphicsPresentTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 800,
                                  600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    platform::headless::Pump();
    uint32_t before = platform::headless::ScreenPixel(80, 60);

    ASSERT_TRUE(SurfacesOpen(2));
    SurfacesSetDrawWindow(window);
    HBRUSH brush = CreateSolidBrush(ColorRGB(14));
    RECT all = {0, 0, kSceneWidth, kSceneHeight};
    FillRect(SurfaceDC(Surface::Composite), &all, brush);
    DeleteObject(brush);
    Draw.source = Surface::Composite;
    Draw.target = Surface::Front;

    SurfacesSetWindowSize(800, 600);
    CopyRect(0, 0, 16, 16);
    EXPECT_EQ(platform::headless::ScreenPixel(80, 60), BuiltIn(14));
    EXPECT_EQ(platform::headless::ScreenPixel(95, 75), BuiltIn(14));
    EXPECT_EQ(platform::headless::ScreenPixel(96, 76), before);
    EXPECT_EQ(platform::headless::ScreenPixel(79, 60), before);

    // Until the frame knows the size the scene sits at the window's corner.
    SurfacesSetWindowSize(0, 0);
    CopyRect(0, 0, 8, 8);
    EXPECT_EQ(platform::headless::ScreenPixel(0, 0), BuiltIn(14));

    // Nothing is shown without a window.
    SurfacesSetDrawWindow(nullptr);
    Draw.source = Surface::Background;
    CopyRect(0, 0, 8, 8);
    EXPECT_EQ(platform::headless::ScreenPixel(0, 0), BuiltIn(14));

    SurfacesClose();
    DestroyWindow(window);
    platform::headless::Stop();
}

}  // namespace
