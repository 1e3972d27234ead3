#include "picture.h"

namespace kristall {

void Picture::reset() {
    constexpr Pixel WHITE_PIXEL = pixelOf(WHITE);
    constexpr Pixel BLACK_PIXEL = pixelOf(BLACK);
    pixels_.fill(WHITE_PIXEL);
    for (std::int32_t i = 0; i < SIDE; ++i) {
        pixels_[offset(i, 0)] = BLACK_PIXEL;
        pixels_[offset(i, SIDE - 1)] = BLACK_PIXEL;
        pixels_[offset(0, i)] = BLACK_PIXEL;
        pixels_[offset(SIDE - 1, i)] = BLACK_PIXEL;
    }
    changed_ = {0, 0, SIDE, SIDE};
    if (notesPainted_) {
        painted_.addAll();
    }
}

void Picture::notePaintedPixels(bool on) {
    notesPainted_ = on;
    painted_.clear();
    if (on) {
        painted_.addAll();
    }
}

} // namespace kristall
