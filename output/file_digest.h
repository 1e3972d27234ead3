#pragma once

// A file's size and SHA-256, read from the disk: what a manifest records of each output and what
// kristall-report checks a table against.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kristall::output {

struct FileDigest {
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hexadecimal digits

    friend bool operator==(const FileDigest&, const FileDigest&) = default;
};

// The digest of the file at path, read to its end; or why it could not be read (the operating
// system's reason, one line).
std::variant<FileDigest, std::string> digestOfFile(const std::string& path);

// The SHA-256 of text's bytes, as 64 lower-case hexadecimal digits.
std::string sha256Of(std::string_view text);

} // namespace kristall::output
