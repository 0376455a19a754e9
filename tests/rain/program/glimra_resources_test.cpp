// glimra's resources as the program holds them: the glyph sheet (geometry, colours, the same 26
// shapes in every band, bands growing brighter, a pale highlight band), the invisible cursor, the
// icon and the product name.
#include <gtest/gtest.h>
#include <winapi.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "rain/program/glimra.h"
#include "rain/rain_draw.h"

namespace {

namespace hl = platform::headless;

// Side of a square glyph tile in pixels. Tile (glyph, band) has its top-left pixel at (glyph * 14,
// band * 14), which makes the sheet 26 * 14 = 364 wide and 5 * 14 = 70 high.
constexpr int kTile = 14;

// Header and colours are copies, while bits points into the loaded resource and is not freed here.
// Without the resource bits stays null and colours is empty, so a test must check one of them
// before it calls At or Colour.
struct Sheet {
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> colours;
    const uint8_t* bits = nullptr;  // bottom-up rows
    int stride = 0;

    // The colour index at (x, y), y from the top.
    int At(int x, int y) const {
        // Row 0 from the top is stored last: with a height of 70, y = 0 reads stored row 69. A
        // pixel is one byte, so x is also the byte offset in the row.
        return bits[static_cast<size_t>(header.biHeight - 1 - y) * stride + x];
    }
    const RGBQUAD& Colour(int x, int y) const { return colours[static_cast<size_t>(At(x, y))]; }
};

Sheet LoadSheet() {
    Sheet sheet;
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kGlyphSheetResource), RT_BITMAP);
    EXPECT_NE(found, nullptr);
    // EXPECT_NE records the failure but does not leave the function, so this return keeps the null
    // resource from being read.
    if (!found) return sheet;
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    std::memcpy(&sheet.header, data, sizeof sheet.header);
    // In a bitmap header of 8 bits per pixel, a biClrUsed of 0 means the full 256 colours.
    const int count = sheet.header.biClrUsed ? static_cast<int>(sheet.header.biClrUsed) : 256;
    const auto* table = reinterpret_cast<const RGBQUAD*>(data + sheet.header.biSize);
    sheet.colours.assign(table, table + count);
    // The pixels follow the colour table directly: with a 40-byte header and 256 colours they
    // start at 40 + 256 * 4 = 1064.
    sheet.bits = data + sheet.header.biSize + count * sizeof(RGBQUAD);
    // Bitmap rows are padded to a multiple of 4 bytes. For 364 pixels, (2912 + 31) / 32 * 4 = 364,
    // so there is no padding; 365 pixels would give 368.
    sheet.stride = (sheet.header.biWidth * 8 + 31) / 32 * 4;
    return sheet;
}

TEST(GlimraResources, TheGlyphSheetIs26GlyphsByFiveBandsOf14By14In256Colours) {
    const Sheet sheet = LoadSheet();
    EXPECT_EQ(sheet.header.biWidth, 364);
    EXPECT_EQ(sheet.header.biHeight, 70);
    EXPECT_EQ(sheet.header.biBitCount, 8);
    EXPECT_EQ(sheet.header.biCompression, static_cast<DWORD>(BI_RGB));
    // An ASSERT, because the checks below index the colours and need them to be there.
    ASSERT_EQ(sheet.colours.size(), 256u);
    EXPECT_EQ(sheet.colours[0].rgbRed | sheet.colours[0].rgbGreen | sheet.colours[0].rgbBlue, 0);
    // Shades of green: green leads every colour but black.
    for (size_t i = 1; i < sheet.colours.size(); ++i) {
        EXPECT_GE(sheet.colours[i].rgbGreen, sheet.colours[i].rgbRed) << i;
        EXPECT_GE(sheet.colours[i].rgbGreen, sheet.colours[i].rgbBlue) << i;
    }
}

TEST(GlimraResources, EveryBandHoldsTheSameDistinctShapesBrighterBandByBand) {
    const Sheet sheet = LoadSheet();
    ASSERT_NE(sheet.bits, nullptr);
    std::set<std::string> shapes;
    for (int glyph = 0; glyph < 26; ++glyph) {
        // A stroke pixel: the brightest of its tile in band 3.
        auto shapeOf = [&](int band) {
            int brightest = 0;
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    brightest = std::max<int>(
                        brightest, sheet.Colour(glyph * kTile + x, band * kTile + y).rgbGreen);
            std::string shape;
            // Turns the tile into 196 characters, marking pixels with at least 70% of the tile's
            // own peak green. Measuring against that peak lets a dim and a bright band give the
            // same text: a peak of 200 marks from 140 up, a peak of 100 from 70 up.
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    shape += sheet.Colour(glyph * kTile + x, band * kTile + y).rgbGreen * 10 >=
                                     brightest * 7
                                 ? '#'
                                 : '.';
            return std::make_pair(shape, brightest);
        };
        const auto [shape, brightest] = shapeOf(3);
        // Guards against a blank or nearly blank tile, which could still match itself in every
        // band.
        EXPECT_GE(std::count(shape.begin(), shape.end(), '#'), 10) << glyph;
        shapes.insert(shape);
        // Starting from 0 holds band 0 to a peak above 20 as well. An all-black tile, whose pixels
        // would all count as strokes, fails there.
        int previous = 0;
        for (int band = 0; band < 4; ++band) {
            const auto [bandShape, bandBrightest] = shapeOf(band);
            EXPECT_EQ(bandShape, shape) << glyph << " band " << band;
            EXPECT_GT(bandBrightest, previous + 20) << glyph << " band " << band;
            previous = bandBrightest;
        }
        // The highlight band: the same shape in a pale green, lighter than the brightest body.
        const auto [paleShape, paleBrightest] = shapeOf(4);
        EXPECT_EQ(paleShape, shape) << glyph;
        // Green may equal that of band 3, so it can't prove the band pale. A high red can, since
        // it moves the colour towards white.
        int paleRed = 0;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
                paleRed =
                    std::max<int>(paleRed, sheet.Colour(glyph * kTile + x, 4 * kTile + y).rgbRed);
        EXPECT_GE(paleBrightest, previous) << glyph;
        EXPECT_GT(paleRed, 150) << glyph;
    }
    // The set drops duplicates, so 26 entries mean that no two glyphs share a shape.
    EXPECT_EQ(shapes.size(), 26u);
}

TEST(GlimraResources, TheCursorIsInvisibleWithItsHotSpotAtTheCorner) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kInvisibleCursor), RT_GROUP_CURSOR);
    ASSERT_NE(found, nullptr);
    // The bytes are read in the layout of a .cur file: little-endian words for type and count,
    // then the first image's entry at byte 6, with width and height in one byte each.
    const auto* file = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    EXPECT_EQ(file[2] | file[3] << 8, 2);  // a cursor
    EXPECT_EQ(file[4] | file[5] << 8, 1);  // one image
    EXPECT_EQ(file[6], 32);
    EXPECT_EQ(file[7], 32);
    EXPECT_EQ(file[10] | file[11] << 8, 0);  // hot spot x
    EXPECT_EQ(file[12] | file[13] << 8, 0);  // hot spot y

    hl::Start({.width = 64, .height = 64});
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kInvisibleCursor));
    ASSERT_NE(cursor, nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, 40};
    // A colour that is neither black nor white, so that pixels painted black, painted white or
    // inverted would all differ from it.
    HBRUSH fill = CreateSolidBrush(RGB(10, 200, 30));
    FillRect(dc, &all, fill);
    // At (4, 4) the 32 x 32 image covers pixels 4 to 35, so it lies wholly inside the 40 x 40
    // bitmap with a border around it.
    DrawIcon(dc, 4, 4, cursor);
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) changed += GetPixel(dc, x, y) != RGB(10, 200, 30);
    EXPECT_EQ(changed, 0);
    // GDI does not delete a bitmap properly while it is selected into a context, so the old one
    // goes back first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteObject(fill);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    hl::Stop();
}

TEST(GlimraResources, TheIconShowsSomeRainAndTheProductNameIsString1) {
    hl::Start({.width = 64, .height = 64});
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIcon));
    ASSERT_NE(icon, nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    DrawIcon(dc, 0, 0, icon);
    int green = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // Needs green above red, so white and grey pixels don't count however bright they are.
            green += GetGValue(c) > 100 && GetGValue(c) > GetRValue(c);
        }
    EXPECT_GT(green, 40);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    char name[64] = "";
    // LoadStringA returns the length without the terminating NUL: 6 + 1 + 6 + 1 + 5 = 19.
    EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), kProductNameString, name, sizeof name), 19);
    EXPECT_STREQ(name, "Glimra Screen Saver");
    hl::Stop();
}

}  // namespace
