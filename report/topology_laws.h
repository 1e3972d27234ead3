#pragma once

// The laws of a setting's grain topology fitted to its inside grains, one grain one point:
// Lewis' law, a grain's relative area growing linearly with its neighbour count n,
//     A / mean A = slope * n + intercept,
// and Aboav-Weaire's law, n times the mean neighbour count m of a grain's neighbours,
//     n * m = (6 - a) * n + 6 a + mu2,
// with mu2 the variance of the neighbour counts (their second moment about the mean).

#include "report/grain_topology.h"
#include "report/statistics.h"

#include <optional>

namespace kristall::report {

// Lewis' law by least squares of A / mean A on n; none for fewer than three grains or a single n.
std::optional<FittedLine> lewisFit(const SettingTopology& topology);

// mu2 over the inside grains, with its standard error sqrt((mu4 - mu2^2) / N).
struct NeighbourVariance {
    double mu2 = 0;
    double error = 0;
};
std::optional<NeighbourVariance> neighbourVariance(const SettingTopology& topology);

// Aboav-Weaire's a, given mu2: the least squares of n * m - 6 n - mu2 = a (6 - n) over the inside
// grains with neighbours, a line through the origin; its standard error takes mu2 as known.
struct AboavWeaireFit {
    double a = 0;
    double error = 0;
};
std::optional<AboavWeaireFit> aboavWeaireFit(const SettingTopology& topology, double mu2);

} // namespace kristall::report
