#include "play.h"

#include "simulation.h"

namespace kristall {

RunResult playRun(SimulationState& state, HeadlessSurroundings& surroundings,
                  std::int32_t stepLimit) {
    startRun(state, surroundings);
    while (surroundings.timerEnabled && state.SCHRITT < stepLimit) {
        growthStep(state, surroundings);
    }
    return {state.SCHRITT, state.KNR, state.ANZAHL, !surroundings.timerEnabled};
}

} // namespace kristall
