#pragma once

// How long a run can last at most.

#include "field_shape.h"

#include <algorithm>
#include <cstdint>

namespace kristall {

// The most moves between neighbouring cells from one cell of the field to another: from corner
// to opposite corner on a closed field, half of each side on a periodic one, where the way may
// cross the edges.
constexpr std::int64_t longestPath(const FieldShape& shape) {
    if (shape.edges == Edges::Periodic) {
        return std::int64_t{shape.width / 2} + shape.height / 2;
    }
    return std::int64_t{shape.width - 1} + (shape.height - 1);
}

// The most steps a run can take with delays drawn from 0 to speed - 1, under either update rule:
// crystal 1 starts on an empty field, and a free cell beside a crystallised one is claimed at the
// latest speed steps after that one was, so the last cell falls at most longestPath such waits
// after the run start; and a run makes at least one step, also on a field of one cell.
constexpr std::int64_t longestRun(std::int64_t speed, const FieldShape& shape = DEFAULT_SHAPE) {
    return std::max<std::int64_t>(longestPath(shape) * speed, 1);
}

} // namespace kristall
