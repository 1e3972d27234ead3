#pragma once

// Which crystals touch at a run's end and how much: the grain boundaries of the field, its
// crystals' contacts with one another and with the field's outer edge.

#include "simulation/field.h"
#include "simulation/field_shape.h"
#include "simulation/state.h"
#include "study/column_stretches.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kristall::study {

// Two cells touch when they share an edge: one lies right above, below, left or right of the
// other (cells that meet only at a corner do not touch); on a periodic field also across the
// field's edge, where a cell of the first row touches the cell of the last row in its column,
// and a cell of the first column the cell of the last column in its row. A cell counts as
// crystal n when it is crystallised with NR = n and 1 <= n <= KNR; every other cell is free and
// counts for nothing.

// How one crystal lies among the others.
struct CrystalContacts {
    std::int32_t neighbours = 0; // other crystals that touch it
    std::int32_t boundary = 0;   // edges between its cells and other crystals' cells
    std::int32_t border = 0;     // edges of its cells on a closed field's outer edge (a corner
                                 // cell's two edges both count); 0 for a crystal inside the field
                                 // and for every crystal of a periodic field, which has no edge

    friend bool operator==(const CrystalContacts&, const CrystalContacts&) = default;
};

// Two touching crystals, crystal < neighbour, and the number of cell edges they share.
struct CrystalPair {
    CrystalNumber crystal = 0;
    CrystalNumber neighbour = 0;
    std::int32_t edges = 0;

    friend bool operator==(const CrystalPair&, const CrystalPair&) = default;
};

// The edges shared by pairs of crystals, summed as a pass finds them piece by piece: a table
// keyed by the pair, whose size follows the pairs found, not the square of the crystals.
class PairEdges {
public:
    void add(CrystalNumber a, CrystalNumber b, std::int32_t edges);
    // Every pair found since the last take, in no particular order, and an empty table after.
    // out is overwritten.
    void takeAll(std::vector<CrystalPair>& out);

private:
    struct Slot {
        std::uint64_t key = 0; // (smaller << 32) | larger; 0 for an empty slot
        std::int32_t edges = 0;
    };
    void grow();
    std::size_t slotOf(std::uint64_t key) const;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> used_; // the slots holding a pair, in the order they were taken
    int shift_ = 64;                  // 64 - log2 of the slots
};

// The topology of the field at a run's end, measured in one pass over the field, column by
// column. Keep one per player and measure each run's end into it: once it has measured a run
// as large, measuring allocates nothing.
//
// After a measure, for crystals 1 to crystals(): contacts(n) as defined above, and for every
// pair of touching crystals its shared edges, in the order (crystal, neighbour) ascending.
// Always: the edges of a crystal's pairs add up to its boundary, and the number of its pairs is
// its neighbours.
class CrystalTopology {
public:
    // Measures the field of state for crystals 1 to KNR. Valid at any moment of a run, also when
    // it was cut short.
    void measure(const SimulationState& state);

    // The same measure made in a pass of the caller's that also measures other things (see
    // ColumnPass): startPass with the number of crystals, measuredCrystals(state), and the
    // field's shape; addColumn for every column of the field from X = 0 to the width - 1, as
    // the pass gives it; then finishPass with the pass. measure() is exactly this.
    void startPass(CrystalNumber crystals, const FieldShape& shape);
    void addColumn(std::int32_t X, const ColumnStretches& column, const ColumnStretches* left);
    void finishPass(const ColumnPass& pass);

    // The crystals measured: those counted at the last measure, 1 to KNR.
    CrystalNumber crystals() const { return crystals_; }

    // crystal from 1 to crystals().
    const CrystalContacts& contacts(CrystalNumber crystal) const { return contacts_[crystal]; }

    // The cell edges that crystals a and b share, in either order; both from 1 to crystals() (0
    // when a == b or when they do not touch).
    std::int32_t sharedEdges(CrystalNumber a, CrystalNumber b) const;

    // The touching pairs, ascending by crystal, then by neighbour.
    std::span<const CrystalPair> pairs() const { return pairs_; }

private:
    // The edges between the stretches of two columns that lie side by side.
    void addSideBySide(const ColumnStretches& left, const ColumnStretches& right);

    CrystalNumber crystals_ = 0;
    FieldShape shape_;
    std::vector<CrystalContacts> contacts_; // entries 1 to crystals_ hold the last measure
    PairEdges found_;
    std::vector<CrystalPair> pairs_;
    ColumnPass pass_; // measure()'s own pass
};

} // namespace kristall::study
