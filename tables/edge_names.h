#pragma once

// The words of a field's edges as the tables write them: the engine's names. A closed field ends
// at its outer frame; a periodic one wraps round, its last column beside its first and its last
// row beside its first. A table's value is the word's place: 0 closed, 1 periodic.

#include "simulation/field_shape.h"

namespace kristall::tables {

using kristall::EDGES_NAMES;

} // namespace kristall::tables
