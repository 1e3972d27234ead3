#pragma once

// The picture as a lossless PNG, encoded in memory.

#include "media/provenance.h"
#include "simulation/picture.h"

#include <cstdint>
#include <vector>

namespace kristall::media {

// Why encodePng gave nothing, as a failed write names it.
inline constexpr const char* PNG_NOT_ENCODED = "the picture could not be encoded as PNG";

// The bytes of a PNG of picture: its width x height pixels, 8-bit red, green and blue, so every
// pixel comes back exactly, and provenance in text chunks before the pixels. Empty when encoding
// failed (only memory can run out).
std::vector<std::uint8_t> encodePng(const Picture& picture, const Provenance& provenance = {});

} // namespace kristall::media
