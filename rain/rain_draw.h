// Painting the rain: the glyph sheet (bitmap resource 104, 26 glyphs by 5 bands of 14 x 14
// tiles), one tile copy or black fill per changed cell, straight into the saver window.
#pragma once

#include <winapi.h>

constexpr int kGlyphSheetResource = 104;
constexpr UINT_PTR kFrameTimer = 0xDEADBEEF;

// The drawing side of the rain. The saver window makes glyphSurface (a memory context holding
// glyphBitmap) at its creation and frees all three at its destruction; the overlay (the coded
// messages) is drawn after the columns of every frame, when one is set.
struct RainDrawState {
    HPALETTE palette = nullptr;
    HBITMAP glyphBitmap = nullptr;
    HDC glyphSurface = nullptr;
    void (*overlay)(HDC dc) = nullptr;
};
extern RainDrawState RainDraw;

// Builds the rain palette from the sheet's colour table, selects and realises it in the window
// context, makes the glyph bitmap (kept in RainDraw.glyphBitmap) and returns the palette (kept
// in RainDraw.palette). NULL when the program has no glyph sheet.
HPALETTE LoadGlyphSheet(HDC windowDc);
// Makes the columns and starts the frame timer: one frame every decodeSpeed x 10 ms.
void InitColumns(HWND window, int decodeSpeed);
void DrawCell(HDC dc, int column, int row);
// One frame into a context: palette, black background, the columns, then the overlay.
void DrawFrameInto(HDC dc);
void DrawFrame(HWND window);
