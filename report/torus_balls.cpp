#include "report/torus_balls.h"

#include <algorithm>
#include <cstddef>

namespace kristall::report {
namespace {

// How many of a cycle's side cells lie at each distance round the cycle from one of them:
// min(d, side - d) for the cell d places on. A side of 2 has one cell at distance 1, not two.
std::vector<std::int64_t> cycleDistances(std::int64_t side) {
    std::vector<std::int64_t> counts(static_cast<std::size_t>(side / 2 + 1));
    for (std::int64_t d = 0; d < side; ++d) {
        ++counts[static_cast<std::size_t>(std::min(d, side - d))];
    }
    return counts;
}

} // namespace

TorusBalls::TorusBalls(std::int64_t width, std::int64_t height)
    : cells_(width * height) {
    const std::vector<std::int64_t> across = cycleDistances(width);
    const std::vector<std::int64_t> down = cycleDistances(height);
    // The distance of a cell is the sum of its two cycles' distances: the counts by distance are
    // the two histograms' convolution, and the balls its running sums.
    within_.assign(across.size() + down.size() - 1, 0);
    for (std::size_t i = 0; i < across.size(); ++i) {
        for (std::size_t j = 0; j < down.size(); ++j) {
            within_[i + j] += across[i] * down[j];
        }
    }
    for (std::size_t r = 1; r < within_.size(); ++r) {
        within_[r] += within_[r - 1];
    }
}

std::int64_t TorusBalls::cellsWithin(std::int64_t radius) const {
    const auto at = static_cast<std::size_t>(radius);
    return at < within_.size() ? within_[at] : cells_;
}

} // namespace kristall::report
