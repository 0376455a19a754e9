// Draws glimra's resources: the glyph sheet (26 glyphs of 14 x 14 pixels in four green
// brightness bands and a pale highlight band, one 364 x 70 bitmap of 8 bits per pixel), the
// invisible cursor (32 x 32, every pixel transparent, hot spot 0, 0) and the program icon (a
// little rain). Usage: make_glyphs <folder>; writes glimra_glyphs.bmp, glimra_invisible.cur and
// glimra.ico there. The same program always writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "content/glyphs/glyph_shapes.h"

namespace {

constexpr int kTile = 14;
constexpr int kBands = 5;
constexpr int kSheetWidth = glyphs::kShapeCount * kTile;  // 364
constexpr int kSheetHeight = kBands * kTile;              // 70
constexpr int kHighlightBand = 4;
// The body ramp takes indices 1 to 199, the highlight ramp 200 to 255.
constexpr int kBodyTop = 199;
constexpr int kHighlightFirst = 200;
// The brightness of a stroke in bands 0 to 3.
constexpr double kBandLevel[4] = {0.30, 0.50, 0.72, 1.0};
// Where the 9 x 12 shape sits in its tile.
constexpr int kShapeLeft = 2;
constexpr int kShapeTop = 1;

struct Colour {
    uint8_t red, green, blue;
};

std::vector<Colour> MakePalette() {
    std::vector<Colour> palette(256, Colour{0, 0, 0});
    for (int i = 1; i <= kBodyTop; ++i) {
        const double t = static_cast<double>(i) / kBodyTop;
        palette[i] = Colour{static_cast<uint8_t>(std::lround(70 * t * t * t)),
                            static_cast<uint8_t>(std::lround(255 * t)),
                            static_cast<uint8_t>(std::lround(60 * t * t))};
    }
    for (int i = kHighlightFirst; i < 256; ++i) {
        const double u = static_cast<double>(i - kHighlightFirst) / (255 - kHighlightFirst);
        auto mix = [u](double from, double to) {
            return static_cast<uint8_t>(std::lround(from + (to - from) * u));
        };
        palette[i] = Colour{mix(20, 215), mix(90, 255), mix(30, 220)};
    }
    return palette;
}

bool Ink(const glyphs::Shape& shape, int x, int y) {
    if (x < 0 || y < 0 || x >= glyphs::kShapeWidth || y >= glyphs::kShapeHeight) return false;
    return shape[static_cast<size_t>(y)][x] == '#';
}

// The glyph's shape: the digits mirrored left to right, then the signs.
bool GlyphInk(int glyph, int x, int y) {
    if (glyph < 10) return Ink(glyphs::kDigits[glyph], glyphs::kShapeWidth - 1 - x, y);
    return Ink(glyphs::kSigns[glyph - 10], x, y);
}

// How much light a pixel of the tile gets: 1 on a stroke, a faint glow beside one, 0 elsewhere.
double Light(int glyph, int tileX, int tileY) {
    const int x = tileX - kShapeLeft, y = tileY - kShapeTop;
    if (GlyphInk(glyph, x, y)) return 1.0;
    double glow = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && GlyphInk(glyph, x + dx, y + dy))
                glow = std::max(glow, dx && dy ? 0.12 : 0.24);
    return glow;
}

uint8_t PixelIndex(int band, int glyph, int tileX, int tileY) {
    const double light = Light(glyph, tileX, tileY);
    if (light <= 0) return 0;
    if (band == kHighlightBand)
        return static_cast<uint8_t>(kHighlightFirst + std::lround((255 - kHighlightFirst) * light));
    // Strokes grow a little brighter towards their foot, as the falling head does.
    const double shade = 0.86 + 0.14 * tileY / (kTile - 1);
    const long index = std::lround(kBodyTop * kBandLevel[band] * light * shade);
    return static_cast<uint8_t>(std::max(1L, std::min<long>(kBodyTop, index)));
}

std::vector<uint8_t> MakeSheet() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSheetWidth) * kSheetHeight, 0);
    for (int band = 0; band < kBands; ++band)
        for (int glyph = 0; glyph < glyphs::kShapeCount; ++glyph)
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    pixels[static_cast<size_t>(band * kTile + y) * kSheetWidth + glyph * kTile +
                           x] = PixelIndex(band, glyph, x, y);
    return pixels;
}

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A BITMAPINFOHEADER; height is the stored height (twice the picture's for icons and cursors).
void PutInfoHeader(std::string& out, int width, int height, int bitCount, uint32_t imageBytes,
                   uint32_t coloursUsed) {
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bitCount));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, coloursUsed);
    Put32(out, 0);
}

void PutPalette(std::string& out, const std::vector<Colour>& palette) {
    for (const Colour& c : palette) {
        out += static_cast<char>(c.blue);
        out += static_cast<char>(c.green);
        out += static_cast<char>(c.red);
        out += '\0';
    }
}

// Rows of 8-bit pixels, bottom row first, each padded to 4 bytes.
void PutRowsBottomUp(std::string& out, const std::vector<uint8_t>& pixels, int width, int height) {
    const int stride = (width + 3) / 4 * 4;
    for (int y = height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<size_t>(y) * width,
                   static_cast<size_t>(width));
        out.append(static_cast<size_t>(stride - width), '\0');
    }
}

std::string SheetFile(const std::vector<Colour>& palette) {
    const std::vector<uint8_t> pixels = MakeSheet();
    const uint32_t imageBytes = static_cast<uint32_t>((kSheetWidth + 3) / 4 * 4 * kSheetHeight);
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string out = "BM";
    Put32(out, offset + imageBytes);
    Put32(out, 0);
    Put32(out, offset);
    PutInfoHeader(out, kSheetWidth, kSheetHeight, 8, imageBytes, 256);
    PutPalette(out, palette);
    PutRowsBottomUp(out, pixels, kSheetWidth, kSheetHeight);
    return out;
}

// An icon or cursor file of one 32 x 32 image. Cursor: the two fields of the directory entry
// that icons use for planes and bit count hold the hot spot.
std::string IconFile(bool cursor, const std::vector<Colour>& palette, int bitCount,
                     const std::vector<uint8_t>& pixels, uint8_t maskByte) {
    constexpr int kSize = 32;
    const int colours = 1 << bitCount;
    std::string image;
    const uint32_t xorBytes = static_cast<uint32_t>(kSize * kSize * bitCount / 8);
    const uint32_t andBytes = kSize * 4;
    PutInfoHeader(image, kSize, kSize * 2, bitCount, xorBytes + andBytes,
                  static_cast<uint32_t>(colours));
    PutPalette(image, std::vector<Colour>(palette.begin(), palette.begin() + colours));
    if (bitCount == 8) {
        PutRowsBottomUp(image, pixels, kSize, kSize);
    } else {
        image.append(xorBytes, '\0');
    }
    image.append(andBytes, static_cast<char>(maskByte));

    std::string out;
    Put16(out, 0);
    Put16(out, cursor ? 2 : 1);
    Put16(out, 1);
    out += static_cast<char>(kSize);
    out += static_cast<char>(kSize);
    out += static_cast<char>(bitCount == 8 ? 0 : colours);
    out += '\0';
    if (cursor) {
        Put16(out, 0);  // hot spot x
        Put16(out, 0);  // hot spot y
    } else {
        Put16(out, 1);
        Put16(out, static_cast<unsigned>(bitCount));
    }
    Put32(out, static_cast<uint32_t>(image.size()));
    Put32(out, 6 + 16);
    return out + image;
}

// The icon: two columns of falling glyphs on black, each with its tail fading upwards and a pale
// head at the foot.
std::vector<uint8_t> IconPixels() {
    constexpr int kSize = 32;
    std::vector<uint8_t> pixels(kSize * kSize, 0);
    struct Tile {
        int x, y, band, glyph;
    };
    const Tile tiles[] = {
        {1, -9, 0, 12},  {1, 5, 2, 3},   {1, 19, 4, 17},
        {17, -3, 1, 21}, {17, 11, 3, 7}, {17, 25, 4, 14},
    };
    for (const Tile& tile : tiles)
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                const int px = tile.x + x, py = tile.y + y;
                if (px < 0 || py < 0 || px >= kSize || py >= kSize) continue;
                const uint8_t index = PixelIndex(tile.band, tile.glyph, x, y);
                if (index) pixels[static_cast<size_t>(py) * kSize + px] = index;
            }
    return pixels;
}

bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_glyphs: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_glyphs <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Colour> palette = MakePalette();
    // The cursor: black and white, nothing drawn, everything shows through.
    const std::vector<Colour> monochrome = {{0, 0, 0}, {255, 255, 255}};
    bool ok = Write(folder + "/glimra_glyphs.bmp", SheetFile(palette));
    ok = Write(folder + "/glimra_invisible.cur", IconFile(true, monochrome, 1, {}, 0xFF)) && ok;
    ok = Write(folder + "/glimra.ico", IconFile(false, palette, 8, IconPixels(), 0x00)) && ok;
    return ok ? 0 : 1;
}
