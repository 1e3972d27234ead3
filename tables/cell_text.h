#pragma once

// How the tables write their numbers: the one text form of a whole and of a real number.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kristall::tables {

// Appends value in decimal, with a leading '-' when negative.
void appendInteger(std::string& out, std::int64_t value);

// Appends value as printf("%.6g") prints it in the C locale, whatever the process locale is.
// value must be finite: infinities and NaN are no numbers of any table, and printf's spelling of
// them differs between C libraries.
void appendReal(std::string& out, double value);

// value as a table's text gives it back: rounded to the six significant digits appendReal writes.
double realAsWritten(double value);

// items as a list in words: "a", "a or b", "a, b or c".
template <class Items> std::string listInWords(const Items& items) {
    std::string text;
    std::size_t i = 0;
    for (const auto& item : items) {
        text += i == 0 ? "" : (i + 1 == std::size(items) ? " or " : ", ");
        text += item;
        ++i;
    }
    return text;
}

// A whole number in decimal, as the tables and messages write it.
std::string integerText(std::int64_t value);

} // namespace kristall::tables
