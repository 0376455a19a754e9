// Lines, rectangles, ellipses, polygons and pixels, checked pixel by pixel on small bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi_contract_util.h"

using gdi_test::Canvas;
using gdi_test::PixelsOf;
using gdi_test::Selected;
using Pixels = std::vector<std::pair<int, int>>;

namespace {

// Draws lines, shapes and pixels on small canvases and compares the result with hand-written
// expectations. PixelsOf lists the pixels of one colour, Picture turns the whole canvas into rows
// of characters ('.' white, '#' black, 'r' red), and At reads a single pixel. Sorted brings a list
// written in drawing order into the order in which the lists are compared. Loops over cases take a
// new Canvas for each round, so neither pixels nor DC settings carry over from one case to the
// next.
Pixels Sorted(Pixels p) {
    // Rows come first, then columns within a row: (3, 8), (3, 7) becomes (3, 7), (3, 8).
    std::sort(p.begin(), p.end(), [](auto& a, auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return p;
}

// One line from (x0, y0) to (x1, y1). The pixels are listed from the start point on, so a case can
// be followed step by step; their order is not part of the check.
struct LineCase {
    int x0, y0, x1, y1;
    Pixels expected;  // every pixel drawn, end point never among them
};

TEST(GdiLines, LeaveOutTheEndPointAndRoundHalfWaysToTheSmallerCoordinate) {
    // A worked case: from (1, 1) to (9, 5) the line rises half a pixel per column, so x = 2 lies
    // at y = 1.5 and goes to 1. Drawn backwards, x = 8 lies at 4.5 and goes to 4. The rule does
    // not depend on the direction, so both ways give the same pixels except for the end point left
    // out.
    const LineCase cases[] = {
        {0,
         0,
         10,
         0,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {3, 8, 3, 4, {{3, 8}, {3, 7}, {3, 6}, {3, 5}}},
        {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        {6, 1, 3, 4, {{6, 1}, {5, 2}, {4, 3}}},
        {5, 5, 5, 5, {}},
        // Shallow lines, in all four directions: the half-way points go up.
        {1, 1, 9, 5, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}}},
        {9, 5, 1, 1, {{9, 5}, {8, 4}, {7, 4}, {6, 3}, {5, 3}, {4, 2}, {3, 2}, {2, 1}}},
        {1, 5, 9, 1, {{1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}, {6, 2}, {7, 2}, {8, 1}}},
        {9, 1, 1, 5, {{9, 1}, {8, 1}, {7, 2}, {6, 2}, {5, 3}, {4, 3}, {3, 4}, {2, 4}}},
        // Steep lines: the half-way points go left.
        {1, 1, 5, 9, {{1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}, {4, 7}, {4, 8}}},
        {5, 9, 1, 1, {{5, 9}, {4, 8}, {4, 7}, {3, 6}, {3, 5}, {2, 4}, {2, 3}, {1, 2}}},
        {5, 1, 1, 9, {{5, 1}, {4, 2}, {4, 3}, {3, 4}, {3, 5}, {2, 6}, {2, 7}, {1, 8}}},
        {1, 9, 5, 1, {{1, 9}, {1, 8}, {2, 7}, {2, 6}, {3, 5}, {3, 4}, {4, 3}, {4, 2}}},
        // No half-way points: plain rounding.
        {1, 1, 7, 3, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}}},
        {7, 3, 1, 1, {{7, 3}, {6, 3}, {5, 2}, {4, 2}, {3, 2}, {2, 1}}},
    };
    for (const LineCase& c : cases) {
        // Large enough for every case: the highest coordinates used are x = 10 and y = 9.
        Canvas canvas(12, 11);
        MoveToEx(canvas.dc(), c.x0, c.y0, nullptr);
        ASSERT_TRUE(LineTo(canvas.dc(), c.x1, c.y1));
        // The comparison covers every black pixel of the canvas, so a stray pixel fails as surely
        // as a missing one.
        EXPECT_EQ(PixelsOf(canvas, RGB(0, 0, 0)), Sorted(c.expected))
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        // The position moves to the end point although that pixel is not drawn, and a next LineTo
        // then draws it as its first. This also holds for the line of no length.
        POINT at;
        GetCurrentPositionEx(canvas.dc(), &at);
        EXPECT_EQ(at.x, c.x1);
        EXPECT_EQ(at.y, c.y1);
    }
}

TEST(GdiLines, PolylineJoinsItsSegmentsAndLeavesOutOnlyTheLastPoint) {
    Canvas canvas(8, 6);
    // Each segment leaves out its own end, but the next one starts there, so the corners (5, 1)
    // and (5, 4) are drawn. Nothing follows (1, 4), so the lowest line covers columns 2 to 5 only.
    POINT pts[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    ASSERT_TRUE(Polyline(canvas.dc(), pts, 4));
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{
                                    "........",
                                    ".#####..",
                                    ".....#..",
                                    ".....#..",
                                    "..####..",
                                    "........",
                                }));
}

TEST(GdiLines, NullPenDrawsNothingButMovesTheCurrentPosition) {
    Canvas canvas(6, 6);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    // Draws nothing, but the black line below starts from (5, 5). It goes up to row 3 and leaves
    // out its end at (5, 2).
    LineTo(canvas.dc(), 5, 5);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    LineTo(canvas.dc(), 5, 2);
    EXPECT_EQ(PixelsOf(canvas, RGB(0, 0, 0)), (Pixels{{5, 3}, {5, 4}, {5, 5}}));
}

TEST(GdiLines, WidePenPutsARoundTipOnEveryPointOfThePath) {
    Canvas canvas(16, 12);
    // The tip is a plus of five pixels: at (2, 2) it covers columns 1 to 3 of row 2 and column 2
    // of rows 1 and 3. Unlike with a one-pixel pen, the end point gets a tip too, so the lowest
    // pixel is at (12, 10), one below the end at (12, 9).
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
    MoveToEx(canvas.dc(), 2, 2, nullptr);
    LineTo(canvas.dc(), 12, 2);
    LineTo(canvas.dc(), 12, 9);
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{
                                    "................",
                                    "..###########...",
                                    ".#############..",
                                    "..############..",
                                    "...........###..",
                                    "...........###..",
                                    "...........###..",
                                    "...........###..",
                                    "...........###..",
                                    "...........###..",
                                    "............#...",
                                    "................",
                                }));
}

TEST(GdiLines, PenModesCombinePenAndDestination) {
    // The inverted values also set the unused top byte, which the mask cuts off where nothing else
    // does. The exclusive or, for example, gives 0x66 ^ 0xF0 = 0x96, 0x99 ^ 0xCC = 0x55 and 0x3C ^
    // 0xAA = 0x96.
    const DWORD d = RGB(0xF0, 0xCC, 0xAA), p = RGB(0x66, 0x99, 0x3C), all = 0xFFFFFF;
    struct {
        int mode;
        DWORD expected;
    } cases[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, ~(p | d) & all},
        {R2_MASKNOTPEN, ~p & d},
        {R2_NOTCOPYPEN, ~p & all},
        {R2_MASKPENNOT, p & ~d & all},
        {R2_NOT, ~d & all},
        {R2_XORPEN, p ^ d},
        {R2_NOTMASKPEN, ~(p & d) & all},
        {R2_MASKPEN, p & d},
        {R2_NOTXORPEN, ~(p ^ d) & all},
        {R2_NOP, d},
        {R2_MERGENOTPEN, (~p | d) & all},
        {R2_COPYPEN, p},
        {R2_MERGEPENNOT, (p | ~d) & all},
        {R2_MERGEPEN, p | d},
        {R2_WHITE, all},
    };
    for (auto& c : cases) {
        Canvas canvas(3, 3, false, d);
        Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, p));
        Selected brush(canvas.dc(), CreateSolidBrush(p));
        // The answer is the mode before the change, which is the default because the DC is new in
        // each round.
        EXPECT_EQ(SetROP2(canvas.dc(), c.mode), R2_COPYPEN);
        MoveToEx(canvas.dc(), 0, 0, nullptr);
        LineTo(canvas.dc(), 3, 0);
        // Fills of shapes follow the mode too.
        SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
        // Without a pen the fill ends one pixel earlier at the right and the bottom: the box from
        // (0, 1) to (4, 3) fills columns 0 to 2 of row 1 only. Row 2 must therefore keep the
        // canvas colour in every mode.
        Rectangle(canvas.dc(), 0, 1, 4, 3);
        EXPECT_EQ(canvas.At(1, 0), c.expected) << "mode " << c.mode;
        EXPECT_EQ(canvas.At(1, 1), c.expected) << "mode " << c.mode;
        EXPECT_EQ(canvas.At(1, 2), d) << "mode " << c.mode;
    }
}

TEST(GdiRectangles, RectangleTouchesLeftToRightMinusOne) {
    Canvas canvas(24, 24);
    Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    ASSERT_TRUE(Rectangle(canvas.dc(), 10, 10, 20, 20));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // The box ends at 20 but the last frame pixel is 19. The range tests are needed
            // because x == 10 alone would hold for the whole column, above and below the box as
            // well.
            bool frame = (x == 10 || x == 19 || y == 10 || y == 19) && x >= 10 && x <= 19 &&
                         y >= 10 && y <= 19;
            bool inside = x > 10 && x < 19 && y > 10 && y < 19;
            COLORREF want = frame ? RGB(0, 0, 0) : inside ? RGB(255, 0, 0) : RGB(255, 255, 255);
            ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
        }
}

TEST(GdiRectangles, WithoutPenTheFillIsOnePixelSmallerAndWithoutBrushOnlyTheFrame) {
    Canvas canvas(8, 8);
    Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    // Fills columns and rows 2 to 4; with a pen the shape would reach 5.
    Rectangle(canvas.dc(), 2, 2, 6, 6);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    // Drawn second, so its corner covers the red pixel at (4, 2). The null brush leaves the
    // inside, columns 5 and 6 of row 1, untouched.
    Rectangle(canvas.dc(), 4, 0, 8, 3);
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{
                                    "....####",
                                    "....#..#",
                                    "..rr####",
                                    "..rrr...",
                                    "..rrr...",
                                    "........",
                                    "........",
                                    "........",
                                }));
}

// The picture is two pixels larger than the size in both directions, because the circle is drawn
// with an empty border around it.
struct EllipseCase {
    int size;
    std::vector<std::string> picture;  // '#' outline, 'r' fill
};

TEST(GdiEllipses, CirclesFillTheirBoxWithTheRightAndBottomEdgesLeftOut) {
    const EllipseCase cases[] = {
        {3, {".....", "..#..", ".#r#.", "..#..", "....."}},
        {6,
         {"........", "...##...", "..#rr#..", ".#rrrr#.", ".#rrrr#.", "..#rr#..", "...##...",
          "........"}},
        {9,
         {"...........", "....###....", "..##rrr##..", "..#rrrrr#..", ".#rrrrrrr#.", ".#rrrrrrr#.",
          ".#rrrrrrr#.", "..#rrrrr#..", "..##rrr##..", "....###....", "..........."}},
        {12,
         {"..............", ".....####.....", "...##rrrr##...", "..#rrrrrrrr#..", "..#rrrrrrrr#..",
          ".#rrrrrrrrrr#.", ".#rrrrrrrrrr#.", ".#rrrrrrrrrr#.", ".#rrrrrrrrrr#.", "..#rrrrrrrr#..",
          "..#rrrrrrrr#..", "...##rrrr##...", ".....####.....", ".............."}},
    };
    for (const EllipseCase& c : cases) {
        Canvas canvas(c.size + 2, c.size + 2);
        Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
        // The box starts at 1, so size 6 runs from 1 to 7 and touches pixels 1 to 6. Anything
        // drawn too far shows up in the one-pixel border.
        ASSERT_TRUE(Ellipse(canvas.dc(), 1, 1, 1 + c.size, 1 + c.size));
        EXPECT_EQ(canvas.Picture(), c.picture) << "size " << c.size;
    }
}

TEST(GdiEllipses, CircleOfRadiusThreeAroundThirteenFillsTenToSixteen) {
    Canvas canvas(20, 20);
    Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    // The box runs from 10 to 16 and its right and bottom edges are left out, so the circle is six
    // pixels across and ends at 15.
    Ellipse(canvas.dc(), 13 - 3, 13 - 3, 13 + 3, 13 + 3);
    // The bounds start outside the canvas, so the first drawn pixel replaces them all. If nothing
    // is drawn they stay at 99 and -1 and the checks fail.
    int minX = 99, minY = 99, maxX = -1, maxY = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (canvas.At(x, y) != RGB(255, 255, 255)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(minY, 10);
    EXPECT_EQ(maxX, 15);
    EXPECT_EQ(maxY, 15);
}

TEST(GdiEllipses, WithoutPenTheFillCoversTheOutlinedShape) {
    Canvas outlined(12, 8), filled(12, 8);
    {
        Selected brush(outlined.dc(), CreateSolidBrush(RGB(255, 0, 0)));
        Ellipse(outlined.dc(), 0, 1, 11, 7);
    }
    {
        Selected brush(filled.dc(), CreateSolidBrush(RGB(255, 0, 0)));
        SelectObject(filled.dc(), GetStockObject(NULL_PEN));
        Ellipse(filled.dc(), 0, 1, 11, 7);
    }
    // An ellipse differs from a rectangle here: without a pen its fill does not shrink but takes
    // in the pixels where the outline would be. Black and red pixels on the one canvas must match
    // the red ones on the other.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(outlined.At(x, y) != RGB(255, 255, 255), filled.At(x, y) == RGB(255, 0, 0))
                << x << "," << y;
}

TEST(GdiPolygons, FillsPixelCentresInsideAndOutlinesEveryEdge) {
    Canvas canvas(16, 12);
    Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    // The shape closes itself: the third edge runs from (5, 10) back to (1, 1). Each edge's
    // left-out end is the start of the next, so all three corners are drawn.
    POINT pts[] = {{1, 1}, {12, 3}, {5, 10}};
    ASSERT_TRUE(Polygon(canvas.dc(), pts, 3));
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{
                                    "................",
                                    ".###............",
                                    ".#rr######......",
                                    "..#rrrrrrr###...",
                                    "..#rrrrrrrr#....",
                                    "...#rrrrrr#.....",
                                    "...#rrrrr#......",
                                    "....#rrr#.......",
                                    "....#rr#........",
                                    ".....##.........",
                                    ".....#..........",
                                    "................",
                                }));
}

TEST(GdiPolygons, AlternateLeavesTheInnerStarEmptyAndWindingFillsIt) {
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas canvas(21, 21);
        Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 0)));
        // Without an outline the checked pixels can get their colour from the fill alone.
        SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
        SetPolyFillMode(canvas.dc(), mode);
        Polygon(canvas.dc(), star, 5);
        // Two windings are an even number, so ALTERNATE leaves the centre empty, while WINDING
        // fills wherever the count is not zero. The tip checked below is wound once and filled in
        // both modes.
        EXPECT_EQ(canvas.At(10, 11), mode == WINDING ? RGB(255, 0, 0) : RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(10, 3), RGB(255, 0, 0));  // a point of the star
    }
}

TEST(GdiPixels, SetPixelAnswersTheColourItSet) {
    Canvas canvas(4, 4);
    EXPECT_EQ(SetPixel(canvas.dc(), 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(1, 2), RGB(10, 20, 30));
    EXPECT_TRUE(SetPixelV(canvas.dc(), 3, 3, RGB(1, 2, 3)));
    EXPECT_EQ(canvas.At(3, 3), RGB(1, 2, 3));
    // The rows run from 0 to 3, so row 4 is the first one outside.
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 4), CLR_INVALID) << "below the bitmap";
}

TEST(GdiRectHelpers, FillFrameInvertAndFocusRectangles) {
    Canvas canvas(12, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The right and bottom edges are left out: columns 1 to 3 and rows 1 to 2 are filled.
    RECT fill{1, 1, 4, 3};
    FillRect(canvas.dc(), &fill, red);
    RECT frame{5, 1, 9, 4};
    // The frame is one pixel wide, lies inside the rectangle and is drawn with the brush, not the
    // pen, so it comes out red.
    FrameRect(canvas.dc(), &frame, red);
    DeleteObject(red);
    RECT inv{0, 5, 3, 6};
    // Inverting the white canvas gives black in columns 0 to 2 of row 5.
    InvertRect(canvas.dc(), &inv);
    RECT focus{3, 6, 10, 10};
    // Inverts every second pixel of the border. In the picture these are the ones where x + y is
    // odd: (3, 6) is drawn, (4, 6) is not. The dots keep to this pattern around the corners, so
    // the bottom row starts at (4, 9).
    DrawFocusRect(canvas.dc(), &focus);
    EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{
                                    "............",
                                    ".rrr.rrrr...",
                                    ".rrr.r..r...",
                                    ".....rrrr...",
                                    "............",
                                    "###.........",
                                    "...#.#.#.#..",
                                    "............",
                                    "...#.....#..",
                                    "....#.#.#...",
                                }));
    // A second focus rectangle takes the first away.
    DrawFocusRect(canvas.dc(), &focus);
    // Both pixels were black after the first call. Inverting them again brings white back, so a
    // focus rectangle can be removed without saving what was under it, provided the same rectangle
    // is used.
    EXPECT_EQ(canvas.At(3, 6), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(4, 9), RGB(255, 255, 255));
}

}  // namespace
