#pragma once

// A picture, label image or movie on the standard output ("-"): binary bytes of one file, so
// refused where they cannot make one: on a terminal, and for more than one field.

#include "runner/command_line.h"

#include <string>

namespace kristall::runner {

// Why the command cannot write its picture, label image or movie to the standard output, or an
// empty text.
[[nodiscard]] std::string standardOutputMediaRefusal(const RunnerCommand& command);

} // namespace kristall::runner
