#pragma once

// The one place where the room codes a PNG through libspng: an image of any size, handed over
// row by row. Inside media/ only.

#include "media/provenance.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kristall::media {

// The kinds of pixel the room writes, each exactly as PNG stores its samples.
enum class PngPixels {
    Rgb8,   // red, green and blue, one byte each
    Grey16, // one grey sample of two bytes, most significant byte first
};

// Which filters may be put before each row to help the compression.
enum class PngFilters {
    Chosen, // libspng tries every filter on each row and keeps the one likely to compress best
    None,   // rows are compressed as they are: what suits an image of large areas of one value
};

// Writes row y (0 at the top) of the image into row, in PNG's own layout for the pixels: every
// byte of row must be written.
using PngRowFiller = std::function<void(std::int32_t y, std::span<std::uint8_t> row)>;

// The bytes of a lossless PNG of width x height pixels, asking fill for each row from the top
// once, with a tEXt chunk before the image data for each of text's entries (keywords of 1 to 79
// Latin-1 characters, texts without a zero byte). Empty when encoding failed: memory ran out, a
// text entry was refused, or a side is below 1 (PNG's own limit, 2^31 - 1, is far above any
// field's).
std::vector<std::uint8_t> encodePngRows(std::int32_t width, std::int32_t height, PngPixels pixels,
                                        PngFilters filters, const PngRowFiller& fill,
                                        std::span<const ProvenanceEntry> text = {});

} // namespace kristall::media
