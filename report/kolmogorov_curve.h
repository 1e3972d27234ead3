#pragma once

// Kolmogorov's exact curve: the expected crystallised fraction of a setting whose grains grow as
// L1 balls on a torus, one cell a step in each direction from their seed's own step on. With
// periodic edges, the next-step rule and speed 1 (every delay 0), a grain seeded at the run start
// covers after step t the cells within distance t of its seed, one seeded in step s >= 1 those
// within t - s + 1. Every try lands on a cell drawn uniformly and independently, and a try lost
// on a taken cell would have covered nothing that the grain holding the cell does not: a cell is
// free after step t exactly when no try made by then lands within its reach, so the expected
// free fraction is the product over the tries of 1 - b(k) / (W·H), b(k) the cells within k.
//
// The product holds while no try has been cut by the crystals setting: always under saturation
// (its CRYSTALS tries at the run start), and under continuous nucleation while
// ATTEMPTS · (1 + ⌊t / PAUSE⌋) <= CRYSTALS.

#include "report/growth_curves.h"
#include "report/table_row.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace kristall::report {

// The exact curve is compared with the measured one where it lies between these fractions:
// outside, the standard error of a few hundred runs is too small a yardstick.
inline constexpr double KOLMOGOROV_LOWEST_FRACTION = 0.01;
inline constexpr double KOLMOGOROV_HIGHEST_FRACTION = 0.99;

// Whether the exact curve holds at any step of setting: periodic edges, the next-step rule and
// speed 1.
bool kolmogorovApplies(const Setting& setting);

// Whether a study's tables show the exact curve: they name the edges, and some setting is
// periodic. A study of other fields writes its tables as it did before the curve was known.
bool showsKolmogorov(NamedColumns named, const std::vector<Setting>& settings);

// The exact expected crystallised fraction after each step from 0 to steps - 1; none where it
// does not hold. Summed in logarithms, so that a product of many factors near 1 keeps its digits.
std::vector<std::optional<double>> kolmogorovFractions(const Setting& setting, std::size_t steps);

// The largest distance of the measured mean from the exact curve, in standard errors of the
// mean, over the steps where the exact curve holds and lies between the fractions above and the
// runs differ; none for fewer than two runs or no such step.
std::optional<double> kolmogorovLargestDeparture(const GrowthCurve& curve,
                                                 const std::vector<std::optional<double>>& exact);

} // namespace kristall::report
