#pragma once

// How the tables write their numbers: the one text form of a whole and of a real number.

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

// A whole number in decimal, as the tables and messages write it.
std::string integerText(std::int64_t value);

} // namespace kristall::tables
