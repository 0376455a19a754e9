// A small 3-D puppet renderer for the pack's characters: body parts as spheres, ellipsoids and
// capsules placed in the world, seen by an orthographic camera from slightly above and rasterised
// by casting one ray per pixel, so that the nearest part wins every pixel (depth order comes for
// free). Each part has a material with a few palette tones picked by how much it faces the light:
// flat shading with hard edges, as a pixel-art sprite wants. Build-time code only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/archive_tools/picture_members.h"

namespace puppet {

using archive_tools::IndexedPicture;

// World coordinates in pixels: x east (screen right), y north (away from the viewer), z up.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
double Length(Vec3 a);
Vec3 Normalized(Vec3 a);

// Palette tones of a material, from lit to shadowed; the first that the shade reaches is taken.
struct Material {
    uint8_t lit;
    uint8_t mid;
    uint8_t dark;
};

// Where a ray met a part: the point, the outward normal, and the part's own frame at the point
// (for decorations such as stripes or torn edges, which a part's paint callback decides).
struct Hit {
    double distance = 0;
    Vec3 point;
    Vec3 normal;
};

// A part may paint itself point by point: return a material for the point, or nullptr to let the
// ray pass on (a hole or a torn edge shows what is behind).
using Paint = std::function<const Material*(const Hit&)>;

struct Part {
    enum class Kind : uint8_t { kEllipsoid, kCapsule };
    Kind kind = Kind::kEllipsoid;
    // Ellipsoid: centre and three half-axes along its own orthonormal axes.
    Vec3 centre;
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 radii = {1, 1, 1};
    // Capsule: the segment from a to b with a round end at each; radius.
    Vec3 a, b;
    double radius = 1;
    Material material{};
    Paint paint;  // optional
    // Parts of one group never draw the inner line between each other (the same limb).
    int group = 0;
    // How far in front of what is behind it this part must be for the inner line (pixels); the
    // camera's depth when 0. Small for parts that must stand out from what they lie on (a beard
    // on a shirt of the same white).
    double lineDepth = 0;
};

// A whole figure turned about an axis through a pivot and then moved: how a puppet built
// upright lies down, leans into a push-up or floats in the water, without its parts (and their
// paint, which works in the figure's own coordinates) knowing.
struct Placement {
    Vec3 pivot;
    Vec3 axis = {1, 0, 0};
    double angle = 0;  // radians, right-handed about axis
    Vec3 shift;
    Vec3 Apply(Vec3 point) const;
    Vec3 Turn(Vec3 direction) const;
    Vec3 Unturn(Vec3 direction) const;
};

struct Figure {
    std::vector<Part> parts;
    Placement placement;
    // Nothing below this height (world z after the placement) is drawn: the water's surface for
    // a figure that swims or wades. Off when not set.
    bool cutBelow = false;
    double cutHeight = 0;
    // Single points drawn as one pixel of a colour when the point is not hidden (eyes).
    struct Mark {
        Vec3 point;
        uint8_t color;
    };
    std::vector<Mark> marks;
};

struct Camera {
    double elevation;  // radians above the horizon that the camera looks down from
    double scale = 1;  // screen pixels per world unit
    Vec3 light;        // direction toward the light (normalised)
    // How much the light must meet a surface (cosine) for the lit and the mid tone.
    double litFrom = 0.6;
    double midFrom = 0.15;
    // Where one part passes in front of another by more than this depth (pixels), the part behind
    // gets an inner outline pixel, so that an arm reads against the body.
    double innerLineDepth = 5;
    uint8_t innerLineColor = 5;
};

// The rendered figure: the picture (cropped to what was drawn, plus one free pixel each side for
// the outline), and where the world origin (the ground point under the figure) fell: anchorColumn
// is a column boundary, groundRow the row of the lowest opaque pixel.
struct Rendered {
    IndexedPicture picture;
    int anchorColumn = 0;
    int groundRow = 0;
    // The row just below the world origin (the ground point under him, whatever the pose): the
    // row the figure would stand on were it upright. Lets poses that lie or sit keep their place.
    int originRow = 0;
};

Rendered RenderFigure(const Figure& figure, const Camera& camera, uint8_t outlineColor);

// Where a world point shows on the screen relative to the world origin, in screen pixels (right
// and down), as RenderFigure draws it: for props drawn apart from a figure that must follow it.
struct ScreenOffset {
    double right = 0, down = 0;
};
ScreenOffset Project(const Camera& camera, Vec3 point);

}  // namespace puppet
