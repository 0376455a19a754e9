// PNG capture of the screen and of bitmaps (libpng, 8-bit RGB).
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"

namespace platform {
namespace {

// libpng reports errors with longjmp; this state lives outside the jumping frame.
struct PngWrite {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
};

bool WriteRows(PngWrite& w, const uint32_t* pixels, int width, int height, int stride) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            w.row[size_t(x) * 3 + 0] = png_byte(src[x] >> 16);
            w.row[size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
            w.row[size_t(x) * 3 + 2] = png_byte(src[x]);
        }
        png_write_row(w.png, w.row.data());
    }
    png_write_end(w.png, nullptr);
    return true;
}

// Creates a new file beside path for the picture. It is renamed over path only once it is whole,
// so a link already standing at path is replaced, never followed, and a failed write leaves what
// was there.
FILE* CreateBeside(const char* path, std::string* made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *made = std::string(path) + ".tmp-" + std::to_string(::getpid()) + "-" +
                std::to_string(attempt);
        const int fd =
            ::open(made->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            FILE* file = ::fdopen(fd, "wb");
            if (!file) {
                ::close(fd);
                ::unlink(made->c_str());
            }
            return file;
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int stridePixels) {
    if (!path || !pixels || width <= 0 || height <= 0 || stridePixels < width) return false;
    if (int64_t(width) * height > (int64_t(1) << 28)) return false;
    PngWrite w;
    w.row.resize(size_t(width) * 3);
    std::string temporary;
    w.file = CreateBeside(path, &temporary);
    if (!w.file) return false;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (w.png) w.info = png_create_info_struct(w.png);
    bool ok = w.png && w.info && WriteRows(w, pixels, width, height, stridePixels);
    if (w.png) png_destroy_write_struct(&w.png, w.info ? &w.info : nullptr);
    if (std::fclose(w.file) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path) != 0) ok = false;
    if (!ok) {
        const int saved = errno;  // the caller reports the reason of the failure
        ::unlink(temporary.c_str());
        errno = saved;
    }
    return ok;
}

bool GdiCaptureBitmapToPng(HBITMAP bitmap, const char* path) {
    gdi::Bitmap* b = gdi::GetBitmap(bitmap);
    if (!b || b->width <= 0 || b->height <= 0) return false;
    // Copy the rows out top-down (DIB sections may be stored bottom-up).
    std::vector<uint32_t> pixels(size_t(b->width) * size_t(b->height));
    for (int y = 0; y < b->height; ++y) {
        const uint32_t* row = b->Row(y);
        for (int x = 0; x < b->width; ++x)
            pixels[size_t(y) * size_t(b->width) + size_t(x)] = row[x] & gdi::kRgbMask;
    }
    return WritePng(path, pixels.data(), b->width, b->height, b->width);
}

}  // namespace platform
