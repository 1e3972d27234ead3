/*
 * Fits the Avrami law to growth curves and measures how far each crystal reaches. On the fitting
 * side, steps pass the range check in addFraction, are folded into running sums by LineFit::add,
 * and avrami() turns those sums into n and k. On the measuring side, the extents must be cleared
 * before the pass, because extend only adds to areas and widens boxes. The pass belongs to the
 * CrystalExtents it fills, and the overload with a topology feeds both measures from the same
 * columns.
 */
#include "study/run_statistics.h"

#include "study/column_stretches.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kristall::study {
namespace {

// A straight line needs two points; a third makes the fit say something about the data.
constexpr std::int64_t FEWEST_FITTED_STEPS = 3;

// Takes the stretches of column X into the extents of their crystals: once per stretch, not per
// cell.
void extend(CrystalExtents& extents, std::int32_t X, const ColumnStretches& column) {
    const auto count = static_cast<std::size_t>(column.count);
    for (std::size_t i = 0; i < count; ++i) {
        const CrystalNumber crystal = column.crystal[i];
        if (crystal == NO_CRYSTAL) {
            continue;
        }
        CrystalExtent& extent = extents[crystal];
        // first[i + 1] is the row just after stretch i, so a stretch from row 3 with the next at
        // row 7 adds 4 cells and covers rows 3 to 6.
        extent.area += column.first[i + 1] - column.first[i];
        extent.minX = std::min(extent.minX, X);
        extent.maxX = std::max(extent.maxX, X);
        extent.minY = std::min(extent.minY, column.first[i]);
        extent.maxY = std::max(extent.maxY, column.first[i + 1] - 1);
    }
}

} // namespace

void CrystalExtents::clear(CrystalNumber crystals, std::int32_t width, std::int32_t height) {
    // Crystal numbers index directly, so entry 0 exists but is neither cleared here nor written by
    // extend. The vector only grows; entries above crystals keep old values.
    const std::size_t entries = static_cast<std::size_t>(crystals) + 1;
    if (extents_.size() < entries) {
        extents_.resize(entries);
    }
    // The empty box lies beyond the field on each side, so the first stretch replaces all four
    // limits through plain min and max.
    std::fill(extents_.begin() + 1, extents_.begin() + static_cast<std::ptrdiff_t>(entries),
              CrystalExtent{0, width, height, -1, -1});
}

// Fraction 0.5 gives ln(0.693), about -0.367. The ends 0 and 1 would give minus and plus infinity,
// which addFraction's range keeps out of the sums.
double avramiOrdinate(double fraction) { return std::log(-std::log1p(-fraction)); }

void LineFit::add(double x, double y) {
    ++count_;
    const double dx = x - meanX_;
    meanX_ += dx / static_cast<double>(count_);
    const double dy = y - meanY_;
    meanY_ += dy / static_cast<double>(count_);
    // dx was taken from the old mean and is multiplied by the deviation from the new one. For x =
    // 0 then 2, dx is 2 and the mean becomes 1, adding 2 * 1 = 2, which is the true sum of
    // squares.
    sxx_ += dx * (x - meanX_);
    sxy_ += dx * (y - meanY_);
    syy_ += dy * (y - meanY_);
}

std::optional<double> LineFit::rSquared() const {
    if (!avrami()) {
        return std::nullopt;
    }
    // Without this case a flat line would divide 0 by 0; sxx is already known to be nonzero
    // because avrami() gave a fit.
    if (syy_ == 0.0) {
        return 1.0;
    }
    // Rounding can push the quotient slightly past 1, hence the clamp.
    return std::clamp(sxy_ * sxy_ / (sxx_ * syy_), 0.0, 1.0);
}

bool LineFit::addStep(std::int64_t step, std::int32_t cells, std::int32_t fieldCells) {
    return addFraction(step, cells / static_cast<double>(fieldCells));
}

bool LineFit::addFraction(std::int64_t step, double fraction) {
    // Step 0 has no logarithm. The range test is written as a negation so that a NaN fraction is
    // refused too.
    if (step < 1 ||
        !(SMALLEST_FITTED_FRACTION <= fraction && fraction <= LARGEST_FITTED_FRACTION)) {
        return false;
    }
    add(std::log(static_cast<double>(step)), avramiOrdinate(fraction));
    return true;
}

void LineFit::addRun(std::span<const std::int32_t> cellsAfterStep, std::int32_t fieldCells) {
    for (std::size_t t = 1; t < cellsAfterStep.size(); ++t) {
        addStep(static_cast<std::int64_t>(t), cellsAfterStep[t], fieldCells);
    }
}

std::optional<AvramiFit> LineFit::avrami() const {
    // Equal x values leave sxx exactly 0: every dx in add() is then exactly 0.
    if (count_ < FEWEST_FITTED_STEPS || sxx_ == 0.0) {
        return std::nullopt;
    }
    const double slope = sxy_ / sxx_;
    // The line passes through the two means, so its height at ln t = 0 is ln k. With slope 3,
    // meanX 1 and meanY -4 that is -7, and k is e^-7.
    const AvramiFit fit{slope, std::exp(meanY_ - slope * meanX_)};
    if (!std::isfinite(fit.n) || !std::isfinite(fit.k)) {
        return std::nullopt;
    }
    return fit;
}

std::optional<AvramiFit> fitAvrami(std::span<const std::int32_t> cellsAfterStep,
                                   std::int32_t fieldCells) {
    LineFit fit;
    fit.addRun(cellsAfterStep, fieldCells);
    return fit.avrami();
}

std::optional<AvramiFit> fitAvrami(std::span<const std::span<const std::int32_t>> runs,
                                   std::int32_t fieldCells) {
    // One accumulator takes all runs, so the same step in two runs counts as two points.
    LineFit fit;
    for (const std::span<const std::int32_t> run : runs) {
        fit.addRun(run, fieldCells);
    }
    return fit.avrami();
}

void measureCrystals(const SimulationState& state, CrystalExtents& extents) {
    const CrystalNumber crystals = measuredCrystals(state);
    extents.clear(crystals, state.KFELD.width(), state.KFELD.height());
    extents.pass().run(state, crystals,
                       [&extents](std::int32_t X, const ColumnStretches& column,
                                  const ColumnStretches* /*left*/) { extend(extents, X, column); });
}

void measureCrystals(const SimulationState& state, CrystalExtents& extents,
                     CrystalTopology& topology) {
    const CrystalNumber crystals = measuredCrystals(state);
    extents.clear(crystals, state.KFELD.width(), state.KFELD.height());
    topology.startPass(crystals, state.KFELD.shape());
    extents.pass().run(
        state, crystals,
        [&](std::int32_t X, const ColumnStretches& column, const ColumnStretches* left) {
            extend(extents, X, column);
            topology.addColumn(X, column, left);
        });
    // Must follow the run: on a periodic field this joins the last column to the first, and reads
    // both from the pass that has just finished.
    topology.finishPass(extents.pass());
}

} // namespace kristall::study
