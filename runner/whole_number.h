#pragma once

// Whole numbers in the text of arguments and file names.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kristall::runner {

// text as a whole number, nothing before or after it: no sign but '-', no spaces; nullopt for
// anything else, and for a number beyond 64 bits.
inline std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace kristall::runner
