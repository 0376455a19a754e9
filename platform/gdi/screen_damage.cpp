// The tiles of a screen that were drawn into, for the devices that show only what changed.
#include <algorithm>

#include "gdi/gdi_surface.h"

namespace platform {

// Records which tiles of a screen were drawn into, one byte a tile in row order, with a flag that
// tells whether there is a mark at all. Fit sets the size that Mark clips to, rounds partial edge
// tiles up to whole ones and starts them all at kMaybe. After that marks only rise until Clear or
// another Fit.
void ScreenDamage::Fit(int screenWidth, int screenHeight) {
    width = std::max(0, screenWidth);
    height = std::max(0, screenHeight);
    columns = (width + kTileWidth - 1) / kTileWidth;
    rows = (height + kTileHeight - 1) / kTileHeight;
    tiles.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), kMaybe);
    any = !tiles.empty();
}

void ScreenDamage::Mark(int left, int top, int right, int bottom, uint8_t kind) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (left >= right || top >= bottom) return;
    // The last pixel is right - 1, so an edge exactly on a tile boundary does not mark the next
    // tile.
    const int firstColumn = left / kTileWidth, endColumn = (right - 1) / kTileWidth + 1;
    const int firstRow = top / kTileHeight, endRow = (bottom - 1) / kTileHeight + 1;
    for (int row = firstRow; row < endRow; ++row) {
        uint8_t* marks = tiles.data() + static_cast<ptrdiff_t>(row) * columns;
        for (int column = firstColumn; column < endColumn; ++column)
            marks[column] = std::max(marks[column], kind);
    }
    any = true;
}

void ScreenDamage::MarkAll() {
    for (uint8_t& mark : tiles) mark = std::max(mark, kMaybe);
    any = !tiles.empty();
}

void ScreenDamage::Clear() {
    std::fill(tiles.begin(), tiles.end(), uint8_t{0});
    any = false;
}

}  // namespace platform
