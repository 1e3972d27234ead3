#include "report/line_reader.h"

#include <algorithm>
#include <cstring>

namespace kristall::report {
namespace {

// A compressed file is read in blocks of at most this size: its content is several times
// larger, so a block fills much of the line buffer.
constexpr std::size_t LARGEST_COMPRESSED_BLOCK = 64 << 10;

} // namespace

LineReader::LineReader(int fd, std::size_t bufferSize, std::uint64_t* bytesRead)
    : source_(fd, std::min(bufferSize, LARGEST_COMPRESSED_BLOCK), bytesRead)
    , buffer_(std::max(bufferSize, 2 * LONGEST_LINE)) {}

LineReader::Result LineReader::next(std::string_view& line) {
    std::size_t searched = begin_;
    for (;;) {
        const void* newline = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
        if (newline != nullptr) {
            const auto stop =
                static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data());
            if (stop - begin_ > LONGEST_LINE) {
                ++lineNumber_;
                return Result::TooLong;
            }
            line = std::string_view(buffer_.data() + begin_, stop - begin_);
            begin_ = stop + 1;
            ++lineNumber_;
            return Result::Line;
        }
        if (end_ - begin_ > LONGEST_LINE) {
            ++lineNumber_;
            return Result::TooLong;
        }
        searched = end_ - begin_;
        if (!refill()) {
            if (!source_.failure().empty()) {
                return Result::ReadFailed;
            }
            if (begin_ == end_) {
                return Result::End;
            }
            ++lineNumber_;
            return Result::Unterminated;
        }
    }
}

bool LineReader::refill() {
    if (atEnd_) {
        return false;
    }
    // The bytes not yet returned move to the front; with a buffer of at least two longest lines
    // at least one line's room is then free.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const std::size_t got =
        source_.read(std::span<char>(buffer_.data() + end_, buffer_.size() - end_));
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

} // namespace kristall::report
