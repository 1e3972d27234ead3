#pragma once

// A picture held in plain memory, for running without a window.

#include "colour.h"
#include "field.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kristall {

// GROESSE x GROESSE pixels, row by row from the top, each row from the left; a new buffer is
// all black until reset.
class PictureBuffer {
public:
    void reset();
    void set(std::int32_t x, std::int32_t y, Colour colour) { pixels_[offset(x, y)] = colour; }
    Colour at(std::int32_t x, std::int32_t y) const { return pixels_[offset(x, y)]; }

    bool operator==(const PictureBuffer&) const = default;

private:
    static std::size_t offset(std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * GROESSE + static_cast<std::size_t>(x);
    }

    std::array<Colour, static_cast<std::size_t>(CELL_COUNT)> pixels_{};
};

} // namespace kristall
