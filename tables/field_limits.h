#pragma once

// The field a table's row was played on, and the bounds of the columns that depend on it: a
// row's cells, positions, boxes and edges are bounded by its own field's width, height and edges.

#include "simulation/field.h"
#include "simulation/field_shape.h"
#include "simulation/settings.h"
#include "tables/edge_names.h"

#include <compare>
#include <cstdint>

namespace kristall::tables {

// The longest side a field of the tables has, and the most crystals a run of them seeds: the
// engine's.
inline constexpr std::int64_t MAX_FIELD_SIDE = MAX_SIDE;
inline constexpr std::int64_t MAX_CRYSTALS = kristall::MAX_CRYSTALS;

// A field's edges as a table's value: the place of their word in EDGES_NAMES.
inline constexpr std::int64_t CLOSED_EDGES = 0;
inline constexpr std::int64_t PERIODIC_EDGES = 1;
static_assert(EDGES_NAMES[CLOSED_EDGES] == "closed" && EDGES_NAMES[PERIODIC_EDGES] == "periodic");

// A field's width (columns, x), height (rows, y) and edges.
struct FieldShape {
    std::int64_t width = GROESSE;
    std::int64_t height = GROESSE;
    std::int64_t edges = CLOSED_EDGES;

    constexpr bool periodic() const { return edges == PERIODIC_EDGES; }
    constexpr std::int64_t cells() const { return width * height; }
    // Cell edges between two of the field's cells: between neighbouring columns and between
    // neighbouring rows, and across the wrap where the edges are periodic.
    constexpr std::int64_t innerEdges() const {
        return periodic() ? 2 * width * height : width * (height - 1) + height * (width - 1);
    }
    // Cell edges on the field's outer frame; a periodic field has none.
    constexpr std::int64_t frameEdges() const { return periodic() ? 0 : 2 * (width + height); }
    // The same field as the engine plays it; only for a field within the tables' bounds.
    constexpr kristall::FieldShape engineShape() const {
        return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                static_cast<kristall::Edges>(edges)};
    }

    friend constexpr auto operator<=>(const FieldShape&, const FieldShape&) = default;
    friend constexpr bool operator==(const FieldShape&, const FieldShape&) = default;
};

// The field of every table that names neither its size nor its edges: 500 × 500 cells, closed.
inline constexpr FieldShape DEFAULT_FIELD{};

// What a column's largest value is in a field, where it depends on the field.
enum class FieldLimit : std::uint8_t {
    None,       // the column's own maximum, whatever the field
    Cells,      // width × height
    Width,      // a box's left edge, width for an empty box
    Height,     // its top edge, height for an empty box
    LastX,      // a column index, width - 1
    LastY,      // a row index, height - 1
    InnerEdges, // the cell edges between two cells
    FrameEdges, // the cell edges on the outer frame, none for a periodic field
};

// The largest value of a column of limit (not None) in field.
constexpr std::int64_t fieldMaximum(FieldLimit limit, const FieldShape& field) {
    switch (limit) {
    case FieldLimit::Cells:
        return field.cells();
    case FieldLimit::Width:
        return field.width;
    case FieldLimit::Height:
        return field.height;
    case FieldLimit::LastX:
        return field.width - 1;
    case FieldLimit::LastY:
        return field.height - 1;
    case FieldLimit::InnerEdges:
        return field.innerEdges();
    case FieldLimit::FrameEdges:
        return field.frameEdges();
    case FieldLimit::None:
        break;
    }
    return 0;
}

} // namespace kristall::tables
