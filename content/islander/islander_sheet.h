// The walking sheet "PAKKWALK.BMP": every picture of the islander posed, rendered and placed in
// its sprite so that the walk tables put his feet on the ground.
#pragma once

#include <string>
#include <vector>

#include "content/islander/puppet.h"
#include "tools/archive_tools/picture_members.h"

namespace islander {

struct IslanderSheet {
    std::vector<archive_tools::IndexedPicture> sprites;  // 0 to 32
    // Where each sprite has his feet: the row (its lowest opaque row), and the column boundary
    // between his feet as drawn plain; mirrored, it lies width - anchor from the left.
    std::vector<int> feetRow;
    std::vector<int> anchor;
    // How the sprites meet the tables: feet per spot and along each leg, and the step lengths.
    std::string report;
};

IslanderSheet BuildIslanderSheet();

// A figure of the puppet drawn for a scene's own sheet: a picture of width x height (width a
// multiple of 8) in which the ground point under his hips falls on the column boundary anchorX
// and his feet stand on row feetRow, exactly as the walking sheet's standing frames stand on
// theirs; the same holds in poses that sit or lie, whose ground point is where he would stand.
// What falls outside the picture is cut off, and *cut (when given) says whether anything was.
archive_tools::IndexedPicture RenderPosed(const puppet::Figure& figure, int width, int height,
                                          int anchorX, int feetRow, bool* cut = nullptr);

}  // namespace islander
