// The raft the islander builds over the story's days, afloat off the island's right end: two
// loose logs, four lashed together, the whole deck, the mast, and at last the sail. The island
// is drawn over the raft, so its left part hides behind the sand; what matters stands to the
// right.
#include <cmath>

#include "content/scenery/scenery_sheets.h"
#include "content/scenery/shading.h"

namespace scenery {

using namespace content;

namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kRaftWidth = 96, kRaftHeight = 46;

IndexedPicture Blank() {
    return IndexedPicture(kRaftWidth, kRaftHeight);
}

IndexedPicture Shape(const std::function<void(cairo_t*)>& path, uint8_t color) {
    content::Canvas canvas(kRaftWidth, kRaftHeight);
    path(canvas.cr());
    canvas.Fill(color);
    const uint8_t allowed[1] = {color};
    return SnapToPalette(canvas, 128, allowed);
}

// A log lying across the view, its cut end toward the viewer's right.
void Log(IndexedPicture& raft, double left, double right, double y) {
    const double r = 2.6;
    IndexedPicture body = Shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, left + r, y - r);
            cairo_line_to(cr, right, y - r);
            cairo_line_to(cr, right, y + r);
            cairo_line_to(cr, left + r, y + r);
            cairo_arc(cr, left + r, y, r, kPi / 2, 3 * kPi / 2);
            cairo_close_path(cr);
        },
        kOlive);
    IndexedPicture log = Bevel(body, kYellow, kOlive, kMaroon, 0, -2, 0, 2);
    IndexedPicture end =
        Shape([&](cairo_t* cr) { cairo_arc(cr, right, y, r, 0, 2 * kPi); }, kYellow);
    Stamp(log, Bevel(end, kYellow, kYellow, kOlive, 0, 0, 1, 1), 0, 0);
    StampOutlined(raft, log, kBlack);
}

void Rope(IndexedPicture& raft, double x, double top, double bottom) {
    for (int y = static_cast<int>(top); y <= bottom; y++) {
        const int at = static_cast<int>(x + (y - top) * 0.25);
        if (raft.at(at, y) && raft.at(at, y) != kBlack) raft.at(at, y) = y % 2 ? kSilver : kWhite;
    }
}

// The deck's logs, back to front: each farther one a little higher and further right.
void Deck(IndexedPicture& raft, int logs) {
    for (int k = logs - 1; k >= 0; k--) {
        const double y = 40 - 3.2 * k;
        Log(raft, 26 + 1.2 * k, 82 + 1.2 * k, y);
    }
}

void Mast(IndexedPicture& raft) {
    IndexedPicture pole = Shape([](cairo_t* cr) { cairo_rectangle(cr, 58, 4, 3, 26); }, kOlive);
    IndexedPicture yard = Shape([](cairo_t* cr) { cairo_rectangle(cr, 56, 6, 30, 2); }, kOlive);
    IndexedPicture spars = Bevel(Union(pole, yard), kYellow, kOlive, kMaroon, -1, 0, 0, 1);
    StampOutlined(raft, spars, kBlack);
}

void Sail(IndexedPicture& raft) {
    IndexedPicture sail = Shape(
        [](cairo_t* cr) {
            cairo_move_to(cr, 62, 9);
            cairo_line_to(cr, 85, 9);
            cairo_curve_to(cr, 90, 16, 90, 22, 86, 27);
            cairo_line_to(cr, 62, 27);
            cairo_close_path(cr);
        },
        kWhite);
    IndexedPicture cloth = Bevel(sail, kWhite, kWhite, kSilver, 0, 0, -2, 0);
    // A patch sewn on: the sail was made from what the sea brought.
    for (int y = 15; y < 21; y++)
        for (int x = 68; x < 75; x++)
            if (cloth.at(x, y)) cloth.at(x, y) = (x == 68 || y == 15) ? kMaroon : kRed;
    StampOutlined(raft, cloth, kBlack);
    IndexedPicture pennant = Shape(
        [](cairo_t* cr) {
            cairo_move_to(cr, 61, 1);
            cairo_line_to(cr, 70, 3);
            cairo_line_to(cr, 61, 5);
            cairo_close_path(cr);
        },
        kRed);
    StampOutlined(raft, pennant, kBlack);
}

// Ripples where the logs meet the water, under whatever lies on it.
void Waterline(IndexedPicture& raft) {
    for (int x = 0; x < kRaftWidth; x++) {
        int lowest = -1;
        for (int y = kRaftHeight - 1; y >= 0 && lowest < 0; y--)
            if (raft.at(x, y)) lowest = y;
        if (lowest < 0 || lowest + 1 >= kRaftHeight) continue;
        if ((x / 3) % 3 != 2) raft.at(x, lowest + 1) = (x / 3) % 3 == 0 ? kWhite : kAqua;
        if (lowest + 2 < kRaftHeight && (x / 4) % 4 == 1) raft.at(x, lowest + 2) = kAqua;
    }
}

}  // namespace

bool RaftSheet(std::vector<IndexedPicture>* sprites, std::string* error) {
    sprites->clear();
    // Stage 1: two loose logs.
    IndexedPicture loose = Blank();
    Log(loose, 40, 84, 40);
    Log(loose, 34, 74, 35);
    sprites->push_back(loose);
    // Stage 2: four logs lashed together.
    IndexedPicture lashed = Blank();
    Deck(lashed, 4);
    Rope(lashed, 42, 28, 43);
    Rope(lashed, 76, 28, 43);
    sprites->push_back(lashed);
    // Stage 3: the whole deck with a cross plank.
    IndexedPicture deck = Blank();
    Deck(deck, 6);
    Rope(deck, 42, 22, 43);
    Rope(deck, 76, 22, 43);
    IndexedPicture plank = Shape(
        [](cairo_t* cr) {
            cairo_move_to(cr, 46, 24);
            cairo_line_to(cr, 90, 21);
            cairo_line_to(cr, 90, 24);
            cairo_line_to(cr, 46, 27);
            cairo_close_path(cr);
        },
        kOlive);
    StampOutlined(deck, Bevel(plank, kYellow, kOlive, kMaroon, 0, -1, 0, 1), kBlack);
    sprites->push_back(deck);
    // Stage 4: the mast stands.
    IndexedPicture masted = deck;
    Mast(masted);
    sprites->push_back(masted);
    // Stage 5: the sail is up; the raft is ready.
    IndexedPicture rigged = masted;
    Sail(rigged);
    sprites->push_back(rigged);
    for (IndexedPicture& sprite : *sprites) {
        Waterline(sprite);
        if (sprite.width % 8) {
            *error = "raft: a stage is not a multiple of 8 pixels wide";
            return false;
        }
    }
    return true;
}

}  // namespace scenery
