#pragma once

// The rules of a run written out literally, to hold the engine against.

#include "simulation/field_shape.h"
#include "simulation/laws.h"
#include "simulation/random.h"
#include "simulation/state.h"
#include "simulation/surroundings.h"
#include "simulation/update_rule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kristall::reference {

// A cell as the rules describe it: eight fields, every one kept in the cell.
struct ReferenceCell {
    bool KRISTALL = false;
    bool NEU = false;
    std::uint8_t GRAU = 0;
    std::uint32_t NR = 0;
    std::int8_t V1 = 0;
    std::int8_t V2 = 0;
    std::int8_t V3 = 0;
    std::int8_t V4 = 0;
};

// Everything the rules read and write, in the rules' own form.
struct ReferenceState {
    // Set before a run start, as the engine's state is.
    FieldShape shape = DEFAULT_SHAPE;
    UpdateRule update = DEFAULT_UPDATE_RULE;
    NucleationLaw nucleation = DEFAULT_NUCLEATION;
    std::int32_t ATTEMPTS = 1;
    DelayLaw delays = DEFAULT_DELAYS;
    Random random;

    std::vector<ReferenceCell> KFELD; // cell (X, Y) at X * height + Y
    std::vector<TV> VK;               // VK[n]: crystal n's speeds; entry 0 unused
    std::uint32_t KNR = 0;
    std::uint32_t KANZ = 0;
    std::uint8_t PAUSE = 0;
    std::uint8_t SPEEDANZ = 0;
    std::int32_t ANZAHL = 0;
    std::int32_t ALLE = 0;
    std::int32_t SCHRITT = 0;

    const ReferenceCell& cell(std::int32_t X, std::int32_t Y) const;
};

// Run start, seeding and growth step exactly as the rules read: the sweep tests every cell of
// the field with global indices X and Y, the claiming cell's crystal number goes through the
// scratch variable NR, and a neighbour across a periodic field's edge is found by its
// coordinates. The growth step follows the update rule: under NextStep the sweep skips every
// cell claimed in this step, which a plain array of one flag per cell remembers. Slow on purpose:
// it has to be obviously right, not fast.
class ReferenceModel {
public:
    explicit ReferenceModel(Surroundings& surroundings)
        : surroundings_(surroundings) {}

    void WachsenButtonClick();
    void KristallTimerTimer();

    ReferenceState s;

private:
    void SETZEN(std::uint32_t CRYSTAL);
    void MARKIEREN(std::int32_t X, std::int32_t Y, std::uint8_t GRAU);
    void claim(ReferenceCell& C, std::int32_t NX, std::int32_t NY);
    // Tries the neighbour (NX, NY) of the cell in hand when its countdown V is 0: a neighbour
    // outside a closed field is not there, one outside a periodic field is the cell on the
    // opposite edge.
    void tryNeighbour(ReferenceCell& C, std::int8_t V, std::int32_t NX, std::int32_t NY);
    ReferenceCell& cell(std::int32_t X, std::int32_t Y);
    std::vector<bool>::reference claimedThisStep(std::int32_t X, std::int32_t Y);

    Surroundings& surroundings_;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint32_t NR = 0;
    std::vector<bool> claimedThisStep_;
};

// Where the engine's state differs from the reference's: the first differing cell (its crystal,
// its countdowns, whether it is on the front), crystal speed or grey, or counter, or the random
// sequence; empty when they agree.
std::string differences(const SimulationState& engine, const ReferenceState& reference);

} // namespace kristall::reference
