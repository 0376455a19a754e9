// The 16 built-in colours of the drawing layer as 0x00RRGGBB, written out here (not taken from the
// engine) so that pixel tests check the engine's table instead of restating it.
#pragma once

#include <cstdint>

namespace test_support {

constexpr uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

constexpr uint32_t kBuiltInColors[16] = {
    Rgb(0, 0, 0),       Rgb(0, 0, 128),   Rgb(0, 128, 0),   Rgb(0, 128, 128),
    Rgb(128, 0, 0),     Rgb(128, 0, 128), Rgb(128, 64, 0),  Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(0, 0, 255),   Rgb(0, 255, 0),   Rgb(0, 255, 255),
    Rgb(255, 0, 0),     Rgb(255, 0, 255), Rgb(255, 255, 0), Rgb(255, 255, 255),
};

// The colour of a colour value (its low four bits).
constexpr uint32_t BuiltIn(int value) {
    return kBuiltInColors[value & 15];
}

// The colour value that shows as rgb, or -1 for none of the built-in colours.
constexpr int BuiltInValueOf(uint32_t rgb) {
    for (int value = 0; value < 16; value++)
        if (kBuiltInColors[value] == rgb) return value;
    return -1;
}

}  // namespace test_support
