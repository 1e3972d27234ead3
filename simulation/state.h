#pragma once

// The whole state of the simulation.

#include "field.h"
#include "field_shape.h"
#include "front_index.h"
#include "laws.h"
#include "random.h"
#include "update_rule.h"

#include <cstdint>
#include <vector>

namespace kristall {

// Where and in which step a crystal was seeded: column x, row y, and the step in whose seeding
// it was placed (0 for crystal 1, which the run start places).
struct SeedRecord {
    std::int32_t x;
    std::int32_t y;
    std::int32_t step;
};

// One record holding everything a simulation reads and writes. A new one holds no field; the
// first run start shapes it. A program keeps one instance for the life of the process, and a test
// makes as many fresh ones as it needs. The random source lives here too, so that one instance
// means one continuing random sequence across all runs.
//
// Only the run start, the seeding and the growth step write the members, apart from shape and
// update, which whoever drives the engine sets; their readers may look at them directly. Memory
// is taken only by a run start, and only when the run needs more than earlier runs did: a step
// allocates nothing.
struct SimulationState {
    TKFELD KFELD;
    // Per crystal, indexed by its number from 1 to KNR (entry 0 is never used): VK[n] its speeds,
    // GRAU[n] its grey level, seeds[n] its seed. Each holds entries 0 to KNR.
    std::vector<TV> VK;
    std::vector<std::uint8_t> GRAU;
    std::vector<SeedRecord> seeds;

    std::uint32_t KNR = 0;     // crystals seeded in this run; the highest crystal number in use
    std::uint32_t KANZ = 0;    // largest number of crystals of a run
    std::uint8_t PAUSE = 0;    // a seed is tried in every step whose number is a multiple of it
    std::uint8_t SPEEDANZ = 0; // speeds are drawn from 0 to SPEEDANZ - 1
    std::int32_t ANZAHL = 0;   // crystallised cells
    std::int32_t ALLE = 0;     // cells of the field; the run ends when ANZAHL reaches it
    std::int32_t SCHRITT = 0;  // number of the current step

    // The field's size and edges. Whoever drives the engine sets them; a run start shapes the
    // field by them, so they hold from the next run start on, for every run until changed.
    FieldShape shape = DEFAULT_SHAPE;
    // How the growth step treats the cells it claims; set and kept like shape.
    UpdateRule update = DEFAULT_UPDATE_RULE;
    // When seeds are tried, how many at a moment of continuous nucleation, and how a seed draws
    // its delays; set and kept like shape.
    NucleationLaw nucleation = DEFAULT_NUCLEATION;
    std::int32_t ATTEMPTS = 1;
    DelayLaw delays = DEFAULT_DELAYS;

    FrontIndex front; // the cells on the growth front
    Random random;
};

// The cell in column X and row Y, X from 0 to the width - 1, Y from 0 to the height - 1.
inline TFELD& cellAt(SimulationState& state, std::int32_t X, std::int32_t Y) {
    return state.KFELD[static_cast<std::size_t>(X)][static_cast<std::size_t>(Y)];
}
inline const TFELD& cellAt(const SimulationState& state, std::int32_t X, std::int32_t Y) {
    return state.KFELD[static_cast<std::size_t>(X)][static_cast<std::size_t>(Y)];
}

} // namespace kristall
