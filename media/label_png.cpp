#include "media/label_png.h"

#include "media/png_rows.h"

#include <cstddef>

namespace kristall::media {

// Without row filters: a label image is large areas of one value, which compress as well as they
// are; libspng's choice among the filters made a default field's labels 12.5 kB in 11 ms, none
// makes them 9.8 kB in 4 ms (kristall_bench_topology).
std::vector<std::uint8_t> encodeLabelPng(const SimulationState& state) {
    return encodePngRows(PngPixels::Grey16, PngFilters::None,
                         [&state](std::int32_t y, std::span<std::uint8_t> row) {
                             for (std::int32_t x = 0; x < GROESSE; ++x) {
                                 const auto at = 2 * static_cast<std::size_t>(x);
                                 // Crystal numbers fit the low byte; PNG puts a sample's high byte
                                 // first.
                                 row[at] = 0;
                                 row[at + 1] = crystalOf(cellAt(state, x, y));
                             }
                         });
}

} // namespace kristall::media
