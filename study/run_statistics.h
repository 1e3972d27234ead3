#pragma once

// Numbers that describe runs for the runner's tables: the Avrami fit of a run's growth curve,
// and the size, extent and topology of each crystal, measured in one pass over the field.

#include "simulation/field.h"
#include "simulation/state.h"
#include "study/column_stretches.h"
#include "study/topology.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kristall::study {

// The Avrami law X(t) = 1 - exp(-k t^n) for the crystallised fraction X after step t.
struct AvramiFit {
    double n; // the exponent
    double k; // the rate constant
};

// The fraction range whose steps take part in an Avrami fit, both ends included.
inline constexpr double SMALLEST_FITTED_FRACTION = 0.05;
inline constexpr double LARGEST_FITTED_FRACTION = 0.95;

// Avrami's ordinate ln(-ln(1 - X)) of a fraction 0 < X < 1; -ln(1 - X) is taken as -log1p(-X),
// which keeps small fractions exact.
double avramiOrdinate(double fraction);

// Least squares of y on x, accumulated point by point with Welford's updates, so that the
// points need not be kept and nearly equal x values lose no precision to cancellation. The fits
// below are made with it; its points may also come one step at a time, from any number of runs.
class LineFit {
public:
    void add(double x, double y);

    // Adds the point of the crystallised cells after step t of a field of fieldCells cells when
    // that step takes part in an Avrami fit (see fitAvrami); returns whether it did.
    bool addStep(std::int64_t step, std::int32_t cells, std::int32_t fieldCells);
    // The same for the fraction of a field's cells crystallised after step t.
    bool addFraction(std::int64_t step, double fraction);

    // Adds the taking-part steps of one run on a field of fieldCells cells.
    void addRun(std::span<const std::int32_t> cellsAfterStep, std::int32_t fieldCells);

    // The Avrami law whose logarithmic form is the fitted line, as fitAvrami gives it.
    std::optional<AvramiFit> avrami() const;
    // The share of y's variance the line explains, R²; none where avrami() gives no fit. Points
    // that all lie on one y explain nothing and have none to explain: R² 1.
    std::optional<double> rSquared() const;

private:
    std::int64_t count_ = 0;
    double meanX_ = 0.0;
    double meanY_ = 0.0;
    double sxx_ = 0.0; // sum of squared deviations of x
    double sxy_ = 0.0; // sum of products of the deviations of x and y
    double syy_ = 0.0; // sum of squared deviations of y
};

// Fits the Avrami law to one run on a field of fieldCells cells. cellsAfterStep[t] is the number
// of crystallised cells after step t, with t = 0 the run start. Only steps t >= 1 whose fraction
// X = cells / fieldCells lies in [0.05, 0.95] take part; they are fitted as
// ln(-ln(1 - X)) = ln k + n ln t by ordinary least squares. No fit (nullopt) when fewer than three
// steps take part, when they all share one t, or when n or k would not be finite; so a fit's two
// numbers are always finite.
std::optional<AvramiFit> fitAvrami(std::span<const std::int32_t> cellsAfterStep,
                                   std::int32_t fieldCells);

// The same fit over the taking-part steps of several runs at once, as one cloud of points.
std::optional<AvramiFit> fitAvrami(std::span<const std::span<const std::int32_t>> runs,
                                   std::int32_t fieldCells);

// The cells of one crystal: how many there are, and the smallest box (columns minX..maxX, rows
// minY..maxY, both ends included) holding them all. A crystal without cells has area 0 and the
// empty box minX = width, minY = height, maxX = maxY = -1.
struct CrystalExtent {
    std::int32_t area = 0, minX, minY, maxX, maxY;

    friend bool operator==(const CrystalExtent&, const CrystalExtent&) = default;
};

// The extents of a run's crystals, entry n for crystal n, and the pass over the field that
// measures them. Keep one per player: once it has measured a run as large, measuring allocates
// nothing.
class CrystalExtents {
public:
    const CrystalExtent& operator[](std::size_t crystal) const { return extents_[crystal]; }
    CrystalExtent& operator[](std::size_t crystal) { return extents_[crystal]; }

    // Makes entries 1 to crystals those of crystals without cells on a width x height field.
    void clear(CrystalNumber crystals, std::int32_t width, std::int32_t height);
    ColumnPass& pass() { return pass_; }

private:
    std::vector<CrystalExtent> extents_;
    ColumnPass pass_;
};

// Measures crystals 1 to KNR in one pass over the field: entry n describes the crystallised cells
// with NR = n. Entries 1 to KNR are overwritten; entry 0 and entries above KNR mean nothing.
void measureCrystals(const SimulationState& state, CrystalExtents& extents);

// The same, and the crystals' topology as CrystalTopology::measure gives it, in that same one
// pass over the field. Either measure is bound by reading the field (eight bytes a cell of
// which four are looked at), so one pass for both takes about 0.6 of the time of two.
void measureCrystals(const SimulationState& state, CrystalExtents& extents,
                     CrystalTopology& topology);

} // namespace kristall::study
