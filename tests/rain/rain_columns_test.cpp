// The rain's grid without a window: sizes, stream and gap lengths, the seed-0 rain worked out by
// hand from the rule, resizing, and the highlight bands.
#include "rain/rain_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rain/rain_random.h"

namespace {

// A screen as the program sizes it: total counts from the screen, columns made before the
// window knows its size, then sized once.
void MakeRain(int width, int height, int density, uint16_t seed) {
    SeedRainRandom(seed);
    ResetRainGrid(width / cellWidth, height / cellHeight + 1, density);
    InitRainColumns();
    ResizeRain(width, height);
}

std::string Describe(const std::vector<RainCell>& cells) {
    std::string text;
    for (const RainCell& cell : cells) {
        if (!text.empty()) text += ' ';
        text += std::to_string(cell.column) + "," + std::to_string(cell.row) + ",";
        text += cell.empty ? std::string("empty")
                           : std::to_string(cell.band) + "," + std::to_string(cell.glyph);
    }
    return text;
}

TEST(RainRandom, ShiftRegisterRule) {
    SeedRainRandom(1);
    EXPECT_EQ(RainRandom(), 0xB400);  // 1 -> 0 ^ 0xB400
    EXPECT_EQ(RainRandom(), 0x5A00);  // even: plain shift
    SeedRainRandom(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RainRandom(), 0);
    // Maximal length: every non-zero state comes round once in 65535 draws.
    SeedRainRandom(0xACE1);
    std::vector<bool> seen(65536);
    for (int i = 0; i < 65535; ++i) {
        const int value = RainRandom();
        ASSERT_GT(value, 0);
        ASSERT_FALSE(seen[static_cast<size_t>(value)]);
        seen[static_cast<size_t>(value)] = true;
    }
    EXPECT_EQ(RainRandomState.state, 0xACE1);  // back where it started
}

TEST(RainGrid, FullScreenAndSmallerWindows) {
    struct Case {
        int width, height, visibleColumns, visibleRows;
    } cases[] = {
        {1024, 768, 72, 54},  // full size: one column and row fewer than the totals
        {700, 500, 51, 36},   // 700 / 14 + 1, 500 / 14 + 1
        {0, 0, 1, 1},        {-20, -20, 72, 54},  // below one: as the full size
        {-5, 700, 1, 51},                         // -5 / 14 is 0
        {1023, 755, 72, 54},
    };
    for (const Case& c : cases) {
        MakeRain(1024, 768, 32, 77);
        EXPECT_EQ(Rain.totalColumns, 73);
        EXPECT_EQ(Rain.totalRows, 55);
        ResizeRain(c.width, c.height);
        EXPECT_EQ(Rain.visibleColumns, c.visibleColumns) << c.width << "x" << c.height;
        EXPECT_EQ(Rain.visibleRows, c.visibleRows) << c.width << "x" << c.height;
    }
    // 65536 + 100 is 100 as a 16-bit width.
    ResizeRain(65536 + 100, 768);
    EXPECT_EQ(Rain.visibleColumns, 100 / 14 + 1);
}

// Runs one column through many toggles, read straight from the column's countdown as it is set.
struct Lengths {
    int shortestStream = 1 << 30, longestStream = 0, shortestGap = 1 << 30, longestGap = 0;
};
Lengths MeasureToggles(int density) {
    MakeRain(28, 28, density, 0x1234);
    Lengths seen;
    RainColumn& column = Rain.columns[0];
    int feeding = column.feeding;
    for (int frame = 0; frame < 200000; ++frame) {
        StepColumn(0);
        if (column.active && column.feeding != feeding) {
            feeding = column.feeding;
            if (feeding) {
                seen.shortestStream = std::min(seen.shortestStream, column.toggleCountdown);
                seen.longestStream = std::max(seen.longestStream, column.toggleCountdown);
            } else {
                seen.shortestGap = std::min(seen.shortestGap, column.toggleCountdown);
                seen.longestGap = std::max(seen.longestGap, column.toggleCountdown);
            }
        }
    }
    return seen;
}

TEST(RainGrid, StreamAndGapLengthsFollowTheDensity) {
    struct Case {
        int density, stream0, stream1, gap0, gap1;
    } cases[] = {
        {50, 5, 79, 10, 10},
        {5, 5, 11, 10, 55},
        {32, 5, 52, 10, 28},
    };
    for (const Case& c : cases) {
        const Lengths seen = MeasureToggles(c.density);
        EXPECT_EQ(seen.shortestStream, c.stream0) << c.density;
        EXPECT_EQ(seen.longestStream, c.stream1) << c.density;
        EXPECT_EQ(seen.shortestGap, c.gap0) << c.density;
        EXPECT_EQ(seen.longestGap, c.gap1) << c.density;
    }
}

// Seed 0: every draw is 0, so every column starts not feeding, with a countdown of 3, no start
// delay and a highlight cycle of 0; streams last 5 frames and gaps 10, and every glyph is 0.
// A 42 x 168 screen has 3 x 13 cells; sized to it, 2 columns of 12 rows are stepped.
TEST(RainGrid, SeedZeroRainFrameByFrame) {
    MakeRain(42, 168, 32, 0);
    ASSERT_EQ(Rain.visibleColumns, 2);
    ASSERT_EQ(Rain.visibleRows, 12);
    EXPECT_EQ(Rain.columns[0].feeding, 0);
    EXPECT_EQ(Rain.columns[0].toggleCountdown, 3);
    EXPECT_EQ(Rain.columns[0].startDelay, 0);
    EXPECT_EQ(Rain.columns[0].highlightCycle, 0);

    // One column's cells per frame (both columns behave alike): row then what it shows.
    const std::vector<std::string> frames = {
        // 0: the start delay runs out; nothing else happens.
        "",
        // 1: first band step: rows 0,1,8,9 marked; the cycle restarts at 12 rows, band at 0.
        "0,empty 1,empty 8,empty 9,empty",
        // 2: old bands 0,1,8,9 and new ones at 2,3,10,11.
        "0,empty 1,empty 2,empty 3,empty 8,empty 9,empty 10,empty 11,empty",
        // 3: the gap ends after the cells were stepped: feeding starts next frame.
        "2,empty 3,empty 4,empty 5,empty 10,empty 11,empty",
        // 4: a fresh glyph enters row 0; bands move from 4 to 6 (12, 13, 14, 15 are hidden).
        "0,3,0 4,empty 5,empty 6,empty 7,empty",
        "1,3,0 6,empty 7,empty 8,empty 9,empty",
        "2,3,0 8,empty 9,empty 10,empty 11,empty",
        // 7: the band passes the cycle end (12) and restarts at the top over the stream.
        "0,4,0 1,4,0 3,3,0 8,empty 9,empty 10,empty 11,empty",
        // 8: the fifth glyph, the stream ends; bands repaint rows 0 and 1 in body colour.
        "0,3,0 1,3,0 2,4,0 3,4,0 4,3,0 8,empty 9,empty 10,empty 11,empty",
        // 9: no glyph above: the top fades to level 2 while the head moves on to row 5.
        "0,2,0 2,3,0 3,3,0 4,4,0 5,4,0 10,empty 11,empty",
    };
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        std::string expected;
        for (int column = 0; column < 2; ++column) {
            size_t start = 0;
            const std::string& one = frames[frame];
            while (start < one.size()) {
                size_t end = one.find(' ', start);
                if (end == std::string::npos) end = one.size();
                if (!expected.empty()) expected += ' ';
                expected += std::to_string(column) + "," + one.substr(start, end - start);
                start = end + 1;
            }
        }
        EXPECT_EQ(Describe(StepRainFrame()), expected) << "frame " << frame;
    }
}

TEST(RainGrid, FadingBelowLevelZeroPaintsBlackInTheSameFrame) {
    MakeRain(42, 168, 32, 0);
    RainColumn& column = Rain.columns[0];
    column.active = true;
    column.feeding = 0;
    column.toggleCountdown = 100;
    column.highlightRow = 40;  // bands out of sight
    column.highlightCycle = 1000;
    column.cells[5] = 7;  // glyph 7 at level 0
    StepColumn(0);
    EXPECT_LT(column.cells[5], 0);
    EXPECT_EQ(column.dirty[5], 1);
    EXPECT_TRUE(CellToPaint(0, 5).empty);
}

TEST(RainGrid, ShrinkingStopsHiddenColumnsAndGrowingRestartsThemEmpty) {
    MakeRain(1024, 768, 32, 0x4321);
    for (int frame = 0; frame < 300; ++frame) StepRainFrame();
    int filled = 0;
    for (int row = 0; row < Rain.visibleRows; ++row)
        filled += Rain.columns[60].cells[static_cast<size_t>(row)] >= 0;
    ASSERT_GT(filled, 0);  // the column had rain before the window shrank

    ResizeRain(500, 768);
    ASSERT_EQ(Rain.visibleColumns, 36);
    for (int i = 36; i < Rain.totalColumns; ++i) {
        const RainColumn& column = Rain.columns[static_cast<size_t>(i)];
        EXPECT_FALSE(column.active);
        EXPECT_GE(column.startDelay, 0);
        EXPECT_LT(column.startDelay, 20);
        EXPECT_LT(column.highlightRow, Rain.visibleRows);
        for (int row = 0; row < Rain.visibleRows; ++row)
            ASSERT_EQ(column.cells[static_cast<size_t>(row)], -1) << i << "," << row;
    }
    const bool leftActive = Rain.columns[10].active;
    ResizeRain(1024, 768);
    EXPECT_EQ(Rain.columns[10].active, leftActive);  // visible columns keep their state
    // A restarted column shows nothing but black until its delay has run out and it feeds.
    const int delay = Rain.columns[60].startDelay;
    for (int frame = 0; frame < std::max(delay, 1); ++frame)
        for (const RainCell& cell : StepRainFrame())
            if (cell.column == 60) {
                EXPECT_TRUE(cell.empty);
            }
    EXPECT_TRUE(Rain.columns[60].active);
}

TEST(RainGrid, HighlightBandsSweepTwoRowsAFrame) {
    MakeRain(42, 168, 32, 0);
    RainColumn& column = Rain.columns[0];
    column.active = true;
    column.feeding = 1;
    column.toggleCountdown = 1000;
    column.highlightRow = 0;
    column.highlightCycle = 14;
    for (int row = 0; row < 12; ++row) column.cells[static_cast<size_t>(row)] = 96 + 3;
    // Rows 0..11 hold full glyphs; the bands cover top, top+1, top+8, top+9.
    const int tops[] = {2, 4, 6, 8, 10, 12, 0};
    for (int top : tops) {
        StepColumn(0);
        EXPECT_EQ(column.highlightRow, top);
        for (int row = 0; row < 12; ++row) {
            const bool under = row == top || row == top + 1 || row == top + 8 || row == top + 9;
            const RainCell cell = CellToPaint(0, row);
            EXPECT_EQ(cell.band, under ? kHighlightBand : 3) << top << "," << row;
        }
    }
    // The restart draws the next cycle: 0 to 49 rows past the visible ones.
    EXPECT_EQ(column.highlightCycle, 12);  // seed 0
    // A band over empty cells marks them, and they are painted black.
    column.cells.assign(column.cells.size(), -1);
    column.feeding = 0;
    StepColumn(0);
    EXPECT_TRUE(column.dirty[2]);
    EXPECT_TRUE(CellToPaint(0, 2).empty);
}

}  // namespace
