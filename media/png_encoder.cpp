#include "media/png_encoder.h"

#include "media/png_rows.h"

#include <cstddef>

namespace kristall::media {

std::vector<std::uint8_t> encodePng(const Picture& picture) {
    static_assert(Picture::SIDE == GROESSE, "the picture is the field's size");
    return encodePngRows(PngPixels::Rgb8, PngFilters::Chosen,
                         [&picture](std::int32_t y, std::span<std::uint8_t> row) {
                             const Pixel* pixels = picture.data() + Picture::offset(0, y);
                             for (std::size_t x = 0; x < static_cast<std::size_t>(Picture::SIDE);
                                  ++x) {
                                 const Pixel pixel = pixels[x];
                                 row[3 * x] = static_cast<std::uint8_t>(pixel >> 16);
                                 row[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
                                 row[3 * x + 2] = static_cast<std::uint8_t>(pixel);
                             }
                         });
}

} // namespace kristall::media
