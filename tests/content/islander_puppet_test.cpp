// The puppet renderer the islander is drawn with: the nearest part wins each pixel whatever the
// order of the parts, a part that paints nothing at a point lets the part behind show, parts of
// different groups far apart in depth get an inner line, and the picture comes back cropped with
// its outline and the ground point under the figure.
#include <gtest/gtest.h>

#include <cmath>

#include "content/islander/puppet.h"

namespace {

using puppet::Part;
using puppet::Vec3;

constexpr uint8_t kOutline = 5;
constexpr puppet::Material kRed = {12, 12, 12};
constexpr puppet::Material kBlue = {9, 9, 9};
constexpr puppet::Material kGreen = {10, 10, 10};

Part Sphere(Vec3 centre, double radius, puppet::Material material, int group) {
    Part part;
    part.kind = Part::Kind::kEllipsoid;
    part.centre = centre;
    part.radii = {radius, radius, radius};
    part.material = material;
    part.group = group;
    return part;
}

puppet::Camera FlatCamera() {
    puppet::Camera camera;
    camera.elevation = 0;  // looking north along the ground
    camera.light = {0, -1, 0};
    camera.innerLineDepth = 3;
    camera.innerLineColor = kOutline;
    return camera;
}

// Colour at a world point seen by the flat camera (x across, z up).
uint8_t ColorAt(const puppet::Rendered& rendered, double x, double z) {
    const int column = rendered.anchorColumn + static_cast<int>(std::floor(x));
    // The ground row is the lowest opaque row; the world's z = 0 lies one outline pixel below
    // the lowest coloured row in these scenes, which all rest a sphere on the ground.
    const int row = rendered.groundRow - 1 - static_cast<int>(std::floor(z));
    return rendered.picture.at(column, row);
}

TEST(Puppet, NearestPartWinsWhateverTheOrder) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near part first" : "near part last");
        puppet::Figure figure;
        const Part farBig = Sphere({0, 10, 8}, 8, kBlue, 1);
        const Part nearSmall = Sphere({0, 0, 8}, 3, kRed, 2);
        figure.parts =
            nearFirst ? std::vector<Part>{nearSmall, farBig} : std::vector<Part>{farBig, nearSmall};
        const puppet::Rendered rendered = puppet::RenderFigure(figure, FlatCamera(), kOutline);
        EXPECT_EQ(ColorAt(rendered, 0.5, 8.5), 12);
        EXPECT_EQ(ColorAt(rendered, 5.5, 8.5), 9);
        // Where the small sphere's edge lies well in front of the big one, the big one is lined.
        EXPECT_EQ(ColorAt(rendered, 3.5, 8.5), kOutline);
    }
}

TEST(Puppet, APartThatPaintsNothingShowsThePartBehind) {
    puppet::Figure figure;
    figure.parts.push_back(Sphere({0, 10, 8}, 8, kBlue, 1));
    Part holed = Sphere({0, 0, 8}, 6, kRed, 1);
    holed.paint = [](const puppet::Hit& hit) -> const puppet::Material* {
        return hit.point.x > 2 ? nullptr : &kRed;
    };
    figure.parts.push_back(holed);
    const puppet::Rendered rendered = puppet::RenderFigure(figure, FlatCamera(), kOutline);
    EXPECT_EQ(ColorAt(rendered, -3.5, 8.5), 12);
    EXPECT_EQ(ColorAt(rendered, 4.5, 8.5), 9);
}

TEST(Puppet, PictureIsCroppedOutlinedAndAnchoredAtTheGroundPoint) {
    puppet::Figure figure;
    figure.parts.push_back(Sphere({0, 0, 5}, 5, kGreen, 1));
    const puppet::Rendered rendered = puppet::RenderFigure(figure, FlatCamera(), kOutline);
    const archive_tools::IndexedPicture& picture = rendered.picture;
    // A disc of diameter 10 with a one-pixel outline all round.
    EXPECT_EQ(picture.width, 12);
    EXPECT_EQ(picture.height, 12);
    EXPECT_EQ(rendered.groundRow, picture.height - 1);
    EXPECT_EQ(rendered.anchorColumn, 6);
    EXPECT_EQ(picture.at(6, picture.height - 1), kOutline);
    EXPECT_EQ(picture.at(6, 0), kOutline);
    EXPECT_EQ(picture.at(6, 6), 10);
    EXPECT_EQ(picture.at(0, 0), 0);
    // The disc is symmetric about the anchor.
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            EXPECT_EQ(picture.at(x, y), picture.at(picture.width - 1 - x, y)) << x << "," << y;
}

}  // namespace
