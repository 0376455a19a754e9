// The coded messages: the reveal schedule and its random draws at the three characteristic
// speeds, the rendering into the mask (a real font, and canvases drawn here for the exact
// scanning rules), and the overlay's drawing checked cell by cell on a memory context.
#include "rain/messages.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "rain/rain_columns.h"
#include "rain/rain_draw.h"
#include "rain/rain_random.h"
#include "rain/settings_store.h"

namespace {

// A register of RainRandom's rule stepped n times from `state`.
uint16_t Stepped(uint16_t state, int n) {
    RandomRegister r{state, true};
    for (int i = 0; i < n; ++i) NextRandom(&r);
    return r.state;
}

// The number of draws that lead from `from` to `to` (both non-zero), up to `limit`.
int DrawsBetween(uint16_t from, uint16_t to, int limit) {
    RandomRegister r{from, true};
    for (int n = 0; n <= limit; ++n) {
        if (r.state == to) return n;
        NextRandom(&r);
    }
    return -1;
}

int InkCells() {
    int count = 0;
    for (uint8_t v : MessageMask.shape) count += v;
    return count;
}

int RevealedCells() {
    int count = 0;
    for (uint8_t v : MessageMask.reveal) count += v != 0;
    return count;
}

void SetMessages(std::vector<std::string> texts) {
    RainSettings.messageCount = static_cast<int>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        std::snprintf(RainSettings.messages[i], kMessageSlot, "%s", texts[i].c_str());
}

class MessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::headless::Start({.width = 1024, .height = 768});
        ResetRainSettings();
        ResetMessageState();
        SeedRainRandom(0x1234);
        SeedSparkRandom(0x4321);
        // A 1024 x 768 screen: 72 x 54 visible cells.
        ResetRainGrid(73, 55, 32);
        ResizeRain(1024, 768);
        CreateMessageCanvas();
        target_ = CreateCompatibleDC(nullptr);
        targetBitmap_ = CreateBitmap(73 * 14, 55 * 14, 1, 32, nullptr);
        targetOld_ = SelectObject(target_, targetBitmap_);
        glyphs_ = CreateCompatibleDC(nullptr);
        glyphBitmap_ = CreateBitmap(26 * 14, 5 * 14, 1, 32, nullptr);
        glyphOld_ = SelectObject(glyphs_, glyphBitmap_);
        // Each tile one colour of its own.
        for (int band = 0; band < 5; ++band)
            for (int glyph = 0; glyph < 26; ++glyph) {
                RECT tile{glyph * 14, band * 14, glyph * 14 + 14, band * 14 + 14};
                HBRUSH brush = CreateSolidBrush(TileColour(glyph, band));
                FillRect(glyphs_, &tile, brush);
                DeleteObject(brush);
            }
        RainDraw.glyphSurface = glyphs_;
    }
    void TearDown() override {
        RainDraw = RainDrawState{};
        SelectObject(glyphs_, glyphOld_);
        DeleteObject(glyphBitmap_);
        DeleteDC(glyphs_);
        SelectObject(target_, targetOld_);
        DeleteObject(targetBitmap_);
        DeleteDC(target_);
        DestroyMessageCanvas();
        ResetMessageState();
        ResetRainSettings();
        platform::headless::Stop();
    }

    static COLORREF TileColour(int glyph, int band) { return RGB(10 + glyph * 9, 40 * band, 7); }

    // Paints the canvas white with black rows [from, to) across columns [left, right).
    void InkRows(std::initializer_list<std::pair<int, int>> runs, int left = 10, int right = 20) {
        RECT all{0, 0, kCanvasWidth, kCanvasHeight};
        FillRect(Messages.canvas, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        for (auto [from, to] : runs) {
            RECT r{left, from, right, to};
            FillRect(Messages.canvas, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }

    // The mask rows that have ink in column x.
    static std::vector<int> InkRowsOf(int x) {
        std::vector<int> rows;
        for (int y = 0; y < kMaskSize; ++y)
            if (MessageMask.shape[x * kMaskSize + y]) rows.push_back(y);
        return rows;
    }

    HDC target_ = nullptr, glyphs_ = nullptr;
    HBITMAP targetBitmap_ = nullptr, glyphBitmap_ = nullptr;
    HGDIOBJ targetOld_ = nullptr, glyphOld_ = nullptr;
};

TEST_F(MessagesTest, WithoutMessagesTheOverlayDrawsNothingAndTakesNoRandomNumbers) {
    for (int frame = 0; frame < 1000; ++frame) AdvanceMessages(target_);
    EXPECT_EQ(RainRandomState.state, 0x1234);
    EXPECT_EQ(SparkRandom(), Stepped(0x4321, 1));
    EXPECT_FALSE(Messages.clockStarted);
    EXPECT_EQ(Messages.currentMessage, -1);
    EXPECT_EQ(GetPixel(target_, 500, 300), RGB(0, 0, 0));
}

// One frame's draws from each generator, and whether a message was rendered in it.
struct FrameRecord {
    int sparkDraws = 0;
    int rainDraws = 0;
    bool rendered = false;
    bool revealCleared = false;
};

std::vector<FrameRecord> RunFrames(HDC dc, int frames) {
    std::vector<FrameRecord> records;
    for (int frame = 0; frame < frames; ++frame) {
        const uint16_t spark = SparkRandom();  // a marker draw, so that both states move on
        const uint16_t rain = RainRandom();
        // A cell revealed by hand shows whether the plane is cleared in this frame.
        MessageMask.reveal[65535] = 1;
        const int shown = Messages.currentMessage;
        const int clock = Messages.messageClock;
        AdvanceMessages(dc);
        FrameRecord r;
        r.sparkDraws = DrawsBetween(spark, static_cast<uint16_t>(SparkRandom()), 70000) - 1;
        r.rainDraws = DrawsBetween(rain, static_cast<uint16_t>(RainRandom()), 70000) - 1;
        r.rendered = Messages.messageClock == 0 && (clock != 0 || shown != Messages.currentMessage);
        r.revealCleared = MessageMask.reveal[65535] == 0 && r.sparkDraws == 0;
        records.push_back(r);
    }
    return records;
}

TEST_F(MessagesTest, TheScheduleAtEachCharacteristicSpeed) {
    struct Case {
        int speed, period, half, sparkles;
    } cases[] = {{50, 500, 250, 250}, {150, 400, 200, 639}, {500, 50, 25, 2949}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ResetMessageState();
        SeedRainRandom(0x1234);
        SeedSparkRandom(0x4321);
        RainSettings.messageSpeed = c.speed;
        SetMessages({"ONE", "TWO"});
        const int frames = c.half + 2 * c.period;
        const std::vector<FrameRecord> records = RunFrames(target_, frames);
        const int cells = 72 * 54;
        for (int f = 0; f < frames; ++f) {
            SCOPED_TRACE(f);
            // Frame f (from 0) sees the clock at half + f + 1 after its increment.
            const int sinceRender = (f + 1 - (c.period - c.half)) % c.period;
            const bool renders = f + 1 >= c.period - c.half && sinceRender == 0;
            ASSERT_EQ(records[size_t(f)].rendered, renders);
            const bool reveals = f + 1 >= c.period - c.half && sinceRender < c.half;
            ASSERT_EQ(records[size_t(f)].sparkDraws, reveals ? c.sparkles : 0);
            // The frame that ends a reveal (the clock passing half) clears the plane; the
            // first frame of the run does too.
            const bool clears = f == 0 || (f + 1 >= c.period - c.half && sinceRender == c.half + 1);
            ASSERT_EQ(records[size_t(f)].revealCleared, clears);
            ASSERT_EQ(records[size_t(f)].rainDraws, cells);  // randomize off: the overlay only
        }
        // Two messages in order: 0, 1, 0.
        EXPECT_EQ(Messages.currentMessage, 0);
    }
}

TEST_F(MessagesTest, OneMessageInOrderIsRenderedEveryCycle) {
    RainSettings.messageSpeed = 500;  // a cycle of 50 frames
    SetMessages({"HI"});
    int renders = 0;
    for (int frame = 0; frame < 25 + 4 * 50; ++frame) {
        ClearShape();
        AdvanceMessages(target_);
        if (InkCells() > 0) {
            ++renders;
            EXPECT_EQ((frame + 1 - 25) % 50, 0) << frame;
            EXPECT_EQ(Messages.currentMessage, 0);
        }
    }
    EXPECT_EQ(renders, 5);
}

TEST_F(MessagesTest, RandomOrderPicksWithOneRainDrawPerRender) {
    RainSettings.messageSpeed = 500;
    RainSettings.randomize = true;
    SetMessages({"A", "B", "C"});
    const std::vector<FrameRecord> records = RunFrames(target_, 25 + 3 * 50);
    const uint16_t before = RainRandomState.state;
    for (size_t f = 0; f < records.size(); ++f)
        EXPECT_EQ(records[f].rainDraws, 72 * 54 + (records[f].rendered ? 1 : 0)) << f;
    EXPECT_GE(Messages.currentMessage, 0);
    EXPECT_LT(Messages.currentMessage, 3);
    (void)before;
}

TEST_F(MessagesTest, SparklesLightTheCellsTheirDrawsName) {
    SeedSparkRandom(0x00FF);
    SparkleMessage(3);
    RandomRegister replay{0x00FF, true};
    for (int i = 0; i < 3; ++i) {
        const int r = NextRandom(&replay);
        EXPECT_NE(MessageMask.reveal[(r / 256) * 256 + r % 256], 0);
    }
    EXPECT_EQ(RevealedCells(), 3);
}

TEST_F(MessagesTest, BlankRunsBetweenInkRowsBecomeOneMaskRow) {
    // Two lines of two ink rows, with blank runs of 1, 2, 3 and 40 pixel rows between them.
    for (int gap : {1, 2, 3, 40}) {
        SCOPED_TRACE(gap);
        InkRows({{7, 9}, {9 + gap, 11 + gap}});
        ScanMessageCanvas(kCanvasHeight);
        // The first ink row keeps its distance from the top; one blank mask row follows.
        EXPECT_EQ(InkRowsOf(12), (std::vector<int>{7, 8, 10, 11}));
        EXPECT_EQ(InkRowsOf(9), std::vector<int>{});
        EXPECT_EQ(InkCells(), 4 * 10);
    }
    // Only the first `height` rows are read.
    InkRows({{7, 9}, {20, 22}});
    ScanMessageCanvas(15);
    EXPECT_EQ(InkRowsOf(12), (std::vector<int>{7, 8}));
}

TEST_F(MessagesTest, InkIsAColourNumberBelow0x606060) {
    struct Case {
        COLORREF colour;
        bool ink;
    } cases[] = {
        {RGB(0, 0, 0), true},          {RGB(95, 95, 95), true},
        {RGB(96, 96, 96), false},      {RGB(255, 255, 255), false},
        {RGB(255, 255, 0x5F), true},   // blue weighs most in 0x00BBGGRR
        {RGB(0, 0, 0x60), true},       {RGB(0, 0, 0x61), false},
        {RGB(0x60, 0x60, 0x60), false}, {RGB(0x5F, 0x60, 0x60), true},
    };
    for (const Case& c : cases) {
        InkRows({});
        SetPixel(Messages.canvas, 30, 4, c.colour);
        ScanMessageCanvas(10);
        EXPECT_EQ(MessageMask.shape[30 * kMaskSize + 4], c.ink ? 1 : 0) << std::hex << c.colour;
    }
}

TEST_F(MessagesTest, InkPastThePlanesIsDropped) {
    // A screen wider than the canvas: columns past 255 are never read; mask rows past 255 are
    // dropped (a tall text of 300 separate ink rows would need 599 mask rows).
    ResetRainGrid(300, 100, 32);
    ResizeRain(4200, 1386);
    ASSERT_EQ(Rain.visibleColumns, 299);
    RECT all{0, 0, kCanvasWidth, kCanvasHeight};
    FillRect(Messages.canvas, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int y = 0; y < 600; y += 2) {
        RECT r{250, y, 256, y + 1};
        FillRect(Messages.canvas, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    ScanMessageCanvas(kCanvasHeight);
    const std::vector<int> rows = InkRowsOf(255);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 254);  // ink rows at even mask rows up to the last that fits
    EXPECT_EQ(rows.size(), 128u);
}

TEST_F(MessagesTest, ARealFontRendersCentredNearTheTop) {
    RenderMessage("TIDE", 12);
    ASSERT_GT(InkCells(), 40);
    int left = 999, right = -1, top = 999, bottom = -1;
    for (int x = 0; x < kMaskSize; ++x)
        for (int y = 0; y < kMaskSize; ++y)
            if (MessageMask.shape[x * kMaskSize + y]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Capitals of a 16-pixel em: about 11 or 12 rows tall, close to the top.
    EXPECT_GE(bottom - top + 1, 9);
    EXPECT_LE(bottom - top + 1, 16);
    EXPECT_LT(top, 8);
    // Centred across the 72 visible columns.
    EXPECT_NEAR((left + right + 1) / 2.0, 36.0, 2.0);
    // Antialiased edges: the canvas holds greys, not only black and white.
    bool grey = false;
    for (int x = 0; x < 72 && !grey; ++x)
        for (int y = 0; y < 20 && !grey; ++y) {
            const COLORREF c = GetPixel(Messages.canvas, x, y);
            grey = c != RGB(0, 0, 0) && c != RGB(255, 255, 255);
        }
    EXPECT_TRUE(grey);
}

TEST_F(MessagesTest, TwoLinesKeepOneBlankMaskRowBetweenThem) {
    // Too wide for one line of 72 pixels: the words break, and the gap between the lines
    // (several pixel rows) becomes one blank mask row.
    RenderMessage("WAVES WAVES", 12);
    int inkRows = 0, blankRuns = 0;
    bool previousInk = false, started = false;
    for (int y = 0; y < kMaskSize; ++y) {
        bool ink = false;
        for (int x = 0; x < kMaskSize && !ink; ++x) ink = MessageMask.shape[x * kMaskSize + y];
        if (ink) {
            ++inkRows;
            if (started && !previousInk) ++blankRuns;
            started = true;
        } else if (started && previousInk) {
            // A blank row after ink must be followed by ink or end the text.
            bool more = false;
            for (int z = y + 1; z < kMaskSize && !more; ++z)
                for (int x = 0; x < kMaskSize && !more; ++x)
                    more = MessageMask.shape[x * kMaskSize + z];
            if (more) {
                bool next = false;
                for (int x = 0; x < kMaskSize && !next; ++x)
                    next = MessageMask.shape[x * kMaskSize + y + 1];
                EXPECT_TRUE(next) << "more than one blank mask row at " << y;
            }
        }
        previousInk = ink;
    }
    EXPECT_EQ(blankRuns, 1);
    EXPECT_GE(inkRows, 18);
}

TEST_F(MessagesTest, TheFontFollowsTheSettings) {
    struct Case {
        bool bold;
        int points, weight, height;
    } cases[] = {{true, 12, 700, -16}, {false, 12, 400, -16}, {false, 30, 400, -40},
                 {true, 8, 700, -11}};
    std::snprintf(RainSettings.fontName, kFontNameSlot, "%s", "MS Sans Serif");
    for (const Case& c : cases) {
        RainSettings.fontBold = c.bold;
        HFONT font = CreateMessageFont(c.points);
        LOGFONTA log{};
        ASSERT_EQ(GetObjectA(font, sizeof log, &log), int(sizeof log));
        EXPECT_EQ(log.lfWeight, c.weight);
        EXPECT_EQ(log.lfHeight, c.height);
        EXPECT_EQ(log.lfQuality, ANTIALIASED_QUALITY);
        EXPECT_EQ(log.lfCharSet, ANSI_CHARSET);
        EXPECT_FALSE(log.lfItalic || log.lfUnderline || log.lfStrikeOut);
        EXPECT_STREQ(log.lfFaceName, "MS Sans Serif");
        DeleteObject(font);
    }
    // And bold ink is heavier.
    RainSettings.fontBold = false;
    RenderMessage("MOON", 14);
    const int normal = InkCells();
    RainSettings.fontBold = true;
    RenderMessage("MOON", 14);
    EXPECT_GT(InkCells(), normal + normal / 10);
}

TEST_F(MessagesTest, LongTextsAreCutTo63CharactersAndEmptyOnesRenderNothing) {
    ResetRainGrid(300, 100, 32);
    ResizeRain(3584, 1386);  // 256 visible columns: the whole canvas width
    const std::string longText(100, 'I');
    RenderMessage(longText.c_str(), 8);
    std::vector<uint8_t> cut(MessageMask.shape, MessageMask.shape + sizeof MessageMask.shape);
    RenderMessage(longText.substr(0, 63).c_str(), 8);
    EXPECT_EQ(std::memcmp(cut.data(), MessageMask.shape, cut.size()), 0);
    RenderMessage(longText.substr(0, 64).c_str(), 8);
    EXPECT_EQ(std::memcmp(cut.data(), MessageMask.shape, cut.size()), 0);
    RenderMessage(longText.substr(0, 62).c_str(), 8);
    EXPECT_NE(std::memcmp(cut.data(), MessageMask.shape, cut.size()), 0);
    RenderMessage("", 12);
    EXPECT_EQ(InkCells(), 0);
}

TEST_F(MessagesTest, TheOverlayDrawsRevealedInkCellsWithOneDrawPerVisibleCell) {
    // A checkerboard of ink at the planes' edges, revealed in every third cell; the screen is
    // wider and taller than the planes, so cells past them only draw numbers.
    ResetRainGrid(300, 290, 32);
    ResizeRain(4186, 4046);
    ASSERT_EQ(Rain.visibleColumns, 299);
    ASSERT_EQ(Rain.visibleRows, 289);
    HBITMAP big = CreateBitmap(300 * 14, 290 * 14, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(target_, big);
    InkRows({});
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            if ((x + y) % 2 == 0 && (x < 6 || x > 250 || y > 250)) SetPixel(Messages.canvas, x, y, 0);
    ScanMessageCanvas(256);  // every row has ink: mask rows are pixel rows
    for (int k = 0; k < 65536; ++k) MessageMask.reveal[k] = k % 3 == 0 ? 5 : 0;

    // Replay: one number per visible cell, column by column.
    RandomRegister replay = RainRandomState;
    std::vector<int> expected(size_t(299) * 289, -1);
    int lit = 0;
    for (int i = 0; i < 299; ++i)
        for (int j = 0; j < 289; ++j) {
            const int r = NextRandom(&replay);
            if (i < 256 && j < 256 && MessageMask.shape[i * 256 + j] == 1 &&
                MessageMask.reveal[i * 256 + j] != 0) {
                expected[size_t(i) * 289 + size_t(j)] = r % 26;
                ++lit;
            }
        }
    ASSERT_GT(lit, 500);
    DrawMessage(target_);
    EXPECT_EQ(RainRandomState.state, replay.state);
    for (int i = 0; i < 299; ++i)
        for (int j = 0; j < 289; ++j) {
            const int glyph = expected[size_t(i) * 289 + size_t(j)];
            const COLORREF want = glyph < 0 ? RGB(0, 0, 0) : TileColour(glyph, 4);
            ASSERT_EQ(GetPixel(target_, i * 14 + 6, j * 14 + 6), want) << i << "," << j;
        }
    SelectObject(target_, old);
    DeleteObject(big);
}

TEST_F(MessagesTest, AnUnrevealedOrEmptyMaskStillDrawsOneNumberPerCell) {
    for (int round = 0; round < 3; ++round) {
        if (round == 1) RenderMessage("SEA", 12);  // ink but nothing revealed
        if (round == 2) {
            ClearShape();
            SparkleMessage(5000);  // revealed but no ink
        }
        const uint16_t before = RainRandomState.state;
        DrawMessage(target_);
        EXPECT_EQ(RainRandomState.state, Stepped(before, 72 * 54)) << round;
    }
    // An unseeded generator seeds itself and still takes exactly one number per cell.
    RainRandomState = RandomRegister{};
    DrawMessage(target_);
    EXPECT_TRUE(RainRandomState.seeded);
}

TEST_F(MessagesTest, TheCanvasIsMadeOnceAndFreedSafely) {
    HDC first = Messages.canvas;
    ASSERT_NE(first, nullptr);
    CreateMessageCanvas();
    EXPECT_EQ(Messages.canvas, first);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(Messages.canvasBitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, kCanvasWidth);
    EXPECT_EQ(info.bmHeight, kCanvasHeight);
    DestroyMessageCanvas();
    DestroyMessageCanvas();
    EXPECT_EQ(Messages.canvas, nullptr);
    // Without a canvas a render leaves an empty shape.
    RenderMessage("SEA", 12);
    EXPECT_EQ(InkCells(), 0);
    CreateMessageCanvas();
}

}  // namespace
