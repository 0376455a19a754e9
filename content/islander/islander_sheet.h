// The walking sheet "PAKKWALK.BMP": every picture of the islander posed, rendered and placed in
// its sprite so that the walk tables put his feet on the ground.
#pragma once

#include <string>
#include <vector>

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

}  // namespace islander
