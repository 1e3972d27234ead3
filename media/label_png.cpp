#include "media/label_png.h"

#include "media/png_rows.h"

#include <cstddef>

namespace kristall::media {

std::vector<std::uint8_t> encodeLabelPng(const SimulationState& state) {
    return encodePngRows(PngPixels::Grey16, [&state](std::int32_t y, std::span<std::uint8_t> row) {
        for (std::int32_t x = 0; x < GROESSE; ++x) {
            const auto at = 2 * static_cast<std::size_t>(x);
            // Crystal numbers fit the low byte; PNG puts a sample's high byte first.
            row[at] = 0;
            row[at + 1] = crystalOf(cellAt(state, x, y));
        }
    });
}

} // namespace kristall::media
