#pragma once

// What a picture drawn from a simulation state records of it: the program and its version, the
// field's settings as run lines name them, and the step the picture shows.

#include "media/provenance.h"
#include "simulation/state.h"

#include <string_view>

namespace kristall::media {

// Software "PROGRAM VERSION"; description "10/100/1 in-place 500x500 closed continuous 1
// attempts per-direction, step 412": the settings of the run in state (those its run start
// took) and its current step. No command line.
Provenance stateProvenance(std::string_view program, const SimulationState& state);

} // namespace kristall::media
