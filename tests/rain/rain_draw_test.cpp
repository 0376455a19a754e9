// Painting the rain into a memory context from a small glyph sheet drawn here, checked pixel by
// pixel on a few cells.
#include "rain/rain_draw.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>
#include <vector>

#include "platform/resources.h"
#include "rain/rain_columns.h"
#include "rain/rain_random.h"

namespace {

constexpr int kSheetWidth = 26 * 14, kSheetHeight = 5 * 14;

// Colour index of a sheet pixel: each tile has its own index (1 + band x 26 + glyph) and a
// marker index 200 + band in its top-left pixel, so that a copy from the wrong tile, an upside
// down sheet or a shifted copy all show.
int SheetIndex(int x, int y) {
    const int glyph = x / 14, band = y / 14;
    if (x % 14 == 0 && y % 14 == 0) return 200 + band;
    return 1 + band * 26 + glyph;
}
COLORREF IndexColour(int index) {
    return RGB(index, (index * 7) & 0xFF, 255 - index);
}

// The bitmap resource as the program holds it: header, 256 colours, bottom-up 8-bit rows.
std::vector<unsigned char> MakeSheet() {
    std::vector<unsigned char> data(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) +
                                    size_t(kSheetWidth) * kSheetHeight);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = kSheetWidth;
    header.biHeight = kSheetHeight;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    std::memcpy(data.data(), &header, sizeof header);
    auto* table = reinterpret_cast<RGBQUAD*>(data.data() + sizeof header);
    for (int i = 0; i < 256; ++i) {
        const COLORREF colour = i == 0 ? 0 : IndexColour(i);
        table[i] = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    }
    unsigned char* bits = data.data() + sizeof header + 256 * sizeof(RGBQUAD);
    for (int y = 0; y < kSheetHeight; ++y)
        for (int x = 0; x < kSheetWidth; ++x)
            bits[size_t(kSheetHeight - 1 - y) * kSheetWidth + size_t(x)] =
                static_cast<unsigned char>(SheetIndex(x, y));
    return data;
}

const std::vector<unsigned char>& Sheet() {
    static const std::vector<unsigned char> sheet = MakeSheet();
    return sheet;
}

void RegisterSheet() {
    static const platform::ResourceEntry entry{{2, nullptr},
                                               {kGlyphSheetResource, nullptr},
                                               Sheet().data(),
                                               static_cast<uint32_t>(Sheet().size())};
    static const platform::ResourceTable table{"rain_draw_test", &entry, 1, nullptr, 0};
    platform::RegisterResourceTable(&table);
}

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HDC glyphs = nullptr;
    HGDIOBJ oldGlyphs = nullptr;
    Canvas(int width, int height) {
        RegisterSheet();
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(width, height, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        // Grey everywhere, so that a black fill shows.
        RECT all{0, 0, width, height};
        HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
        FillRect(dc, &all, grey);
        DeleteObject(grey);
        glyphs = CreateCompatibleDC(dc);
        LoadGlyphSheet(dc);
        oldGlyphs = SelectObject(glyphs, RainDraw.glyphBitmap);
        RainDraw.glyphSurface = glyphs;
    }
    ~Canvas() {
        SelectObject(glyphs, oldGlyphs);
        DeleteDC(glyphs);
        DeleteObject(RainDraw.glyphBitmap);
        DeleteObject(RainDraw.palette);
        RainDraw = RainDrawState{};
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Every pixel of cell (column, row) against tile (glyph, band), or black when band < 0.
void ExpectCell(HDC dc, int column, int row, int glyph, int band) {
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            const COLORREF want =
                band < 0 ? RGB(0, 0, 0) : IndexColour(SheetIndex(glyph * 14 + x, band * 14 + y));
            ASSERT_EQ(GetPixel(dc, column * 14 + x, row * 14 + y), want)
                << "cell " << column << "," << row << " pixel " << x << "," << y;
        }
}

TEST(RainDraw, GlyphSheetPaletteAndBitmap) {
    Canvas canvas(42, 42);
    ASSERT_NE(RainDraw.palette, nullptr);
    ASSERT_NE(RainDraw.glyphBitmap, nullptr);
    PALETTEENTRY entries[256]{};
    ASSERT_EQ(GetPaletteEntries(RainDraw.palette, 0, 256, entries), 256u);
    EXPECT_EQ(RGB(entries[203].peRed, entries[203].peGreen, entries[203].peBlue), IndexColour(203));
    BITMAP info{};
    GetObjectA(RainDraw.glyphBitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, kSheetWidth);
    EXPECT_EQ(info.bmHeight, kSheetHeight);
}

TEST(RainDraw, CellsCopyTheirTileOrFillBlack) {
    Canvas canvas(56, 56);
    SeedRainRandom(5);
    ResetRainGrid(4, 5, 32);
    InitRainColumns();
    ResizeRain(56, 56);
    RainColumn& column = Rain.columns[1];
    column.highlightRow = 2;  // bands on rows 2, 3, 10, 11
    column.cells[0] = 96 + 25;
    column.cells[1] = 32 + 7;
    column.cells[2] = 64 + 3;
    column.cells[3] = -40;
    struct Case {
        int row, glyph, band;
    } cases[] = {{0, 25, 3}, {1, 7, 1}, {2, 3, 4}, {3, 0, -1}};
    SetBkColor(canvas.dc, RGB(0, 0, 0));  // as a frame sets it before its cells
    for (const Case& c : cases) DrawCell(canvas.dc, 1, c.row);
    for (const Case& c : cases) ExpectCell(canvas.dc, 1, c.row, c.glyph, c.band);
    // Nothing outside the cells was touched.
    EXPECT_EQ(GetPixel(canvas.dc, 13, 0), RGB(90, 90, 90));
    EXPECT_EQ(GetPixel(canvas.dc, 28, 0), RGB(90, 90, 90));
}

TEST(RainDraw, FramePaintsExactlyTheCellsTheGridReports) {
    // Five frames of rain from seed 0 on a 42 x 168 screen (2 x 12 stepped cells): the
    // fifth frame paints a glyph-0 level-3 tile at row 0 and black at rows 4 to 7.
    Canvas canvas(42, 168);
    SeedRainRandom(0);
    ResetRainGrid(3, 13, 32);
    InitRainColumns();
    ResizeRain(42, 168);
    static int overlays = 0;
    overlays = 0;
    RainDraw.overlay = [](HDC) { ++overlays; };
    for (int frame = 0; frame < 5; ++frame) DrawFrameInto(canvas.dc);
    EXPECT_EQ(overlays, 5);
    for (int column = 0; column < 2; ++column) {
        ExpectCell(canvas.dc, column, 0, 0, 3);
        for (int row = 4; row < 8; ++row) ExpectCell(canvas.dc, column, row, 0, -1);
    }
    // The third column is never stepped: the grey stays.
    EXPECT_EQ(GetPixel(canvas.dc, 2 * 14 + 3, 3), RGB(90, 90, 90));
    // Rows 2, 3 were painted black in frames 2 and 3 but row 1 only before: black as well.
    ExpectCell(canvas.dc, 0, 1, 0, -1);
}

}  // namespace
