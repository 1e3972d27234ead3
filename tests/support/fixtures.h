#pragma once

// Small helpers that set up simulations for the tests.

#include "simulation/headless_surroundings.h"
#include "simulation/state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kristall::fixtures {

// A fresh simulation, zero-filled as at process start. On the heap: it is too large for a stack.
std::unique_ptr<SimulationState> freshState();

// Adds crystal KNR + 1 at the free cell (x, y) with the given speeds and grey level, exactly as
// a placed seed leaves it (recorded in seeds, in step SCHRITT), but without drawing anything.
void plantCrystal(SimulationState& state, Surroundings& surroundings, std::int32_t x,
                  std::int32_t y, const TV& speeds, std::uint8_t grey);

// Starts a run as usual and then moves crystal 1 to (x, y) with the given speeds and grey level,
// for runs whose only or first crystal must sit at a chosen cell.
void startRunWithSeedAt(SimulationState& state, HeadlessSurroundings& surroundings, std::int32_t x,
                        std::int32_t y, const TV& speeds, std::uint8_t grey);

// Makes steps until the timer goes off or maxSteps steps have been made.
void stepUntilFinished(SimulationState& state, HeadlessSurroundings& surroundings,
                       std::int32_t maxSteps);

// Gives a cell's crystal number in a hand-made field (0: free).
using CellNumbers = std::function<CrystalNumber(std::int32_t x, std::int32_t y)>;

// Makes the field of state a hand-made field of state.shape at a run's end: KNR is crystals,
// cell (x, y) is crystallised with NR = crystalAt(x, y) where that is not 0 (it may exceed
// crystals) and free elsewhere.
void paintField(SimulationState& state, CrystalNumber crystals, const CellNumbers& crystalAt);

// Records in which step each cell was claimed (0: not claimed in this run; the cells a run
// starts with also read 0).
class StepRecordingSurroundings : public HeadlessSurroundings {
public:
    StepRecordingSurroundings(const SimulationState& state, Settings givenSettings)
        : HeadlessSurroundings(givenSettings)
        , state_(state) {}

    void setTimerEnabled(bool enabled) override;
    void showStepText(std::string_view text) override;

    std::int32_t claimedInStep(std::int32_t x, std::int32_t y) const {
        return claimedInStep_[static_cast<std::size_t>(state_.KFELD.indexOf(x, y))];
    }

private:
    const SimulationState& state_;
    std::vector<std::int32_t> claimedInStep_;
};

// Names a parameterised test case after the `name` member of its row.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

} // namespace kristall::fixtures
