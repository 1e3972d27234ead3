#pragma once

// Playing whole runs without a window, as fast as the simulation goes.

#include "headless_surroundings.h"
#include "state.h"

#include <cstdint>
#include <limits>

namespace kristall {

struct RunResult {
    std::int32_t steps;    // SCHRITT when the run ended or was cut
    std::int32_t crystals; // KNR
    std::int32_t cells;    // ANZAHL
    bool finished;         // the field is full; false when the run was cut
};

inline constexpr std::int32_t NO_STEP_LIMIT = std::numeric_limits<std::int32_t>::max();

// Starts a run and makes steps while the timer is on, at most stepLimit of them. A run that is
// cut stays as it is, so the next startRun behaves like a click during a run.
RunResult playRun(SimulationState& state, HeadlessSurroundings& surroundings,
                  std::int32_t stepLimit = NO_STEP_LIMIT);

} // namespace kristall
