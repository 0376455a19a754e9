// The tiled picture (at most one): a picture built from the tiles of a sheet by its "BMP:MTX:" map
// (column count, row count, then a tile number per place, column after column), drawn into
// Draw.target through a view offset that pans tile by tile.
#pragma once

// Builds the picture from the named resource's sheet and map, replacing any earlier one; false
// when the map or the sheet is missing, the first tile has no size, or the picture would be wider
// or taller than 32,767 pixels. The view offset starts at (0, 0).
bool TiledPictureLoad(const char* name);
// Copies the part of the view (the picture from the view offset on, w x h) that lies on the
// picture to (x, y) of Draw.target; the rest of the target stays. Nothing without a picture.
void TiledPictureDraw(int x, int y, int w, int h);
// Moves the view offset by count tiles: 0 up, 1 down, 2 left, 3 right; other directions are
// ignored. The offset is not limited to the picture.
void TiledPicturePan(int direction, int count);
// Deletes the picture; none exists afterwards.
void TiledPictureFree();
bool TiledPictureExists();
