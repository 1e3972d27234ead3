#include "media/png_encoder.h"

#include <spng.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace kristall::media {

namespace {

constexpr std::uint8_t BITS_PER_CHANNEL = 8;
constexpr std::size_t CHANNELS = 3;
constexpr std::size_t ROW_BYTES = static_cast<std::size_t>(Picture::SIDE) * CHANNELS;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// Row y of picture as red, green and blue bytes.
void fillRow(const Picture& picture, std::int32_t y, std::array<std::uint8_t, ROW_BYTES>& row) {
    const Pixel* pixels = picture.data() + Picture::offset(0, y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(Picture::SIDE); ++x) {
        const Pixel pixel = pixels[x];
        row[CHANNELS * x] = static_cast<std::uint8_t>(pixel >> 16);
        row[CHANNELS * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
        row[CHANNELS * x + 2] = static_cast<std::uint8_t>(pixel);
    }
}

} // namespace

std::vector<std::uint8_t> encodePng(const Picture& picture) {
    const Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context || spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0) {
        return {};
    }
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(Picture::SIDE);
    header.height = static_cast<std::uint32_t>(Picture::SIDE);
    header.bit_depth = BITS_PER_CHANNEL;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(context.get(), &header) != 0 ||
        spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
        return {};
    }
    std::array<std::uint8_t, ROW_BYTES> row{};
    for (std::int32_t y = 0; y < Picture::SIDE; ++y) {
        fillRow(picture, y, row);
        const int status = spng_encode_row(context.get(), row.data(), row.size());
        // The last row answers that the image is complete.
        if (status != 0 && !(status == SPNG_EOI && y == Picture::SIDE - 1)) {
            return {};
        }
    }
    std::size_t size = 0;
    int error = 0;
    void* encoded = spng_get_png_buffer(context.get(), &size, &error);
    if (encoded == nullptr || error != 0) {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(encoded);
    std::vector<std::uint8_t> png(bytes, bytes + size);
    std::free(encoded);
    return png;
}

} // namespace kristall::media
