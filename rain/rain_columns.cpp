/*
 * Advances a grid of falling glyph streams one frame at a time and hands each cell that needs
 * painting to a callback. ResetRainGrid comes first, then InitRainColumns, then ResizeRain,
 * because column lengths and random ranges come from the sizes in the shared Rain. A frame takes
 * the visible columns in turn: MutateColumn swaps bright glyphs, StepColumn fades or extends the
 * streams and moves the highlight, and CellToPaint turns marked codes into tile positions. All
 * draws come from one generator, so adding or reordering a draw changes the rain that follows.
 */
#include "rain/rain_columns.h"

#include <algorithm>
#include <cstring>

#include "rain/rain_random.h"

RainGrid Rain;


void ResetRainGrid(int totalColumns, int totalRows, int density) {
    Rain.totalColumns = totalColumns;
    Rain.totalRows = totalRows;
    Rain.visibleColumns = 0;
    Rain.visibleRows = 0;
    Rain.density = density;
    Rain.columns.clear();
}

void InitColumn(RainColumn* column) {
    // The order of the draws is part of the rain's behaviour: a given seed gives a given rain.
    column->cellCount = Rain.totalRows + 1;
    column->cells.assign(static_cast<size_t>(column->cellCount), kEmptyCode);
    column->dirty.assign(static_cast<size_t>(column->cellCount + kSpareMarks), 0);
    column->feeding = RainRandom() & 1;
    column->toggleCountdown = RainRandom() % 20 + 3;
    // The grid must have at least one column, as this remainder divides by their number.
    column->startDelay = RainRandom() % Rain.totalColumns;
    column->active = false;
    column->highlightRow = 0;
    column->highlightCycle = RainRandom() % 50 + Rain.visibleRows;
}

void InitRainColumns() {
    Rain.columns.assign(static_cast<size_t>(Rain.totalColumns), RainColumn{});
    for (RainColumn& column : Rain.columns) InitColumn(&column);
}

void ResizeRain(int width, int height) {
    const int16_t clientWidth = static_cast<int16_t>(width);
    const int16_t clientHeight = static_cast<int16_t>(height);
    // The added 1 covers a partly visible cell at the edge: a width of 1024 gives 1024 / 14 + 1 =
    // 74 columns. The limits below keep at least one row and column of the grid out of view.
    Rain.visibleColumns = clientWidth / cellWidth + 1;
    Rain.visibleRows = clientHeight / cellHeight + 1;
    if (Rain.visibleRows < 1 || Rain.visibleRows >= Rain.totalRows)
        Rain.visibleRows = Rain.totalRows - 1;
    if (Rain.visibleColumns < 1 || Rain.visibleColumns >= Rain.totalColumns)
        Rain.visibleColumns = Rain.totalColumns - 1;
    // Columns that left the view start afresh, empty, when they come back.
    for (int i = Rain.visibleColumns; i < static_cast<int>(Rain.columns.size()); ++i) {
        RainColumn& column = Rain.columns[static_cast<size_t>(i)];
        column.active = false;
        column.startDelay = RainRandom() % 20;
        // A screen lower than one cell has no visible rows: still one draw, as on any screen.
        const int draw = RainRandom();
        column.highlightRow = Rain.visibleRows > 0 ? draw % Rain.visibleRows : 0;
        for (int row = 0; row < Rain.visibleRows && row < column.cellCount; ++row)
            column.cells[static_cast<size_t>(row)] = kEmptyCode;
    }
}

void MutateColumn(int index) {
    RainColumn& column = Rain.columns[static_cast<size_t>(index)];
    int32_t* cells = column.cells.data();
    const int rows = std::min(Rain.visibleRows, column.cellCount);
    int pos = 0;
    // Only level 3 cells get a new glyph, and they stay at level 3. A skip of 0 leaves pos on the
    // same cell, so one cell can use up several of the 19 passes.
    for (int pass = 0; pass < 19; ++pass) {
        while (pos < rows && cells[pos] < kFreshLevelCode) ++pos;
        if (pos >= rows) return;
        cells[pos] = RainRandom() % kGlyphCount + kFreshLevelCode;
        column.dirty[static_cast<size_t>(pos)] = 1;
        pos += RainRandom() % 10;
    }
}

namespace {

void MarkHighlightBands(RainColumn& column) {
    const int top = column.highlightRow;
    // A top row within the cells marks at most row cellCount + 8, which the spare marks hold.
    // Further down there is nothing to repaint.
    if (top < 0 || top >= column.cellCount) return;
    for (int offset : {0, 1, 8, 9}) column.dirty[static_cast<size_t>(top + offset)] = 1;
}

}  // namespace

void StepColumn(int index) {
    RainColumn& column = Rain.columns[static_cast<size_t>(index)];
    if (!column.active) {
        // A delay of 0 or 1 ends on the first call, but the cells first move on the call after it.
        if (--column.startDelay <= 0) column.active = true;
        return;
    }
    const int rows = Rain.visibleRows;
    int32_t* cells = column.cells.data();
    uint8_t* dirty = column.dirty.data();
    if (rows > 0) std::memset(dirty, 0, static_cast<size_t>(rows));

    // The skips after a change move a stream's head, and its fading front, one row per frame.
    int levelAbove = CellLevel(column.feeding == 1 ? 127 : kEmptyCode);
    // A virtual cell above row 0 feeds the column: level 3 while feeding, empty otherwise. With
    // row 0 lit and rows 1 and 2 empty, row 1 gets a glyph and row 2 is skipped, so the head does
    // not run down the whole column in one frame.
    for (int i = 0; i < rows; ++i) {
        int32_t& cell = cells[i];
        const int level = CellLevel(cell);
        if (level > levelAbove && level >= 0) {
            // Four fades empty a cell: 100, 68, 36, 4, then -28. Emptiness is therefore any
            // negative code, not just kEmptyCode.
            cell -= kLevelStep;
            dirty[i] = 1;
            if (level == 3) ++i;
        } else if (levelAbove >= 0 && level < 0) {
            cell = RainRandom() % kGlyphCount + kFreshLevelCode;
            dirty[i] = 1;
            ++i;
        }
        // i may stand one past the last visible row here; cells has totalRows + 1 entries.
        levelAbove = CellLevel(cells[i]);
    }

    // Density lengthens streams and shortens gaps. At 32 a stream feeds for 5 to 52 frames and a
    // gap lasts 10 to 28; at 50 each gap is 10. A density of 51 would make the gap's divisor zero.
    if (--column.toggleCountdown <= 0) {
        column.feeding = !column.feeding;
        if (column.feeding)
            column.toggleCountdown = RainRandom() % (Rain.density * 3 / 2) + 5;
        else
            column.toggleCountdown = RainRandom() % (51 - Rain.density) + 10;
    }

    // The old band positions are repainted in their normal colours, then the new ones.
    MarkHighlightBands(column);
    column.highlightRow += 2;
    // The cycle can exceed the visible rows by up to 49, which leaves a varying pause before the
    // bands return to the top.
    if (column.highlightRow >= column.highlightCycle) {
        column.highlightCycle = RainRandom() % 50 + Rain.visibleRows;
        column.highlightRow = 0;
    }
    MarkHighlightBands(column);
}

// These offsets must match those in MarkHighlightBands, or a row would change colour without being
// repainted.
bool IsHighlightRow(const RainColumn& column, int row) {
    const int top = column.highlightRow;
    return row == top || row == top + 1 || row == top + 8 || row == top + 9;
}

RainCell CellToPaint(int index, int row) {
    const RainColumn& column = Rain.columns[static_cast<size_t>(index)];
    const int32_t code = column.cells[static_cast<size_t>(row)];
    RainCell cell;
    cell.column = index;
    cell.row = row;
    if (code < 0) {
        cell.empty = true;
        return cell;
    }
    // Glyph numbers stay below 32, so the low five bits hold the glyph and the rest the level: 100
    // gives glyph 4 in band 3.
    cell.glyph = code & 31;
    cell.band = IsHighlightRow(column, row) ? kHighlightBand : code / kLevelStep;
    return cell;
}

void StepRainFrame(RainCellSink sink, void* context) {
    const int columns = std::min(Rain.visibleColumns, static_cast<int>(Rain.columns.size()));
    const int rows = Rain.visibleRows;
    for (int i = 0; i < columns; ++i) {
        MutateColumn(i);
        StepColumn(i);
        // This pointer is held across the sink calls, so a sink must not rebuild or resize the
        // columns.
        const uint8_t* dirty = Rain.columns[static_cast<size_t>(i)].dirty.data();
        // Most rows are unmarked: eight marks are tested at a time.
        int row = 0;
        for (; row + 8 <= rows; row += 8) {
            uint64_t word;
            std::memcpy(&word, dirty + row, sizeof word);
            if (word == 0) continue;
            for (int k = row; k < row + 8; ++k)
                if (dirty[k]) sink(context, CellToPaint(i, k));
        }
        for (; row < rows; ++row)
            if (dirty[row]) sink(context, CellToPaint(i, row));
    }
}

std::vector<RainCell> StepRainFrame() {
    std::vector<RainCell> cells;
    StepRainFrame(
        [](void* context, const RainCell& cell) {
            static_cast<std::vector<RainCell>*>(context)->push_back(cell);
        },
        &cells);
    return cells;
}
