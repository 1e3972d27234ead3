#include "report/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kristall::report {

LineReader::LineReader(int fd, std::size_t bufferSize, std::uint64_t* bytesRead)
    : fd_(fd)
    , buffer_(std::max(bufferSize, 2 * LONGEST_LINE))
    , bytesRead_(bytesRead) {}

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
            if (readError_ != 0) {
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
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            if (bytesRead_ != nullptr) {
                *bytesRead_ += static_cast<std::uint64_t>(got);
            }
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR) {
            readError_ = errno;
            return false;
        }
    }
}

} // namespace kristall::report
