#pragma once

// The standard streams of a command-line program, kept honest.

#include <string>

namespace kristall::output {

// A standard stream that is closed is opened read-only on /dev/null: no file opened later can
// take its number, and every write to it fails, so the loss is reported, not hidden. To be
// called first in main.
void keepStandardStreamsOccupied();

// Writes text to the standard output, every byte checked. Returns why that failed, or an empty
// text.
[[nodiscard]] std::string writeToStandardOutput(const std::string& text);

// Prints a program's help; when that fails, says so on standard error in one line that starts
// with the program's name, and returns false.
bool printHelp(const std::string& program, const std::string& help);

} // namespace kristall::output
