#pragma once

// The picture of the field: one block of pixels that the engine paints and every view reads.

#include "colour.h"
#include "field_memory.h"
#include "field_shape.h"
#include "painted_pixels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kristall {

// A pixel as Qt's QImage::Format_RGB32 keeps it: 0xFFRRGGBB.
using Pixel = std::uint32_t;

inline constexpr Pixel OPAQUE = 0xFF000000U;

// The pixel that shows colour (0x00BBGGRR).
constexpr Pixel pixelOf(Colour colour) {
    return OPAQUE | (Pixel{redOf(colour)} << 16) | (Pixel{greenOf(colour)} << 8) |
           Pixel{blueOf(colour)};
}

// The pixel of grey level grey: red, green and blue all equal to it.
constexpr Pixel greyPixel(std::uint8_t grey) { return OPAQUE | Pixel{grey} * 0x010101U; }

// A rectangle of pixels: columns left to right - 1, rows top to bottom - 1. Empty when it holds
// no pixel.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr bool empty() const { return left >= right || top >= bottom; }
    constexpr std::int32_t width() const { return empty() ? 0 : right - left; }
    constexpr std::int32_t height() const { return empty() ? 0 : bottom - top; }
    constexpr bool contains(std::int32_t x, std::int32_t y) const {
        return left <= x && x < right && top <= y && y < bottom;
    }
    // The smallest rectangle that holds both.
    constexpr PixelRect united(const PixelRect& other) const {
        if (empty()) {
            return other;
        }
        if (other.empty()) {
            return *this;
        }
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    constexpr bool operator==(const PixelRect&) const = default;
};

// Width x height pixels, row by row from the top, each row from the left, with no gap between
// rows: the memory layout of a QImage::Format_RGB32 image of that size, so a view can wrap
// data() without copying. A new picture is GROESSE x GROESSE pixels, all 0 (transparent black),
// until its first reset.
//
// The picture also knows which rectangle has changed since a view last took it (takeChanged), so
// that a view redraws or encodes only that part; and, while asked to, exactly which pixels were
// painted (painted()). Whoever writes through data() reports what it wrote with markChanged and,
// while painted pixels are noted, each pixel it wrote in painted().
class Picture {
public:
    Picture() {
        resize(GROESSE, GROESSE);
        std::fill(pixels_.begin(), pixels_.end(), Pixel{0});
    }

    // Makes the picture width x height pixels with a black one-pixel frame on the outermost
    // columns and rows around a white inside; the whole picture counts as changed and, while
    // painted pixels are noted, as painted. Allocates only when the picture grows beyond what it
    // ever was.
    void reset(std::int32_t width, std::int32_t height);
    void reset() { reset(width_, height_); }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t bytesPerLine() const { return static_cast<std::size_t>(width_) * sizeof(Pixel); }

    void set(std::int32_t x, std::int32_t y, Pixel pixel) {
        pixels_[offset(x, y)] = pixel;
        markChanged({x, y, x + 1, y + 1});
        if (notesPainted_) {
            painted_.add(x, y);
        }
    }
    Pixel at(std::int32_t x, std::int32_t y) const { return pixels_[offset(x, y)]; }

    Pixel* data() { return pixels_.data(); }
    const Pixel* data() const { return pixels_.data(); }
    std::size_t offset(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    void markChanged(const PixelRect& rect) { changed_ = changed_.united(rect); }
    const PixelRect& changed() const { return changed_; }
    // The rectangle changed since the last call; from now on nothing counts as changed.
    PixelRect takeChanged() { return std::exchange(changed_, PixelRect{}); }

    // Whether every pixel painted is noted in painted(); off until switched on. Switched on, the
    // set starts as all pixels, for what was painted before is not known. Only a reader that
    // needs the exact pixels switches it on: noting costs the painter a little.
    void notePaintedPixels(bool on);
    bool notesPaintedPixels() const { return notesPainted_; }
    // The pixels painted since the reader last took them.
    PaintedPixels& painted() { return painted_; }

    // Same size and pixels; what counts as changed does not matter.
    bool operator==(const Picture& other) const {
        return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
    }

private:
    void resize(std::int32_t width, std::int32_t height);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    UnzeroedFieldVector<Pixel> pixels_;
    PixelRect changed_;
    PaintedPixels painted_;
    bool notesPainted_ = false;
};

} // namespace kristall
