#include "fixtures.h"

#include "simulation/simulation.h"

#include <algorithm>
#include <stdexcept>

namespace kristall::fixtures {

std::unique_ptr<SimulationState> freshState() { return std::make_unique<SimulationState>(); }

void plantCrystal(SimulationState& state, Surroundings& surroundings, std::int32_t x,
                  std::int32_t y, const TV& speeds, std::uint8_t grey) {
    TFELD& cell = cellAt(state, x, y);
    if (cell.KRISTALL) {
        throw std::logic_error("plantCrystal: the cell is taken");
    }
    ++state.ANZAHL;
    ++state.KNR;
    state.seeds.at(state.KNR) = {x, y, state.SCHRITT};
    state.VK.at(state.KNR) = speeds;
    cell = TFELD{true, true, grey, state.KNR, speeds[0], speeds[1], speeds[2], speeds[3]};
    state.front.add(x, y);
    surroundings.picture().set(x, y, greyPixel(grey));
}

void startRunWithSeedAt(SimulationState& state, HeadlessSurroundings& surroundings, std::int32_t x,
                        std::int32_t y, const TV& speeds, std::uint8_t grey) {
    startRun(state, surroundings);
    for (std::int32_t sx = 0; sx < GROESSE; ++sx) {
        for (std::int32_t sy = 0; sy < GROESSE; ++sy) {
            TFELD& seed = cellAt(state, sx, sy);
            if (seed.KRISTALL) {
                seed.KRISTALL = false;
                seed.NEU = false;
                state.front.remove(sx, sy);
                surroundings.picture().set(sx, sy, pixelOf(resetColour(sx, sy)));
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

void paintField(SimulationState& state, std::uint8_t crystals, const CellNumbers& crystalAt,
                const CellNumbers& staleAt) {
    state.KNR = crystals;
    state.ANZAHL = 0;
    for (std::int32_t x = 0; x < GROESSE; ++x) {
        for (std::int32_t y = 0; y < GROESSE; ++y) {
            TFELD& cell = cellAt(state, x, y);
            const std::uint8_t number = crystalAt(x, y);
            cell.KRISTALL = number != 0;
            cell.NR = number != 0 ? number : (staleAt ? staleAt(x, y) : std::uint8_t{0});
            state.ANZAHL += number != 0 ? 1 : 0;
        }
    }
}

void StepRecordingSurroundings::setTimerEnabled(bool enabled) {
    HeadlessSurroundings::setTimerEnabled(enabled);
    if (enabled && state_.SCHRITT == 0) {
        std::fill(claimedInStep_.begin(), claimedInStep_.end(), 0);
        picture().takeChanged();
    }
}

void StepRecordingSurroundings::showStepText(std::string_view text) {
    HeadlessSurroundings::showStepText(text);
    // Every claim paints its cell, so the cells claimed in this step lie in the rectangle the
    // step changed.
    const PixelRect changed = picture().takeChanged();
    for (std::int32_t x = changed.left; x < changed.right; ++x) {
        for (std::int32_t y = changed.top; y < changed.bottom; ++y) {
            std::int32_t& step = claimedInStep_[static_cast<std::size_t>(cellIndex(x, y))];
            if (step == 0 && cellAt(state_, x, y).KRISTALL) {
                step = state_.SCHRITT;
            }
        }
    }
}

} // namespace kristall::fixtures
