#include "fixtures.h"

#include "simulation/simulation.h"

#include <algorithm>
#include <stdexcept>

namespace kristall::fixtures {

std::unique_ptr<SimulationState> freshState() { return std::make_unique<SimulationState>(); }

void plantCrystal(SimulationState& state, Surroundings& surroundings, std::int32_t x,
                  std::int32_t y, const TV& speeds, std::uint8_t grey) {
    TFELD& cell = state.KFELD.at(static_cast<std::size_t>(x)).at(static_cast<std::size_t>(y));
    if (cell.KRISTALL) {
        throw std::logic_error("plantCrystal: the cell is taken");
    }
    ++state.ANZAHL;
    ++state.KNR;
    state.VK.at(state.KNR) = speeds;
    cell = TFELD{true, true, grey, state.KNR, speeds[0], speeds[1], speeds[2], speeds[3]};
    state.front.add(cellIndex(x, y));
    surroundings.setPixel(x, y, greyColour(grey));
}

void startRunWithSeedAt(SimulationState& state, HeadlessSurroundings& surroundings, std::int32_t x,
                        std::int32_t y, const TV& speeds, std::uint8_t grey) {
    startRun(state, surroundings);
    for (std::int32_t sx = 0; sx < GROESSE; ++sx) {
        for (std::int32_t sy = 0; sy < GROESSE; ++sy) {
            TFELD& seed = state.KFELD[static_cast<std::size_t>(sx)][static_cast<std::size_t>(sy)];
            if (seed.KRISTALL) {
                seed.KRISTALL = false;
                seed.NEU = false;
                state.front.remove(cellIndex(sx, sy));
                surroundings.setPixel(sx, sy, resetColour(sx, sy));
            }
        }
    }
    state.ANZAHL = 0;
    state.KNR = 0;
    plantCrystal(state, surroundings, x, y, speeds, grey);
}

void stepUntilFinished(SimulationState& state, HeadlessSurroundings& surroundings,
                       std::int32_t maxSteps) {
    while (surroundings.timerEnabled && state.SCHRITT < maxSteps) {
        growthStep(state, surroundings);
    }
}

void StepRecordingSurroundings::resetPicture() {
    HeadlessSurroundings::resetPicture();
    std::fill(paintedInStep_.begin(), paintedInStep_.end(), 0);
}

void StepRecordingSurroundings::setPixel(std::int32_t x, std::int32_t y, Colour colour) {
    HeadlessSurroundings::setPixel(x, y, colour);
    paintedInStep_[static_cast<std::size_t>(cellIndex(x, y))] = state_.SCHRITT;
}

} // namespace kristall::fixtures
