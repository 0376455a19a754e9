// Update rectangles: columns, clipping, merging, the flush order and delays, and presenting.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/graphics/graphics.h"
#include "graphics_fixture.h"

namespace {

using graphics_test::BuiltIn;
using graphics_test::Rgb;

// Queues rectangles between the background, composite and front surfaces, then inspects the queued
// records or flushes them and compares pixels of the surfaces and the window. Input is in pixels,
// while records count eight-pixel columns across and single rows down. QueueUpdate files a record
// under its source, destination and delay, FlushFrameUpdates copies what is due, and the copies
// follow the selection in the global Draw state. That state and the record pool are shared by the
// steps of a test, so table-driven cases empty the list they use before queueing again. A second
// implementation of the merge rules serves as the yardstick for long random runs.
class UpdateRectsTest : public graphics_test::BothPaths<graphics_test::SurfacesTest> {};

// A rectangle in pixels as a caller hands it over, before clipping and widening, so x and y may be
// negative and w may be zero.
struct Queued {
    int x, y, w, h;
};

// Takes a snapshot of one list, head first, and gives an empty vector when there is no head. The
// records are copied by value but their next pointers still lead into the live list, so only the
// other fields are useful after more queueing.
std::vector<UpdateRect> ListOf(Surface source, Surface destination, int delay) {
    std::vector<UpdateRect> out;
    for (const UpdateRect* r = UpdateListHead(source, destination, delay); r; r = r->next)
        out.push_back(*r);
    return out;
}

TEST_P(UpdateRectsTest, ARectangleIsWidenedToWholeColumnsAndCopiedAsSuch) {
    // Pixels 13..22 touch columns 13 / 8 = 1 and 22 / 8 = 2, which together cover x 8..23. The
    // area is counted in column-rows, 2 * 4 = 8, not in pixels.
    QueueUpdate(13, 5, 10, 4, Surface::Background, Surface::Composite, 0);
    std::vector<UpdateRect> list = ListOf(Surface::Background, Surface::Composite, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].column, 1);
    EXPECT_EQ(list[0].columns, 2);
    EXPECT_EQ(list[0].y, 5);
    EXPECT_EQ(list[0].height, 4);
    EXPECT_EQ(list[0].area, 8);
    EXPECT_EQ(list[0].kind, kUpdateKindCopy);

    // The surfaces are filled after the rectangle was queued: a record holds only a place, and the
    // pixels are read at the flush.
    FillSurface(Surface::Background, Rgb(10, 20, 30));
    FillSurface(Surface::Composite, Rgb(200, 0, 0));
    FlushFrameUpdates();
    // The scan goes two pixels beyond x 8..23 on both sides, along the first and last copied rows,
    // 5 and 8.
    for (int x = 6; x <= 25; x++) {
        uint32_t expected = (x >= 8 && x <= 23) ? Rgb(10, 20, 30) : Rgb(200, 0, 0);
        EXPECT_EQ(Pixel(Surface::Composite, x, 5), expected) << "x " << x;
        EXPECT_EQ(Pixel(Surface::Composite, x, 8), expected) << "x " << x;
    }
    // Rows 4 and 9 border the rectangle and must stay red, since widening applies to columns only.
    EXPECT_EQ(Pixel(Surface::Composite, 10, 4), Rgb(200, 0, 0));
    EXPECT_EQ(Pixel(Surface::Composite, 10, 9), Rgb(200, 0, 0));
    EXPECT_EQ(UpdateQueuedCount(), 0);
}

// Two equal rectangles `gap` columns apart on the same rows merge only when the gap costs at most
// 20 column-rows.
TEST_P(UpdateRectsTest, NeighboursMergeOnlyWhenTheWasteIsAtMostTwentyColumnRows) {
    // The waste is gapColumns * height: 1 * 20 and 4 * 5 are exactly 20 and merge, 1 * 21 and 4 *
    // 6 do not. Touching rectangles waste nothing at any height, and a gap of 30 columns is too
    // wide even for one row.
    struct Case {
        int gapColumns, height;
        size_t records;
    } cases[] = {
        {1, 20, 1}, {1, 21, 2}, {4, 5, 1}, {4, 6, 2}, {0, 48, 1}, {30, 1, 2},
    };
    for (const Case& c : cases) {
        // Records left from the case before would be counted, or merged with the new ones.
        DiscardUpdates(Surface::Composite, Surface::Front, 0);
        QueueUpdate(16, 100, 16, c.height, Surface::Composite, Surface::Front, 0);
        // The first rectangle is columns 2..3 and this one starts at column 4 + gapColumns, so the
        // merged record spans 4 + gapColumns columns from column 2.
        QueueUpdate(32 + 8 * c.gapColumns, 100, 16, c.height, Surface::Composite, Surface::Front,
                    0);
        std::vector<UpdateRect> list = ListOf(Surface::Composite, Surface::Front, 0);
        ASSERT_EQ(list.size(), c.records) << "gap " << c.gapColumns << " height " << c.height;
        if (c.records == 1) {
            EXPECT_EQ(list[0].column, 2);
            EXPECT_EQ(list[0].columns, 4 + c.gapColumns);
            EXPECT_EQ(list[0].area, (4 + c.gapColumns) * c.height);
        }
    }
}

// A merge can make an earlier refused neighbour worth merging: the walk goes round the list again.
TEST_P(UpdateRectsTest, AGrownRectangleIsComparedAgainWithTheRecordsItPassed) {
    QueueUpdate(16, 10, 8, 19, Surface::Composite, Surface::Front, 0);  // C: column 2, rows 10..28
    QueueUpdate(0, 0, 16, 40, Surface::Composite, Surface::Front, 0);   // A: columns 0..1
    ASSERT_EQ(UpdateListLength(Surface::Composite, Surface::Front, 0), 2);
    // A and C stay apart because 80 + 19 + 20 = 119 is less than their bounding area of 3 * 40 =
    // 120. B is refused by A first, 10 + 80 + 20 = 110 against 120, then joins C as column 2, rows
    // 0..28. That grown record of area 29 now passes against A: 29 + 80 + 20 = 129.
    QueueUpdate(16, 0, 8, 10, Surface::Composite, Surface::Front, 0);  // B: fits C, then A
    std::vector<UpdateRect> list = ListOf(Surface::Composite, Surface::Front, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].column, 0);
    EXPECT_EQ(list[0].columns, 3);
    EXPECT_EQ(list[0].y, 0);
    EXPECT_EQ(list[0].height, 40);
    // A record is either queued or free, so a merge that lost one, or freed one twice, would upset
    // this sum.
    EXPECT_EQ(UpdateQueuedCount() + UpdateFreeCount(), UpdatePoolSize());
}

// The merge rules restated on a plain vector (head first), against which long runs of queued
// rectangles are checked record by record: lists short enough for the quick walk and lists far
// longer, clustered ones that merge often and scattered ones that mostly do not.
struct ModelRect {
    int column, y, columns, height;
};

// Walks the list as a ring from the head, letting the fresh rectangle swallow each record that
// fits. It stops once all remaining records have refused it in a row, or none are left, and then
// puts the result at the head. The order of the walk matters, because each merge changes what fits
// next.
void ModelQueue(std::vector<ModelRect>& list, ModelRect fresh) {
    size_t i = 0, sinceMerge = 0;
    while (!list.empty() && sinceMerge < list.size()) {
        if (i >= list.size()) i = 0;
        const ModelRect& r = list[i];
        int left = std::min(r.column, fresh.column), top = std::min(r.y, fresh.y);
        int right = std::max(r.column + r.columns, fresh.column + fresh.columns);
        int bottom = std::max(r.y + r.height, fresh.y + fresh.height);
        // Merging is allowed when the bounding box costs at most 20 column-rows more than the two
        // areas added together. An overlap is counted twice in that sum, so overlapping rectangles
        // merge more readily than separate ones.
        if (r.columns * r.height + fresh.columns * fresh.height + 20 >=
            (right - left) * (bottom - top)) {
            fresh = {left, top, right - left, bottom - top};
            // The index stays put, as the erased record's successor moves into its place. The
            // refusal count restarts because records that refused the smaller rectangle may accept
            // the grown one.
            list.erase(list.begin() + static_cast<long>(i));
            sinceMerge = 0;
        } else {
            i++;
            sinceMerge++;
        }
    }
    list.insert(list.begin(), fresh);
}

TEST_P(UpdateRectsTest, LongRunsOfQueuedRectanglesMergeExactlyByTheRules) {
    struct Case {
        int count, maxW, maxH, spreadX, spreadY;
    } cases[] = {
        {400, 24, 24, 200, 120},  // clustered: merges all the time
        {600, 9, 3, 640, 480},    // scattered small ones: the list grows long
        {300, 40, 50, 640, 480},  // actor-sized
    };
    // A fixed seed makes each run queue the same rectangles, so a failure can be repeated. The
    // arithmetic is unsigned because it is meant to wrap around, and the upper bits are used
    // because the low bits of such a generator repeat quickly.
    uint32_t seed = 99;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    size_t longest = 0;
    for (const Case& c : cases) {
        DiscardUpdates(Surface::Composite, Surface::Front, 0);
        std::vector<ModelRect> model;
        for (int n = 0; n < c.count; n++) {
            // Separate declarators are evaluated left to right, so the sequence is the same with
            // every compiler. Calls placed directly in an argument list would not guarantee that.
            int x = next(c.spreadX), y = next(c.spreadY);
            int w = 1 + next(c.maxW), h = 1 + next(c.maxH);
            // Keeps the rectangle inside the 640 x 480 scene, since the model knows nothing of
            // clipping. As x is at most 639, the width stays at least 1.
            w = std::min(w, 640 - x);
            h = std::min(h, 480 - y);
            QueueUpdate(x, y, w, h, Surface::Composite, Surface::Front, 0);
            // The width is extended back to the column edge and rounded up: x 13 with w 10 gives
            // (10 + 5 + 7) / 8 = 2 columns starting at column 1.
            ModelQueue(model, {x / 8, y, (w + x % 8 + 7) / 8, h});
            std::vector<UpdateRect> list = ListOf(Surface::Composite, Surface::Front, 0);
            // Comparing after every single insertion, order included, names the first step at
            // which list and model part.
            ASSERT_EQ(list.size(), model.size()) << "after " << n;
            for (size_t i = 0; i < list.size(); i++) {
                SCOPED_TRACE(testing::Message() << "after " << n << " record " << i);
                ASSERT_EQ(list[i].column, model[i].column);
                ASSERT_EQ(list[i].y, model[i].y);
                ASSERT_EQ(list[i].columns, model[i].columns);
                ASSERT_EQ(list[i].height, model[i].height);
                ASSERT_EQ(list[i].area, model[i].columns * model[i].height);
            }
            ASSERT_EQ(UpdateListLength(Surface::Composite, Surface::Front, 0),
                      static_cast<int>(model.size()));
            longest = std::max(longest, model.size());
        }
        EXPECT_EQ(UpdateQueuedCount() + UpdateFreeCount(), UpdatePoolSize());
    }
    EXPECT_GT(longest, 200u) << "some list must outgrow the quick walk";
}

TEST_P(UpdateRectsTest, ClippingDropsOutsideRectanglesAndCutsStraddlingOnes) {
    struct Case {
        bool clipOn;
        Queued in;
        bool kept;
        // Rows for dropped rectangles leave these at zero, and they are not read then.
        int column = 0, columns = 0, y = 0, height = 0;
    } cases[] = {
        // Clip rectangle 100..199 x 100..199 (inclusive).
        {true, {300, 150, 20, 10}, false},
        {true, {20, 150, 20, 10}, false},
        {true, {150, 210, 20, 10}, false},
        {true, {150, 40, 20, 10}, false},
        {true, {90, 150, 20, 10}, true, 12, 2, 150, 10},  // cut to x 100..109
        {true, {190, 195, 30, 30}, true, 23, 2, 195, 5},  // cut to 190..199 x 195..199
        {true, {120, 120, 8, 8}, true, 15, 1, 120, 8},    // inside: unchanged
        {true, {80, 150, 20, 10}, false},                 // ends exactly at the left edge
        // Clip off: the scene.
        {false, {630, 470, 20, 20}, true, 78, 2, 470, 10},  // x 630..639 -> columns 78..79
        {false, {-10, -5, 20, 10}, true, 0, 2, 0, 5},
        {false, {640, 0, 10, 10}, false},
        {false, {10, 10, 0, 10}, false},
    };
    for (const Case& c : cases) {
        DiscardUpdates(Surface::Composite, Surface::Front, 0);
        // Cutting comes before widening: x 90..109 is cut to 100..109 and then becomes columns
        // 12..13, which reach back to x 96, outside the clip rectangle. With the clip off, the
        // limits are those of the scene.
        Draw.clip = ClipRectangle{100, 100, 199, 199, c.clipOn};
        QueueUpdate(c.in.x, c.in.y, c.in.w, c.in.h, Surface::Composite, Surface::Front, 0);
        std::vector<UpdateRect> list = ListOf(Surface::Composite, Surface::Front, 0);
        SCOPED_TRACE(testing::Message() << "clip " << c.clipOn << " rect " << c.in.x << ","
                                        << c.in.y << " " << c.in.w << "x" << c.in.h);
        // This has to be an ASSERT, because the checks below index the first record.
        ASSERT_EQ(list.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        EXPECT_EQ(list[0].column, c.column);
        EXPECT_EQ(list[0].columns, c.columns);
        EXPECT_EQ(list[0].y, c.y);
        EXPECT_EQ(list[0].height, c.height);
    }
}

TEST_P(UpdateRectsTest, ADelayOneRectangleSurvivesOneFlushAndIsCopiedAtTheNext) {
    FillSurface(Surface::Composite, BuiltIn(12));
    QueueUpdate(40, 40, 16, 16, Surface::Composite, Surface::Front, 1);
    FlushFrameUpdates();
    EXPECT_EQ(WindowPixel(40, 40), Rgb(1, 2, 3)) << "not yet shown";
    // The first flush has moved the record from delay 1 to delay 0, so it is pending under the new
    // key and no longer under the old one.
    EXPECT_TRUE(UpdatePending(40, 40, 16, 16, Surface::Front, 0));
    EXPECT_FALSE(UpdatePending(40, 40, 16, 16, Surface::Front, 1));
    FlushFrameUpdates();
    EXPECT_EQ(WindowPixel(40, 40), BuiltIn(12));
    EXPECT_EQ(WindowPixel(55, 55), BuiltIn(12));
    // The rectangle covers x and y 40..55 and already lies on column edges, so 56 is the first
    // pixel outside.
    EXPECT_EQ(WindowPixel(56, 56), Rgb(1, 2, 3));
    EXPECT_EQ(UpdateQueuedCount(), 0);
}

// The frame model: what was drawn reaches the window this frame and again the next, and the
// composite surface is back to the background right after it was shown.
TEST_P(UpdateRectsTest, MarkDrawnShowsTheActorThenErasesItFromTheComposite) {
    FillSurface(Surface::Background, BuiltIn(1));
    FillSurface(Surface::Composite, BuiltIn(1));
    Draw.target = Surface::Composite;
    Draw.colors = {14, 14};
    DrawRect(100, 100, 20, 20);
    MarkDrawn(100, 100, 20, 20);
    FlushFrameUpdates();
    EXPECT_EQ(WindowPixel(110, 110), BuiltIn(14));
    // The window was served before the background was copied over the composite. In the opposite
    // order the actor would be erased before anyone saw it.
    EXPECT_EQ(Pixel(Surface::Composite, 110, 110), BuiltIn(1));
    // The remaining record is the repeat for the next frame. Without it the window would go on
    // showing the actor after the composite had lost it.
    EXPECT_EQ(UpdateListLength(Surface::Composite, Surface::Front, 0), 1);
    FlushFrameUpdates();  // the next frame shows the erased place
    EXPECT_EQ(WindowPixel(110, 110), BuiltIn(1));

    // With this flag set, MarkDrawn leaves out the copy from the background, so the drawing is
    // still on the composite after the flush.
    Draw.permanentDrawing = true;
    DrawRect(200, 100, 20, 20);
    MarkDrawn(200, 100, 20, 20);
    FlushFrameUpdates();
    EXPECT_EQ(WindowPixel(210, 110), BuiltIn(14));
    EXPECT_EQ(Pixel(Surface::Composite, 210, 110), BuiltIn(14)) << "permanent drawing stays";
}

TEST_P(UpdateRectsTest, CommitWholeSceneCopiesToTheBackgroundAndDropsThisFramesErasures) {
    FillSurface(Surface::Composite, BuiltIn(10));
    MarkDrawn(0, 0, 64, 64);
    CommitWholeScene();
    EXPECT_TRUE(Draw.fullRefresh);
    // This corner is far outside the marked 64 x 64 pixels, which shows that the whole scene was
    // copied and not just the marked part.
    EXPECT_EQ(Pixel(Surface::Background, 639, 479), BuiltIn(10));
    EXPECT_EQ(UpdateListLength(Surface::Background, Surface::Composite, 0), 0);
    // Only the erasure is dropped; the marked place still has to reach the window.
    EXPECT_EQ(UpdateListLength(Surface::Composite, Surface::Front, 0), 1);
    EXPECT_EQ(Draw.source, Surface::Front) << "CommitToBackground leaves the surfaces as they were";
    EXPECT_EQ(Draw.target, Surface::Front);
}

TEST_P(UpdateRectsTest, PendingOverlapIsStrictAndKeyedByDestinationAndDelay) {
    // The record holds columns 8..11 and rows 64..95. Queries are widened to columns as well, so x
    // 95 counts as column 11 and overlaps, while x 96 is column 12 and only touches. No source is
    // passed, so the destination and the delay alone select the lists.
    QueueUpdate(64, 64, 32, 32, Surface::Background, Surface::Composite, 0);  // columns 8..11
    struct Case {
        Queued q;
        Surface destination;
        int delay;
        bool pending;
    } cases[] = {
        {{64, 64, 32, 32}, Surface::Composite, 0, true},
        {{95, 95, 10, 10}, Surface::Composite, 0, true},
        {{96, 64, 8, 8}, Surface::Composite, 0, false},  // column 12 only touches
        {{90, 64, 6, 8}, Surface::Composite, 0, true},   // inside column 11
        {{64, 96, 8, 8}, Surface::Composite, 0, false},  // row 96 only touches
        {{56, 64, 8, 8}, Surface::Composite, 0, false},  // column 7 only touches
        {{64, 64, 32, 32}, Surface::Front, 0, false},
        {{64, 64, 32, 32}, Surface::Composite, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdatePending(c.q.x, c.q.y, c.q.w, c.q.h, c.destination, c.delay), c.pending)
            << c.q.x << "," << c.q.y << " " << c.q.w << "x" << c.q.h;
}

TEST_P(UpdateRectsTest, TwentyListHeadsAndAPoolThatGrowsByFive) {
    UpdatePoolFree();
    // The requested size is rounded up to a multiple of five, here from 7 to 10.
    ASSERT_TRUE(UpdatePoolInit(7));
    EXPECT_EQ(UpdatePoolSize(), 10);
    // Each delay is a key of its own and needs its own list head, so equal rectangles do not merge
    // here. The loop asks for one key more than there are heads.
    for (int delay = 0; delay < kUpdateListHeads + 1; delay++)
        QueueUpdate(0, 0, 8, 8, Surface::Composite, Surface::Front, delay);
    EXPECT_EQ(UpdateListLength(Surface::Composite, Surface::Front, kUpdateListHeads - 1), 1);
    EXPECT_EQ(UpdateListLength(Surface::Composite, Surface::Front, kUpdateListHeads), 0)
        << "a 21st key finds no head";
    // The pool grows from 10 to 15 at the eleventh record and to 20 at the sixteenth. The
    // rectangle without a head takes no record, so the pool does not grow again.
    EXPECT_EQ(UpdateQueuedCount(), 20);
    EXPECT_EQ(UpdatePoolSize(), 20);
    // Emptying a list gives back both its record and its head, and the next new key can use them
    // without the pool growing.
    DiscardUpdates(Surface::Composite, Surface::Front, 3);
    EXPECT_EQ(UpdateFreeCount(), 1);
    QueueUpdate(0, 0, 8, 8, Surface::Background, Surface::Front, 0);  // takes the freed head
    EXPECT_EQ(UpdateListLength(Surface::Background, Surface::Front, 0), 1);
    EXPECT_EQ(UpdatePoolSize(), 20);
}

TEST_P(UpdateRectsTest, TheSceneIsCentredInTheWindowOnceItsSizeIsKnown) {
    FillSurface(Surface::Composite, BuiltIn(9));
    // The offsets are half the spare room: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60. They
    // shift only what goes to the window, not coordinates on the surfaces.
    SurfacesSetWindowSize(800, 600);
    EXPECT_EQ(ScenePresentOffset().x, 80);
    EXPECT_EQ(ScenePresentOffset().y, 60);
    Draw.source = Surface::Composite;
    Draw.target = Surface::Front;
    CopyRect(0, 0, 8, 8);
    EXPECT_EQ(WindowPixel(80, 60), BuiltIn(9));
    EXPECT_EQ(WindowPixel(87, 67), BuiltIn(9));
    EXPECT_EQ(WindowPixel(79, 60), Rgb(1, 2, 3));
    EXPECT_EQ(WindowPixel(0, 0), Rgb(1, 2, 3));
    EXPECT_EQ(Pixel(Surface::Front, 0, 0), BuiltIn(0)) << "the front surface is not changed";

    // Wipes the block shown at 80,60, which the check after the next copy expects to be untouched.
    FillWindow(Rgb(1, 2, 3));
    // A zero in either dimension means the size is not known, and then both offsets are zero, not
    // just the one on that axis.
    for (auto size : {std::pair{0, 0}, std::pair{800, 0}, std::pair{0, 600}}) {
        SurfacesSetWindowSize(size.first, size.second);
        EXPECT_EQ(ScenePresentOffset().x, 0);
        EXPECT_EQ(ScenePresentOffset().y, 0);
    }
    CopyRect(0, 0, 8, 8);
    EXPECT_EQ(WindowPixel(0, 0), BuiltIn(9));
    EXPECT_EQ(WindowPixel(80, 60), Rgb(1, 2, 3));

    SurfacesSetWindowSize(639, 481);  // halves round toward zero
    EXPECT_EQ(ScenePresentOffset().x, 0);
    EXPECT_EQ(ScenePresentOffset().y, 0);
    // A window smaller than the scene gives negative offsets: -3 / 2 is -1 and -10 / 2 is -5.
    SurfacesSetWindowSize(637, 470);
    EXPECT_EQ(ScenePresentOffset().x, -1);
    EXPECT_EQ(ScenePresentOffset().y, -5);
}

TEST_P(UpdateRectsTest, PresentRectOnlyShowsWhenTheTargetIsTheFrontSurface) {
    FillSurface(Surface::Composite, BuiltIn(4));
    Draw.source = Surface::Composite;
    Draw.target = Surface::Composite;
    PresentRect(0, 0, 16, 16);
    EXPECT_EQ(WindowPixel(0, 0), Rgb(1, 2, 3));
    Draw.target = Surface::Front;
    PresentRect(0, 0, 16, 16);
    EXPECT_EQ(WindowPixel(15, 15), BuiltIn(4));
    EXPECT_EQ(WindowPixel(16, 16), Rgb(1, 2, 3)) << "presented one to one, not widened";
}

TEST_P(UpdateRectsTest, CopyRectBetweenSurfacesAndItsDegenerateCases) {
    FillSurface(Surface::Composite, BuiltIn(2));
    Draw.source = Surface::Composite;
    Draw.target = Surface::Background;
    CopyRect(3, 0, 1, 1);  // a single pixel becomes columns 0..7
    EXPECT_EQ(Pixel(Surface::Background, 0, 0), BuiltIn(2));
    EXPECT_EQ(Pixel(Surface::Background, 7, 0), BuiltIn(2));
    EXPECT_EQ(Pixel(Surface::Background, 8, 0), BuiltIn(0));
    EXPECT_EQ(Pixel(Surface::Background, 0, 1), BuiltIn(0));
    // An empty rectangle must not be widened to a column: pixel 100,100 lies in column 12, which
    // would be the one copied.
    CopyRect(100, 100, 0, 5);
    CopyRect(100, 100, 5, 0);
    EXPECT_EQ(Pixel(Surface::Background, 100, 100), BuiltIn(0));
    Draw.target = Surface::Composite;  // same surface: nothing at all
    CopyRect(0, 0, 640, 480);
    EXPECT_EQ(Pixel(Surface::Composite, 0, 0), BuiltIn(2));
}

// Any two due lists on the same place are flushed in the fixed pair order, whatever order they
// were queued in: composite to front, background to composite, front to background, front to
// composite, composite to background, background to front.
TEST_P(UpdateRectsTest, DueListsAreFlushedInTheirFixedPairOrder) {
    struct Pair {
        Surface source, destination;
    };
    // The position in this table is the position in the flush, so first < second also means that
    // first is flushed earlier.
    const Pair order[] = {
        {Surface::Composite, Surface::Front},      {Surface::Background, Surface::Composite},
        {Surface::Front, Surface::Background},     {Surface::Front, Surface::Composite},
        {Surface::Composite, Surface::Background}, {Surface::Background, Surface::Front},
    };
    // Indexed by the numeric value of Surface. The three colours differ, so the final pixels tell
    // which copy ran first.
    const uint32_t start[3] = {BuiltIn(9), BuiltIn(10), BuiltIn(12)};  // front, composite, bg
    for (int first = 0; first < 6; first++) {
        for (int second = first + 1; second < 6; second++) {
            for (bool reversed : {false, true}) {
                SCOPED_TRACE(testing::Message() << "pairs " << first << " and " << second
                                                << (reversed ? " queued in reverse" : ""));
                for (int s = 0; s < 3; s++) FillSurface(static_cast<Surface>(s), start[s]);
                FillWindow(Rgb(1, 2, 3));
                // Only the order of queueing is swapped; the expected result below is worked out
                // the same way for both.
                const Pair& a = order[reversed ? second : first];
                const Pair& b = order[reversed ? first : second];
                QueueUpdate(0, 0, 8, 8, a.source, a.destination, 0);
                QueueUpdate(0, 0, 8, 8, b.source, b.destination, 0);
                FlushFrameUpdates();
                // The same two copies done by hand in the fixed order; the front surface itself
                // never changes, a copy onto it shows its source on the window.
                uint32_t surface[3] = {start[0], start[1], start[2]};
                uint32_t window = Rgb(1, 2, 3);
                // The second copy reads what the first one left. For pairs 0 and 1 the window gets
                // the composite's colour 10 and then the composite becomes 12; the other way round
                // the window would show 12.
                for (int k : {first, second}) {
                    uint32_t value = surface[static_cast<int>(order[k].source)];
                    if (order[k].destination == Surface::Front)
                        window = value;
                    else
                        surface[static_cast<int>(order[k].destination)] = value;
                }
                EXPECT_EQ(WindowPixel(4, 4), window);
                EXPECT_EQ(Pixel(Surface::Front, 4, 4), surface[0]);
                EXPECT_EQ(Pixel(Surface::Composite, 4, 4), surface[1]);
                EXPECT_EQ(Pixel(Surface::Background, 4, 4), surface[2]);
                EXPECT_EQ(UpdateQueuedCount(), 0);
            }
        }
    }
}

TEST_P(UpdateRectsTest, TheFlushPutsBackTheCurrentSurfaces) {
    Draw.source = Surface::Background;
    Draw.target = Surface::Composite;
    MarkDrawn(0, 0, 32, 32);
    // This pair is flushed after the two that MarkDrawn makes due, and it differs from the current
    // selection, so surfaces left as the last copy set them would be noticed.
    QueueUpdate(0, 0, 32, 32, Surface::Front, Surface::Background, 0);
    FlushFrameUpdates();
    EXPECT_EQ(Draw.source, Surface::Background);
    EXPECT_EQ(Draw.target, Surface::Composite);
}

// Bool runs every test of the suite twice, with the parameter false and then true, and PathName
// supplies the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Paths, UpdateRectsTest, ::testing::Bool(), graphics_test::PathName);

}  // namespace
