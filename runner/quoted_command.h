#pragma once

// A command line as one line of text that a POSIX shell reads back as the same words: what
// kristall-run's pictures, movies, label images and manifest record of the command that made
// them.

#include <span>
#include <string>

namespace kristall::runner {

// The words joined by spaces, each quoted only where a shell needs it: a word of letters, digits
// and _@%+=:,./- as it is; other printable ASCII in single quotes (a quote inside as '\''); a
// word with any other byte (a control character, a byte above 127, which need not be UTF-8) as
// $'...' with those bytes as \xHH. The text is always printable ASCII.
std::string quotedCommand(std::span<const std::string> words);

} // namespace kristall::runner
