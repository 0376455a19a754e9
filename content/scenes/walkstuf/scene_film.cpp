/*
 * Turns posed figures and hand-drawn pictures into cropped sprites, and turns choreography into
 * script text that refers to those sprites by slot and index. A sheet returns each sprite's index
 * as it is added, and the script later looks the same index up through the sheet pointers given to
 * BeginSequence, so the sheets must already be filled and stay alive while drawing goes on. A
 * sequence runs from BeginSequence through draws and Next to EndSequence, and Text then joins the
 * collected pages and tags.
 */
#include "content/scenes/walkstuf/scene_film.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "content/islander/islander_poses.h"
#include "content/islander/islander_sheet.h"

namespace film {

double GroundDx(double east) {
    return puppet::Project(islander::IslanderCamera(), {east, 0, 0}).right;
}
double GroundDy(double north) {
    return puppet::Project(islander::IslanderCamera(), {0, north, 0}).down;
}

puppet::Part Ball(Vec3 centre, Vec3 radii, puppet::Material material) {
    puppet::Part part;
    part.kind = puppet::Part::Kind::kEllipsoid;
    part.centre = centre;
    part.radii = radii;
    part.material = material;
    return part;
}

puppet::Part Rod(Vec3 a, Vec3 b, double radius, puppet::Material material) {
    puppet::Part part;
    part.kind = puppet::Part::Kind::kCapsule;
    part.a = a;
    part.b = b;
    part.radius = radius;
    part.material = material;
    return part;
}

int Sheet::AddFigure(const puppet::Figure& figure) {
    // A box big enough for him lying down with a log in his hands; cropped afterwards.
    constexpr int kWidth = 256, kHeight = 200, kAnchor = 128, kFeet = 150;
    bool cut = false;
    IndexedPicture big = islander::RenderPosed(figure, kWidth, kHeight, kAnchor, kFeet, &cut);
    // A cut figure is reported but still added. Add has not run yet, so size() is the index this
    // sprite is about to get.
    if (cut) std::fprintf(stderr, "%s: sprite %d cut off by its box\n", name_.c_str(), size());
    return Add(big, kAnchor, kFeet);
}

int Sheet::AddPicture(IndexedPicture picture, int anchorX, int feetRow) {
    // Room for the outline all round before it is drawn.
    IndexedPicture framed(picture.width + 2, picture.height + 2);
    content::Stamp(framed, picture, 1, 1);
    content::AddOutline(framed);
    // The border moves the picture one pixel right and down, so the ground point moves with it:
    // (10, 20) becomes (11, 21).
    return Add(framed, anchorX + 1, feetRow + 1);
}

// Finds the smallest box round the non-zero pixels, copies it out and restates the ground point
// relative to that box. The point may lie outside the box, even at negative coordinates, when
// nothing is drawn there.
int Sheet::Add(const IndexedPicture& big, int anchorX, int feetRow) {
    int left = big.width, right = -1, top = big.height, bottom = -1;
    for (int y = 0; y < big.height; y++)
        for (int x = 0; x < big.width; x++)
            if (big.at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Nothing but zero pixels leaves right at -1; the box then becomes one pixel, so the sprite is
    // a blank 8 x 1 and still takes an index.
    if (right < 0) left = right = top = bottom = 0;
    // Rounds the width up to a multiple of 8: 13 columns give 20 / 8 * 8 = 16. The spare columns
    // fall on the right, so the anchor needs no correction for them.
    const int width = (right - left + 1 + 7) / 8 * 8;
    IndexedPicture cropped(width, bottom - top + 1);
    content::Stamp(cropped, big, -left, -top);
    sprites_.push_back({cropped, anchorX - left, feetRow - top});
    return size() - 1;
}

bool Sheet::Write(const std::string& dir) const {
    std::vector<IndexedPicture> pictures;
    for (const Sprite& sprite : sprites_) pictures.push_back(sprite.picture);
    std::string error;
    if (!content::WriteSheetMember(dir, name_, pictures, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

void Ttm::Line(const std::string& line) {
    body_ += "    " + line + "\n";
}

void Ttm::BeginSequence(int tag, const std::string& what,
                        const std::vector<const Sheet*>& sheets) {
    // Counting up before writing makes the first page 1, because Text writes page 0 itself.
    body_ += "\n; " + what + "\npage " + std::to_string(++page_) + "\n";
    open_ = true;
    Line("SEQUENCE " + std::to_string(tag));
    tags_.push_back({tag, what.substr(0, 40)});
    frames_.push_back({tag, 0});
    slots_ = sheets;
    Line("SELECT_SHEET 0");
    Line("LOAD_SHEET \"PAKKWALK.BMP\"");
    for (size_t slot = 0; slot < sheets.size(); slot++) {
        // Slots are one ahead of the vector: sheets[0] loads into slot 1, and Draw subtracts the
        // one again.
        Line("SELECT_SHEET " + std::to_string(slot + 1));
        Line("LOAD_SHEET \"" + sheets[slot]->name() + "\"");
    }
}

void Ttm::Comment(const std::string& text) {
    body_ += "    ; " + text + "\n";
}

void Ttm::Draw(int slot, int sprite, double gx, double gy) {
    const Sprite& s = slots_[static_cast<size_t>(slot - 1)]->at(sprite);
    // With gx 300.4 and anchorX 28 this gives 300 - 28 - 1 = 271; the engine shows it at 272, so
    // column 28 lands on 300.
    const int x = static_cast<int>(std::lround(gx)) - s.anchorX - 1;
    const int y = static_cast<int>(std::lround(gy)) - s.feetRow;
    Line("SPRITE " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(sprite) +
         " " + std::to_string(slot));
    // The scene is 640 x 480 wherever the island stands; the engine adds one pixel in x.
    const int dxLow = range_.fixed ? range_.fixedDx : range_.leftmost;
    const int dxHigh = range_.fixed ? range_.fixedDx : 0;
    const int dyLow = range_.fixed ? range_.fixedDy : 0;
    const int dyHigh = range_.fixed ? range_.fixedDy : range_.lowest;
    if (x + 1 + dxLow < 0 || x + 1 + s.picture.width + dxHigh > 640 || y + dyLow < 0 ||
        y + s.picture.height + dyHigh > 480) {
        char line[160];
        std::snprintf(line, sizeof line, "%s page %d: sprite %d of slot %d at %d,%d leaves the scene\n",
                      title_.c_str(), page_, sprite, slot, x, y);
        problems_ += line;
    }
}

void Ttm::Walk(int sprite, bool mirrored, int x, int y) {
    Line(std::string(mirrored ? "SPRITE_MIRROR " : "SPRITE ") + std::to_string(x - 1) + " " +
         std::to_string(y) + " " + std::to_string(sprite) + " 0");
}

void Ttm::Raw(const std::string& line) {
    Line(line);
}

void Ttm::Sound(int number) {
    Line("SOUND " + std::to_string(number));
}

// Needs a begun sequence, as the frames go to the last entry. It also opens the following page at
// once, so the last page of a sequence is closed by EndSequence instead.
void Ttm::Next(int ticks) {
    Line("DELAY " + std::to_string(ticks));
    // A frame is 50 ms, about 3.1 ticks; a page lasts at least one.
    frames_.back().second += std::max(1, static_cast<int>(std::lround(ticks / 3.125)));
    body_ += "page " + std::to_string(++page_) + "\n";
}

void Ttm::EndSequence(int ticks) {
    Line("DELAY " + std::to_string(ticks));
    frames_.back().second += std::max(1, static_cast<int>(std::lround(ticks / 3.125)));
    Line("END_SEQUENCE");
    open_ = false;
}

// The first entry with the tag wins; an unknown tag gives 0.
int Ttm::FramesOf(int tag) const {
    for (const auto& [t, frames] : frames_)
        if (t == tag) return frames;
    return 0;
}

std::string Ttm::Text() const {
    std::string text = "ttm\n; " + title_ + "\n";
    text += "; Written by the folder's generator (--scripts) from its choreography: every sprite is\n"
            "; placed by the ground point it stands on, less one pixel in x for the island's offset.\n";
    text += "version \"4.09\"\npages\ncode\npage 0\n    ; the sheets load with each sequence\n";
    text += body_;
    text += "tags\n";
    for (const auto& [tag, name] : tags_) text += "    tag " + std::to_string(tag) + " \"" + name + "\"\n";
    return text;
}

IndexedPicture Splash(int stage, int size, SplashKind kind) {
    constexpr double kPi = 3.14159265358979323846;
    const bool high = kind == SplashKind::kHigh;
    const int w = 8 * size + 8, h = 6 * size + 6;
    content::Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double cx = w / 2.0, base = h - 2.0;
    const double spread = size * (1.5 + stage);
    cairo_save(cr);
    cairo_translate(cr, cx, base);
    cairo_scale(cr, 1.0, 0.35);
    cairo_arc(cr, 0, 0, spread, 0, 2 * kPi);
    // The path keeps its flattened shape, but restoring before the stroke keeps the pen round, so
    // the ring's line is equally thick all along.
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.5);
    canvas.SetColor(content::kWhite);
    cairo_stroke(cr);
    if (stage < 2) {
        const double rise = size * (stage == 0 ? (high ? 4.5 : 4.0) : (high ? 3.0 : 2.5));
        for (int i = -2; i <= 2; i++) {
            const double x = cx + i * size * 0.9 * (1 + stage * 0.6);
            // The drops form an arch: the middle one rises fully, its neighbours to 0.82 of the
            // rise and the outer two to 0.28.
            const double y = base - rise * (1.0 - 0.18 * i * i) - (high && stage == 0 ? 1 : 0);
            cairo_arc(cr, x, y, std::max(1.0, size * 0.45), 0, 2 * kPi);
            // Odd i, including -1, is non-zero here, so the colours alternate from white at the
            // outer drops.
            canvas.Fill(i % 2 ? content::kAqua : content::kWhite);
        }
        if (high) {
            cairo_move_to(cr, cx - size, base);
            cairo_line_to(cr, cx, base - rise * 0.8);
            cairo_line_to(cr, cx + size, base);
            canvas.Fill(content::kWhite);
        }
    }
    return content::SnapToPalette(canvas, 128);
}

bool WriteText(const std::string& path, const std::string& text) {
    // Binary mode keeps each newline a single byte on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace film
