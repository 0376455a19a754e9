// The drawing layer's surfaces and state: three offscreen surfaces of the scene size (the front
// surface, which stands for the window, the composite surface, which holds the scene as shown, and
// the background surface, the scene without actors), the current source and target surface, the
// clip rectangle, the colour model and the copy that moves pixels between surfaces and onto the
// window.
//
// All coordinates are scene coordinates (640 x 480, origin top left). Colours are colour values:
// one byte whose low four bits pick an entry of the current colour table.
#pragma once

#include <winapi.h>

#include <cstdint>

constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;

enum class Surface : int16_t { None = -1, Front = 0, Composite = 1, Background = 2 };

// Surface numbers of the frame scripts' copy instruction: 0 front, 2 background, anything else the
// composite surface.
Surface SurfaceFromScriptNumber(int number);

// Clip rectangle: inclusive bounds, and whether clipping is on.
struct ClipRectangle {
    int16_t left = 0, top = 0, right = kSceneWidth - 1, bottom = kSceneHeight - 1;
    bool on = false;
};

struct ColorPair {
    uint8_t foreground = 0;  // pens, lines, pixels, outlines
    uint8_t background = 0;  // fills
};

// One entry of a colour table, 8 bits per component.
struct ColorEntry {
    uint8_t red = 0, green = 0, blue = 0;
};

// ---- Process-wide drawing state ---------------------------------------------------------------

struct DrawState {
    Surface source = Surface::Front;      // source of CopyRect and of region saves
    Surface target = Surface::Composite;  // destination of every primitive and of CopyRect
    ClipRectangle clip;
    ColorPair colors;
    bool fill = true;               // rectangles are filled (on after set-up)
    uint8_t textColor = 0;          // colour value of text
    bool permanentDrawing = false;  // frame-script drawings are not erased at frame end
    bool fullRefresh = false;       // a frame script asked for the whole scene at page end
};
extern DrawState Draw;

// Returns the whole drawing layer to its state at process start: frees what it holds (the
// surfaces, the update pool, the palettes, the tiled picture, the dialog font), forgets the window,
// its size and the present DC and observer, and gives Draw and every other field its start value.
// For tests and tools; nothing of the other layers is touched (sheets belong to their callers).
void ResetDrawState();

// ---- Surfaces ---------------------------------------------------------------------------------

// Mode 0 or 2 (the 16-colour mode); anything else fails. Creates the three surfaces, resets the
// drawing state and clears the surfaces to colour 0. Returns with Draw.source = Draw.target =
// front.
bool SurfacesOpen(int mode);
void SurfacesClose();
bool SurfacesAreOpen();

// The memory DC and bitmap of a surface (null when closed), for tests, tools and the frame.
HDC SurfaceDC(Surface surface);
HBITMAP SurfaceBitmap(Surface surface);

// The window the scene is shown on (PresentRect takes a window DC of it) and its client size,
// stored by the frame on every resize. The scene is centred once both dimensions are non-zero.
void SurfacesSetDrawWindow(HWND window);
HWND SurfacesDrawWindow();
void SurfacesSetWindowSize(int width, int height);
// Where scene point (0, 0) lands in the window.
POINT ScenePresentOffset();
// Tests and tools: when set, PresentRect draws into this DC (as if it were the window's client
// area) instead of asking the draw window for one. Null restores the window.
void SurfacesSetPresentDC(HDC dc);
// Sprites and copies between surfaces work on the surfaces' pixels directly when the surfaces
// allow it (on by default); off, everything goes through raster operations. For tests and
// measurements: both ways give the same pixels.
void SurfacesSetDirectAccess(bool on);
bool SurfacesDirectAccess();
// Tests: called with every rectangle PresentRect shows (in scene coordinates). Null for none.
using PresentObserver = void (*)(int x, int y, int w, int h);
void SurfacesSetPresentObserver(PresentObserver observer);

// ---- Colours ----------------------------------------------------------------------------------

// The current colour table: the built-in 16 colours until a palette is applied (palette.h).
const ColorEntry* CurrentColorTable();
// The colour of a colour value: entry (value mod 16) of the current colour table.
COLORREF ColorRGB(uint8_t value);
// A brush for fills: solid below 16; from 16 on an 8 x 8 checkerboard of the two nibbles (even rows
// start with the high nibble, odd rows with the low one), aligned to the surface origin. The caller
// deletes it.
HBRUSH FillBrush(uint8_t value);

// ---- Copies and clipping ----------------------------------------------------------------------

// Copies (x, y, w, h) from Draw.source to Draw.target, widened to whole 8-pixel columns. Nothing
// for the same surface or an empty rectangle. A copy to the front surface changes nothing there:
// the source rectangle is shown on the window instead.
void CopyRect(int x, int y, int w, int h);
// Shows a scene rectangle of Draw.source on the window; nothing unless Draw.target is the front
// surface.
void PresentRect(int x, int y, int w, int h);
// Installs Draw.clip (on) or the whole scene (off) as the clip region of all three surfaces.
void SetClip(bool on);
