/*
 * Shades a flat mask by looking for its edges at given offsets, then lays outlined objects over a
 * target picture.
 */
#include "content/scenery/shading.h"

namespace scenery {

IndexedPicture Bevel(const IndexedPicture& mask, uint8_t light, uint8_t body, uint8_t dark,
                     int lightDx, int lightDy, int darkDx, int darkDy) {
    IndexedPicture out(mask.width, mask.height);
    for (int y = 0; y < mask.height; y++) {
        for (int x = 0; x < mask.width; x++) {
            if (!mask.at(x, y)) continue;
            uint8_t color = body;
            if ((lightDx || lightDy) && !IsSet(mask, x + lightDx, y + lightDy)) color = light;
            // Tested second so that dark replaces light: a shape one row high, lit from above and
            // shaded below, comes out all dark.
            if ((darkDx || darkDy) && !IsSet(mask, x + darkDx, y + darkDy)) color = dark;
            out.at(x, y) = color;
        }
    }
    return out;
}

// The object is taken by value, so the outline never reaches the caller's picture.
void StampOutlined(IndexedPicture& target, IndexedPicture object, uint8_t outline) {
    content::AddOutline(object, outline);
    content::Stamp(target, object, 0, 0);
}

}  // namespace scenery
