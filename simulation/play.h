#pragma once

// Playing whole runs without a window, as fast as the simulation goes: the one run loop that the
// runner, the tests and the benchmarks share.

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

// Watches a run while playRun plays it, on the playing thread. Every call sees the state as it
// is at that moment and must not change it; the default of each call does nothing.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // After the run start (SCHRITT is 0) and after each step.
    virtual void afterStep(const SimulationState& /*state*/) {}
    // After the last step, once the run has ended or been cut.
    virtual void runEnded(const SimulationState& /*state*/, const RunResult& /*result*/) {}

protected:
    RunObserver() = default;
    RunObserver(const RunObserver&) = default;
    RunObserver& operator=(const RunObserver&) = default;
};

// Starts a run and makes steps while the timer is on, at most stepLimit of them, telling
// observer (when given) about each. A run that is cut stays as it is, so the next startRun
// behaves like a click during a run.
RunResult playRun(SimulationState& state, HeadlessSurroundings& surroundings,
                  std::int32_t stepLimit = NO_STEP_LIMIT, RunObserver* observer = nullptr);

} // namespace kristall
