#include "play.h"

#include "simulation.h"

namespace kristall {

namespace {

// Watches nothing: a plain run pays one empty virtual call per step, which a step of tens of
// microseconds does not notice.
RunObserver& nobody() {
    static class : public RunObserver {
    } none;
    return none;
}

} // namespace

RunResult playRun(SimulationState& state, HeadlessSurroundings& surroundings,
                  std::int32_t stepLimit, RunObserver* observer) {
    RunObserver& watcher = observer != nullptr ? *observer : nobody();
    startRun(state, surroundings);
    watcher.afterStep(state);
    while (surroundings.timerEnabled && state.SCHRITT < stepLimit) {
        growthStep(state, surroundings);
        watcher.afterStep(state);
    }
    const RunResult result{state.SCHRITT, static_cast<std::int32_t>(state.KNR), state.ANZAHL,
                           !surroundings.timerEnabled};
    watcher.runEnded(state, result);
    return result;
}

} // namespace kristall
