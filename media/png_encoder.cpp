/*
 * Produces PNG bytes from a picture by giving encodePngRows a callback that unpacks one row of
 * pixels at a time into separate colour bytes.
 */
#include "media/png_encoder.h"

#include "media/png_rows.h"

#include <cstddef>

namespace kristall::media {

std::vector<std::uint8_t> encodePng(const Picture& picture, const Provenance& provenance) {
    const auto width = static_cast<std::size_t>(picture.width());
    return encodePngRows(
        picture.width(), picture.height(), PngPixels::Rgb8, PngFilters::Chosen,
        [&picture, width](std::int32_t y, std::span<std::uint8_t> row) {
            const Pixel* pixels = picture.data() + picture.offset(0, y);
            for (std::size_t x = 0; x < width; ++x) {
                const Pixel pixel = pixels[x];
                // Red sits in bits 16 to 23, and anything above is dropped: 0x123456 is stored as
                // 0x12, 0x34, 0x56.
                row[3 * x] = static_cast<std::uint8_t>(pixel >> 16);
                row[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(pixel);
            }
        },
        provenanceEntries(provenance));
}

} // namespace kristall::media
