#pragma once

// The content of a file that may be stored plain, as gzip or as zstd, read front to back from a
// descriptor: works on pipes and terminals as on files, never seeks, and holds at most one
// block of the file and the decoder's state whatever the file's size.

#include "compression/compression.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kristall::compression {

class Decoder;

// The compression is told by the file's first bytes (see compressionOfContent), never by its
// name. A compressed file may hold any number of gzip members, or of zstd frames and skippable
// frames, one after the other; its content is theirs run together. An empty file is an empty
// plain file. Reading stops short, with failure() saying why in one line, on a failed read,
// on corrupt data (also anything after a unit that is no unit of the format) and when the
// file ends inside a unit.
class DecompressingSource {
public:
    // Reads fd, which the caller keeps open. A compressed file is read blockSize bytes at a
    // time into a block of the source's own, made only then; a plain one straight into the
    // caller's space. Each read adds its byte count to *bytesRead when given: the bytes of the
    // file as stored, so that progress is counted against the file's own size.
    DecompressingSource(int fd, std::size_t blockSize, std::uint64_t* bytesRead);
    ~DecompressingSource();
    DecompressingSource(const DecompressingSource&) = delete;
    DecompressingSource& operator=(const DecompressingSource&) = delete;

    // Puts the next bytes of the content into space and returns how many: at least one while
    // content is left and space is not empty; 0 at the end of the content or when reading
    // stopped short, which failure() then tells. Waits for the file when it has nothing yet.
    std::size_t read(std::span<char> space);

    // Why reading stopped short: the operating system's reason for a failed read ("Input/output
    // error"), or what is wrong with the data ("the gzip data is corrupt: invalid block type",
    // "the zstd data ends inside a frame: the file is cut off"); empty while nothing is wrong.
    const std::string& failure() const { return failure_; }

    // The compression the file's first bytes showed; None before the first read.
    Compression compression() const { return compression_; }

private:
    // Reads the first bytes and sets the compression; false when the file ends or fails first.
    bool recognise();
    std::size_t readPlain(std::span<char> space);
    std::size_t readDecoded(std::span<char> space);
    // Reads the next block of the file; false at its end or on a failure.
    bool fillBlock();
    // Reads at most size bytes of the file into data; 0 at its end or on a failure.
    std::size_t readFile(char* data, std::size_t size);
    // Ends reading, with a failure or without one, and gives the decoder's memory back.
    std::size_t stop(std::string failure = {});

    int fd_;
    std::size_t blockSize_;
    std::uint64_t* bytesRead_;
    Compression compression_ = Compression::None;
    bool recognised_ = false;
    bool stopped_ = false;
    std::string failure_;
    // The first bytes, read to tell the compression; a plain file gives them out first.
    std::array<char, MAGIC_BYTES> magic_{};
    std::size_t magicBegin_ = 0;
    std::size_t magicEnd_ = 0;
    // A compressed file's bytes read and not yet decoded: block_[blockBegin_, blockEnd_).
    std::vector<char> block_;
    std::size_t blockBegin_ = 0;
    std::size_t blockEnd_ = 0;
    std::unique_ptr<Decoder> decoder_;
    bool insideUnit_ = false;
};

} // namespace kristall::compression
