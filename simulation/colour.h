#pragma once

// Colours of the picture, as 24-bit RGB held in 32 bits: 0x00BBGGRR, red in the low byte.

#include "field_shape.h"

#include <cstdint>

namespace kristall {

using Colour = std::uint32_t;

inline constexpr Colour WHITE = 0xFFFFFF;
inline constexpr Colour BLACK = 0x000000;

// Red, green and blue all equal to grey.
constexpr Colour greyColour(std::uint8_t grey) { return Colour{grey} * 0x010101U; }

constexpr std::uint8_t redOf(Colour c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t greenOf(Colour c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blueOf(Colour c) { return static_cast<std::uint8_t>(c >> 16); }

// The colour of pixel (x, y) of a freshly reset picture of width x height pixels: a black
// one-pixel frame on the outermost columns and rows, white inside.
constexpr Colour resetColour(std::int32_t x, std::int32_t y, std::int32_t width = GROESSE,
                             std::int32_t height = GROESSE) {
    const bool onFrame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    return onFrame ? BLACK : WHITE;
}

} // namespace kristall
