#pragma once

// Lines of a file read front to back through a buffer of fixed size: works on pipes and
// terminals as on files, never seeks, and holds at most one buffer whatever the file's size.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kristall::report {

// How far the reading of all inputs has come, for the progress line.
struct ReadCounts {
    std::uint64_t bytes = 0;     // read from regular files
    std::int64_t tablesDone = 0; // inputs read to their end
};

class LineReader {
public:
    // No line of a table comes near this many bytes; a longer one is refused, not buffered.
    static constexpr std::size_t LONGEST_LINE = 4096;

    enum class Result {
        Line,         // a line ending in a newline
        End,          // the end of the file, after a newline or at its start
        ReadFailed,   // the operating system's reason is in readError()
        TooLong,      // a line longer than LONGEST_LINE
        Unterminated, // the file ends inside a line
    };

    // Reads from fd, which the caller keeps open, through a buffer of bufferSize bytes (at
    // least twice LONGEST_LINE). Each read adds its byte count to *bytesRead when given.
    LineReader(int fd, std::size_t bufferSize, std::uint64_t* bytesRead);

    // The next line, without its newline; valid until the next call.
    Result next(std::string_view& line);

    // The number of the line next() returned last, from 1.
    std::int64_t lineNumber() const { return lineNumber_; }
    int readError() const { return readError_; }

private:
    // Reads more bytes behind the ones not yet returned; false at the end or on a failure.
    bool refill();

    int fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0; // the first byte not yet returned
    std::size_t end_ = 0;   // one past the last byte read
    std::uint64_t* bytesRead_;
    std::int64_t lineNumber_ = 0;
    int readError_ = 0;
    bool atEnd_ = false;
};

} // namespace kristall::report
