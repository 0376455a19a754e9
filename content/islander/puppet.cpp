/*
 * Turns a figure of ellipsoids and capsules into a cropped palette picture by casting one ray
 * through each pixel's centre. RenderFigure first sizes a raster from bounding spheres, then fills
 * per-pixel buffers for colour, depth, group and line threshold. Later passes read those buffers:
 * inner lines compare depths, marks test whether they are hidden, and the outline and crop finish
 * the picture. Rays are carried back into the figure's own coordinates through its Placement, so
 * parts and paint callbacks work unplaced, while light and the water cut are judged in world
 * coordinates.
 */
#include "content/islander/puppet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/common/canvas.h"

namespace puppet {

double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
Vec3 Normalized(Vec3 a) {
    const double length = Length(a);
    // The zero vector comes back unchanged instead of being divided by zero.
    return length > 0 ? a * (1.0 / length) : a;
}

namespace {

// Rodrigues' rotation of v about the unit axis k by angle.
Vec3 Rotate(Vec3 v, Vec3 k, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

}  // namespace

// Takes a direction, so pivot and shift play no part. The axis may have any length except zero,
// since it is normalised here.
Vec3 Placement::Turn(Vec3 direction) const {
    return angle == 0 ? direction : Rotate(direction, Normalized(axis), angle);
}
// The inverse of Turn. Rotation keeps lengths, so a distance along an unturned ray is also the
// distance in the world.
Vec3 Placement::Unturn(Vec3 direction) const {
    return angle == 0 ? direction : Rotate(direction, Normalized(axis), -angle);
}
Vec3 Placement::Apply(Vec3 point) const {
    return Turn(point - pivot) + pivot + shift;
}

namespace {

// Infinity lets a miss fail the same nearest-hit comparison as a part that is hidden.
constexpr double kNoHit = std::numeric_limits<double>::infinity();

// The nearest crossing of a ray (origin, unit direction) with a part, or kNoHit.
double Intersect(const Part& part, Vec3 origin, Vec3 direction, Vec3* normal) {
    if (part.kind == Part::Kind::kEllipsoid) {
        const Vec3 offset = origin - part.centre;
        double q[3], d[3];
        const double radii[3] = {part.radii.x, part.radii.y, part.radii.z};
        for (int k = 0; k < 3; k++) {
            // Dividing by the half-axes makes the ellipsoid a unit sphere without changing t. With
            // half-axis 2 and a ray starting 10 away along it, q is -5 and d is 0.5, so a = 0.25,
            // b = -2.5, c = 24 and t = (2.5 - 0.5) / 0.25 = 8.
            q[k] = Dot(offset, part.axes[k]) / radii[k];
            d[k] = Dot(direction, part.axes[k]) / radii[k];
        }
        const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double b = q[0] * d[0] + q[1] * d[1] + q[2] * d[2];
        const double c = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - 1;
        const double discriminant = b * b - a * c;
        if (discriminant < 0) return kNoHit;
        const double t = (-b - std::sqrt(discriminant)) / a;
        // Only the entry point counts; a ray that starts inside the part misses it.
        if (t < 0) return kNoHit;
        Vec3 gradient;
        // The second division by the half-axes gives the true surface normal; the scaled point
        // alone would tilt it on a stretched ellipsoid.
        for (int k = 0; k < 3; k++)
            gradient = gradient + part.axes[k] * ((q[k] + t * d[k]) / radii[k]);
        *normal = Normalized(gradient);
        return t;
    }
    // Capsule: the cylinder between the ends, else the sphere at the nearer end.
    const Vec3 axis = part.b - part.a;
    const Vec3 fromA = origin - part.a;
    const double axisAxis = Dot(axis, axis);
    const double axisDirection = Dot(axis, direction);
    const double axisFromA = Dot(axis, fromA);
    const double directionFromA = Dot(direction, fromA);
    const double fromAFromA = Dot(fromA, fromA);
    const double r2 = part.radius * part.radius;
    const double a = axisAxis - axisDirection * axisDirection;
    double b = axisAxis * directionFromA - axisFromA * axisDirection;
    double c = axisAxis * fromAFromA - axisFromA * axisFromA - r2 * axisAxis;
    double h = b * b - a * c;
    // The round ends lie within the endless cylinder, so missing that misses them too.
    if (h < 0) return kNoHit;
    // A ray parallel to the axis, or a capsule whose ends coincide, has no usable side crossing;
    // -1 sends it on to the end spheres.
    double t = a > 1e-12 ? (-b - std::sqrt(h)) / a : -1;
    // Position along the axis times its length: 0 at a, axisAxis at b. For a capsule 10 long, 50
    // of 100 is the middle.
    const double along = axisFromA + t * axisDirection;
    if (t >= 0 && along > 0 && along < axisAxis) {
        const Vec3 point = origin + direction * t;
        const Vec3 fromStart = point - part.a;
        *normal = Normalized(fromStart - axis * (Dot(fromStart, axis) / axisAxis));
        return t;
    }
    const Vec3 end = along <= 0 ? part.a : part.b;
    const Vec3 fromEnd = origin - end;
    b = Dot(direction, fromEnd);
    c = Dot(fromEnd, fromEnd) - r2;
    // The direction has unit length, so the quadratic's leading factor is 1 and drops out.
    h = b * b - c;
    if (h < 0) return kNoHit;
    t = -b - std::sqrt(h);
    if (t < 0) return kNoHit;
    *normal = Normalized(origin + direction * t - end);
    return t;
}

// A sphere around the part, for the picture's bounds.
void Bounds(const Part& part, Vec3* centre, double* radius) {
    if (part.kind == Part::Kind::kEllipsoid) {
        *centre = part.centre;
        *radius = std::max({part.radii.x, part.radii.y, part.radii.z});
    } else {
        *centre = (part.a + part.b) * 0.5;
        *radius = Length(part.b - part.a) * 0.5 + part.radius;
    }
}

}  // namespace

// Uses the same up vector as RenderFigure, and the two must stay alike. At 30 degrees and scale 1,
// a point 10 north shows 5 higher and a point 10 up about 8.7 higher.
ScreenOffset Project(const Camera& camera, Vec3 point) {
    const Vec3 up = {0, std::sin(camera.elevation), std::cos(camera.elevation)};
    return {point.x * camera.scale, -Dot(point, up) * camera.scale};
}

Rendered RenderFigure(const Figure& figure, const Camera& camera, uint8_t outlineColor) {
    const Vec3 forward = {0, std::cos(camera.elevation), -std::sin(camera.elevation)};
    const Vec3 up = {0, std::sin(camera.elevation), std::cos(camera.elevation)};
    const Vec3 right = {1, 0, 0};

    // Starting from 0 keeps the world origin inside the raster and gives an empty figure a valid
    // size.
    double left = 0, rightmost = 0, top = 0, bottom = 0;
    for (const Part& part : figure.parts) {
        Vec3 centre;
        double radius;
        Bounds(part, &centre, &radius);
        // Only the centre needs placing, because a bounding sphere is the same whichever way the
        // figure turns.
        centre = figure.placement.Apply(centre);
        const double s = camera.scale;
        left = std::min(left, (Dot(centre, right) - radius) * s);
        rightmost = std::max(rightmost, (Dot(centre, right) + radius) * s);
        top = std::max(top, (Dot(centre, up) + radius) * s);
        bottom = std::min(bottom, (Dot(centre, up) - radius) * s);
    }
    // Column i covers u0 + i to u0 + i + 1; row j covers w0 - j - 1 to w0 - j (w up the screen).
    const int u0 = static_cast<int>(std::floor(left)) - 2;
    const int w0 = static_cast<int>(std::ceil(top)) + 2;
    const int width = static_cast<int>(std::ceil(rightmost)) + 2 - u0;
    const int height = w0 - (static_cast<int>(std::floor(bottom)) - 2);

    IndexedPicture picture(width, height);
    std::vector<double> depth(static_cast<size_t>(width) * height, kNoHit);
    std::vector<int> group(static_cast<size_t>(width) * height, -1);
    std::vector<double> lineDepth(static_cast<size_t>(width) * height, camera.innerLineDepth);
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            const double u = u0 + column + 0.5;
            const double w = w0 - row - 0.5;
            // Rays start 1000 units in front of the plane through the world origin, so a depth of
            // 1000 lies on that plane. Parts further toward the viewer than this would not be hit.
            const Vec3 worldOrigin =
                (right * u + up * w) * (1.0 / camera.scale) - forward * 1000.0;
            // The ray in the figure's own coordinates, where its parts were built.
            const Placement& place = figure.placement;
            // Undoes Placement::Apply step by step.
            const Vec3 origin = place.Unturn(worldOrigin - place.pivot - place.shift) + place.pivot;
            const Vec3 direction = place.Unturn(forward);
            double nearest = kNoHit;
            const Material* material = nullptr;
            Hit best;
            const Part* bestPart = nullptr;
            for (const Part& part : figure.parts) {
                Vec3 normal;
                const double t = Intersect(part, origin, direction, &normal);
                // On a tie the earlier part in the list keeps the pixel.
                if (t >= nearest) continue;
                // The camera looks down, so the rest of this part along the ray is lower still and
                // can be skipped with it.
                if (figure.cutBelow && (worldOrigin + forward * t).z < figure.cutHeight) continue;
                Hit hit;
                hit.distance = t;
                hit.point = origin + direction * t;
                hit.normal = normal;
                const Material* paint = part.paint ? part.paint(hit) : &part.material;
                // Leaving nearest untouched lets a part behind the hole win the pixel.
                if (!paint) continue;
                nearest = t;
                material = paint;
                best = hit;
                bestPart = &part;
            }
            if (!material) continue;
            // The normal is in figure coordinates and the light in world coordinates, so the
            // normal is turned first.
            const double light = Dot(place.Turn(best.normal), camera.light);
            const uint8_t tone = light >= camera.litFrom   ? material->lit
                                 : light >= camera.midFrom ? material->mid
                                                           : material->dark;
            const size_t index = static_cast<size_t>(row) * width + column;
            picture.pixels[index] = tone;
            depth[index] = nearest;
            // -1 marks an empty pixel, so part groups must not be negative.
            group[index] = bestPart->group;
            if (bestPart->lineDepth > 0) lineDepth[index] = bestPart->lineDepth;
        }
    }
    // Inner lines where a part passes well in front of another.
    IndexedPicture lined = picture;
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            const size_t index = static_cast<size_t>(row) * width + column;
            if (group[index] < 0) continue;
            const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& step : neighbours) {
                const int x = column + step[0], y = row + step[1];
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const size_t other = static_cast<size_t>(y) * width + x;
                if (group[other] < 0 || group[other] == group[index]) continue;
                // The pixel behind takes the line, and the smaller threshold of the two decides.
                // With 5 and 1, a step of 2 is enough.
                if (depth[index] > depth[other] + std::min(lineDepth[index], lineDepth[other])) {
                    lined.pixels[index] = camera.innerLineColor;
                    break;
                }
            }
        }
    }
    picture = lined;
    // Marks follow the inner lines so that no line covers them.
    for (const Figure::Mark& placedMark : figure.marks) {
        Figure::Mark mark = placedMark;
        mark.point = figure.placement.Apply(mark.point);
        const int column = static_cast<int>(std::floor(Dot(mark.point, right) * camera.scale - u0));
        const int row = static_cast<int>(std::floor(w0 - Dot(mark.point, up) * camera.scale));
        if (column < 0 || row < 0 || column >= width || row >= height) continue;
        const size_t index = static_cast<size_t>(row) * width + column;
        // The same scale as the ray distances. The slack of 1.5 below keeps a mark set slightly
        // under the surface visible.
        const double markDepth = Dot(mark.point, forward) + 1000.0;
        if (group[index] >= 0 && markDepth <= depth[index] + 1.5)
            picture.pixels[index] = mark.color;
    }
    // Done before the crop, so the crop and groundRow take in the outline.
    content::AddOutline(picture, outlineColor);

    // Crop to what is opaque.
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++)
            if (picture.at(column, row) != 0) {
                minX = std::min(minX, column);
                maxX = std::max(maxX, column);
                minY = std::min(minY, row);
                maxY = std::max(maxY, row);
            }
    Rendered out;
    // Nothing was drawn: the result is an empty picture with its positions at 0.
    if (maxX < 0) return out;
    out.picture = IndexedPicture(maxX - minX + 1, maxY - minY + 1);
    for (int row = minY; row <= maxY; row++)
        for (int column = minX; column <= maxX; column++)
            out.picture.at(column - minX, row - minY) = picture.at(column, row);
    // With u0 = -10 and minX = 1 the origin lies 9 columns from the left. A placement that carries
    // the figure aside can put it outside the picture.
    out.anchorColumn = -u0 - minX;
    out.groundRow = maxY - minY;
    out.originRow = w0 - minY;
    return out;
}

}  // namespace puppet
