/*
 * Builds a grain structure by brute force: seeded random sites on a square grid, each cell given
 * to its nearest site, then areas, border edges and neighbours counted cell by cell. The label
 * grid joins the two halves, as the counting reads cells only through it. The same seed, sites and
 * side give the same run.
 */
#include "voronoi_grains.h"

#include <algorithm>
#include <random>
#include <set>

namespace report_test {

VoronoiRun voronoiRun(std::uint32_t seed, int sites, int side) {
    // mt19937's numbers are fixed by the standard; a distribution's are not.
    std::mt19937 random(seed);
    std::vector<std::pair<int, int>> places;
    for (int s = 0; s < sites; ++s) {
        // side must be above 0, or the remainder is undefined.
        const int x = static_cast<int>(random() % static_cast<std::uint32_t>(side));
        const int y = static_cast<int>(random() % static_cast<std::uint32_t>(side));
        places.emplace_back(x, y);
    }
    std::vector<int> label(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int nearest = 0;
            long best = -1;
            for (int s = 0; s < sites; ++s) {
                const long dx = x - places[static_cast<std::size_t>(s)].first;
                const long dy = y - places[static_cast<std::size_t>(s)].second;
                // Strictly less, so a tie goes to the lower label; of two sites on one cell, the
                // later gets no cells.
                if (best < 0 || dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    nearest = s + 1;
                }
            }
            label[static_cast<std::size_t>(y * side + x)] = nearest;
        }
    }
    const auto at = [&](int x, int y) { return label[static_cast<std::size_t>(y * side + x)]; };

    // Indexed by label, which starts at 1.
    std::vector<kristall::report::TopologyGrain> grains(static_cast<std::size_t>(sites + 1));
    std::set<std::pair<std::int64_t, std::int64_t>> pairs;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            kristall::report::TopologyGrain& grain = grains[static_cast<std::size_t>(at(x, y))];
            ++grain.area;
            // Counts cell edges, not cells: a corner cell adds 2 when side is above 1.
            grain.borderEdges += (x == 0) + (y == 0) + (x == side - 1) + (y == side - 1);
            // Looking only right and down meets each adjoining pair of cells once; diagonal
            // contact does not count.
            for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                if (nx < side && ny < side && at(nx, ny) != at(x, y)) {
                    // Smaller label first, so grains 2 and 5 make one pair however often and
                    // whichever way round they meet.
                    pairs.insert({std::min(at(x, y), at(nx, ny)), std::max(at(x, y), at(nx, ny))});
                }
            }
        }
    }
    for (const auto& [a, b] : pairs) {
        ++grains[static_cast<std::size_t>(a)].neighbours;
        ++grains[static_cast<std::size_t>(b)].neighbours;
    }
    VoronoiRun run;
    for (std::size_t id = 1; id < grains.size(); ++id) {
        // Sites without cells are left out but the rest keep their labels, so crystal numbers can
        // have gaps.
        if (grains[id].area > 0) {
            grains[id].crystal = static_cast<std::int64_t>(id);
            run.grains.push_back(grains[id]);
        }
    }
    run.pairs.assign(pairs.begin(), pairs.end());
    return run;
}

} // namespace report_test
