#pragma once

// The crystal field and the crystal speed table.

#include "field_memory.h"
#include "field_shape.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kristall {

// A crystal's number: crystals are numbered from 1 in the order they are seeded.
using CrystalNumber = std::uint32_t;
// Crystal numbers start at 1; 0 stands for no crystal.
inline constexpr CrystalNumber NO_CRYSTAL = 0;

// One cell: the number of its crystal and four one-byte countdowns, eight bytes in all. The
// countdowns V1..V4 belong to the directions up, right, down, left.
//
// A cell is crystallised (KRISTALL) exactly when NR is not NO_CRYSTAL; whether it is on the
// growth front (NEU) is kept by the front index alone, and its grey level (GRAU) is its
// crystal's, kept once per crystal. So a cell holds a 32-bit crystal number in the eight bytes
// that held one of eight bits, and claiming a cell is still one eight-byte store.
struct TFELD {
    CrystalNumber NR; // the cell's crystal, NO_CRYSTAL for a free cell
    std::int8_t V1;   // countdown for growth up,    into (X, Y - 1)
    std::int8_t V2;   // countdown for growth right, into (X + 1, Y)
    std::int8_t V3;   // countdown for growth down,  into (X, Y + 1)
    std::int8_t V4;   // countdown for growth left,  into (X - 1, Y)
};
static_assert(sizeof(TFELD) == 8, "a cell is a crystal number and four one-byte countdowns");

// The number of the crystal that a cell belongs to, NO_CRYSTAL for a free cell.
constexpr CrystalNumber crystalOf(const TFELD& cell) { return cell.NR; }
constexpr bool isCrystallised(const TFELD& cell) { return cell.NR != NO_CRYSTAL; }

// The four speeds of a crystal, in the direction order up, right, down, left: entry i - 1 is the
// start value of countdown Vi.
using TV = std::array<std::int8_t, 4>;

// Starts a cell's four countdowns at its crystal's speeds.
constexpr void startCountdowns(TFELD& cell, const TV& speeds) {
    cell.V1 = speeds[0];
    cell.V2 = speeds[1];
    cell.V3 = speeds[2];
    cell.V4 = speeds[3];
}

// The field's cells: KFELD[X][Y] is the cell in picture column X and row Y. The cells of one
// column lie together, Y varying fastest, so a loop with X outside and Y inside walks the field
// in storage order. Empty until first shaped.
class TKFELD {
public:
    // Gives the field shape's size and edges. The cells' values are unspecified afterwards: the
    // run start writes every cell. Allocates only when the field needs more cells than ever.
    void reshape(const FieldShape& shape) {
        shape_ = shape;
        cells_.resize(static_cast<std::size_t>(shape.cells()));
    }

    const FieldShape& shape() const { return shape_; }
    std::int32_t width() const { return shape_.width; }
    std::int32_t height() const { return shape_.height; }
    Edges edges() const { return shape_.edges; }
    std::int32_t cellCount() const { return static_cast<std::int32_t>(cells_.size()); }

    // Column X, indexed by Y.
    TFELD* operator[](std::size_t X) { return cells_.data() + X * columnCells(); }
    const TFELD* operator[](std::size_t X) const { return cells_.data() + X * columnCells(); }
    // Position of cell (X, Y) in storage order.
    std::int32_t indexOf(std::int32_t X, std::int32_t Y) const { return X * shape_.height + Y; }

    TFELD* data() { return cells_.data(); }
    const TFELD* data() const { return cells_.data(); }
    TFELD* begin() { return cells_.data(); }
    TFELD* end() { return cells_.data() + cells_.size(); }
    const TFELD* begin() const { return cells_.data(); }
    const TFELD* end() const { return cells_.data() + cells_.size(); }

private:
    std::size_t columnCells() const { return static_cast<std::size_t>(shape_.height); }

    FieldShape shape_{0, 0, DEFAULT_EDGES};
    UnzeroedFieldVector<TFELD> cells_;
};

} // namespace kristall
