#include "study/topology.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

namespace kristall::study {

void CrystalTopology::measure(const SimulationState& state) {
    startPass(measuredCrystals(state));
    forEachColumn(state, crystals_,
                  [this](std::int32_t X, const ColumnStretches& column,
                         const ColumnStretches* left) { addColumn(X, column, left); });
    finishPass();
}

void CrystalTopology::startPass(std::uint8_t crystals) {
    assert(crystals <= MAXSTART);
    crystals_ = crystals;
    const auto last = static_cast<std::size_t>(crystals_);
    for (std::size_t a = 1; a <= last; ++a) {
        contacts_[a] = {};
        std::fill(edges_[a].begin() + static_cast<std::ptrdiff_t>(a) + 1,
                  edges_[a].begin() + static_cast<std::ptrdiff_t>(last) + 1, 0);
    }
}

void CrystalTopology::addEdges(std::uint8_t a, std::uint8_t b, std::int32_t edges) {
    if (a > b) {
        std::swap(a, b);
    }
    edges_[a][b] += edges;
}

// The pass's work lies in cutting the columns (one look at each cell); what follows is done per
// stretch, and a column has few. Every edge between two cells is counted exactly once: an edge
// inside a column where one stretch ends and the next begins, an edge between columns X - 1
// and X on the rows where a stretch of each lies side by side, an edge of the frame at a
// column's first and last row and along the whole of the first and last column.
void CrystalTopology::addColumn(std::int32_t X, const ColumnStretches& column,
                                const ColumnStretches* left) {
    const auto count = static_cast<std::size_t>(column.count);
    const bool sideOfField = X == 0 || X == GROESSE - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t crystal = column.crystal[i];
        if (crystal == NO_CRYSTAL) {
            continue;
        }
        CrystalContacts& contacts = contacts_[crystal];
        contacts.border += (i == 0 ? 1 : 0) + (i + 1 == count ? 1 : 0);
        if (sideOfField) {
            contacts.border += column.first[i + 1] - column.first[i];
        }
        // Neighbouring stretches belong to different crystals, or one of them is free.
        if (i + 1 < count && column.crystal[i + 1] != NO_CRYSTAL) {
            addEdges(crystal, column.crystal[i + 1], 1);
        }
    }
    if (left == nullptr) {
        return;
    }
    std::size_t i = 0; // the stretch of the left column at row `from`
    std::size_t j = 0; // the stretch of this column at row `from`
    std::int32_t from = 0;
    while (from < GROESSE) {
        const std::int32_t to = std::min(left->first[i + 1], column.first[j + 1]);
        const std::uint8_t a = left->crystal[i];
        const std::uint8_t b = column.crystal[j];
        if (a != b && a != NO_CRYSTAL && b != NO_CRYSTAL) {
            addEdges(a, b, to - from);
        }
        if (left->first[i + 1] == to) {
            ++i;
        }
        if (column.first[j + 1] == to) {
            ++j;
        }
        from = to;
    }
}

void CrystalTopology::finishPass() {
    const auto last = static_cast<std::size_t>(crystals_);
    for (std::size_t a = 1; a <= last; ++a) {
        for (std::size_t b = a + 1; b <= last; ++b) {
            const std::int32_t edges = edges_[a][b];
            if (edges == 0) {
                continue;
            }
            ++contacts_[a].neighbours;
            ++contacts_[b].neighbours;
            contacts_[a].boundary += edges;
            contacts_[b].boundary += edges;
        }
    }
}

CrystalTopology::PairIterator::PairIterator(const CrystalTopology& topology)
    : topology_(&topology) {
    skipUntouched();
}

CrystalPair CrystalTopology::PairIterator::operator*() const {
    return {crystal_, neighbour_, topology_->edges_[crystal_][neighbour_]};
}

CrystalTopology::PairIterator& CrystalTopology::PairIterator::operator++() {
    ++neighbour_;
    skipUntouched();
    return *this;
}

CrystalTopology::PairIterator CrystalTopology::PairIterator::operator++(int) {
    PairIterator before = *this;
    ++*this;
    return before;
}

// Moves on from (crystal_, neighbour_) to the first touching pair in order, or past the last
// crystal.
void CrystalTopology::PairIterator::skipUntouched() {
    const std::uint8_t last = topology_->crystals_;
    while (crystal_ < last) {
        for (; neighbour_ <= last; ++neighbour_) {
            if (topology_->edges_[crystal_][neighbour_] != 0) {
                return;
            }
        }
        ++crystal_;
        neighbour_ = static_cast<std::uint8_t>(crystal_ + 1);
    }
}

} // namespace kristall::study
