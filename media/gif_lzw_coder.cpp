#include "media/gif_lzw_coder.h"

namespace kristall::media {

GifLzwCoder::GifLzwCoder(std::size_t maxPixels)
    : bytes_(2 * maxPixels + TRAILING_BYTES)
    , table_(HASH_SLOTS, EMPTY) {}

void GifLzwCoder::restart(unsigned usedCodes, std::size_t filledSlots) {
    for (std::size_t filled = 0; filled < filledSlots; ++filled) {
        table_[filled_[filled]] = EMPTY;
    }
    // Every string with a chain has a code below usedCodes.
    std::fill_n(chainLength_.begin(), usedCodes, 0);
}

} // namespace kristall::media
