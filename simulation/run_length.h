#pragma once

// How long a run can last at most.

#include "field.h"

#include <cstdint>

namespace kristall {

// Moves between the field's opposite corners, the longest way between two of its cells.
inline constexpr std::int64_t LONGEST_PATH = 2 * (std::int64_t{GROESSE} - 1);

// The most steps a run can take with delays drawn from 0 to speed - 1, under either update rule:
// crystal 1 starts on an empty field, and a free cell beside a crystallised one is claimed at the
// latest speed steps after that one was, so the last cell falls at most LONGEST_PATH such waits
// after the run start.
constexpr std::int64_t longestRun(std::int64_t speed) { return LONGEST_PATH * speed; }

} // namespace kristall
