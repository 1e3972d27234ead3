#include "media/label_png.h"

#include "media/label_rows.h"
#include "media/png_rows.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace kristall::media {

namespace {

// The largest label a 16-bit sample holds.
constexpr CrystalNumber MAX_LABEL = 0xFFFF;

} // namespace

// Without row filters: a label image is large areas of one value, which compress as well as they
// are; libspng's choice among the filters made a default field's labels 12.5 kB in 11 ms, none
// makes them 9.8 kB in 4 ms (kristall_bench_topology).
std::vector<std::uint8_t> encodeLabelPng(const SimulationState& state,
                                         const Provenance& provenance) {
    const TKFELD& field = state.KFELD;
    const auto width = static_cast<std::size_t>(field.width());
    std::vector<CrystalNumber> band(static_cast<std::size_t>(LABEL_BAND_ROWS) * width);
    // encodePngRows asks for the rows in order from the top: each band is read at its first row.
    return encodePngRows(
        field.width(), field.height(), PngPixels::Grey16, PngFilters::None,
        [&field, &band, width](std::int32_t y, std::span<std::uint8_t> row) {
            const std::int32_t inBand = y % LABEL_BAND_ROWS;
            if (inBand == 0) {
                copyLabelRows(field, y, std::min(LABEL_BAND_ROWS, field.height() - y), band);
            }
            const CrystalNumber* labels = band.data() + static_cast<std::size_t>(inBand) * width;
            for (std::size_t x = 0; x < width; ++x) {
                const CrystalNumber label = labels[x];
                assert(label <= MAX_LABEL);
                // PNG puts a sample's high byte first.
                row[2 * x] = static_cast<std::uint8_t>(label >> 8);
                row[2 * x + 1] = static_cast<std::uint8_t>(label);
            }
        },
        provenanceEntries(provenance));
}

} // namespace kristall::media
