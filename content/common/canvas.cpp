/*
 * Draws shapes with cairo and turns them into pictures of palette indexes, then packs such
 * pictures into sheet members on disk. A canvas is painted in palette colours, read back pixel by
 * pixel and matched to the nearest allowed index; pixel maps written as text give the same kind of
 * picture without cairo. The remaining helpers dither, outline, pad and stamp, and all but the
 * dithering treat index 0 specially or copy it unchanged. Failures come back as false with a
 * message in the error string.
 */
#include "content/common/canvas.h"

#include <cmath>

#include "tools/tool_io/tool_io.h"

namespace content {

// cr_ is created from surface_, and members are initialised in the order the class declares them,
// so surface_ has to be declared before cr_.
Canvas::Canvas(int width, int height, bool antialias)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Clearing leaves every pixel at alpha 0, which SnapToPalette can later read as transparent.
    // The operator must go back to OVER, or later drawing would erase instead of paint.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::SetColor(int index) {
    const Rgb8 c = ShownColor(index);
    cairo_set_source_rgb(cr_, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// cairo_fill consumes the current path, so a caller that wants to fill and then stroke the same
// shape has to build the path again.
void Canvas::Fill(int index) {
    SetColor(index);
    cairo_fill(cr_);
}

// Coordinates are not checked, so the caller must stay inside the canvas.
Canvas::Pixel Canvas::At(int x, int y) const {
    // Cairo may hold pending drawing, so it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    uint32_t argb;
    const unsigned char* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
    // The bytes are joined lowest first, which is how a little-endian machine stores cairo's
    // 32-bit ARGB word.
    argb = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    Pixel out;
    out.alpha = static_cast<uint8_t>(argb >> 24);
    // Cairo stores colours multiplied by alpha; this divides it out again, rounding to nearest.
    // With alpha 128 a stored 64 gives (64 * 255 + 64) / 128 = 128. Alpha 0 returns early to avoid
    // dividing by zero.
    auto unpremultiply = [&](uint32_t component) -> uint8_t {
        if (out.alpha == 0) return 0;
        return static_cast<uint8_t>(
            std::min<uint32_t>(255, (component * 255 + out.alpha / 2) / out.alpha));
    };
    out.red = unpremultiply(argb >> 16 & 255);
    out.green = unpremultiply(argb >> 8 & 255);
    out.blue = unpremultiply(argb & 255);
    return out;
}

uint8_t NearestColor(uint8_t red, uint8_t green, uint8_t blue, std::span<const uint8_t> allowed) {
    static constexpr uint8_t kAll[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // An empty list means no restriction: all 16 indexes compete.
    if (allowed.empty()) allowed = kAll;
    uint8_t best = allowed[0];
    long bestDistance = -1;
    for (uint8_t index : allowed) {
        const Rgb8 c = ShownColor(index);
        const long dr = red - c.red, dg = green - c.green, db = blue - c.blue;
        // Weighted like the eye: green counts most, blue least.
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The negative start value lets the first candidate in, and the strict comparison makes
        // the earliest index in the list win a tie.
        if (bestDistance < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

IndexedPicture SnapToPalette(const Canvas& canvas, int transparentBelow,
                             std::span<const uint8_t> allowed) {
    static constexpr uint8_t kOpaque[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<uint8_t> withoutZero;
    std::span<const uint8_t> choices = allowed;
    // With transparency in use, index 0 stands for see-through pixels, so it is taken out of the
    // list to keep black or dark paint from matching it.
    if (transparentBelow > 0) {
        if (allowed.empty()) {
            choices = kOpaque;
        } else {
            for (uint8_t index : allowed)
                if (index != 0) withoutZero.push_back(index);
            choices = withoutZero;
        }
    }
    IndexedPicture out(canvas.width(), canvas.height());
    for (int y = 0; y < canvas.height(); y++) {
        for (int x = 0; x < canvas.width(); x++) {
            const Canvas::Pixel p = canvas.At(x, y);
            // A skipped pixel keeps the value a new picture starts with. With a limit of 128,
            // alpha 127 is skipped and alpha 128 is matched by its full, unpremultiplied colour,
            // so soft edges become hard ones.
            if (transparentBelow > 0 && p.alpha < transparentBelow) continue;
            out.at(x, y) = NearestColor(p.red, p.green, p.blue, choices);
        }
    }
    return out;
}

// Ordered dithering: t is the share of second, and the result depends only on position, so
// neighbouring areas join without seams. The thresholds run from 0.5/64 to 63.5/64, so t = 0
// always gives first and t = 1 always gives second; t = 0.5 gives second in 32 of the 64 cells.
uint8_t DitherPick(int x, int y, uint8_t first, uint8_t second, double t) {
    static constexpr uint8_t kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
    };
    const double threshold = (kBayer[y & 7][x & 7] + 0.5) / 64.0;
    return t > threshold ? second : first;
}

void AddOutline(IndexedPicture& sprite, uint8_t outline) {
    // Neighbours are tested on an untouched copy; testing the sprite itself would let fresh
    // outline pixels count as body and spread the outline further.
    const IndexedPicture source = sprite;
    for (int y = 0; y < sprite.height; y++) {
        for (int x = 0; x < sprite.width; x++) {
            if (source.at(x, y) != 0) continue;
            // Only the four direct neighbours count, not diagonals. The picture does not grow, so
            // a body touching the border gets no outline on that side.
            const bool touches = (x > 0 && source.at(x - 1, y) != 0) ||
                                 (x + 1 < sprite.width && source.at(x + 1, y) != 0) ||
                                 (y > 0 && source.at(x, y - 1) != 0) ||
                                 (y + 1 < sprite.height && source.at(x, y + 1) != 0);
            if (touches) sprite.at(x, y) = outline;
        }
    }
}

IndexedPicture PadWidthTo8(const IndexedPicture& picture) {
    // Rounds up to a multiple of 8: 33 becomes 40, while 40 stays 40. The added columns lie on the
    // right.
    const int width = (picture.width + 7) / 8 * 8;
    IndexedPicture out(width, picture.height);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) out.at(x, y) = picture.at(x, y);
    return out;
}

// Works in two passes: the first checks characters and finds the widest row, the second fills the
// picture. *out is assigned only after the whole text has been accepted.
bool ParsePixelMap(std::string_view text, IndexedPicture* out, std::string* error) {
    std::vector<std::string_view> rows;
    size_t width = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        lineNumber++;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comment lines add no row but are still counted, so error messages give the line number
        // in the source text. The mark works only in the first column.
        if (!line.empty() && line.front() == '#') continue;
        for (char c : line) {
            const bool known = c == '.' || c == ' ' || (c >= '0' && c <= '9') ||
                               (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!known) {
                *error = "pixel map line " + std::to_string(lineNumber) + ": character '" +
                         std::string(1, c) + "' is not '.', ' ' or a hex digit";
                return false;
            }
        }
        rows.push_back(line);
        width = std::max(width, line.size());
    }
    // Only trailing rows that are empty or all spaces are dropped; blank rows further up keep
    // their place, and a row of dots counts as a real row.
    while (!rows.empty() && rows.back().find_first_not_of(" ") == std::string_view::npos)
        rows.pop_back();
    if (rows.empty() || width == 0) {
        *error = "pixel map has no rows";
        return false;
    }
    *out = IndexedPicture(static_cast<int>(width), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); y++) {
        for (size_t x = 0; x < rows[y].size(); x++) {
            const char c = rows[y][x];
            // Dots and spaces both become 0.
            uint8_t value = 0;
            if (c >= '0' && c <= '9')
                value = static_cast<uint8_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value = static_cast<uint8_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value = static_cast<uint8_t>(c - 'A' + 10);
            out->at(static_cast<int>(x), static_cast<int>(y)) = value;
        }
    }
    return true;
}

// Parts that fall outside the destination are clipped, so x and y may be negative. Zero pixels
// leave what is underneath.
void Stamp(IndexedPicture& destination, const IndexedPicture& picture, int x, int y) {
    for (int row = 0; row < picture.height; row++) {
        const int ty = y + row;
        if (ty < 0 || ty >= destination.height) continue;
        for (int column = 0; column < picture.width; column++) {
            const int tx = x + column;
            if (tx < 0 || tx >= destination.width) continue;
            const uint8_t value = picture.at(column, row);
            if (value != 0) destination.at(tx, ty) = value;
        }
    }
}

bool WriteMemberFile(const std::string& path, const std::vector<uint8_t>& data,
                     std::string* error) {
    return tool_io::WriteWholeFile(path, data, error);
}

bool WriteSheetMember(const std::string& dir, const std::string& name,
                      std::span<const IndexedPicture> sprites, std::string* error) {
    size_t bytes = 0;
    for (const IndexedPicture& sprite : sprites) {
        if (sprite.width > kSpriteMostSide || sprite.height > kSpriteMostSide) {
            *error = name + ": a sprite of " + std::to_string(sprite.width) + " x " +
                     std::to_string(sprite.height) + " pixels";
            return false;
        }
        // Two pixels share a byte, so a 64 x 64 sprite counts 2048 bytes.
        bytes += static_cast<size_t>(sprite.width / 2) * sprite.height;
    }
    // The limits are checked before any encoding, and the file is written only once encoding has
    // succeeded, so a rejected sheet leaves the disk untouched.
    if (sprites.size() > kSheetMostSprites || bytes > kSheetMostPixelBytes) {
        *error = name + ": " + std::to_string(sprites.size()) + " sprites, " +
                 std::to_string(bytes) + " bytes of pixels: more than one sheet holds";
        return false;
    }
    std::vector<uint8_t> data;
    if (!archive_tools::SheetMemberData(sprites, 2, false, &data, error)) {
        *error = name + ": " + *error;
        return false;
    }
    if (!WriteMemberFile(dir + "/" + name, data, error)) return false;
    return true;
}

}  // namespace content
