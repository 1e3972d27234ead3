// gzip (RFC 1952) through zlib: members made with deflate, read back with inflate.

#include "compression/codecs.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

namespace kristall::compression {
namespace {

// zlib's window of 32 kB, with 16 added: a gzip header and trailer instead of zlib's.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
// zlib's default memory for compression state (about 256 kB with the window).
constexpr int MEMORY_LEVEL = 8;
// The operating system byte of every member: Unix, as gzip writes it on Linux, fixed so that
// the bytes are the same wherever zlib was built.
constexpr int UNIX_OS = 3;
// The shortest match of zlib's Z_FILTERED strategy (shorter ones are dropped in deflate_slow).
constexpr int FILTERED_SHORTEST_MATCH = 6;
// zlib counts bytes in unsigned int: larger texts go through in pieces of this size.
constexpr std::size_t LARGEST_PIECE = UINT_MAX;

class GzipEncoder final : public Encoder {
public:
    explicit GzipEncoder(CompressionEffort effort) {
        if (effort.shortestMatch != 0 && effort.shortestMatch != FILTERED_SHORTEST_MATCH) {
            throw std::invalid_argument("zlib cannot keep to a shortest match of " +
                                        std::to_string(effort.shortestMatch));
        }
        const int strategy = effort.shortestMatch == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED;
        const int result = deflateInit2(&stream_, effort.level, Z_DEFLATED, GZIP_WINDOW_BITS,
                                        MEMORY_LEVEL, strategy);
        if (result == Z_MEM_ERROR) {
            throw std::bad_alloc();
        }
        if (result != Z_OK) {
            throw std::invalid_argument("no gzip compression level: " +
                                        std::to_string(effort.level));
        }
        // No file name, modification time 0: the header says nothing but the fixed OS byte.
        header_.os = UNIX_OS;
    }
    ~GzipEncoder() override { deflateEnd(&stream_); }
    GzipEncoder(const GzipEncoder&) = delete;
    GzipEncoder& operator=(const GzipEncoder&) = delete;

    void appendUnit(std::string& out, std::string_view text) override {
        deflateReset(&stream_);
        deflateSetHeader(&stream_, &header_);
        const std::size_t start = out.size();
        // deflateBound is enough for one pass; the loop grows the room all the same rather
        // than trust it.
        std::size_t room = deflateBound(&stream_, static_cast<uLong>(text.size()));
        out.resize(start + room);
        std::size_t taken = 0;
        std::size_t made = 0;
        for (;;) {
            const std::size_t inPiece = std::min(text.size() - taken, LARGEST_PIECE);
            const std::size_t outPiece = std::min(room - made, LARGEST_PIECE);
            stream_.next_in = reinterpret_cast<const Bytef*>(text.data() + taken);
            stream_.avail_in = static_cast<uInt>(inPiece);
            stream_.next_out = reinterpret_cast<Bytef*>(out.data() + start + made);
            stream_.avail_out = static_cast<uInt>(outPiece);
            const bool last = taken + inPiece == text.size();
            const int result = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            taken += inPiece - stream_.avail_in;
            made += outPiece - stream_.avail_out;
            if (result == Z_STREAM_END) {
                break;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                throw std::logic_error("deflate failed with zlib's code " + std::to_string(result));
            }
            if (made == room) {
                room += room / 2 + 1;
                out.resize(start + room);
            }
        }
        out.resize(start + made);
    }

private:
    z_stream stream_{};
    gz_header header_{};
};

class GzipDecoder final : public Decoder {
public:
    GzipDecoder() {
        const int result = inflateInit2(&stream_, GZIP_WINDOW_BITS);
        if (result == Z_MEM_ERROR) {
            throw std::bad_alloc();
        }
        if (result != Z_OK) {
            throw std::logic_error("inflateInit2 failed with zlib's code " +
                                   std::to_string(result));
        }
    }
    ~GzipDecoder() override { inflateEnd(&stream_); }
    GzipDecoder(const GzipDecoder&) = delete;
    GzipDecoder& operator=(const GzipDecoder&) = delete;

    DecodeStep decode(std::span<const char> input, std::span<char> output) override {
        const std::size_t inPiece = std::min(input.size(), LARGEST_PIECE);
        const std::size_t outPiece = std::min(output.size(), LARGEST_PIECE);
        stream_.next_in = reinterpret_cast<const Bytef*>(input.data());
        stream_.avail_in = static_cast<uInt>(inPiece);
        stream_.next_out = reinterpret_cast<Bytef*>(output.data());
        stream_.avail_out = static_cast<uInt>(outPiece);
        const int result = inflate(&stream_, Z_NO_FLUSH);
        DecodeStep step;
        step.consumed = inPiece - stream_.avail_in;
        step.produced = outPiece - stream_.avail_out;
        switch (result) {
        case Z_STREAM_END:
            // The member and its trailer are checked; what follows must be the next member.
            inflateReset(&stream_);
            inside_ = false;
            break;
        case Z_OK:
        case Z_BUF_ERROR:
            inside_ = inside_ || step.consumed > 0;
            break;
        case Z_MEM_ERROR:
            throw std::bad_alloc();
        default:
            step.failure = std::string("the gzip data is corrupt: ") +
                           (stream_.msg != nullptr ? stream_.msg : zError(result));
            break;
        }
        step.insideUnit = inside_;
        return step;
    }

    std::string_view unitName() const override { return "member"; }

private:
    z_stream stream_{};
    bool inside_ = false;
};

} // namespace

std::unique_ptr<Encoder> makeGzipEncoder(CompressionEffort effort) {
    return std::make_unique<GzipEncoder>(effort);
}

std::unique_ptr<Decoder> makeGzipDecoder() { return std::make_unique<GzipDecoder>(); }

} // namespace kristall::compression
