#include "media/label_rows.h"

#include <algorithm>
#include <cstddef>

namespace kristall::media {

namespace {

// Columns copied together: each row of such a tile fills one 64-byte cache line of labels.
constexpr std::size_t TILE_COLUMNS = 16;

} // namespace

void copyLabelRows(const TKFELD& field, std::int32_t top, std::int32_t rows,
                   std::span<CrystalNumber> band) {
    const auto width = static_cast<std::size_t>(field.width());
    const auto first = static_cast<std::size_t>(top);
    const auto rowCount = static_cast<std::size_t>(rows);
    for (std::size_t left = 0; left < width; left += TILE_COLUMNS) {
        const std::size_t right = std::min(left + TILE_COLUMNS, width);
        for (std::size_t row = 0; row < rowCount; ++row) {
            CrystalNumber* labels = band.data() + row * width;
            for (std::size_t x = left; x < right; ++x) {
                labels[x] = crystalOf(field[x][first + row]);
            }
        }
    }
}

} // namespace kristall::media
