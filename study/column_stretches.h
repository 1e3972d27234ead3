#pragma once

// A column of the field cut into stretches of one crystal each: the form in which the study's
// measures of a run's end read the field.

#include "simulation/field.h"
#include "simulation/state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kristall::study {

// The cells of one column as maximal stretches of neighbouring cells of one crystal, free cells
// counting as crystal NO_CRYSTAL. Stretch i covers rows first[i] to first[i + 1] - 1 and belongs
// to crystal[i]; first[0] = 0, first[count] = the column's height, and neighbouring stretches
// never belong to the same crystal. Its arrays hold room for a column of the height last cut.
struct ColumnStretches {
    std::int32_t count = 0;
    std::vector<std::int32_t> first;
    std::vector<CrystalNumber> crystal;
};

// Cuts column (height cells, row 0 first) into stretches. A cell counts as crystal n when it is
// crystallised with NR = n and 1 <= n <= crystals; every other cell counts as free. Overwrites
// stretches; allocates only when the column is higher than any it was cut from before.
void cutColumn(const TFELD* column, std::int32_t height, CrystalNumber crystals,
               ColumnStretches& stretches);

// The crystals a measure of state counts: 1 to KNR.
inline CrystalNumber measuredCrystals(const SimulationState& state) { return state.KNR; }

// One pass over a field, column by column, and the memory it needs: kept by whoever measures
// many run ends, so that only the first pass over a field of a new height allocates.
class ColumnPass {
public:
    // Cuts the columns of state's field from X = 0 to the width - 1 with crystals and calls
    // visit(X, column, left) for each, left being the stretches of column X - 1 (nullptr for
    // X = 0). Afterwards first() and last() hold the first and the last column's stretches,
    // which touch each other across a periodic field's edge.
    template <class Visit>
    void run(const SimulationState& state, CrystalNumber crystals, Visit&& visit) {
        const std::int32_t width = state.KFELD.width();
        const std::int32_t height = state.KFELD.height();
        last_ = 0;
        if (width == 0) {
            // A state before its first run start holds no field.
            columns_[0].count = 0;
            return;
        }
        // The first column keeps buffer 0; the others take buffers 1 and 2 in turn.
        cutColumn(state.KFELD[0], height, crystals, columns_[0]);
        visit(0, std::as_const(columns_[0]), static_cast<const ColumnStretches*>(nullptr));
        for (std::int32_t X = 1; X < width; ++X) {
            const std::size_t here = 1 + static_cast<std::size_t>(X % 2);
            cutColumn(state.KFELD[static_cast<std::size_t>(X)], height, crystals, columns_[here]);
            visit(X, std::as_const(columns_[here]), &std::as_const(columns_[last_]));
            last_ = here;
        }
    }

    const ColumnStretches& first() const { return columns_[0]; }
    const ColumnStretches& last() const { return columns_[last_]; }

private:
    std::array<ColumnStretches, 3> columns_;
    std::size_t last_ = 0;
};

} // namespace kristall::study
