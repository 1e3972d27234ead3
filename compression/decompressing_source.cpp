/*
 * Delivers a descriptor's content piece by piece, decoding it when its first bytes show a
 * compressed format. The first read with room runs recognise(), which leaves the gathered bytes
 * for readPlain to hand out or moves them to the front of block_ for readDecoded. File bytes come
 * in through readFile, which counts them and records errors in failure_. Both a normal end and a
 * failure go through stop().
 */
#include "compression/decompressing_source.h"

#include "compression/codecs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kristall::compression {

// A block size of 0 is raised to 1, because a read of zero bytes would look like the end of the
// file.
DecompressingSource::DecompressingSource(int fd, std::size_t blockSize, std::uint64_t* bytesRead)
    : fd_(fd)
    , blockSize_(std::max<std::size_t>(blockSize, 1))
    , bytesRead_(bytesRead) {}

DecompressingSource::~DecompressingSource() = default;

std::size_t DecompressingSource::read(std::span<char> space) {
    if (stopped_ || space.empty()) {
        return 0;
    }
    if (!recognised_ && !recognise()) {
        return stop(failure_);
    }
    return decoder_ == nullptr ? readPlain(space) : readDecoded(space);
}

bool DecompressingSource::recognise() {
    recognised_ = true;
    // A pipe may give the first bytes one by one: they are gathered until they are all there.
    while (magicEnd_ < magic_.size()) {
        const std::size_t got = readFile(magic_.data() + magicEnd_, magic_.size() - magicEnd_);
        if (got == 0) {
            break;
        }
        magicEnd_ += got;
    }
    // readFile returns 0 both at the end and on an error; only failure_ tells them apart. A file
    // of one byte passes here and is plain.
    if (!failure_.empty()) {
        return false;
    }
    compression_ = compressionOfContent(std::string_view(magic_.data(), magicEnd_));
    if (compression_ == Compression::None) {
        return true;
    }
    decoder_ = compression_ == Compression::Gzip ? makeGzipDecoder() : makeZstdDecoder();
    // The block must hold the magic bytes even when blockSize_ is smaller: with a size of 1 it
    // still gets 4.
    block_.resize(std::max(blockSize_, magic_.size()));
    std::copy_n(magic_.begin(), magicEnd_, block_.begin());
    blockEnd_ = magicEnd_;
    magicEnd_ = 0;
    return true;
}

std::size_t DecompressingSource::readPlain(std::span<char> space) {
    // The gathered bytes go out before the file is read further. A space of 3 gets three of four
    // bytes, and the next call the last one.
    if (magicBegin_ < magicEnd_) {
        const std::size_t size = std::min(space.size(), magicEnd_ - magicBegin_);
        std::copy_n(magic_.begin() + static_cast<std::ptrdiff_t>(magicBegin_), size, space.begin());
        magicBegin_ += size;
        return size;
    }
    const std::size_t got = readFile(space.data(), space.size());
    return got > 0 ? got : stop(failure_);
}

std::size_t DecompressingSource::readDecoded(std::span<char> space) {
    for (;;) {
        // Between units only more of the file can go on; inside one the decoder may still hold
        // content for a full space before it needs more.
        if (blockBegin_ == blockEnd_ && !insideUnit_ && !fillBlock()) {
            return stop(failure_);
        }
        const std::span<const char> input(block_.data() + blockBegin_, blockEnd_ - blockBegin_);
        const DecodeStep step = decoder_->decode(input, space);
        blockBegin_ += step.consumed;
        if (!step.failure.empty()) {
            return stop(step.failure);
        }
        // Stored before any return, since the next call uses it to decide whether an empty block
        // needs filling first.
        insideUnit_ = step.insideUnit;
        if (step.produced > 0) {
            return step.produced;
        }
        if (blockBegin_ < blockEnd_) {
            if (step.consumed == 0) {
                // Never seen: a decoder that neither takes input nor gives content would
                // otherwise be asked again and again.
                return stop("the " + std::string(nameOf(compression_)) +
                            " data cannot be decoded any further");
            }
            continue;
        }
        // The block is used up without content. Inside a unit the end of the file means a cut;
        // between units the loop goes round and its first test takes the end as normal.
        if (insideUnit_ && !fillBlock()) {
            return stop(!failure_.empty()
                            ? failure_
                            : "the " + std::string(nameOf(compression_)) + " data ends inside a " +
                                  std::string(decoder_->unitName()) + ": the file is cut off");
        }
    }
}

// Overwrites the block from its start, so it may be called only once all its bytes are consumed.
bool DecompressingSource::fillBlock() {
    blockBegin_ = 0;
    blockEnd_ = readFile(block_.data(), blockSize_);
    return blockEnd_ > 0;
}

std::size_t DecompressingSource::readFile(char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, data, size);
        if (got >= 0) {
            if (bytesRead_ != nullptr) {
                *bytesRead_ += static_cast<std::uint64_t>(got);
            }
            return static_cast<std::size_t>(got);
        }
        // EINTR means a signal came before any byte was read, so the read is simply repeated.
        if (errno != EINTR) {
            failure_ = std::strerror(errno);
            return 0;
        }
    }
}

std::size_t DecompressingSource::stop(std::string failure) {
    // Later reads must end at this flag: with decoder_ reset, read() would otherwise take the file
    // for a plain one.
    stopped_ = true;
    failure_ = std::move(failure);
    decoder_.reset();
    block_ = {};
    return 0;
}

} // namespace kristall::compression
