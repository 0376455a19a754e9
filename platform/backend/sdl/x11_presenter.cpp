/*
 * Shows a block of 32-bit pixels in an X11 window, with the X server doing the scaling. Open ties
 * the object to a window, Configure prepares the server-side pictures and their scaling for one
 * pixel block and target size, and Show then uploads changed pixels and composites them onto the
 * window. The pixels are read in place and never owned, so they must stay valid for as long as
 * Show may be called with them. The display connection also belongs to the caller: Close frees
 * what was created on it but leaves it open.
 */
#include "backend/sdl/x11_presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>

namespace platform::sdl_internal {
namespace {

Display* AsDisplay(void* display) {
    return static_cast<Display*>(display);
}

}  // namespace

X11Presenter::~X11Presenter() {
    Close();
}

bool X11Presenter::Open(void* display, uint64_t window) {
    Close();
    Display* x = AsDisplay(display);
    int eventBase = 0, errorBase = 0;
    if (!x || !XRenderQueryExtension(x, &eventBase, &errorBase)) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, static_cast<Window>(window), &attributes)) return false;
    XRenderPictFormat* format = XRenderFindVisualFormat(x, attributes.visual);
    if (!format) return false;
    XRenderPictureAttributes none{};
    target_ = XRenderCreatePicture(x, static_cast<Window>(window), format, 0, &none);
    if (!target_) return false;
    // The display is stored only once everything has succeeded. The other methods take a null
    // display_ as closed, so after a failed Open they do nothing.
    display_ = display;
    window_ = window;
    visual_ = attributes.visual;
    return true;
}

void X11Presenter::Close() {
    Display* x = AsDisplay(display_);
    if (!x) return;
    if (image_) {
        XImage* image = static_cast<XImage*>(image_);
        image->data = nullptr;  // the pixels are the screen's, not the image's
        XDestroyImage(image);
    }
    if (enlargedPicture_) XRenderFreePicture(x, enlargedPicture_);
    if (enlarged_) XFreePixmap(x, enlarged_);
    enlargedPicture_ = enlarged_ = 0;
    factor_ = 0;
    if (source_) XRenderFreePicture(x, source_);
    if (pixmap_) XFreePixmap(x, pixmap_);
    if (gc_) XFreeGC(x, static_cast<GC>(gc_));
    if (target_) XRenderFreePicture(x, target_);
    XFlush(x);
    image_ = gc_ = nullptr;
    source_ = pixmap_ = target_ = 0;
    display_ = nullptr;
    // With the size zeroed, the next Configure rebuilds the pixmap and image even when it gets the
    // same pixels and size as before.
    width_ = height_ = 0;
}

// Works in two steps: the first rebuilds the image, pixmap and source picture when the pixel block
// changes, the second sets up the scaling when the target size changes. Resizing the window alone
// thus keeps the uploaded pixels. The stride counts pixels, not bytes.
void X11Presenter::Configure(const uint32_t* pixels, int width, int height, int stride,
                             int targetWidth, int targetHeight) {
    Display* x = AsDisplay(display_);
    if (!x || width <= 0 || height <= 0) return;
    if (width != width_ || height != height_ || pixels != pixels_ || stride != stride_) {
        if (image_) {
            XImage* old = static_cast<XImage*>(image_);
            // XDestroyImage would free the data too, and that memory is the caller's.
            old->data = nullptr;
            XDestroyImage(old);
            image_ = nullptr;
        }
        if (source_) XRenderFreePicture(x, source_);
        if (pixmap_) XFreePixmap(x, pixmap_);
        if (gc_) XFreeGC(x, static_cast<GC>(gc_));
        // The pixmap, the image and the RGB24 picture format all have depth 24; XPutImage fails
        // when image and drawable differ in depth.
        pixmap_ = XCreatePixmap(x, static_cast<Window>(window_), width, height, 24);
        gc_ = XCreateGC(x, pixmap_, 0, nullptr);
        XImage* image = XCreateImage(x, static_cast<Visual*>(visual_), 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), width,
                                     height, 32, stride * 4);
        if (image) {
            // The screen's pixels as they lie in memory: 32-bit words, red in bits 16-23.
            image->byte_order = LSBFirst;
            image->red_mask = 0xFF0000;
            image->green_mask = 0x00FF00;
            image->blue_mask = 0x0000FF;
        }
        image_ = image;
        XRenderPictureAttributes attributes{};
        attributes.repeat = RepeatPad;  // smooth scaling at the edges reads the edge pixels
        source_ = XRenderCreatePicture(x, pixmap_, XRenderFindStandardFormat(x, PictStandardRGB24),
                                       CPRepeat, &attributes);
        pixels_ = pixels;
        stride_ = stride;
        width_ = width;
        height_ = height;
        // The new source picture has no transform yet and the enlarged copy still has the old
        // content, so this makes the scaling step below run even if the target kept its size.
        targetWidth_ = 0;
        // Uploaded right away because the enlarged copy may be filled from this pixmap further
        // down.
        if (image_) XPutImage(x, pixmap_, static_cast<GC>(gc_), image, 0, 0, 0, 0, width, height);
    }
    if (targetWidth != targetWidth_ || targetHeight != targetHeight_) {
        targetWidth_ = targetWidth;
        targetHeight_ = targetHeight;
        placement_ = FitPicture(width, height, targetWidth, targetHeight);
        if (enlargedPicture_) XRenderFreePicture(x, enlargedPicture_);
        if (enlarged_) XFreePixmap(x, enlarged_);
        enlargedPicture_ = enlarged_ = 0;
        factor_ = 0;
        const bool whole = placement_.width % width == 0 && placement_.height % height == 0;
        const double scale = static_cast<double>(placement_.width) / width;
        // Render transforms map destination coordinates back to source ones, hence from / to:
        // showing 640 pixels on 1280 needs 0.5. One ratio, taken from the widths, serves both
        // axes.
        auto setScale = [x](Picture picture, double from, double to, const char* filter) {
            XTransform transform{};
            transform.matrix[0][0] = XDoubleToFixed(from / to);
            transform.matrix[1][1] = XDoubleToFixed(from / to);
            transform.matrix[2][2] = XDoubleToFixed(1.0);
            XRenderSetPictureTransform(x, picture, &transform);
            XRenderSetPictureFilter(x, picture, filter, nullptr, 0);
        };
        // Bilinear filtering alone would blur a fractional enlargement. The screen is first
        // enlarged by a whole factor with hard pixel edges, and only that copy is filtered to the
        // final size. From 640 to 1600 wide the scale is 2.5, so the factor is 2 and 1280 is
        // stretched to 1600; from 800 to 1280 it is 1.6, the factor is raised to 2 and 1600 is
        // shrunk to 1280.
        if (!whole && scale > 1.0) {
            factor_ = std::max(2, static_cast<int>(scale));
            enlarged_ = XCreatePixmap(x, static_cast<Window>(window_), width * factor_,
                                      height * factor_, 24);
            XRenderPictureAttributes attributes{};
            attributes.repeat = RepeatPad;
            enlargedPicture_ =
                XRenderCreatePicture(x, enlarged_, XRenderFindStandardFormat(x, PictStandardRGB24),
                                     CPRepeat, &attributes);
            setScale(source_, 1.0, factor_, FilterNearest);
            setScale(enlargedPicture_, static_cast<double>(width) * factor_, placement_.width,
                     FilterBilinear);
            XRenderComposite(x, PictOpSrc, source_, None, enlargedPicture_, 0, 0, 0, 0, 0, 0,
                             width * factor_, height * factor_);
        } else {
            // Exact multiples need no filtering and stay sharp; reductions are filtered straight
            // from the source.
            setScale(source_, width, placement_.width, whole ? FilterNearest : FilterBilinear);
        }
    }
}

// Needs only Open, not Configure, as it fills the window without touching the pixel pictures.
void X11Presenter::ShowBlack(int targetWidth, int targetHeight) {
    Display* x = AsDisplay(display_);
    if (!x) return;
    XRenderColor black{0, 0, 0, 0xFFFF};
    XRenderFillRectangle(x, PictOpSrc, target_, &black, 0, 0, targetWidth, targetHeight);
    XFlush(x);
}

// The changes are in screen pixels, with right and bottom exclusive. Does nothing until Configure
// has made an image.
void X11Presenter::Show(const std::vector<RECT>& changes, bool whole) {
    Display* x = AsDisplay(display_);
    if (!x || !image_ || !source_) return;
    XImage* image = static_cast<XImage*>(image_);
    const Placement& p = placement_;
    // The picture that is scaled onto the window: the screen itself or its enlarged copy.
    const Picture shown = factor_ ? enlargedPicture_ : source_;
    // Only this path paints the black bars around the picture, so it is needed whenever the
    // window's content is lost or the placement has moved.
    if (whole) {
        XPutImage(x, pixmap_, static_cast<GC>(gc_), image, 0, 0, 0, 0, width_, height_);
        if (factor_)
            XRenderComposite(x, PictOpSrc, source_, None, enlargedPicture_, 0, 0, 0, 0, 0, 0,
                             width_ * factor_, height_ * factor_);
        XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangle(x, PictOpSrc, target_, &black, 0, 0, targetWidth_, targetHeight_);
        XRenderComposite(x, PictOpSrc, shown, None, target_, 0, 0, 0, 0, p.x, p.y, p.width,
                         p.height);
        XFlush(x);
        return;
    }
    for (const RECT& r : changes) {
        // Rectangles may reach beyond the screen: with left -10 and right 5 only columns 0 to 4
        // are uploaded, and one that is empty or lies wholly outside is skipped.
        int left = std::clamp<int>(r.left, 0, width_), right = std::clamp<int>(r.right, 0, width_);
        int top = std::clamp<int>(r.top, 0, height_),
            bottom = std::clamp<int>(r.bottom, 0, height_);
        if (left >= right || top >= bottom) continue;
        XPutImage(x, pixmap_, static_cast<GC>(gc_), image, left, top, left, top, right - left,
                  bottom - top);
        // Source offsets in a composite are counted after the transform, so they are multiplied by
        // the factor just like the destination.
        if (factor_)
            XRenderComposite(x, PictOpSrc, source_, None, enlargedPicture_, left * factor_,
                             top * factor_, 0, 0, left * factor_, top * factor_,
                             static_cast<unsigned>((right - left) * factor_),
                             static_cast<unsigned>((bottom - top) * factor_));
        // The window pixels that these screen pixels reach, a pixel more for the filtering.
        long x0 = std::max<long>(0, static_cast<long>(left) * p.width / width_ - 1);
        // The left edge rounds down and the right edge up before the extra pixel: on 800 shown
        // 1280 wide, columns 3 to 6 map to 4.8 and 9.6, which gives 3 to 11.
        long x1 =
            std::min<long>(p.width, (static_cast<long>(right) * p.width + width_ - 1) / width_ + 1);
        long y0 = std::max<long>(0, static_cast<long>(top) * p.height / height_ - 1);
        long y1 = std::min<long>(
            p.height, (static_cast<long>(bottom) * p.height + height_ - 1) / height_ + 1);
        if (x0 >= x1 || y0 >= y1) continue;
        // The source offset is relative to the scaled picture, while the destination adds the
        // placement's corner within the window.
        XRenderComposite(x, PictOpSrc, shown, None, target_, static_cast<int>(x0),
                         static_cast<int>(y0), 0, 0, p.x + static_cast<int>(x0),
                         p.y + static_cast<int>(y0), static_cast<unsigned>(x1 - x0),
                         static_cast<unsigned>(y1 - y0));
    }
    // Xlib buffers requests; one flush after the loop sends all the rectangles together.
    XFlush(x);
}

}  // namespace platform::sdl_internal
