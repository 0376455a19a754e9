// What the picture commands (render, gallery) share: telling screens from sprite sheets, laying
// a sheet out as numbered cells, and writing a DC's pixels as a PNG.
#pragma once

#include <winapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"

namespace resarc {

// Colours of the contact sheets, 0xRRGGBB.
constexpr uint32_t kCanvasColor = 0x202428;
constexpr uint32_t kLabelColor = 0xF0F0F0;

COLORREF Ref(uint32_t rgb);
void FillArea(HDC dc, int x, int y, int w, int h, uint32_t rgb);

enum class MemberKind { Missing, Screen, Sheet, Other };
// Opens the member (or loose file) name of the current folder and tells what it holds; a screen
// also gives its size.
MemberKind KindOf(const char* name, int* width, int* height);

// Where the sprites of a sheet go when it is laid out in rows of numbered cells no wider than
// width (a sprite wider than that gets a row of its own).
struct SheetCell {
    int x, y, w, h;  // the sprite's place, relative to the layout's top left, and its drawn size
};
struct SheetLayout {
    std::vector<SheetCell> cells;
    int width = 0, height = 0;
};
SheetLayout LayOutSheet(const SpriteSheet* sheet, int width);
// Draws every sprite of the sheet into dc at (left, top) + its cell, over a grey checkerboard that
// shows its transparent pixels, with its number above it. The composite surface must be open; the
// sprites go through it, so they are drawn exactly as the engine draws them over a scene.
void DrawSheetCells(HDC dc, int left, int top, const SpriteSheet* sheet, const SheetLayout& layout,
                    bool mirror);

// Writes the w x h pixels at (x, y) of a DC as a PNG at path, through a temporary file beside it
// (a link standing at path is replaced rather than followed, and a failed write leaves nothing).
bool WriteArea(HDC source, int x, int y, int w, int h, const std::string& path, std::string* error);

}  // namespace resarc
