#pragma once

// How many cells of a W × H torus lie within an L1 distance of one of its cells: the cells a
// grain of a periodic field covers when it grows one cell a step in each of the four directions.

#include <cstdint>
#include <vector>

namespace kristall::report {

class TorusBalls {
public:
    // A torus of width × height cells, each side from 1 up.
    TorusBalls(std::int64_t width, std::int64_t height);

    // The cells within distance radius (from 0 up) of a cell, the cell itself included; all
    // width × height cells from the largest distance on. Exact.
    std::int64_t cellsWithin(std::int64_t radius) const;

private:
    std::int64_t cells_;
    std::vector<std::int64_t> within_; // by radius, up to the largest distance
};

} // namespace kristall::report
