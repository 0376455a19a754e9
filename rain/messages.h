// The coded messages: the list the user keeps, rendered one at a time into a mask of one pixel
// per rain cell, then revealed cell by cell as flickering highlight glyphs over the rain.
#pragma once

#include <cstdint>

#include <winapi.h>

constexpr int kMaskSize = 256;
constexpr int kCanvasWidth = 256;
constexpr int kCanvasHeight = 768;

// Two planes indexed column x 256 + row. The shape plane is written only through ClearShape,
// RenderMessage and ScanMessageCanvas (the overlay keeps track of where its ink lies).
struct MessageMaskPlanes {
    uint8_t shape[kMaskSize * kMaskSize];   // 1 where the rendered text has ink
    uint8_t reveal[kMaskSize * kMaskSize];  // non-zero where the cell has been revealed
};
extern MessageMaskPlanes MessageMask;

// The schedule's and the canvas's state for the whole run. The message list itself is
// RainSettings.messages / RainSettings.messageCount (settings_store.h).
struct MessageState {
    int currentMessage = -1;
    int messageClock = 0;
    bool clockStarted = false;
    HDC canvas = nullptr;
    HBITMAP canvasBitmap = nullptr;
    HGDIOBJ canvasPrevious = nullptr;
    // Told of every message glyph the overlay draws, after the copy (the tracer lists them).
    void (*cellDrawn)(int column, int row, int glyph) = nullptr;
};
extern MessageState Messages;

// Puts the schedule, the planes and SparkRandom's state back to a fresh start (tests, tools).
void ResetMessageState();

// The 256 x 768 memory canvas the messages are rendered on.
void CreateMessageCanvas();
void DestroyMessageCanvas();

// The second generator, with RainRandom's rule and its own state, seeded from the tick count on
// its first call unless SeedSparkRandom ran.
int SparkRandom();
void SeedSparkRandom(uint16_t state);

void ClearShape();
void ClearReveal();
// Renders text at the given point size with the settings' face and weight into shape.
void RenderMessage(const char* text, int pointSize);
// The font RenderMessage draws with: the point size as a character height on the screen, the
// settings' face, bold or normal weight, antialiased. The caller deletes it.
HFONT CreateMessageFont(int pointSize);
// Reads the canvas's first `height` pixel rows into shape, one pixel per cell, each run of blank
// rows between ink rows collapsed to one blank mask row (RenderMessage's second half).
void ScanMessageCanvas(int height);
void SparkleMessage(int count);
void DrawMessage(HDC dc);
// The per-frame overlay, drawn after the columns (RainDraw.overlay).
void AdvanceMessages(HDC dc);
