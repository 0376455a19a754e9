// The title picture: the name in big letters of our own pixel font over a sunset at sea, with a
// small palm island in silhouette on the horizon.
#include <cairo.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "content/common/canvas.h"
#include "content/common/pack_palette.h"
#include "content/screens/pack_screens.h"
#include "content/screens/title_letters.h"

namespace screens {

using namespace content;

namespace {

constexpr std::string_view kTitle = "tideplay";
constexpr int kLetterCell = 10;  // screen pixels per font cell
constexpr int kLetterGap = 1;    // font cells between letters
constexpr int kTitleTop = 36;
constexpr int kOutline = 3;
constexpr int kShadowOffset = 6;
constexpr int kTitleHorizon = 336;

// A mask of the screen: true where the title's letters are.
std::vector<bool> TitleMask() {
    int cells = 0;
    for (char letter : kTitle) cells += static_cast<int>(FindTitleGlyph(letter)->rows[0].size());
    cells += kLetterGap * (static_cast<int>(kTitle.size()) - 1);
    std::vector<bool> mask(kScreenWidth * kScreenHeight, false);
    int left = (kScreenWidth - cells * kLetterCell) / 2;
    for (char letter : kTitle) {
        const TitleGlyph& glyph = *FindTitleGlyph(letter);
        const int width = static_cast<int>(glyph.rows[0].size());
        for (int row = 0; row < kTitleGlyphRows; row++) {
            for (int column = 0; column < width; column++) {
                if (glyph.rows[row][column] != '#') continue;
                for (int y = 0; y < kLetterCell; y++)
                    for (int x = 0; x < kLetterCell; x++)
                        mask[(kTitleTop + row * kLetterCell + y) * kScreenWidth + left +
                             column * kLetterCell + x] = true;
            }
        }
        left += (width + kLetterGap) * kLetterCell;
    }
    return mask;
}

// The mask grown by radius pixels (a round pen) and moved by (dx, dy).
std::vector<bool> Grown(const std::vector<bool>& mask, int radius, int dx, int dy) {
    std::vector<bool> out(mask.size(), false);
    for (int y = 0; y < kScreenHeight; y++) {
        for (int x = 0; x < kScreenWidth; x++) {
            if (!mask[y * kScreenWidth + x]) continue;
            for (int oy = -radius; oy <= radius; oy++) {
                for (int ox = -radius; ox <= radius; ox++) {
                    if (ox * ox + oy * oy > radius * radius + 1) continue;
                    const int tx = x + ox + dx, ty = y + oy + dy;
                    if (tx >= 0 && tx < kScreenWidth && ty >= 0 && ty < kScreenHeight)
                        out[ty * kScreenWidth + tx] = true;
                }
            }
        }
    }
    return out;
}

void PaintTitle(IndexedPicture& picture) {
    const std::vector<bool> letters = TitleMask();
    const std::vector<bool> shadow = Grown(letters, kOutline, kShadowOffset, kShadowOffset);
    const std::vector<bool> outline = Grown(letters, kOutline, 0, 0);
    // The letters glow from white at the top through gold to red at the foot.
    const GradientStop fill[] = {{kTitleTop, kWhite},
                                 {kTitleTop + 22, kYellow},
                                 {kTitleTop + 50, kYellow},
                                 {kTitleTop + 80, kRed},
                                 {kTitleTop + 100, kMaroon}};
    IndexedPicture body(kScreenWidth, kScreenHeight);
    PaintGradient(body, 0, kScreenHeight, fill);
    for (int i = 0; i < kScreenWidth * kScreenHeight; i++) {
        if (shadow[i]) picture.pixels[i] = kBlack;
        if (outline[i]) picture.pixels[i] = kBlack;
        if (letters[i]) picture.pixels[i] = body.pixels[i];
    }
}

// The sun sinking into the sea, cut by the bands of cooler air low down.
void PaintSun(IndexedPicture& picture) {
    constexpr double cx = 320, cy = kTitleHorizon, r = 84;
    DitherHalo(picture, cx, cy, r, 26, kYellow, 0, kTitleHorizon);
    for (int y = static_cast<int>(cy - r); y < kTitleHorizon; y++) {
        const int above = kTitleHorizon - y;
        // Bands every 11 rows over the lower part, thicker toward the horizon.
        if (above < 50 && above % 11 < (50 - above) / 9) continue;
        // Gold above, reddening as it sinks.
        const double redden = above > 60 ? 0.0 : 0.8 * (60 - above) / 60.0;
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; x++) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                picture.at(x, y) = DitherPick(x, y, kYellow, kRed, redden);
        }
    }
}

// A small island in silhouette, drawn as vector shapes: a low mound with a leaning palm.
void PaintIsland(IndexedPicture& picture) {
    Canvas canvas(kScreenWidth, kScreenHeight);
    cairo_t* cr = canvas.cr();
    // The mound.
    cairo_move_to(cr, 96, kTitleHorizon + 6);
    cairo_curve_to(cr, 120, kTitleHorizon - 14, 210, kTitleHorizon - 22, 262, kTitleHorizon + 6);
    cairo_close_path(cr);
    canvas.Fill(kBlack);
    // The trunk, a tapering curve leaning left.
    cairo_move_to(cr, 196, kTitleHorizon - 10);
    cairo_curve_to(cr, 190, kTitleHorizon - 60, 176, kTitleHorizon - 100, 150, kTitleHorizon - 128);
    cairo_line_to(cr, 157, kTitleHorizon - 131);
    cairo_curve_to(cr, 184, kTitleHorizon - 102, 200, kTitleHorizon - 62, 206, kTitleHorizon - 10);
    cairo_close_path(cr);
    canvas.Fill(kBlack);
    // Fronds: curved leaves from the crown, each a pointed lens.
    struct Frond {
        double tipX, tipY, bendX, bendY;
    };
    constexpr double crownX = 153, crownY = kTitleHorizon - 130;
    const Frond fronds[] = {
        {88, crownY + 34, 112, crownY - 22},  {104, crownY + 52, 114, crownY},
        {220, crownY + 36, 196, crownY - 24}, {206, crownY + 58, 196, crownY},
        {150, crownY - 40, 132, crownY - 30}, {190, crownY - 30, 178, crownY - 34},
        {122, crownY - 28, 118, crownY - 30}};
    for (const Frond& f : fronds) {
        const double nx = -(f.tipY - crownY), ny = f.tipX - crownX;
        const double length = std::hypot(nx, ny);
        const double wx = nx / length * 7, wy = ny / length * 7;
        cairo_move_to(cr, crownX, crownY);
        cairo_curve_to(cr, f.bendX + wx, f.bendY + wy, f.tipX + wx * 0.3, f.tipY + wy * 0.3, f.tipX,
                       f.tipY);
        cairo_curve_to(cr, f.tipX - wx * 0.3, f.tipY - wy * 0.3, f.bendX - wx, f.bendY - wy, crownX,
                       crownY);
        cairo_close_path(cr);
        canvas.Fill(kBlack);
    }
    Stamp(picture, SnapToPalette(canvas, 128, std::vector<uint8_t>{kBlack}), 0, 0);
}

// Three birds far off over the sun: small pixel maps of our own.
void PaintBirds(IndexedPicture& picture) {
    IndexedPicture bird;
    std::string error;
    ParsePixelMap("5.....5\n.5...5.\n..5.5..\n...5...\n", &bird, &error);
    Stamp(picture, bird, 402, 236);
    Stamp(picture, bird, 420, 226);
    Stamp(picture, bird, 436, 240);
}

}  // namespace

IndexedPicture TitleScreen() {
    IndexedPicture picture(kScreenWidth, kScreenHeight);
    const GradientStop sky[] = {{0, kBlack},
                                {40, kNavy},
                                {150, kNavy},
                                {230, kMaroon},
                                {286, kRed},
                                {330, kYellow},
                                {kTitleHorizon, kYellow}};
    const GradientStop sea[] = {{kTitleHorizon, kRed}, {350, kMaroon}, {410, kNavy}, {479, kBlack}};
    PaintGradient(picture, 0, kTitleHorizon, sky);
    PaintGradient(picture, kTitleHorizon, kScreenHeight, sea);
    PaintSun(picture);
    PaintWaveLines(picture, kTitleHorizon, {kMaroon, kBlack, kRed, 0x7171E001u});
    PaintLightTrack(picture, kTitleHorizon, 320, 70, 190, kYellow, kRed, 0x7171E002u);
    PaintIsland(picture);
    PaintBirds(picture);
    PaintTitle(picture);
    return picture;
}

}  // namespace screens
