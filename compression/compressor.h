#pragma once

// Compresses a table's text stretch by stretch, each stretch as one complete, independent gzip
// member or zstd frame. Concatenated in order, the units are one valid file for every reader of
// the format (gzip, zstd, zlib, pandas, DuckDB), decompressed to the stretches' text run
// together: threads can compress their own stretches and a writer join them, as bgzip and
// pigz do.

#include "compression/compression.h"

#include <memory>
#include <string>
#include <string_view>

namespace kristall::compression {

class Encoder;

// How hard a compressor works: the library's level, and the shortest repeat it codes as a match
// (a shorter one stays literal text); 0 leaves that to the level. zlib knows one such
// setting: 6, its Z_FILTERED strategy, which only levels 4 to 9 follow.
struct CompressionEffort {
    int level = 0;
    int shortestMatch = 0;
};

// The efforts that tables are written with, chosen with bench/bench_compression.cpp: 16 fields
// played with all three tables, side by side with compressing their text, a unit per field's
// stretch of each table. Processor time of playing and compressing against playing alone, and
// plain / compressed size of the steps and crystals tables, on the default setting 10/100/1
// (a field's steps 13 kB, its crystals 5.5 kB), a shared machine with 2 cores:
//   gzip 1              1.009   3.30x  2.53x      zstd 1 (shortest match 7)  1.004  4.16x  2.90x
//   gzip 4, Z_FILTERED  1.017   3.77x  2.94x      zstd 1                     1.004  4.21x  2.80x
//   gzip 6 (default)    1.023   3.57x  2.67x      zstd 3 (default)           1.006  3.72x  2.67x
//   gzip 6, Z_FILTERED  1.026   3.82x  2.94x      zstd 6 (shortest match 6)  1.013  4.51x  2.89x
//   gzip 9, Z_FILTERED  1.038   3.85x  2.94x      zstd 12 (shortest match 6) 1.053  5.11x  2.97x
// Numbers in CSV repeat in short pieces (",1,", "00,") that cost more as matches than as
// Huffman-coded literals: keeping matches to 6 or 7 bytes and more shrinks the crystals table
// by up to a tenth at no cost. zstd 1 and gzip 4 are the fastest efforts whose crystals table is
// within 3 % of the smallest of their format; above them mostly the steps table shrinks, for
// several times the time.
// The settings that make the most text per processor second cost more: 1/1/1 gzip 1.061, zstd
// 1.017; 20/1/1 (250 kB of steps a run) gzip 1.15 (gzip 1: 1.07), zstd 1.027. No effort brings
// the crystals table to 3x: its greys, delays, seeds and boxes are random (xz -9e reaches 3.1x on
// a whole table). Units of few rows do not pay: a run's row alone grows to 0.8-0.9x, 64 rows
// (3 kB) make 3.5x.
inline constexpr CompressionEffort GZIP_TABLE_EFFORT{4, 6};
inline constexpr CompressionEffort ZSTD_TABLE_EFFORT{1, 7};

// Not shared between threads: each thread that compresses owns its Compressor, whose library
// context (z_stream, ZSTD_CCtx) is made once and reused for every stretch.
class Compressor {
public:
    // A compressor of the kind with its table effort (above); None copies the text unchanged.
    explicit Compressor(Compression compression);
    // The same with another effort: gzip's levels 1 to 9, zstd's as ZSTD_c_compressionLevel
    // takes them. Throws std::invalid_argument for an effort the library refuses.
    Compressor(Compression compression, CompressionEffort effort);
    ~Compressor();
    Compressor(Compressor&&) noexcept;
    Compressor& operator=(Compressor&&) noexcept;

    Compression compression() const { return compression_; }

    // Appends text to out as one gzip member or zstd frame. The bytes depend on the text alone,
    // never on what was compressed before or on which thread: a gzip header with modification
    // time 0, no file name and the Unix OS byte; a zstd frame with the content size and a
    // checksum. An empty text appends nothing, so that how often a writer hands over nothing
    // never changes the file. Throws std::bad_alloc when there is no memory.
    void append(std::string& out, std::string_view text);

private:
    Compression compression_;
    std::unique_ptr<Encoder> encoder_; // null for None
};

} // namespace kristall::compression
