/*
 * Maps the Compression values to and from their outward signs: file endings, command-line words,
 * message names and magic bytes. compressionForPath, extensionOf and compressionNamed share the
 * two extension constants, so a changed ending reaches all three. Content is judged apart from
 * names, by comparing bytes the caller has already read; nothing here opens a file or keeps state.
 */
#include "compression/compression.h"

#include <algorithm>
#include <array>

namespace kristall::compression {
namespace {

constexpr std::string_view GZIP_EXTENSION = ".gz";
constexpr std::string_view ZSTD_EXTENSION = ".zst";

// The magic bytes of the formats, as RFC 1952 and RFC 8878 give them.
constexpr std::array<unsigned char, 2> GZIP_MAGIC{0x1f, 0x8b};
constexpr std::array<unsigned char, 4> ZSTD_MAGIC{0x28, 0xb5, 0x2f, 0xfd};
// A skippable zstd frame starts with 0x184D2A50 to 0x184D2A5F, little-endian: the first byte's
// upper half is 5, the three after it are fixed.
constexpr unsigned char SKIPPABLE_FIRST_HIGH = 0x50;
// Masking with this drops the four bits that vary: 0x53 becomes 0x50 and matches, 0x63 becomes
// 0x60 and does not.
constexpr unsigned char HIGH_HALF = 0xf0;
constexpr std::array<unsigned char, 3> SKIPPABLE_REST{0x2a, 0x4d, 0x18};
// A signature longer than MAGIC_BYTES could not match when a caller gathers only that many bytes,
// so the build stops if either zstd form changes length.
static_assert(ZSTD_MAGIC.size() == MAGIC_BYTES && 1 + SKIPPABLE_REST.size() == MAGIC_BYTES);

// ASCII letters only: a file name's other bytes are never folded, whatever the locale.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The size test must come first: with a text shorter than the ending, the subtraction would point
// before the text's start.
bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), text.end() - std::ssize(ending),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

template <std::size_t N>
bool startsWith(std::string_view text, const std::array<unsigned char, N>& magic,
                std::size_t offset = 0) {
    if (text.size() < offset + N) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        // Where char is signed, a byte such as 0x8b is negative and would never equal the unsigned
        // constant; the cast compares plain byte values.
        if (static_cast<unsigned char>(text[offset + i]) != magic[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

Compression compressionForPath(std::string_view path) {
    if (path == "-") {
        return Compression::None;
    }
    if (endsWithIgnoringCase(path, GZIP_EXTENSION)) {
        return Compression::Gzip;
    }
    if (endsWithIgnoringCase(path, ZSTD_EXTENSION)) {
        return Compression::Zstd;
    }
    return Compression::None;
}

std::string_view extensionOf(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return GZIP_EXTENSION;
    case Compression::Zstd:
        return ZSTD_EXTENSION;
    case Compression::None:
        break;
    }
    return {};
}

std::optional<Compression> compressionNamed(std::string_view word) {
    // None has to stay out of this list: its extension is empty, and substr(1) on an empty view
    // throws std::out_of_range.
    for (const Compression compression : {Compression::Gzip, Compression::Zstd}) {
        if (word == extensionOf(compression).substr(1)) {
            return compression;
        }
    }
    return std::nullopt;
}

std::string_view nameOf(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return "gzip";
    case Compression::Zstd:
        return "zstd";
    case Compression::None:
        break;
    }
    return "plain";
}

Compression compressionOfContent(std::string_view firstBytes) {
    if (startsWith(firstBytes, GZIP_MAGIC)) {
        return Compression::Gzip;
    }
    if (startsWith(firstBytes, ZSTD_MAGIC)) {
        return Compression::Zstd;
    }
    // The size test guards the access to firstBytes[0]. The three fixed bytes are then compared
    // from offset 1, so 5a 2a 4d 18 counts as zstd.
    if (firstBytes.size() >= MAGIC_BYTES &&
        (static_cast<unsigned char>(firstBytes[0]) & HIGH_HALF) == SKIPPABLE_FIRST_HIGH &&
        startsWith(firstBytes, SKIPPABLE_REST, 1)) {
        return Compression::Zstd;
    }
    return Compression::None;
}

} // namespace kristall::compression
