// Pixels, lines, rectangles, circles, saved regions and showing parts of the scene (the tiled
// picture is in tiled_picture.h). All draw into
// Draw.target with Draw.colors; the shapes honour the clip rectangle, regions ignore it.
#pragma once

#include <cstdint>

void DrawPixel(int x, int y, uint8_t color);
// From (x1, y1) to (x2, y2), the end point not drawn.
void DrawLine(int x1, int y1, int x2, int y2);
// Filled (fill flag on, w > 1 and h > 1) or outlined.
void DrawRect(int x, int y, int w, int h);
// Filled ellipse in the box (cx - r, cy - r) to (cx + r, cy + r), right and bottom excluded.
void DrawCircle(int r, int cx, int cy);

// Saved regions: a block of RegionBytes (w, h) bytes holding the pixels of a rectangle. 0 for an
// empty or oversized rectangle (then nothing can be saved).
uint32_t RegionBytes(int w, int h);
// From Draw.source into the block.
void SaveRegion(void* block, int x, int y, int w, int h);
// From the block into Draw.target at (x, y).
void RestoreRegion(const void* block, int x, int y, int w, int h);

// Copies (x, y, w, h) of the composite surface onto the window.
void ShowRect(int x, int y, int w, int h);
// ShowRect when w >= 3 and h >= 3.
void ShowIfLarge(int x, int y, int w, int h);
