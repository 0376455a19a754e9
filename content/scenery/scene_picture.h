// Drawing the scenery in scene coordinates: each piece is drawn where it stands on the 640 x 480
// scene (for the island at its default place) and then cut out to its sprite rectangle, so that
// pieces drawn separately line up exactly when the engine puts them back together.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/common/canvas.h"

namespace scenery {

using content::IndexedPicture;

constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;

// A sprite rectangle on the scene.
struct Box {
    int x, y, w, h;
};

struct Point {
    double x, y;
};

// A blank scene-sized picture (all transparent).
IndexedPicture BlankScene();

// Fills the path that `shape` builds on a scene-sized canvas (antialiasing off) with one palette
// colour and returns it as palette values, transparent outside the path.
IndexedPicture FillShape(const std::function<void(cairo_t*)>& shape, uint8_t color);

// Closed polygon path through the points.
void PolygonPath(cairo_t* cr, const std::vector<Point>& points);
// Closed path through the points along a smooth curve (Catmull-Rom turned into Bezier segments).
void SmoothClosedPath(cairo_t* cr, const std::vector<Point>& points);

// Pixels set (non-zero) in either picture.
IndexedPicture Union(const IndexedPicture& first, const IndexedPicture& second);

// For every pixel outside the set ones of mask: its distance to the nearest set pixel (chamfer
// estimate, close to Euclidean); 0 on set pixels.
std::vector<float> DistanceOutside(const IndexedPicture& mask);
// For every set pixel: its distance to the nearest unset one; 0 outside.
std::vector<float> DistanceInside(const IndexedPicture& mask);

// Gives the outline colour to every transparent pixel beside (4-neighbour) an opaque one, like
// content::AddOutline, but only inside the box, so that no outline lands outside a sprite.
void OutlineWithin(IndexedPicture& scene, const Box& box, uint8_t outline);

// The box's part of a scene picture as a sprite: width rounded up to a multiple of 8 with the
// added columns transparent. An opaque pixel of the scene inside `bounds` but outside the box
// would be lost: such a piece is reported in *lost (a count), so the generator can refuse it.
IndexedPicture Cut(const IndexedPicture& scene, const Box& box, int* lost = nullptr);

// A well-mixed 32-bit value for a pixel and a salt: our own deterministic texture noise.
uint32_t PixelHash(int x, int y, uint32_t salt);

// Scene pictures as PNG files through Cairo (for looking at the pieces while drawing them).
bool WriteScenePng(const IndexedPicture& scene, const std::string& path);

}  // namespace scenery
