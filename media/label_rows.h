#pragma once

// The field's crystal numbers as rows of a label image, the order image files keep them in: row
// by row from the top, each row from the left. Inside media/ only.

#include "simulation/field.h"

#include <cstdint>
#include <span>

namespace kristall::media {

// The rows a caller best takes at once. The field keeps its cells column by column, so a band of
// rows is read in tiles of a few columns, each column's rows in storage order. The labels of a
// 16384 x 16384 field took 4.4 s of processor time to copy row by row, 1.4 s in bands of 4 rows,
// 0.55 s in bands of 64 rows (4 MB) and 0.46 s in bands of 128.
inline constexpr std::int32_t LABEL_BAND_ROWS = 64;

// Writes the labels of the field's rows top to top + rows - 1 into band, row after row:
// band[(y - top) * width + x] is crystalOf(cell (x, y)), the crystal's number for a crystallised
// cell and 0 for a free one. band holds rows x width labels at least.
void copyLabelRows(const TKFELD& field, std::int32_t top, std::int32_t rows,
                   std::span<CrystalNumber> band);

} // namespace kristall::media
