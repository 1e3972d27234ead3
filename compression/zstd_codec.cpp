// Zstandard (RFC 8878) through libzstd: one frame per call, read back frame after frame.

#include "compression/codecs.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <new>
#include <stdexcept>

namespace kristall::compression {
namespace {

// Throws what a failed call of libzstd's means for the program, when it is no fault of the
// data: no memory, or a call this code should never make.
void throwUnlessDataError(std::size_t code, const char* call) {
    if (ZSTD_getErrorCode(code) == ZSTD_error_memory_allocation) {
        throw std::bad_alloc();
    }
    throw std::logic_error(std::string(call) + " failed: " + ZSTD_getErrorName(code));
}

class ZstdEncoder final : public Encoder {
public:
    explicit ZstdEncoder(CompressionEffort effort)
        : context_(ZSTD_createCCtx()) {
        if (context_ == nullptr) {
            throw std::bad_alloc();
        }
        // Each frame names its content size (so a reader knows the whole before decoding) and
        // ends in a checksum of its content, so that a corrupt frame is refused as a corrupt
        // gzip member is by its CRC; the checksum costs far less than the compression.
        set(ZSTD_c_compressionLevel, effort.level);
        set(ZSTD_c_minMatch, effort.shortestMatch);
        set(ZSTD_c_contentSizeFlag, 1);
        set(ZSTD_c_checksumFlag, 1);
    }
    ~ZstdEncoder() override { ZSTD_freeCCtx(context_); }
    ZstdEncoder(const ZstdEncoder&) = delete;
    ZstdEncoder& operator=(const ZstdEncoder&) = delete;

    void appendUnit(std::string& out, std::string_view text) override {
        const std::size_t start = out.size();
        out.resize(start + ZSTD_compressBound(text.size()));
        // ZSTD_compress2 starts a new frame with the parameters set above: the bytes depend
        // on the text alone.
        const std::size_t size = ZSTD_compress2(context_, out.data() + start, out.size() - start,
                                                text.data(), text.size());
        if (ZSTD_isError(size)) {
            throwUnlessDataError(size, "ZSTD_compress2");
        }
        out.resize(start + size);
    }

private:
    void set(ZSTD_cParameter parameter, int value) {
        const std::size_t result = ZSTD_CCtx_setParameter(context_, parameter, value);
        if (ZSTD_isError(result)) {
            throw std::invalid_argument(std::string("zstd refuses a parameter: ") +
                                        ZSTD_getErrorName(result));
        }
    }

    ZSTD_CCtx* context_;
};

class ZstdDecoder final : public Decoder {
public:
    ZstdDecoder()
        : context_(ZSTD_createDCtx()) {
        if (context_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~ZstdDecoder() override { ZSTD_freeDCtx(context_); }
    ZstdDecoder(const ZstdDecoder&) = delete;
    ZstdDecoder& operator=(const ZstdDecoder&) = delete;

    DecodeStep decode(std::span<const char> input, std::span<char> output) override {
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        ZSTD_outBuffer out{output.data(), output.size(), 0};
        // Frames follow one another: after the end of one, the next call starts the next, and
        // a skippable frame is taken and gives no content.
        const std::size_t result = ZSTD_decompressStream(context_, &out, &in);
        DecodeStep step;
        step.consumed = in.pos;
        step.produced = out.pos;
        if (ZSTD_isError(result)) {
            step.failure = failureOf(result);
            return step;
        }
        // 0 only once a frame is decoded and all its content given out.
        step.insideUnit = result != 0;
        return step;
    }

    std::string_view unitName() const override { return "frame"; }

private:
    static std::string failureOf(std::size_t code) {
        switch (ZSTD_getErrorCode(code)) {
        case ZSTD_error_memory_allocation:
            throw std::bad_alloc();
        case ZSTD_error_frameParameter_windowTooLarge:
        case ZSTD_error_dictionary_wrong:
            // Well-formed perhaps, but made with what this reader does not take.
            return std::string("the zstd data asks for what this reader does not support: ") +
                   ZSTD_getErrorName(code);
        default:
            return std::string("the zstd data is corrupt: ") + ZSTD_getErrorName(code);
        }
    }

    ZSTD_DCtx* context_;
};

} // namespace

std::unique_ptr<Encoder> makeZstdEncoder(CompressionEffort effort) {
    return std::make_unique<ZstdEncoder>(effort);
}

std::unique_ptr<Decoder> makeZstdDecoder() { return std::make_unique<ZstdDecoder>(); }

} // namespace kristall::compression
