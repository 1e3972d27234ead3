#include "tables/cell_text.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <system_error>

namespace kristall::tables {
namespace {

// printf's "%.6g": six significant digits.
constexpr int REAL_PRECISION = 6;
// "-1.23457e-308" is the longest such text.
constexpr std::size_t REAL_TEXT_CAPACITY = 32;
// "-9223372036854775808" is the longest 64-bit integer.
constexpr std::size_t INTEGER_TEXT_CAPACITY = 24;

} // namespace

void appendInteger(std::string& out, std::int64_t value) {
    std::array<char, INTEGER_TEXT_CAPACITY> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc{}) {
        out.append(text.data(), end);
    }
}

void appendReal(std::string& out, double value) {
    // to_chars with a precision is defined as printf's "%.*g" in the C locale.
    std::array<char, REAL_TEXT_CAPACITY> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::general, REAL_PRECISION);
    if (error == std::errc{}) {
        out.append(text.data(), end);
    }
}

double realAsWritten(double value) {
    std::string text;
    appendReal(text, value);
    double written = value;
    std::from_chars(text.data(), text.data() + text.size(), written);
    return written;
}

std::string integerText(std::int64_t value) {
    std::string text;
    appendInteger(text, value);
    return text;
}

} // namespace kristall::tables
