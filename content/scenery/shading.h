// Flat shading of pixel-art shapes: a lit rim, a body and a shaded rim taken from where the shape
// ends, and stamping outlined objects one over another.
#pragma once

#include <cstdint>

#include "content/scenery/scene_picture.h"

namespace scenery {

// Colours every set pixel of mask: `light` where the pixel (lightDx, lightDy) away is outside
// the shape (the rim facing the light), `dark` where the pixel (darkDx, darkDy) away is outside,
// `body` elsewhere. Dark wins where both apply.
IndexedPicture Bevel(const IndexedPicture& mask, uint8_t light, uint8_t body, uint8_t dark,
                     int lightDx, int lightDy, int darkDx, int darkDy);

// Outlines the object on its own (so that overlapping objects keep a line between them) and
// stamps it over target.
void StampOutlined(IndexedPicture& target, IndexedPicture object, uint8_t outline);

// Whether (x, y) is a set pixel of the picture (false outside it).
inline bool IsSet(const IndexedPicture& picture, int x, int y) {
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height && picture.at(x, y) != 0;
}

}  // namespace scenery
