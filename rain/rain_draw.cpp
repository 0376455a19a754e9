/*
 * Loads the glyph sheet from the program's resources and paints the rain from it. LoadGlyphSheet
 * fills RainDraw with the palette and bitmap, InitColumns builds the grid and starts the timer,
 * and DrawFrame then steps and paints one frame. Tiles are copied from RainDraw.glyphSurface,
 * which has to be set up before the first frame is drawn.
 */
#include "rain/rain_draw.h"

#include <cstdlib>
#include <vector>

#include "rain/rain_columns.h"

RainDrawState RainDraw;

HPALETTE LoadGlyphSheet(HDC windowDc) {
    HRSRC found =
        FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kGlyphSheetResource), RT_BITMAP);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(GetModuleHandleA(nullptr), found);
    const auto* info = static_cast<const BITMAPINFO*>(LockResource(loaded));
    if (!info) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    UINT colours = header.biClrUsed;
    // A zero colour count means the full table for the bit depth, so an 8-bit sheet has 1 << 8 =
    // 256 entries.
    if (colours == 0 && header.biBitCount <= 8) colours = 1u << header.biBitCount;

    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(colours);
    // Both tables run past their declared single entry.
    const RGBQUAD* table = info->bmiColors;
    PALETTEENTRY* entries = logical->palPalEntry;
    for (UINT i = 0; i < colours; ++i) {
        entries[i].peRed = table[i].rgbRed;
        entries[i].peGreen = table[i].rgbGreen;
        entries[i].peBlue = table[i].rgbBlue;
        entries[i].peFlags = 0;
    }
    HPALETTE palette = CreatePalette(logical);
    // The palette is realised before the bitmap is made, because CreateDIBitmap matches the
    // sheet's colours against the palette in this context.
    SelectPalette(windowDc, palette, FALSE);
    RealizePalette(windowDc);

    // The pixel bits follow the colour table.
    const auto* bits =
        reinterpret_cast<const unsigned char*>(info) + header.biSize + colours * sizeof(RGBQUAD);
    RainDraw.glyphBitmap = CreateDIBitmap(windowDc, &header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    RainDraw.palette = palette;
    return palette;
}

void InitColumns(HWND window, int decodeSpeed) {
    InitRainColumns();
    SetTimer(window, kFrameTimer, static_cast<UINT>(decodeSpeed * 10), nullptr);
}

namespace {

void PaintCell(HDC dc, const RainCell& cell) {
    const int x = cell.column * cellWidth;
    const int y = cell.row * cellHeight;
    if (cell.empty) {
        // An opaque empty text fills the cell with the background colour, black.
        RECT box{x, y, x + cellWidth, y + cellHeight};
        ExtTextOutA(dc, x, y, ETO_OPAQUE, &box, "", 0, nullptr);
        return;
    }
    // The glyph picks the tile's column and the band its row: glyph 4 in band 3 is copied from x
    // 56, y 42.
    BitBlt(dc, x, y, cellWidth, cellHeight, RainDraw.glyphSurface, cell.glyph * cellWidth,
           cell.band * cellHeight, SRCCOPY);
}

}  // namespace

// Repaints a cell as it stands, without advancing the rain. An empty cell takes the context's
// current background colour, which DrawFrameInto sets to black.
void DrawCell(HDC dc, int column, int row) {
    PaintCell(dc, CellToPaint(column, row));
}

// Each call also advances the rain by a frame, so it is no plain repaint.
void DrawFrameInto(HDC dc) {
    if (RainDraw.palette) {
        SelectPalette(dc, RainDraw.palette, FALSE);
        RealizePalette(dc);
    }
    SetBkColor(dc, RGB(0, 0, 0));
    StepRainFrame(
        [](void* context, const RainCell& cell) { PaintCell(static_cast<HDC>(context), cell); },
        dc);
    if (RainDraw.overlay) RainDraw.overlay(dc);
}

void DrawFrame(HWND window) {
    HDC dc = GetDC(window);
    DrawFrameInto(dc);
    ReleaseDC(window, dc);
}
