#pragma once

// The field's shape: its width and height in cells, and what lies beyond its edges.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kristall {

// Side of the window's square field, and of every field whose size is not given; indices run
// from 0 to GROESSE - 1.
inline constexpr std::int16_t GROESSE = 500;
// Number of cells of the window's field.
inline constexpr std::int32_t CELL_COUNT = std::int32_t{GROESSE} * GROESSE;

// Closed: a neighbour outside the field is not there, so a cell on the edge has fewer
// neighbours; the window's field. Periodic: the field wraps round, so the neighbour across an
// edge is the cell on the opposite edge, in the same row or column, and every cell has four.
enum class Edges : std::uint8_t { Closed, Periodic };

inline constexpr Edges DEFAULT_EDGES = Edges::Closed;

// The edges' names as a command line and a table write them; entry i names the edges whose value
// is i.
inline constexpr std::array<std::string_view, 2> EDGES_NAMES{"closed", "periodic"};

constexpr std::string_view edgesName(Edges edges) {
    return EDGES_NAMES[static_cast<std::size_t>(edges)];
}

// The longest side a field may have: a field of 16384 x 16384 cells is 2^28 cells, whose
// numbers, areas and edge counts all fit 32 bits.
inline constexpr std::int32_t MAX_SIDE = 16384;

struct FieldShape {
    std::int32_t width = GROESSE;  // columns, X from 0 to width - 1
    std::int32_t height = GROESSE; // rows, Y from 0 to height - 1
    Edges edges = DEFAULT_EDGES;

    constexpr std::int32_t cells() const { return width * height; }
    constexpr bool valid() const {
        return width >= 1 && width <= MAX_SIDE && height >= 1 && height <= MAX_SIDE;
    }
    friend constexpr bool operator==(const FieldShape&, const FieldShape&) = default;
};

// The window's field, and every field whose shape is not given.
inline constexpr FieldShape DEFAULT_SHAPE{};

} // namespace kristall
