#pragma once

// The whole state of the simulation.

#include "field.h"
#include "front_index.h"
#include "random.h"
#include "update_rule.h"

#include <array>
#include <cstdint>

namespace kristall {

// Where and in which step a crystal was seeded: column x, row y, and the step in whose seeding
// it was placed (0 for crystal 1, which the run start places).
struct SeedRecord {
    std::int32_t x;
    std::int32_t y;
    std::int32_t step;
};

// One plain record holding everything a simulation reads and writes. The program keeps a single
// instance in static storage for the life of the process, so it starts zero-filled (every cell
// free and off the front, every speed and counter 0) and is never allocated again; a test makes
// as many fresh ones as it needs. The random source lives here too, so that one instance means
// one continuing random sequence across all runs.
//
// Only the run start, the seeding and the growth step write the members; their readers may look
// at them directly.
struct SimulationState {
    TKFELD KFELD{};
    TVK VK{};

    std::uint8_t KNR = 0;      // crystals seeded in this run; the highest crystal number in use
    std::uint8_t KANZ = 0;     // largest number of crystals of a run, 1 to 200
    std::uint8_t PAUSE = 0;    // a seed is tried in every step whose number is a multiple of it
    std::uint8_t SPEEDANZ = 0; // speeds are drawn from 0 to SPEEDANZ - 1
    std::int32_t ANZAHL = 0;   // crystallised cells
    std::int32_t ALLE = 0;     // cells of the field; the run ends when ANZAHL reaches it
    std::int32_t SCHRITT = 0;  // number of the current step

    // seeds[n] is crystal n's seed, written when the seed is placed; entries above KNR hold an
    // earlier run's values (or zeros) and mean nothing. Entry 0 is never used.
    std::array<SeedRecord, MAXSTART + 1> seeds{};

    // How the growth step treats the cells it claims. Whoever drives the engine sets it; the run
    // start leaves it alone, so it holds for every run until changed.
    UpdateRule update = DEFAULT_UPDATE_RULE;

    FrontIndex front; // the cells whose NEU is set
    Random random;
};

// The cell in column X and row Y, both 0 to GROESSE - 1.
inline TFELD& cellAt(SimulationState& state, std::int32_t X, std::int32_t Y) {
    return state.KFELD[static_cast<std::size_t>(X)][static_cast<std::size_t>(Y)];
}
inline const TFELD& cellAt(const SimulationState& state, std::int32_t X, std::int32_t Y) {
    return state.KFELD[static_cast<std::size_t>(X)][static_cast<std::size_t>(Y)];
}

} // namespace kristall
