#pragma once

// The words of a field's edges as the tables write them. A closed field ends at its outer frame;
// a periodic one wraps round, its last column beside its first and its last row beside its
// first. A table's value is the word's place: 0 closed, 1 periodic.

#include <array>
#include <string_view>

namespace kristall::tables {

inline constexpr std::array<std::string_view, 2> EDGES_NAMES{"closed", "periodic"};

} // namespace kristall::tables
