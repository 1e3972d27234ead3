#pragma once

// Lines of a file read front to back through a buffer of fixed size: works on pipes and
// terminals as on files, never seeks, and holds at most one buffer (and, for a compressed file,
// one block of it and its decoder) whatever the file's size. A file stored as gzip or zstd is
// read as its content, told by its first bytes (see compression/decompressing_source.h).

#include "compression/decompressing_source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::report {

// How far the reading of all inputs has come, for the progress line.
struct ReadCounts {
    std::uint64_t bytes = 0;     // read from regular files, as stored (compressed or not)
    std::int64_t tablesDone = 0; // inputs read to their end
};

class LineReader {
public:
    // No line of a table comes near this many bytes; a longer one is refused, not buffered.
    static constexpr std::size_t LONGEST_LINE = 4096;

    enum class Result {
        Line,         // a line ending in a newline
        End,          // the end of the file, after a newline or at its start
        ReadFailed,   // a failed read or compressed data that cannot be read: see readError()
        TooLong,      // a line longer than LONGEST_LINE
        Unterminated, // the file ends inside a line
    };

    // Reads from fd, which the caller keeps open, through a buffer of bufferSize bytes (at
    // least twice LONGEST_LINE) for the lines. Each read adds the count of bytes read from fd,
    // compressed or not, to *bytesRead when given.
    LineReader(int fd, std::size_t bufferSize, std::uint64_t* bytesRead);

    // The next line, without its newline; valid until the next call.
    Result next(std::string_view& line);

    // The number of the line next() returned last, from 1.
    std::int64_t lineNumber() const { return lineNumber_; }
    // Why reading failed, in one line: the operating system's reason, or what is wrong with
    // compressed data ("the gzip data is corrupt: ..."); empty unless next() said ReadFailed.
    const std::string& readError() const { return source_.failure(); }

private:
    // Reads more bytes behind the ones not yet returned; false at the end or on a failure.
    bool refill();

    compression::DecompressingSource source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0; // the first byte not yet returned
    std::size_t end_ = 0;   // one past the last byte read
    std::int64_t lineNumber_ = 0;
    bool atEnd_ = false;
};

} // namespace kristall::report
