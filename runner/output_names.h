#pragma once

// Outputs compared by the files they name, not by the text of their names: two outputs that are
// one file would leave only the one written last.

#include "runner/command_line.h"

#include <string>

namespace kristall::runner {

// Settles which file each output of command is, before the first run:
// - a table whose path is the file standard output already is (/dev/stdout, /dev/fd/1, the file
//   standard output was sent to) becomes "-", the standard output;
// - any two outputs that are one file are refused: tables, plot, picture, movie (each field's
//   own name in a sweep), the frames a run writes into its folder, and standard output, which
//   carries the run lines unless a table takes it.
// Returns the refusal (one line, without the program's name), or an empty text.
std::string settleOutputNames(RunnerCommand& command);

} // namespace kristall::runner
