// The rain's grid: one column of cell codes per screen column, stepped once per frame by the
// cellular rule, with redraw marks so that a frame paints only the cells that changed. Nothing
// here touches a window: a frame yields the cells to paint, and rain_draw paints them.
#pragma once

#include <cstdint>
#include <vector>

constexpr int cellWidth = 14;
constexpr int cellHeight = 14;
// Spare marks past the last cell: the highlight bands mark up to 9 rows below their top row.
constexpr int kSpareMarks = 30;
constexpr int kGlyphCount = 26;
constexpr int kHighlightBand = 4;
// A fresh glyph's code is 96 + glyph (level 3); each fade step takes 32 off.
constexpr int kFreshLevelCode = 96;
constexpr int kLevelStep = 32;
constexpr int kEmptyCode = -1;

struct RainColumn {
    int feeding = 0;
    int toggleCountdown = 0;
    std::vector<int32_t> cells;
    int cellCount = 0;
    std::vector<uint8_t> dirty;
    int startDelay = 0;
    bool active = false;
    int highlightRow = 0;
    int highlightCycle = 0;
};

// The grid and its sizes; the density is the stored setting (5 to 50), copied in by the program.
struct RainGrid {
    int totalColumns = 0;
    int totalRows = 0;
    int visibleColumns = 0;
    int visibleRows = 0;
    int density = 32;
    std::vector<RainColumn> columns;
};
extern RainGrid Rain;

// One cell a frame paints: band 0 to 3 by brightness, kHighlightBand under a highlight band,
// or empty (painted black).
struct RainCell {
    int column = 0;
    int row = 0;
    bool empty = false;
    int band = 0;
    int glyph = 0;
};

// -1 for an empty (negative) code, otherwise the brightness level.
inline int CellLevel(int32_t code) {
    return code < 0 ? -1 : code / kLevelStep;
}

// Sizes the grid for a screen of totalColumns x totalRows cells and the given density, with no
// visible part yet; the columns are not made.
void ResetRainGrid(int totalColumns, int totalRows, int density);
void InitColumn(RainColumn* column);
// Makes every column of the grid (random draws column by column, in the order of InitColumn).
void InitRainColumns();
void ResizeRain(int width, int height);
void MutateColumn(int column);
void StepColumn(int column);
// Whether a row lies under one of the column's two highlight bands.
bool IsHighlightRow(const RainColumn& column, int row);
// What cell (column, row) shows now.
RainCell CellToPaint(int column, int row);

// One frame without a window: each visible column flickered, stepped and its marked cells
// reported in drawing order. The sink is called once per cell.
using RainCellSink = void (*)(void* context, const RainCell& cell);
void StepRainFrame(RainCellSink sink, void* context);
std::vector<RainCell> StepRainFrame();
