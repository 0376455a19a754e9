#include "backend/sdl/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl_internal {
namespace {

uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0) return a;
    const uint32_t keep = 256 - weight;
    uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8;
    uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8;
    return (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

uint32_t ToLayout(uint32_t pixel, const PixelLayout& layout) {
    uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return (red << layout.redShift) | (green << layout.greenShift) | (blue << layout.blueShift) |
           layout.alphaMask;
}

}  // namespace

Placement FitPicture(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    Placement p;
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return p;
    // Compare the aspects in integers so that equal aspects give an exact fill.
    int64_t byWidth = static_cast<int64_t>(targetWidth) * sourceHeight;
    int64_t byHeight = static_cast<int64_t>(targetHeight) * sourceWidth;
    if (byWidth <= byHeight) {
        p.width = targetWidth;
        p.height = static_cast<int>(byWidth / sourceWidth);
    } else {
        p.height = targetHeight;
        p.width = static_cast<int>(byHeight / sourceHeight);
    }
    p.width = std::max(1, p.width);
    p.height = std::max(1, p.height);
    p.x = (targetWidth - p.width) / 2;
    p.y = (targetHeight - p.height) / 2;
    return p;
}

std::vector<PictureScaler::Tap> PictureScaler::Taps(int sourceLength, int targetLength) {
    std::vector<Tap> taps(static_cast<size_t>(std::max(0, targetLength)));
    if (sourceLength <= 0 || targetLength <= 0) return taps;
    const double scale = static_cast<double>(targetLength) / sourceLength;
    const int last = sourceLength - 1;
    for (int x = 0; x < targetLength; ++x) {
        Tap& tap = taps[x];
        if (targetLength % sourceLength == 0) {
            tap.first = tap.second = x / (targetLength / sourceLength);
            continue;
        }
        if (scale >= 1.0) {
            // The target pixel covers [u - half, u + half) of the source; it mixes in the
            // neighbour whose edge it straddles by the part of it that it covers.
            double u = (x + 0.5) / scale;
            int i = std::clamp(static_cast<int>(std::floor(u)), 0, last);
            double f = u - i;
            double half = 0.5 / scale;
            tap.first = tap.second = i;
            if (f < half && i > 0) {
                double previous = std::clamp(0.5 - f * scale, 0.0, 1.0);
                tap.first = i - 1;
                tap.weight = static_cast<uint32_t>(std::lround((1.0 - previous) * 256));
            } else if (f > 1.0 - half && i < last) {
                double next = std::clamp((f - 1.0) * scale + 0.5, 0.0, 1.0);
                tap.second = i + 1;
                tap.weight = static_cast<uint32_t>(std::lround(next * 256));
            }
        } else {
            double u = std::clamp((x + 0.5) / scale - 0.5, 0.0, static_cast<double>(last));
            int i = static_cast<int>(std::floor(u));
            tap.first = i;
            tap.second = std::min(i + 1, last);
            tap.weight = static_cast<uint32_t>(std::lround((u - i) * 256));
        }
        if (tap.weight >= 256) {
            tap.first = tap.second;
            tap.weight = 0;
        }
        if (tap.weight == 0) tap.second = tap.first;
    }
    return taps;
}

void PictureScaler::Configure(int sourceWidth, int sourceHeight, const Placement& placement) {
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    placement_ = placement;
    wholeMultiple_ = sourceWidth > 0 && sourceHeight > 0 && placement.width % sourceWidth == 0 &&
                     placement.height % sourceHeight == 0;
    columns_ = Taps(sourceWidth, placement.width);
    rows_ = Taps(sourceHeight, placement.height);
}

RECT PictureScaler::TargetArea(const RECT& sourceRect) const {
    if (sourceWidth_ <= 0 || sourceHeight_ <= 0) return RECT{0, 0, 0, 0};
    auto span = [](long from, long to, int sourceLength, int targetLength, int origin) {
        // A little wider than the exact cover, for the mixed pixels at the edges.
        long first = from * targetLength / sourceLength - 2;
        long last = (to * targetLength + sourceLength - 1) / sourceLength + 2;
        first = std::clamp<long>(first, 0, targetLength);
        last = std::clamp<long>(last, 0, targetLength);
        return std::pair<long, long>{origin + first, origin + last};
    };
    auto [left, right] =
        span(sourceRect.left, sourceRect.right, sourceWidth_, placement_.width, placement_.x);
    auto [top, bottom] =
        span(sourceRect.top, sourceRect.bottom, sourceHeight_, placement_.height, placement_.y);
    if (left >= right || top >= bottom) return RECT{0, 0, 0, 0};
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                static_cast<LONG>(bottom)};
}

void PictureScaler::Draw(const uint32_t* source, int sourceStride, uint32_t* target,
                         int targetStride, const RECT& area, const PixelLayout& layout) const {
    const int left = std::max<int>(area.left, placement_.x);
    const int right = std::min<int>(area.right, placement_.x + placement_.width);
    const int top = std::max<int>(area.top, placement_.y);
    const int bottom = std::min<int>(area.bottom, placement_.y + placement_.height);
    const bool direct = layout.IsScreenLayout();
    for (int y = top; y < bottom; ++y) {
        const Tap& row = rows_[y - placement_.y];
        const uint32_t* upper = source + static_cast<size_t>(row.first) * sourceStride;
        const uint32_t* lower = source + static_cast<size_t>(row.second) * sourceStride;
        uint32_t* out = target + static_cast<size_t>(y) * targetStride;
        for (int x = left; x < right; ++x) {
            const Tap& column = columns_[x - placement_.x];
            uint32_t pixel = upper[column.first];
            if (column.weight) pixel = Mix(pixel, upper[column.second], column.weight);
            if (row.weight) {
                uint32_t below = lower[column.first];
                if (column.weight) below = Mix(below, lower[column.second], column.weight);
                pixel = Mix(pixel, below, row.weight);
            }
            out[x] = direct ? (pixel & 0xFFFFFFu) : ToLayout(pixel, layout);
        }
    }
}

namespace {

constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
// The hash kept for a tile the GDI marked as changed, which is shown without hashing it: the next
// look that hashes the tile finds it changed (short of a 1 in 2^64 chance, as with any hash).
constexpr uint64_t kForgotten = 0x5A5A5A5A5A5A5A5Aull;
constexpr uint64_t kLaneSeeds[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full,
                                    0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};

// Four independent chains over pairs of pixels, so that the multiplications overlap; each chain
// depends on the order of what it saw, so pixels that trade places count as a change.
void StartLanes(uint64_t* lanes) {
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = kLaneSeeds[lane];
}

void AddToLanes(uint64_t* lanes, const uint32_t* p, int count) {
    // The chains in locals: the copies out of the pixels may alias anything, so through the
    // pointer every step would be a store and a load.
    uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t pairs[4];
        std::memcpy(pairs, p + x, sizeof pairs);
        a = (a ^ pairs[0]) * kMultiplier;
        b = (b ^ pairs[1]) * kMultiplier;
        c = (c ^ pairs[2]) * kMultiplier;
        d = (d ^ pairs[3]) * kMultiplier;
    }
    lanes[0] = a;
    lanes[1] = b;
    lanes[2] = c;
    lanes[3] = d;
    // The last few pixels of a row cut short by the screen's edge.
    for (; x < count; ++x)
        lanes[x & 3] = (lanes[x & 3] ^ (p[x] | 0x100000000ull)) * kMultiplier;
}

uint64_t FinishLanes(const uint64_t* lanes) {
    uint64_t hash = lanes[0];
    for (int lane = 1; lane < 4; ++lane)
        hash = (hash ^ (lanes[lane] >> 31) ^ lanes[lane]) * kMultiplier;
    return hash ^ (hash >> 29);
}

}  // namespace

void ChangeTracker::BandHashes(const uint32_t* screen, int row, const uint8_t* marks) {
    // Row by row across the band, so the screen is read in the order it lies in memory.
    const int top = row * kTileHeight, bottom = std::min(height_, top + kTileHeight);
    bandLanes_.resize(static_cast<size_t>(columns_) * 4);
    bandHashes_.resize(static_cast<size_t>(columns_));
    // Only the tiles that may have changed are hashed; those marked as changed need no hash.
    const auto hashed = [marks](int column) { return marks[column] == ScreenDamage::kMaybe; };
    for (int column = 0; column < columns_; ++column)
        if (hashed(column)) StartLanes(&bandLanes_[static_cast<size_t>(column) * 4]);
    for (int y = top; y < bottom; ++y) {
        const uint32_t* line = screen + static_cast<size_t>(y) * width_;
        const bool more = y + 1 < bottom;
        for (int column = 0; column < columns_; ++column) {
            if (!hashed(column)) continue;
            const int left = column * kTileWidth;
            // The marked tiles lie scattered along the row, too far apart for the processor to
            // guess: the same piece of the next row is asked for ahead of its turn.
            if (more) {
                __builtin_prefetch(line + width_ + left);
                __builtin_prefetch(line + width_ + left + 16);
            }
            AddToLanes(&bandLanes_[static_cast<size_t>(column) * 4], line + left,
                       std::min(width_, left + kTileWidth) - left);
        }
    }
    for (int column = 0; column < columns_; ++column)
        if (hashed(column))
            bandHashes_[static_cast<size_t>(column)] =
                FinishLanes(&bandLanes_[static_cast<size_t>(column) * 4]);
}

std::vector<RECT> ChangeTracker::Take(const uint32_t* screen, int width, int height,
                                      ScreenDamage& damage) {
    std::vector<RECT> changes;
    if (width <= 0 || height <= 0) return changes;
    if (damage.width != width || damage.height != height) damage.Fit(width, height);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        columns_ = (width + kTileWidth - 1) / kTileWidth;
        rows_ = (height + kTileHeight - 1) / kTileHeight;
        hashes_.assign(static_cast<size_t>(columns_) * rows_, 0);
        const std::vector<uint8_t> every(static_cast<size_t>(columns_), ScreenDamage::kMaybe);
        for (int row = 0; row < rows_; ++row) {
            BandHashes(screen, row, every.data());
            std::copy(bandHashes_.begin(), bandHashes_.end(),
                      hashes_.begin() + static_cast<ptrdiff_t>(row) * columns_);
        }
        damage.Clear();
        changes.push_back(RECT{0, 0, width, height});
        return changes;
    }
    if (!damage.any) return changes;
    for (int row = 0; row < rows_; ++row) {
        uint8_t* marks = damage.tiles.data() + static_cast<size_t>(row) * columns_;
        if (std::none_of(marks, marks + columns_, [](uint8_t mark) { return mark != 0; }))
            continue;
        int first = columns_, last = -1;
        BandHashes(screen, row, marks);
        for (int column = 0; column < columns_; ++column) {
            if (!marks[column]) continue;
            const bool certain = marks[column] == ScreenDamage::kChanged;
            marks[column] = 0;
            uint64_t& known = hashes_[static_cast<size_t>(row) * columns_ + column];
            const uint64_t now = certain ? kForgotten : bandHashes_[static_cast<size_t>(column)];
            if (!certain && now == known) continue;
            known = now;
            first = std::min(first, column);
            last = std::max(last, column);
        }
        if (first > last) continue;
        RECT band{first * kTileWidth, row * kTileHeight, std::min(width, (last + 1) * kTileWidth),
                  std::min(height, (row + 1) * kTileHeight)};
        // A band that lines up under the one before joins it.
        if (!changes.empty()) {
            RECT& previous = changes.back();
            if (previous.bottom == band.top && previous.left == band.left &&
                previous.right == band.right) {
                previous.bottom = band.bottom;
                continue;
            }
        }
        changes.push_back(band);
    }
    damage.any = false;
    return changes;
}

}  // namespace platform::sdl_internal
