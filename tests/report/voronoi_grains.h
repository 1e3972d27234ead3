#pragma once

// Grains for the tests of the figure's topology: the cells of a small square field given to the
// nearest of some random sites (a Voronoi tessellation, whose grains have six neighbours on
// average), measured as the crystals table and the boundaries table will give them.

#include "report/grain_topology.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace report_test {

struct VoronoiRun {
    std::vector<kristall::report::TopologyGrain> grains; // numbered from 1, only those with cells
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs; // touching grains, smaller first
};

// The same seed, sites and side give the same run on every machine.
VoronoiRun voronoiRun(std::uint32_t seed, int sites, int side);

} // namespace report_test
