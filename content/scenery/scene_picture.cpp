/*
 * Turns vector paths into palette pictures the size of the scene and works on them pixel by pixel,
 * with 0 standing for transparent throughout. A piece is usually filled from a path, joined with
 * others or measured by distance for shading, outlined inside its box and finally cut out as a
 * sprite. The outline has to come before the cut, since the cut copies pixels and adds none.
 * Nothing is shared between calls, so equal input gives equal pictures.
 */
#include "content/scenery/scene_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scenery {

IndexedPicture BlankScene() {
    return IndexedPicture(kSceneWidth, kSceneHeight);
}

// With a single allowed colour each pixel ends up either that colour or transparent, so the result
// also serves as a mask. The colour must not be 0, or the shape could not be told from its
// surroundings.
IndexedPicture FillShape(const std::function<void(cairo_t*)>& shape, uint8_t color) {
    content::Canvas canvas(kSceneWidth, kSceneHeight);
    shape(canvas.cr());
    canvas.Fill(color);
    const uint8_t allowed[1] = {color};
    return content::SnapToPalette(canvas, 128, allowed);
}

void PolygonPath(cairo_t* cr, const std::vector<Point>& points) {
    if (points.empty()) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); i++) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

void SmoothClosedPath(cairo_t* cr, const std::vector<Point>& points) {
    const size_t n = points.size();
    // Two points or fewer enclose no area to round off; PolygonPath also copes with an empty list
    // by adding nothing.
    if (n < 3) return PolygonPath(cr, points);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 0; i < n; i++) {
        // Neighbours wrap around the ring. Adding n before subtracting 1 keeps the unsigned index
        // from going below zero: with n = 4 and i = 0 the four points are 3, 0, 1 and 2.
        const Point& before = points[(i + n - 1) % n];
        const Point& from = points[i];
        const Point& to = points[(i + 1) % n];
        const Point& after = points[(i + 2) % n];
        // Each control point lies a sixth of the way along the chord between its point's two
        // neighbours, so the curve leaves a point in the direction it arrived and shows no corner.
        // For (0,0), (6,0), (12,6), (12,12) the controls are (8,1) and (11,4).
        cairo_curve_to(cr, from.x + (to.x - before.x) / 6, from.y + (to.y - before.y) / 6,
                       to.x - (after.x - from.x) / 6, to.y - (after.y - from.y) / 6, to.x, to.y);
    }
    cairo_close_path(cr);
}

// Where both are set the first picture's colour stays. Pixels are matched by flat index, so both
// pictures must have the same size.
IndexedPicture Union(const IndexedPicture& first, const IndexedPicture& second) {
    IndexedPicture out = first;
    for (size_t i = 0; i < out.pixels.size(); i++)
        if (!out.pixels[i] && second.pixels[i]) out.pixels[i] = second.pixels[i];
    return out;
}

namespace {

// Two-pass chamfer distance (steps 1 and sqrt 2) from the pixels where `source` is true.
std::vector<float> Chamfer(const IndexedPicture& mask, bool fromSet) {
    const int w = mask.width, h = mask.height;
    // Large but finite, so steps can be added to it. If the mask has no source pixel at all, this
    // value remains everywhere.
    const float far = std::numeric_limits<float>::max() / 4;
    std::vector<float> d(static_cast<size_t>(w) * h, far);
    auto at = [&](int x, int y) -> float& { return d[static_cast<size_t>(y) * w + x]; };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if ((mask.at(x, y) != 0) == fromSet) at(x, y) = 0;
    const float diagonal = 1.41421356f;
    // This pass carries distances rightward and downward, the next one leftward and upward;
    // neither is enough alone. From a source at (5,5), pixel (7,6) gets 1 + 1.414 = 2.414 here
    // (true distance 2.236), while (4,5) is reached only in the second pass.
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            float& v = at(x, y);
            if (x > 0) v = std::min(v, at(x - 1, y) + 1);
            if (y > 0) {
                v = std::min(v, at(x, y - 1) + 1);
                if (x > 0) v = std::min(v, at(x - 1, y - 1) + diagonal);
                if (x + 1 < w) v = std::min(v, at(x + 1, y - 1) + diagonal);
            }
        }
    }
    for (int y = h - 1; y >= 0; y--) {
        for (int x = w - 1; x >= 0; x--) {
            float& v = at(x, y);
            if (x + 1 < w) v = std::min(v, at(x + 1, y) + 1);
            if (y + 1 < h) {
                v = std::min(v, at(x, y + 1) + 1);
                if (x + 1 < w) v = std::min(v, at(x + 1, y + 1) + diagonal);
                if (x > 0) v = std::min(v, at(x - 1, y + 1) + diagonal);
            }
        }
    }
    return d;
}

}  // namespace

std::vector<float> DistanceOutside(const IndexedPicture& mask) {
    return Chamfer(mask, true);
}

// The picture's border does not count as unset, so a shape touching it is measured only to unset
// pixels within the picture.
std::vector<float> DistanceInside(const IndexedPicture& mask) {
    return Chamfer(mask, false);
}

void OutlineWithin(IndexedPicture& scene, const Box& box, uint8_t outline) {
    // Neighbours are tested on an untouched copy. Testing the scene itself would let each new
    // outline pixel set off the next, and the outline would spread across the box.
    const IndexedPicture source = scene;
    const int x0 = std::max(box.x, 0), y0 = std::max(box.y, 0);
    const int x1 = std::min(box.x + box.w, scene.width), y1 = std::min(box.y + box.h, scene.height);
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (source.at(x, y) != 0) continue;
            const bool touches = (x > 0 && source.at(x - 1, y) != 0) ||
                                 (x + 1 < scene.width && source.at(x + 1, y) != 0) ||
                                 (y > 0 && source.at(x, y - 1) != 0) ||
                                 (y + 1 < scene.height && source.at(x, y + 1) != 0);
            if (touches) scene.at(x, y) = outline;
        }
    }
}

IndexedPicture Cut(const IndexedPicture& scene, const Box& box, int* lost) {
    // Rounds up to whole groups of 8: a width of 45 becomes 48, and 48 stays 48.
    IndexedPicture sprite((box.w + 7) / 8 * 8, box.h);
    for (int y = 0; y < box.h; y++) {
        for (int x = 0; x < box.w; x++) {
            const int sx = box.x + x, sy = box.y + y;
            if (sx < 0 || sy < 0 || sx >= scene.width || sy >= scene.height) continue;
            sprite.at(x, y) = scene.at(sx, sy);
        }
    }
    if (lost) {
        *lost = 0;
        // Counts against the box's own width, not the rounded one, because the added columns are
        // never copied from the scene.
        for (int y = 0; y < scene.height; y++)
            for (int x = 0; x < scene.width; x++)
                if (scene.at(x, y) &&
                    (x < box.x || y < box.y || x >= box.x + box.w || y >= box.y + box.h))
                    (*lost)++;
    }
    return sprite;
}

// Unsigned arithmetic wraps by definition, so the same pixel and salt give the same value on each
// run. Changing a constant changes every texture built on it.
uint32_t PixelHash(int x, int y, uint32_t salt) {
    uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
                 salt * 0xC2B2AE3Du;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    v ^= v >> 15;
    return v;
}

bool WriteScenePng(const IndexedPicture& scene, const std::string& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.width, scene.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < scene.height; y++) {
        // Rows are found through Cairo's stride, which may be larger than width * 4. Writing
        // pixels directly also needs the flush before and the mark_dirty after.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < scene.width; x++) {
            const content::Rgb8 c = content::ShownColor(scene.at(x, y));
            row[x] = 0xFF000000u | static_cast<uint32_t>(c.red) << 16 |
                     static_cast<uint32_t>(c.green) << 8 | c.blue;
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace scenery
