#include "rain/messages.h"

#include <array>
#include <cstring>

#include "rain/rain_columns.h"
#include "rain/rain_draw.h"
#include "rain/rain_random.h"
#include "rain/settings_store.h"

MessageMaskPlanes MessageMask;
MessageState Messages;

namespace {

RandomRegister SparkRandomState;

// A pixel is ink when its colour, read as the number 0x00BBGGRR, is below this: for the grey
// edges of antialiased black-on-white text, a grey level below 96.
constexpr COLORREF kInkLimit = 0x606060;

// The canvas keeps what the slots keep: 63 characters at most (longer texts are cut).
constexpr int kLongestMessage = kMessageSlot - 1;

// ---- skipping random numbers ------------------------------------------------------------------
// The overlay draws one RainRandom number per visible cell, whether or not the cell shows a
// message glyph: on a large screen that is tens of thousands of draws a frame, most of them for
// cells that draw nothing. The register's step is linear over bits, so any number of steps is a
// linear map, held here as two byte-indexed tables for each power of two: a run of k unused
// draws then costs two lookups per set bit of k instead of k steps.

uint16_t Step(uint16_t state) {
    return (state & 1) ? static_cast<uint16_t>((state >> 1) ^ 0xB400)
                       : static_cast<uint16_t>(state >> 1);
}

struct JumpTables {
    // jump[p][0][low byte] ^ jump[p][1][high byte]: the state 2^p steps on.
    std::array<std::array<std::array<uint16_t, 256>, 2>, 16> jump{};
    JumpTables() {
        for (int half = 0; half < 2; ++half)
            for (int byte = 0; byte < 256; ++byte)
                jump[0][half][byte] = Step(static_cast<uint16_t>(byte << (8 * half)));
        for (int p = 1; p < 16; ++p)
            for (int half = 0; half < 2; ++half)
                for (int byte = 0; byte < 256; ++byte) {
                    const uint16_t once = jump[p - 1][half][byte];
                    jump[p][half][byte] =
                        jump[p - 1][0][once & 0xFF] ^ jump[p - 1][1][once >> 8];
                }
    }
    uint16_t Skip(uint16_t state, uint32_t steps) const {
        // The register has period 65535 (and 0 stays 0), so steps count modulo the period.
        steps %= 65535u;
        for (int p = 0; steps != 0; ++p, steps >>= 1)
            if (steps & 1) state = jump[p][0][state & 0xFF] ^ jump[p][1][state >> 8];
        return state;
    }
};

const JumpTables& Jumps() {
    static const JumpTables tables;
    return tables;
}

// Per mask column, the first and one past the last row that the rendered text inks, so that
// the overlay steps one by one only through rows that can show a glyph. The shape plane is
// written only by ClearShape and the canvas scan, which keep these up to date.
struct InkSpan {
    int16_t first = 0, end = 0;
};
std::array<InkSpan, kMaskSize> inkSpans{};
bool anyInk = false;

void NoteInk(int column, int row) {
    InkSpan& span = inkSpans[static_cast<size_t>(column)];
    if (span.first == span.end) {
        span.first = static_cast<int16_t>(row);
        span.end = static_cast<int16_t>(row + 1);
    } else {
        if (row < span.first) span.first = static_cast<int16_t>(row);
        if (row + 1 > span.end) span.end = static_cast<int16_t>(row + 1);
    }
    anyInk = true;
}

// The number of cells each frame of the reveal lights: 250 at speed 50, 639 at 150, 2949 at 500.
int SparkleCount(int speed) {
    const int32_t scaled = ((speed - 50) * 65536) / 500 + 65536;
    return static_cast<int>((scaled * 3 * speed) >> 16) + 100;
}

}  // namespace

void ResetMessageState() {
    Messages.currentMessage = -1;
    Messages.messageClock = 0;
    Messages.clockStarted = false;
    ClearShape();
    ClearReveal();
    SparkRandomState = RandomRegister{};
}

void CreateMessageCanvas() {
    if (Messages.canvas) return;
    HDC screen = GetDC(nullptr);
    Messages.canvas = CreateCompatibleDC(screen);
    Messages.canvasBitmap = CreateCompatibleBitmap(screen, kCanvasWidth, kCanvasHeight);
    Messages.canvasPrevious = SelectObject(Messages.canvas, Messages.canvasBitmap);
    ReleaseDC(nullptr, screen);
}

void DestroyMessageCanvas() {
    if (!Messages.canvas) return;
    SelectObject(Messages.canvas, Messages.canvasPrevious);
    DeleteObject(Messages.canvasBitmap);
    DeleteDC(Messages.canvas);
    Messages.canvas = nullptr;
    Messages.canvasBitmap = nullptr;
    Messages.canvasPrevious = nullptr;
}

int SparkRandom() {
    return NextRandom(&SparkRandomState);
}

void SeedSparkRandom(uint16_t state) {
    SparkRandomState.state = state;
    SparkRandomState.seeded = true;
}

void ClearShape() {
    std::memset(MessageMask.shape, 0, sizeof MessageMask.shape);
    inkSpans.fill(InkSpan{});
    anyInk = false;
}

void ClearReveal() {
    std::memset(MessageMask.reveal, 0, sizeof MessageMask.reveal);
}

HFONT CreateMessageFont(int pointSize) {
    HDC screen = GetDC(nullptr);
    // A negative height asks for that character height (the em), not the cell height.
    const int height = -MulDiv(pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontA(height, 0, 0, 0, RainSettings.fontBold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                       FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, RainSettings.fontName);
}

void ScanMessageCanvas(int height) {
    // Each pixel row with ink becomes one mask row and each run of blank rows between ink rows
    // one blank mask row, so the letters keep their shapes while the line spacing shrinks; the
    // first ink row keeps its distance from the top.
    ClearShape();
    HDC canvas = Messages.canvas;
    if (!canvas) return;
    const int rows = height < kCanvasHeight ? height : kCanvasHeight;
    const int columns = Rain.visibleColumns < kCanvasWidth ? Rain.visibleColumns : kCanvasWidth;
    int outRow = 0;
    bool previousBlank = true;
    bool inkSeen = false;
    for (int y = 0; y < rows; ++y) {
        bool rowBlank = true;
        for (int x = 0; x < columns; ++x) {
            const bool ink = GetPixel(canvas, x, y) < kInkLimit;
            if (!ink) continue;  // the plane is clear already
            if (!inkSeen) {
                outRow = y;
                inkSeen = true;
            }
            rowBlank = false;
            // Long texts in a large font can run past the planes' last row.
            if (outRow < kMaskSize) {
                MessageMask.shape[x * kMaskSize + outRow] = 1;
                NoteInk(x, outRow);
            }
        }
        if (!rowBlank || !previousBlank) ++outRow;
        previousBlank = rowBlank;
    }
}

void RenderMessage(const char* text, int pointSize) {
    ClearShape();
    HDC canvas = Messages.canvas;
    if (!canvas || !text) return;
    HFONT font = CreateMessageFont(pointSize);
    HGDIOBJ previousFont = SelectObject(canvas, font);
    RECT area{0, 0, Rain.visibleColumns, kCanvasHeight};
    FillRect(canvas, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Word-broken text starts at the top whatever the vertical flag says.
    const int length = static_cast<int>(strnlen(text, kLongestMessage));
    const int drawn =
        DrawTextA(canvas, text, length, &area, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    ScanMessageCanvas(drawn);
    SelectObject(canvas, previousFont);
    DeleteObject(font);
}

void SparkleMessage(int count) {
    for (int i = 0; i < count; ++i) MessageMask.reveal[SparkRandom()] = 1;
}

void DrawMessage(HDC dc) {
    const int columns = Rain.visibleColumns, rows = Rain.visibleRows;
    if (columns <= 0 || rows <= 0) return;
    // Every visible cell draws one number, whether or not it shows a glyph. An unseeded
    // generator takes its seed as its first draw would.
    if (!RainRandomState.seeded) {
        RainRandomState.state = static_cast<uint16_t>(GetTickCount() & 0xFFFF);
        RainRandomState.seeded = true;
    }
    const JumpTables& jumps = Jumps();
    uint16_t state = RainRandomState.state;
    uint32_t pending = 0;  // draws owed to the register, taken in one skip
    const int maskColumns = anyInk ? (columns < kMaskSize ? columns : kMaskSize) : 0;
    for (int i = 0; i < maskColumns; ++i) {
        const InkSpan span = inkSpans[static_cast<size_t>(i)];
        const int first = span.first, end = span.end < rows ? span.end : rows;
        if (first >= end) {
            pending += static_cast<uint32_t>(rows);
            continue;
        }
        state = jumps.Skip(state, pending + static_cast<uint32_t>(first));
        const uint8_t* shape = MessageMask.shape + i * kMaskSize;
        const uint8_t* reveal = MessageMask.reveal + i * kMaskSize;
        for (int j = first; j < end; ++j) {
            state = Step(state);
            if (shape[j] != 1 || reveal[j] == 0) continue;
            const int glyph = state % kGlyphCount;
            BitBlt(dc, i * cellWidth, j * cellHeight, cellWidth, cellHeight,
                   RainDraw.glyphSurface, glyph * cellWidth, kHighlightBand * cellHeight,
                   SRCCOPY);
            if (Messages.cellDrawn) Messages.cellDrawn(i, j, glyph);
        }
        pending = static_cast<uint32_t>(rows - end);
    }
    // The columns past the planes (or all of them, when there is no ink) only draw numbers.
    pending += static_cast<uint32_t>(columns - maskColumns) * static_cast<uint32_t>(rows);
    RainRandomState.state = jumps.Skip(state, pending);
}

void AdvanceMessages(HDC dc) {
    const int count = RainSettings.messageCount;
    if (count <= 0) return;
    const int speed = RainSettings.messageSpeed;
    const int period = 550 - speed;
    const int half = period / 2;
    if (!Messages.clockStarted) {
        Messages.messageClock = half;
        Messages.clockStarted = true;
    }
    const int old = Messages.messageClock++;
    if (old == half) ClearReveal();
    if (Messages.messageClock == period) {
        if (RainSettings.randomize) {
            Messages.currentMessage = RainRandom() % count;
        } else if (++Messages.currentMessage >= count) {
            Messages.currentMessage = 0;
        }
        RenderMessage(RainSettings.messages[Messages.currentMessage], RainSettings.fontSize);
        Messages.messageClock = 0;
    }
    if (Messages.messageClock < half) SparkleMessage(SparkleCount(speed));
    DrawMessage(dc);
}
