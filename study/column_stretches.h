#pragma once

// A column of the field cut into stretches of one crystal each: the form in which the study's
// measures of a run's end read the field.

#include "simulation/field.h"
#include "simulation/state.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kristall::study {

// One column of the field, row 0 first, as KFELD stores it.
using FieldColumn = std::array<TFELD, GROESSE>;

// The cells of one column as maximal stretches of neighbouring cells of one crystal, free cells
// counting as crystal NO_CRYSTAL. Stretch i covers rows first[i] to first[i + 1] - 1 and belongs
// to crystal[i]; first[0] = 0, first[count] = GROESSE, and neighbouring stretches never belong
// to the same crystal. Fixed size: a column holds at most GROESSE stretches.
struct ColumnStretches {
    std::int32_t count = 0;
    std::array<std::int32_t, GROESSE + 1> first{};
    std::array<std::uint8_t, GROESSE> crystal{};
};

// Cuts column into stretches. A cell counts as crystal n when it is crystallised with NR = n and
// 1 <= n <= crystals; every other cell counts as free. Overwrites stretches; allocates nothing.
void cutColumn(const FieldColumn& column, std::uint8_t crystals, ColumnStretches& stretches);

// The crystals a measure of state counts: 1 to KNR, which the engine keeps at most MAXSTART (a
// larger number, which no run reaches, is taken as MAXSTART so that no table overflows).
inline std::uint8_t measuredCrystals(const SimulationState& state) {
    return std::min(state.KNR, MAXSTART);
}

// One pass over the field of state: cuts its columns from X = 0 to GROESSE - 1 with crystals
// and calls visit(X, column, left) for each, left being the stretches of column X - 1 (nullptr
// for X = 0). The two columns' stretches live on the stack; nothing is allocated.
template <class Visit>
void forEachColumn(const SimulationState& state, std::uint8_t crystals, Visit&& visit) {
    std::array<ColumnStretches, 2> columns;
    for (std::int32_t X = 0; X < GROESSE; ++X) {
        ColumnStretches& column = columns[static_cast<std::size_t>(X % 2)];
        cutColumn(state.KFELD[static_cast<std::size_t>(X)], crystals, column);
        visit(X, std::as_const(column),
              X == 0 ? nullptr : &columns[static_cast<std::size_t>((X + 1) % 2)]);
    }
}

} // namespace kristall::study
