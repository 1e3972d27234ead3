#pragma once

// Which cells are on the growth front, one bit per cell, in the sweep's order.

#include "field_bits.h"

#include <cstdint>
#include <utility>

namespace kristall {

// The growth front (the cells that are NEU): a cell is on the front exactly while it is here. The
// sweep jumps from one front cell to the next instead of testing every cell. Its lines are the
// field's columns, so its walk is storage order: column by column, row fastest.
class FrontIndex {
public:
    // An empty index for a field of width x height cells.
    void reshape(std::int32_t width, std::int32_t height) {
        cells_.reshape(width, height);
        count_ = 0;
    }
    void clear() {
        cells_.clear();
        count_ = 0;
    }
    // (X, Y) must not be in the index yet.
    void add(std::int32_t X, std::int32_t Y) {
        ++count_;
        cells_.add(X, Y);
    }
    // (X, Y) must not be in the index yet. Outside forEachPresentInSweepOrder this is add. During
    // it, the cell counts and is in the index at once, but the pass does not visit it, wherever
    // it lies.
    void join(std::int32_t X, std::int32_t Y) {
        ++count_;
        cells_.addDuringWalk(X, Y);
    }
    // (X, Y) must be in the index.
    void remove(std::int32_t X, std::int32_t Y) {
        --count_;
        cells_.remove(X, Y);
    }
    bool contains(std::int32_t X, std::int32_t Y) const { return cells_.contains(X, Y); }

    // The number of cells in the index, kept as cells come and go: a report after every step
    // costs nothing.
    std::int32_t count() const { return count_; }

    // Calls visit(X, Y) for every cell in the index, in storage order. Cells that visit adds
    // ahead of the one in hand are visited in the same pass, cells it adds behind are not: this
    // is the order of an in-place sweep over the field. visit may remove the cell in hand.
    template <class Visit> void forEachInSweepOrder(Visit&& visit) {
        cells_.forEach(std::forward<Visit>(visit));
    }

    // Calls visit(X, Y) for exactly the cells in the index when the pass begins, in storage
    // order: the order of a sweep over the field in which cells claimed during the sweep wait
    // for the next one. visit may remove the cell in hand and join cells.
    template <class Visit> void forEachPresentInSweepOrder(Visit&& visit) {
        cells_.forEachPresentAtStart(std::forward<Visit>(visit));
    }

private:
    FieldBits cells_;
    std::int32_t count_ = 0;
};

} // namespace kristall
