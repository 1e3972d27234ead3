#pragma once

// Text laid out for a terminal of a given width: words filled into lines, no line wider than the
// width, whatever the text holds.

#include <cstddef>
#include <string>
#include <string_view>

namespace kristall::cli {

// The narrowest layout that still makes sense: a word longer than a line is cut, never run past
// the line's end, so a width below this is taken as this.
inline constexpr std::size_t NARROWEST_WIDTH = 20;

// The paragraphs of text filled into lines of at most width columns, each line starting with
// indent spaces. A line of text is a paragraph; a line that starts with a space is kept as
// written (an example of output), wrapped only where it is too wide, with its own indentation;
// an empty line stays empty. Words longer than a line are cut. Every line ends in a newline.
std::string wrapText(std::string_view text, std::size_t width, std::size_t indent = 0);

// label in a column of labelWidth columns (after an indent of 2), then text filled into the rest
// of the width; a label too wide for its column has the text start on the next line. Narrow
// widths put the text under the label, indented.
std::string wrapEntry(std::string_view label, std::string_view text, std::size_t labelWidth,
                      std::size_t width);

} // namespace kristall::cli
