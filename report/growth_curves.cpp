/*
 * Reduces the steps table to exact whole-number sums per setting and step, and turns them into a
 * mean and standard deviation when a curve is asked for. addStep stores how much a run's cells and
 * squared cells changed since its step before; curve adds these changes up from step 0.
 */
#include "report/growth_curves.h"

#include <cmath>
#include <utility>

namespace kristall::report {

void GrowthCurves::addStep(const Row& row) {
    const std::int64_t step = row.whole[tables::STEPS_TABLE.column("step")];
    const std::int64_t cells = row.whole[tables::STEPS_TABLE.column("cells")];
    // Step 0 marks a new run, so it must be each run's first row: back() below needs a setting to
    // exist.
    if (step == 0) {
        const Setting setting = row.setting();
        if (settings_.empty() || settings_.back().setting != setting) {
            Sums sums;
            sums.setting = setting;
            settings_.push_back(std::move(sums));
        }
        ++settings_.back().runs;
        previousCells_ = 0;
    }
    Sums& sums = settings_.back();
    const auto at = static_cast<std::size_t>(step);
    // New entries are 0, so shorter runs before this one count as unchanged at the added steps.
    if (at >= sums.cellChanges.size()) {
        sums.cellChanges.resize(at + 1);
        sums.squareChanges.resize(at + 1);
    }
    sums.cellChanges[at] += cells - previousCells_;
    // For cells of 2 and then 5 the changes are 4 and 21, which add up to 25 = 5 * 5. One factor
    // is widened first so that the product is formed in 128 bits.
    sums.squareChanges[at] += WideSum{cells} * cells - WideSum{previousCells_} * previousCells_;
    previousCells_ = cells;
}

std::vector<Setting> GrowthCurves::settings() const {
    std::vector<Setting> list;
    list.reserve(settings_.size());
    for (const Sums& sums : settings_) {
        list.push_back(sums.setting);
    }
    return list;
}

// index is not checked and must be below the size of settings().
GrowthCurve GrowthCurves::curve(std::size_t index) const {
    const Sums& sums = settings_[index];
    GrowthCurve curve;
    curve.setting = sums.setting;
    curve.runs = sums.runs;
    const std::size_t steps = sums.cellChanges.size();
    curve.mean.resize(steps);
    curve.sd.resize(steps);
    const WideSum runs = sums.runs;
    const auto fieldCells = static_cast<double>(sums.setting.field.cells());
    std::int64_t sum = 0;
    WideSum sumOfSquares = 0;
    for (std::size_t t = 0; t < steps; ++t) {
        sum += sums.cellChanges[t];
        sumOfSquares += sums.squareChanges[t];
        curve.mean[t] = static_cast<double>(sum) / static_cast<double>(sums.runs) / fieldCells;
        // runs * sum of squares - sum^2 = runs * (runs - 1) * variance, exactly.
        const WideSum spread = runs * sumOfSquares - WideSum{sum} * sum;
        // Two runs with 3 and 5 cells give spread 2 * 34 - 8 * 8 = 4, over 2 * 1 = 2, so sqrt(2)
        // cells. A single run would divide by 0.
        curve.sd[t] =
            sums.runs < 2
                ? 0.0
                : std::sqrt(static_cast<double>(spread) / static_cast<double>(runs * (runs - 1))) /
                      fieldCells;
    }
    return curve;
}

} // namespace kristall::report
