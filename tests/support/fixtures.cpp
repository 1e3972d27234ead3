/*
 * Puts a simulation state into a chosen condition, either by planting crystals and stepping a run
 * or by writing crystal numbers straight into the field. Planting keeps the counts, per-crystal
 * lists, cell, front and picture in step, while painting sets only the numbers and the two counts.
 * The recorder works out claim steps from the picture's changed rectangle, so it depends on being
 * told of each step.
 */
#include "fixtures.h"

#include "simulation/simulation.h"

#include <algorithm>
#include <stdexcept>

namespace kristall::fixtures {

std::unique_ptr<SimulationState> freshState() { return std::make_unique<SimulationState>(); }

void plantCrystal(SimulationState& state, Surroundings& surroundings, std::int32_t x,
                  std::int32_t y, const TV& speeds, std::uint8_t grey) {
    TFELD& cell = cellAt(state, x, y);
    if (isCrystallised(cell)) {
        throw std::logic_error("plantCrystal: the cell is taken");
    }
    ++state.ANZAHL;
    ++state.KNR;
    // KNR is already raised, so cutting or filling each list to KNR entries makes the push land at
    // index KNR. For the first crystal the size becomes 1 and its entry goes to index 1, leaving
    // index 0 unused.
    state.seeds.resize(state.KNR);
    state.VK.resize(state.KNR);
    state.GRAU.resize(state.KNR);
    state.seeds.push_back({x, y, state.SCHRITT});
    state.VK.push_back(speeds);
    state.GRAU.push_back(grey);
    cell = TFELD{state.KNR, speeds[0], speeds[1], speeds[2], speeds[3]};
    state.front.add(x, y);
    surroundings.picture().set(x, y, greyPixel(grey));
}

void startRunWithSeedAt(SimulationState& state, HeadlessSurroundings& surroundings, std::int32_t x,
                        std::int32_t y, const TV& speeds, std::uint8_t grey) {
    startRun(state, surroundings);
    const std::int32_t width = state.KFELD.width();
    const std::int32_t height = state.KFELD.height();
    for (std::int32_t sx = 0; sx < width; ++sx) {
        for (std::int32_t sy = 0; sy < height; ++sy) {
            TFELD& seed = cellAt(state, sx, sy);
            if (isCrystallised(seed)) {
                seed.NR = NO_CRYSTAL;
                state.front.remove(sx, sy);
                surroundings.picture().set(sx, sy, pixelOf(resetColour(sx, sy, width, height)));
            }
        }
    }
    // Back to zero so that the planted crystal gets number 1 and overwrites the list entries of
    // the removed seed.
    state.ANZAHL = 0;
    state.KNR = 0;
    plantCrystal(state, surroundings, x, y, speeds, grey);
}

void stepUntilFinished(SimulationState& state, HeadlessSurroundings& surroundings,
                       std::int32_t maxSteps) {
    // The limit is compared with SCHRITT, so steps made before this call use up part of it.
    while (surroundings.timerEnabled && state.SCHRITT < maxSteps) {
        growthStep(state, surroundings);
    }
}

void paintField(SimulationState& state, CrystalNumber crystals, const CellNumbers& crystalAt) {
    // The field must have the new shape before the loops below index it by state.shape.
    if (state.KFELD.shape() != state.shape) {
        state.KFELD.reshape(state.shape);
        state.front.reshape(state.shape.width, state.shape.height);
    }
    state.KNR = crystals;
    state.ANZAHL = 0;
    for (std::int32_t x = 0; x < state.shape.width; ++x) {
        for (std::int32_t y = 0; y < state.shape.height; ++y) {
            TFELD& cell = cellAt(state, x, y);
            const CrystalNumber number = crystalAt(x, y);
            cell.NR = number;
            state.ANZAHL += number != NO_CRYSTAL ? 1 : 0;
        }
    }
}

void StepRecordingSurroundings::setTimerEnabled(bool enabled) {
    HeadlessSurroundings::setTimerEnabled(enabled);
    if (enabled && state_.SCHRITT == 0) {
        claimedInStep_.assign(static_cast<std::size_t>(state_.KFELD.cellCount()), 0);
        // Discards the changes painted so far, so that the first step's rectangle starts empty.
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
            std::int32_t& step =
                claimedInStep_[static_cast<std::size_t>(state_.KFELD.indexOf(x, y))];
            // A step already recorded is kept, since later rectangles can cover the same cell
            // again.
            if (step == 0 && isCrystallised(cellAt(state_, x, y))) {
                step = state_.SCHRITT;
            }
        }
    }
}

} // namespace kristall::fixtures
