// Small drawing surfaces for the GDI contract tests: memory DCs only, documented calls only,
// so the same tests run against our layer and against the system's own GDI.
#pragma once

#include <winapi.h>

#include <map>
#include <string>
#include <vector>

namespace gdi_test {

// A memory DC with a bitmap of its own: colour (32 bits per pixel) or monochrome.
class Canvas {
  public:
    Canvas(int width, int height, bool mono = false, COLORREF fill = RGB(255, 255, 255))
        : w_(width), h_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return w_; }
    int height() const { return h_; }

    void Fill(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, w_, h_};
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    // The picture as rows of characters, one per pixel, named by `legend` ('?' for others).
    std::vector<std::string> Picture(const std::map<COLORREF, char>& legend) const {
        std::vector<std::string> rows;
        for (int y = 0; y < h_; ++y) {
            std::string row;
            for (int x = 0; x < w_; ++x) {
                auto it = legend.find(At(x, y));
                row.push_back(it == legend.end() ? '?' : it->second);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Black '#', white '.', red 'r', blue 'b'.
    std::vector<std::string> Picture() const {
        return Picture({{RGB(0, 0, 0), '#'},
                        {RGB(255, 255, 255), '.'},
                        {RGB(255, 0, 0), 'r'},
                        {RGB(0, 0, 255), 'b'}});
    }

  private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// Selects an object for a scope and deletes it afterwards (stock objects survive the delete).
class Selected {
  public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

  private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

// The coordinates of every pixel with colour c, row by row.
inline std::vector<std::pair<int, int>> PixelsOf(const Canvas& c, COLORREF colour) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.At(x, y) == colour) out.emplace_back(x, y);
    return out;
}

}  // namespace gdi_test
