#pragma once

// Which crystals touch at a run's end and how much: the grain boundaries of the field, its
// crystals' contacts with one another and with the field's outer edge.

#include "simulation/field.h"
#include "simulation/state.h"
#include "study/column_stretches.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace kristall::study {

// Two cells touch when they share an edge: one lies right above, below, left or right of the
// other (cells that meet only at a corner do not touch). A cell counts as crystal n when it is
// crystallised with NR = n and 1 <= n <= KNR; every other cell is free and counts for nothing.

// How one crystal lies among the others.
struct CrystalContacts {
    std::int32_t neighbours = 0; // other crystals that touch it
    std::int32_t boundary = 0;   // edges between its cells and other crystals' cells
    std::int32_t border = 0;     // edges of its cells on the field's outer edge (a corner cell's
                                 // two edges both count); 0 for a crystal inside the field

    friend bool operator==(const CrystalContacts&, const CrystalContacts&) = default;
};

// Two touching crystals, crystal < neighbour, and the number of cell edges they share.
struct CrystalPair {
    std::uint8_t crystal = 0;
    std::uint8_t neighbour = 0;
    std::int32_t edges = 0;

    friend bool operator==(const CrystalPair&, const CrystalPair&) = default;
};

// The topology of the field at a run's end, measured in one pass over the field, column by
// column, into storage of fixed size that the object holds (about 160 kB: keep one per player
// and measure each run's end into it; never on a small stack). Measuring allocates nothing and
// clears only as much of the storage as the run's crystals reach.
//
// After a measure, for crystals 1 to crystals(): contacts(n) as defined above, and for every
// pair of touching crystals its shared edges, in the order (crystal, neighbour) ascending.
// Always: the edges of a crystal's pairs add up to its boundary, and the number of its pairs is
// its neighbours.
class CrystalTopology {
public:
    // Measures the field of state for crystals 1 to KNR (at most MAXSTART, as the engine keeps
    // it). Valid at any moment of a run, also when it was cut short.
    void measure(const SimulationState& state);

    // The same measure made in a pass of the caller's that also measures other things (see
    // forEachColumn): startPass with the number of crystals, measuredCrystals(state); addColumn
    // for every column of the field from X = 0 to GROESSE - 1, each cut by cutColumn with that
    // number and given with the column before it (nullptr for X = 0); then finishPass.
    // measure() is exactly this.
    void startPass(std::uint8_t crystals);
    void addColumn(std::int32_t X, const ColumnStretches& column, const ColumnStretches* left);
    void finishPass();

    // The crystals measured: those counted at the last measure, 1 to KNR.
    std::uint8_t crystals() const { return crystals_; }

    // crystal from 1 to crystals().
    const CrystalContacts& contacts(std::uint8_t crystal) const { return contacts_[crystal]; }

    // The cell edges that crystals a and b share, in either order; both from 1 to crystals() (0
    // when a == b).
    std::int32_t sharedEdges(std::uint8_t a, std::uint8_t b) const {
        return a < b ? edges_[a][b] : edges_[b][a];
    }

    // The touching pairs, ascending by crystal, then by neighbour: for (CrystalPair pair :
    // topology.pairs()). Reading them walks the pairs' table, about crystals()^2 / 2 entries.
    class PairIterator {
    public:
        using value_type = CrystalPair;
        using difference_type = std::ptrdiff_t;

        PairIterator() = default;
        CrystalPair operator*() const;
        PairIterator& operator++();
        PairIterator operator++(int);
        bool operator==(std::default_sentinel_t) const { return crystal_ >= topology_->crystals_; }
        bool operator==(const PairIterator&) const = default;

    private:
        friend class CrystalTopology;
        explicit PairIterator(const CrystalTopology& topology);
        void skipUntouched();

        const CrystalTopology* topology_ = nullptr;
        std::uint8_t crystal_ = 1;
        std::uint8_t neighbour_ = 2;
    };
    struct Pairs {
        const CrystalTopology* topology;
        PairIterator begin() const { return PairIterator(*topology); }
        std::default_sentinel_t end() const { return {}; }
    };
    Pairs pairs() const { return Pairs{this}; }

private:
    void addEdges(std::uint8_t a, std::uint8_t b, std::int32_t edges);

    std::uint8_t crystals_ = 0;
    // edges_[a][b] for a < b: the edges crystals a and b share. Only rows and columns 1 to
    // crystals_ hold the last measure; the rest is left from earlier ones.
    std::array<std::array<std::int32_t, MAXSTART + 1>, MAXSTART + 1> edges_{};
    std::array<CrystalContacts, MAXSTART + 1> contacts_{};
};

static_assert(std::forward_iterator<CrystalTopology::PairIterator>);

} // namespace kristall::study
