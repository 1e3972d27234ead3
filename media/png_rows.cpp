#include "media/png_rows.h"

#include <spng.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kristall::media {

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

struct PixelLayout {
    std::uint8_t colourType;
    std::uint8_t bitDepth;
    std::size_t bytesPerPixel;
};

constexpr PixelLayout layoutOf(PngPixels pixels) {
    switch (pixels) {
    case PngPixels::Rgb8:
        return {SPNG_COLOR_TYPE_TRUECOLOR, 8, 3};
    case PngPixels::Grey16:
        return {SPNG_COLOR_TYPE_GRAYSCALE, 16, 2};
    }
    return {SPNG_COLOR_TYPE_TRUECOLOR, 8, 3};
}

// Hands text's entries to the encoder as tEXt chunks, described in chunks, which must live
// until the encoding is over; false when libspng refuses one.
bool setText(spng_ctx* context, std::span<const ProvenanceEntry> text,
             std::vector<spng_text>& chunks) {
    if (text.empty()) {
        return true;
    }
    chunks.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const ProvenanceEntry& entry = text[i];
        if (entry.keyword.empty() || entry.keyword.size() >= sizeof(chunks[i].keyword)) {
            return false;
        }
        std::memcpy(chunks[i].keyword, entry.keyword.data(), entry.keyword.size());
        chunks[i].type = SPNG_TEXT;
        chunks[i].length = entry.text.size();
        // Whatever libspng keeps of them, the entries and the chunks outlive the encoding.
        chunks[i].text = const_cast<char*>(entry.text.data());
    }
    return spng_set_text(context, chunks.data(), static_cast<std::uint32_t>(chunks.size())) == 0;
}

} // namespace

std::vector<std::uint8_t> encodePngRows(std::int32_t width, std::int32_t height, PngPixels pixels,
                                        PngFilters filters, const PngRowFiller& fill,
                                        std::span<const ProvenanceEntry> text) {
    if (width < 1 || height < 1) {
        return {};
    }
    const Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context || spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0 ||
        (filters == PngFilters::None &&
         spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING) != 0)) {
        return {};
    }
    const PixelLayout layout = layoutOf(pixels);
    std::vector<spng_text> chunks;
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = layout.bitDepth;
    header.color_type = layout.colourType;
    // SPNG_FMT_RAW: the rows are given as PNG stores them, 16-bit samples big-endian (libspng
    // takes those of SPNG_FMT_PNG in the machine's own order).
    if (spng_set_ihdr(context.get(), &header) != 0 || !setText(context.get(), text, chunks) ||
        spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_RAW,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
        return {};
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * layout.bytesPerPixel);
    for (std::int32_t y = 0; y < height; ++y) {
        fill(y, row);
        const int status = spng_encode_row(context.get(), row.data(), row.size());
        // The last row answers that the image is complete.
        if (status != 0 && !(status == SPNG_EOI && y == height - 1)) {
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
