#pragma once

// The field's crystals as a label image in TIFF: 32-bit unsigned samples, so that every crystal
// number a field can hold is kept, where the label PNG keeps 16 bits.

#include "media/provenance.h"
#include "simulation/state.h"

#include <cstdint>
#include <vector>

namespace kristall::media {

// Why encodeLabelTiff gave nothing, as a failed write names it.
inline constexpr const char* LABEL_TIFF_NOT_ENCODED =
    "the crystal labels could not be encoded as TIFF";

// The bytes of a TIFF of the field's width x height pixels, one 32-bit unsigned grey sample per
// pixel (sample format unsigned integer, minimum is black), deflate-compressed in strips: at
// column x, row y (as in the picture) crystalOf(cell (x, y)), the crystal's number for a
// crystallised cell and 0 for a free one. provenance goes into the Software tag (its software)
// and the ImageDescription tag (provenanceDescription), each left out when empty. Empty when
// encoding failed (only memory can run out). Nothing is printed, whatever happens.
std::vector<std::uint8_t> encodeLabelTiff(const SimulationState& state,
                                          const Provenance& provenance = {});

} // namespace kristall::media
