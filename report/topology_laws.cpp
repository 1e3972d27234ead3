/*
 * Fits straight lines to grain data already grouped by neighbour count. Each group that holds
 * grains becomes one point carrying its count, mean and squared deviations, so single grains are
 * not needed here. The variance of the neighbour counts is worked out separately, and the caller
 * passes it to the Aboav-Weaire fit as mu2.
 */
#include "report/topology_laws.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kristall::report {
namespace {

// Aboav-Weaire's law is written about the mean neighbour count of a plane tiling's cells.
constexpr double PLANE_MEAN_NEIGHBOURS = 6.0;

// shift lowers only the mean; subtracting a constant from every value leaves the squared
// deviations unchanged.
PointsAtX pointsOf(double x, const Moments& y, double shift = 0.0) {
    return {x, y.count(), y.mean().value_or(0.0) - shift, y.squaredDeviations()};
}

} // namespace

std::optional<FittedLine> lewisFit(const SettingTopology& topology) {
    std::vector<PointsAtX> points;
    for (std::size_t n = 0; n < topology.relativeArea.size(); ++n) {
        if (topology.relativeArea[n].count() > 0) {
            points.push_back(pointsOf(static_cast<double>(n), topology.relativeArea[n]));
        }
    }
    return fitLine(points);
}

std::optional<NeighbourVariance> neighbourVariance(const SettingTopology& topology) {
    const auto grains = static_cast<double>(topology.insideGrains);
    // Also keeps the divisions below from dividing by zero.
    if (topology.insideGrains < 2) {
        return std::nullopt;
    }
    double mean = 0;
    for (std::size_t n = 0; n < topology.grainsWith.size(); ++n) {
        mean += static_cast<double>(topology.grainsWith[n]) * static_cast<double>(n);
    }
    mean /= grains;
    double second = 0;
    double fourth = 0;
    // Needs the finished mean, hence a second pass. Counts 4, 6, 6, 8 have mean 6, second moment 8
    // / 4 = 2 and fourth 32 / 4 = 8, so the error is sqrt((8 - 4) / 4) = 1.
    for (std::size_t n = 0; n < topology.grainsWith.size(); ++n) {
        const double off = static_cast<double>(n) - mean;
        const auto count = static_cast<double>(topology.grainsWith[n]);
        second += count * off * off;
        fourth += count * off * off * off * off;
    }
    second /= grains;
    fourth /= grains;
    // Rounding can push the difference just below 0, and its root would then be NaN.
    return NeighbourVariance{second, std::sqrt(std::max(0.0, fourth - second * second) / grains)};
}

std::optional<AboavWeaireFit> aboavWeaireFit(const SettingTopology& topology, double mu2) {
    std::vector<PointsAtX> points;
    for (std::size_t n = 1; n < topology.aboavWeaire.size(); ++n) {
        if (topology.aboavWeaire[n].count() > 0) {
            const auto neighbours = static_cast<double>(n);
            // With n = 5 and mu2 = 2, x is 1 and the shift 32, so a mean n * m of 33 gives the
            // point (1, 1), which lies on a = 1.
            points.push_back(pointsOf(PLANE_MEAN_NEIGHBOURS - neighbours, topology.aboavWeaire[n],
                                      PLANE_MEAN_NEIGHBOURS * neighbours + mu2));
        }
    }
    const std::optional<FittedLine> line = fitLineThroughOrigin(points);
    if (!line) {
        return std::nullopt;
    }
    return AboavWeaireFit{line->slope, line->slopeError};
}

} // namespace kristall::report
