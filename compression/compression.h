#pragma once

// Which compression a table is stored in: asked for by the name of a file that is written, told
// by the first bytes of a file that is read.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kristall::compression {

enum class Compression { None, Gzip, Zstd };

// The compression a file name asks for: Gzip for a name ending in ".gz", Zstd for one ending in
// ".zst", in any mix of cases ("RUNS.CSV.GZ"), as pandas infers it; None for any other name and
// always for "-", the standard output, which stays plain.
Compression compressionForPath(std::string_view path);

// The ending of a file name of the compression: ".gz", ".zst", or "" for None.
std::string_view extensionOf(Compression compression);

// The compression a command line names by its ending without the dot, "gz" or "zst" (only so,
// in lower case); nullopt for any other word.
std::optional<Compression> compressionNamed(std::string_view word);

// The compression's name in messages: "gzip", "zstd", or "plain" for None.
std::string_view nameOf(Compression compression);

// How many first bytes of a file tell its compression; compressionOfContent looks at no more.
inline constexpr std::size_t MAGIC_BYTES = 4;

// The compression that a file starting with firstBytes is stored in: Gzip after the bytes
// 1f 8b, Zstd after 28 b5 2f fd (a frame) or 5? 2a 4d 18 (a skippable frame), None otherwise,
// also for a file shorter than the magic bytes it would need.
Compression compressionOfContent(std::string_view firstBytes);

} // namespace kristall::compression
