// Showing the screen in an X11 window with the X server doing the scaling (the Render
// extension): the screen's pixels go to a server-side image of the screen's own size, only where
// they changed, and the server scales the changed parts onto the window. The program then holds
// no picture of the monitor's size at all, which on a large monitor is most of what showing the
// screen would cost in memory. Pixels stay sharp at whole multiples (nearest). Larger sizes in
// between go through a server-side picture enlarged by the whole multiple below (nearest), which
// is then filtered smoothly to the final size, so that only the pixels' edges are soft; smaller
// sizes are filtered smoothly at once.
#pragma once

#include <cstdint>
#include <vector>

#include "backend/sdl/picture_scaler.h"
#include "win_types.h"

namespace platform::sdl_internal {

class X11Presenter {
  public:
    ~X11Presenter();
    // For `window` on the connection `display`. False when the server has no Render extension
    // or the window cannot be drawn into.
    bool Open(void* display, uint64_t window);
    void Close();
    bool IsOpen() const { return display_ != nullptr; }

    // The screen (0x00RRGGBB, stride pixels a row, which must outlive the presenter or the next
    // call) shown in a window of targetWidth x targetHeight pixels.
    void Configure(const uint32_t* pixels, int width, int height, int stride, int targetWidth,
                   int targetHeight);
    const Placement& Where() const { return placement_; }
    // Sends the changed screen rectangles and shows them; `whole`: the whole window anew, bars
    // included.
    void Show(const std::vector<RECT>& changes, bool whole);
    // Fills the whole window with black (a further monitor under a full-screen window).
    void ShowBlack(int targetWidth, int targetHeight);

  private:
    void* display_ = nullptr;
    uint64_t window_ = 0;
    uint64_t pixmap_ = 0, source_ = 0, target_ = 0;  // Pixmap, Picture, Picture
    uint64_t enlarged_ = 0, enlargedPicture_ = 0;    // the screen at `factor_` times its size
    int factor_ = 0;                                 // 0: no enlarged picture
    void* gc_ = nullptr;
    void* image_ = nullptr;  // XImage over the screen's own pixels
    void* visual_ = nullptr;
    const uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0, targetWidth_ = 0, targetHeight_ = 0;
    Placement placement_;
};

}  // namespace platform::sdl_internal
