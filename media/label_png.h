#pragma once

// The field's crystals as a label image: a lossless 16-bit grey PNG whose value at each pixel is
// the number of the crystal that the cell there belongs to, the form in which image analysis
// tools (scikit-image, PIL, ImageJ) take segmented grains.

#include "simulation/state.h"

#include <cstdint>
#include <vector>

namespace kristall::media {

// Why encodeLabelPng gave nothing, as a failed write names it.
inline constexpr const char* LABEL_PNG_NOT_ENCODED =
    "the crystal labels could not be encoded as PNG";

// The bytes of a GROESSE x GROESSE PNG, one 16-bit grey sample per pixel: at column x, row y
// (as in the picture) crystalOf(cell (x, y)), the crystal's number for a crystallised cell and 0
// for a free one, whatever its stale NR. Empty when encoding failed (only memory can run out).
std::vector<std::uint8_t> encodeLabelPng(const SimulationState& state);

} // namespace kristall::media
