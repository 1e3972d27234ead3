/*
 * Repaints the whole buffer, each pixel in the colour resetColour gives its position.
 */
#include "picture_buffer.h"

namespace kristall {

void PictureBuffer::reset() {
    for (std::int32_t y = 0; y < GROESSE; ++y) {
        for (std::int32_t x = 0; x < GROESSE; ++x) {
            set(x, y, resetColour(x, y));
        }
    }
}

} // namespace kristall
