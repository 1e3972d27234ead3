/*
 * Picks an encoder once, at construction, and passes each stretch of text to it. A null encoder
 * stands for plain text, which append copies as it is.
 */
#include "compression/compressor.h"

#include "compression/codecs.h"

namespace kristall::compression {
namespace {

// None falls to gzip's effort as well, which makeEncoder then ignores.
CompressionEffort tableEffort(Compression compression) {
    return compression == Compression::Zstd ? ZSTD_TABLE_EFFORT : GZIP_TABLE_EFFORT;
}

std::unique_ptr<Encoder> makeEncoder(Compression compression, CompressionEffort effort) {
    switch (compression) {
    case Compression::Gzip:
        return makeGzipEncoder(effort);
    case Compression::Zstd:
        return makeZstdEncoder(effort);
    case Compression::None:
        break;
    }
    return nullptr;
}

} // namespace

Compressor::Compressor(Compression compression)
    : Compressor(compression, tableEffort(compression)) {}

Compressor::Compressor(Compression compression, CompressionEffort effort)
    : compression_(compression)
    , encoder_(makeEncoder(compression, effort)) {}

// Defaulted here because deleting the Encoder needs its complete type, which codecs.h supplies.
Compressor::~Compressor() = default;
Compressor::Compressor(Compressor&&) noexcept = default;
Compressor& Compressor::operator=(Compressor&&) noexcept = default;

void Compressor::append(std::string& out, std::string_view text) {
    // Tested before the encoder is asked, since gzip makes a header and trailer even for no text.
    if (text.empty()) {
        return;
    }
    if (encoder_ == nullptr) {
        out += text;
        return;
    }
    encoder_->appendUnit(out, text);
}

} // namespace kristall::compression
