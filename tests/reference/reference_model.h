#pragma once

// The rules of a run written out literally, to hold the engine against.

#include "simulation/state.h"
#include "simulation/surroundings.h"

#include <cstdint>
#include <vector>

namespace kristall::reference {

// Run start, seeding and growth step exactly as the rules read: the sweep tests every cell of
// the field with global indices X and Y, and the claiming cell's crystal number goes through the
// scratch variable NR. It reads and writes the same record as the engine, except the engine's
// front index and the seed records, which it neither reads nor keeps up to date. The growth step
// follows the state's update rule: under NextStep the sweep skips every cell claimed in this
// step, which a plain array of one flag per cell remembers. Slow on purpose: it has to be
// obviously right, not fast.
class ReferenceModel {
public:
    ReferenceModel(SimulationState& state, Surroundings& surroundings)
        : s_(state)
        , surroundings_(surroundings) {}

    void WachsenButtonClick();
    void KristallTimerTimer();

private:
    void SETZEN(std::uint8_t NR);
    void MARKIEREN(std::int32_t X, std::int32_t Y, std::uint8_t GRAU);
    void claim(TFELD& C, std::int32_t NX, std::int32_t NY);
    TFELD& cell(std::int32_t X, std::int32_t Y);
    std::vector<bool>::reference claimedThisStep(std::int32_t X, std::int32_t Y);

    SimulationState& s_;
    Surroundings& surroundings_;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint8_t NR = 0;
    std::vector<bool> claimedThisStep_ = std::vector<bool>(250000, false);
};

} // namespace kristall::reference
