#pragma once

// The width a program's help is laid out for.

#include <cstddef>

namespace kristall::cli {

// Help that goes to a file or a pipe is laid out for this many columns.
inline constexpr std::size_t PIPED_HELP_WIDTH = 80;

// The columns of the terminal that the standard output is (TIOCGWINSZ), or PIPED_HELP_WIDTH when
// it is none or does not say.
std::size_t helpWidth();

} // namespace kristall::cli
