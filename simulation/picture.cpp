/*
 * Sizes the picture, blanks it to a framed white field and switches the noting of painted pixels.
 */
#include "picture.h"

namespace kristall {

void Picture::resize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    painted_.reshape(width, height);
}

void Picture::reset(std::int32_t width, std::int32_t height) {
    if (width != width_ || height != height_) {
        resize(width, height);
    }
    constexpr Pixel WHITE_PIXEL = pixelOf(WHITE);
    constexpr Pixel BLACK_PIXEL = pixelOf(BLACK);
    std::fill(pixels_.begin(), pixels_.end(), WHITE_PIXEL);
    // The frame goes over the white fill, so a 3 x 2 picture ends up all black.
    for (std::int32_t x = 0; x < width_; ++x) {
        pixels_[offset(x, 0)] = BLACK_PIXEL;
        pixels_[offset(x, height_ - 1)] = BLACK_PIXEL;
    }
    for (std::int32_t y = 0; y < height_; ++y) {
        pixels_[offset(0, y)] = BLACK_PIXEL;
        pixels_[offset(width_ - 1, y)] = BLACK_PIXEL;
    }
    changed_ = {0, 0, width_, height_};
    if (notesPainted_) {
        // Must come after resize, whose reshape drops the all-pixels mark.
        painted_.addAll();
    }
}

void Picture::notePaintedPixels(bool on) {
    notesPainted_ = on;
    // Drops whatever was noted before, so switching off leaves the set empty.
    painted_.clear();
    if (on) {
        painted_.addAll();
    }
}

} // namespace kristall
