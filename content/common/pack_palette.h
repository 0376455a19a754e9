// The pack's 16 colours, as "PAKKMAIN.PAL" stores them (6-bit components) and as they show
// (8-bit), with names that say what each is used for. Generators paint with these indices only.
#pragma once

#include <array>
#include <cstdint>

#include "tools/archive_tools/picture_members.h"

namespace content {

enum PackColor : uint8_t {
    kTransparent = 0,  // in sprites; in screens it is the magenta below
    kMagenta = 0,
    kNavy = 1,
    kGreen = 2,
    kTeal = 3,
    kMaroon = 4,
    kBlack = 5,  // also the flat background of the plain location
    kOlive = 6,
    kSilver = 7,
    kGrey = 8,
    kBlue = 9,
    kLime = 10,
    kAqua = 11,
    kRed = 12,
    kPink = 13,
    kYellow = 14,
    kWhite = 15,
};

inline constexpr std::array<archive_tools::StoredColor, 16> kStoredColors = {{
    {42, 0, 42},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {0, 0, 0},
    {42, 42, 0},
    {53, 53, 53},
    {32, 32, 32},
    {0, 0, 63},
    {0, 63, 0},
    {0, 63, 63},
    {63, 0, 0},
    {63, 0, 63},
    {63, 63, 0},
    {63, 63, 63},
}};

// A stored component as the engine shows it: 4 x v, and 63 as 255.
constexpr uint8_t ShownComponent(uint8_t stored) {
    return stored >= 63 ? 255 : static_cast<uint8_t>(stored * 4);
}

struct Rgb8 {
    uint8_t red, green, blue;
};
constexpr Rgb8 ShownColor(int index) {
    const archive_tools::StoredColor& c = kStoredColors[index & 15];
    return {ShownComponent(c[0]), ShownComponent(c[1]), ShownComponent(c[2])};
}

}  // namespace content
