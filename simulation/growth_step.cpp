#include "simulation.h"

#include <array>
#include <cassert>
#include <charconv>

namespace kristall {

namespace {

constexpr std::int32_t LAST = GROESSE - 1;

std::int8_t lowered(std::int8_t countdown) { return static_cast<std::int8_t>(countdown - 1); }

// Claims the free cell (X, Y) for the crystal of `claimer`: the new cell joins the front with
// the full speeds of its crystal.
void claim(SimulationState& state, Picture& picture, const TFELD& claimer, std::int32_t X,
           std::int32_t Y) {
    TFELD& cell = cellAt(state, X, Y);
    cell.KRISTALL = true;
    ++state.ANZAHL;
    cell.NR = claimer.NR;
    cell.NEU = true;
    state.front.add(cellIndex(X, Y));
    cell.GRAU = claimer.GRAU;
    MARKIEREN(picture, X, Y, claimer.GRAU);
    startCountdowns(cell, state.VK[claimer.NR]);
}

// One processing of a front cell: each direction whose countdown reads exactly 0 claims its
// neighbour if that lies inside the field and is free (up, right, down, left, in this order);
// then all four countdowns fall by 1, and the cell leaves the front once all are negative.
void processFrontCell(SimulationState& state, Picture& picture, std::int32_t index) {
    const std::int32_t X = index / GROESSE;
    const std::int32_t Y = index % GROESSE;
    TFELD& cell = cellAt(state, X, Y);

    if (Y > 0 && cell.V1 == 0 && !cellAt(state, X, Y - 1).KRISTALL) {
        claim(state, picture, cell, X, Y - 1);
    }
    if (X < LAST && cell.V2 == 0 && !cellAt(state, X + 1, Y).KRISTALL) {
        claim(state, picture, cell, X + 1, Y);
    }
    if (Y < LAST && cell.V3 == 0 && !cellAt(state, X, Y + 1).KRISTALL) {
        claim(state, picture, cell, X, Y + 1);
    }
    if (X > 0 && cell.V4 == 0 && !cellAt(state, X - 1, Y).KRISTALL) {
        claim(state, picture, cell, X - 1, Y);
    }

    // Start values are 0 to 19 and a cell is lowered at most 20 times, so no countdown falls
    // below -20: the 8-bit range is never left.
    cell.V1 = lowered(cell.V1);
    cell.V2 = lowered(cell.V2);
    cell.V3 = lowered(cell.V3);
    cell.V4 = lowered(cell.V4);
    if (cell.V1 < 0 && cell.V2 < 0 && cell.V3 < 0 && cell.V4 < 0) {
        cell.NEU = false;
        state.front.remove(index);
    }
}

} // namespace

void growthStep(SimulationState& state, Surroundings& surroundings) {
    Picture& picture = surroundings.picture();
    assert(state.PAUSE >= 1 && "growthStep before the first startRun");
    ++state.SCHRITT;

    if (state.SCHRITT % state.PAUSE == 0 && state.KNR < state.KANZ) {
        SETZEN(state, picture, static_cast<std::uint8_t>(state.KNR + 1));
    }

    // The sweep works in place, in storage order: a cell claimed below or to the right of the
    // cell in hand lies ahead and is processed in this very sweep, one claimed above or to the
    // left lies behind and waits for the next step. Visiting only the front cells, in the same
    // order, gives the same result as testing every cell of the field.
    state.front.forEachInSweepOrder(
        [&](std::int32_t index) { processFrontCell(state, picture, index); });

    std::array<char, 12> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), state.SCHRITT);
    surroundings.showStepText({digits.data(), written.ptr});

    if (state.ANZAHL == state.ALLE) {
        surroundings.setTimerEnabled(false);
    }
}

} // namespace kristall
