#pragma once

// The field's crystals as a label image: a lossless 16-bit grey PNG whose value at each pixel is
// the number of the crystal that the cell there belongs to, the form in which image analysis
// tools (scikit-image, PIL, ImageJ) take segmented grains.

#include "media/provenance.h"
#include "simulation/state.h"

#include <cstdint>
#include <vector>

namespace kristall::media {

// Why encodeLabelPng gave nothing, as a failed write names it.
inline constexpr const char* LABEL_PNG_NOT_ENCODED =
    "the crystal labels could not be encoded as PNG";

// The bytes of a PNG of the field's width x height pixels, one 16-bit grey sample per pixel: at
// column x, row y (as in the picture) crystalOf(cell (x, y)), the crystal's number for a
// crystallised cell and 0 for a free one; provenance in text chunks before the pixels. Empty
// when encoding failed (only memory can run out).
//
// A 16-bit sample holds the numbers up to 65535: the caller sees that no crystal number of the
// field is larger (the label TIFF holds any); a larger one would lose its high bits.
std::vector<std::uint8_t> encodeLabelPng(const SimulationState& state,
                                         const Provenance& provenance = {});

} // namespace kristall::media
