#pragma once

// The simulation's entry points. Each runs to its end before it returns; none allocates memory,
// reports an error or throws.

#include "state.h"
#include "surroundings.h"

#include <cstdint>

namespace kristall {

// Starts a run (a click on "Wachsen!"): reads the three settings, shapes the field by
// state.shape, resets every cell and the picture, tries the run start's seeds (ATTEMPTS of them
// under continuous nucleation, one in the window, KANZ under saturation; all recorded as seeded
// in step 0) and switches the timer on, in that order. Leaves the step text, the laws and the
// random sequence's position alone apart from the seeds' draws. Valid in any state: before the
// first run, during a run and after one.
void startRun(SimulationState& state, Surroundings& surroundings);

// One growth step (one timer tick): raises SCHRITT, tries ATTEMPTS seeds when continuous
// nucleation has a moment in this step,
// sweeps the field once under state.update, shows the step number and switches the timer off
// once the field is full. Valid only after startRun.
void growthStep(SimulationState& state, Surroundings& surroundings);

// Tries to seed crystal NR on a random cell: draws the column from the width and the row from the
// height (two draws); if that cell is taken nothing else happens, otherwise the crystal's four
// speeds (one speed for all four under per-crystal delays) and its grey level are drawn (five
// more, or two) and the cell becomes its first, painted cell,
// recorded in seeds[NR] with the current SCHRITT. NR must be KNR + 1 and at most KANZ; keeping
// it so is the caller's task.
void SETZEN(SimulationState& state, Picture& picture, CrystalNumber NR);

// Tries up to tries seeds, one after another, each only while fewer than KANZ crystals are
// placed (SETZEN with the next crystal number).
void trySeeds(SimulationState& state, Picture& picture, std::uint32_t tries);

// Paints pixel (X, Y) in grey level GRAU.
void MARKIEREN(Picture& picture, std::int32_t X, std::int32_t Y, std::uint8_t GRAU);

} // namespace kristall
