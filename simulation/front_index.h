#pragma once

// Which cells are on the growth front, one bit per cell in storage order.

#include "field.h"

#include <array>
#include <bit>
#include <cstdint>

namespace kristall {

// Mirrors the NEU flags of the field: whoever sets or clears a cell's NEU adds or removes its
// index here. With it the sweep jumps from one front cell to the next instead of testing all
// cells of the field; the field itself stays the one source of truth for a cell's contents.
class FrontIndex {
public:
    void clear() { words_.fill(0); }
    void add(std::int32_t index) { words_[wordOf(index)] |= bitOf(index); }
    void remove(std::int32_t index) { words_[wordOf(index)] &= ~bitOf(index); }
    bool contains(std::int32_t index) const { return (words_[wordOf(index)] & bitOf(index)) != 0; }
    // The number of cells in the index. Counts every word: for reports, not for the sweep.
    std::int32_t count() const {
        std::int32_t cells = 0;
        for (const std::uint64_t word : words_) {
            cells += std::popcount(word);
        }
        return cells;
    }

    // Calls visit(index) for every cell in the index, in increasing order. Cells that visit adds
    // ahead of the one in hand are visited in the same pass, cells it adds behind are not: this
    // is the order of an in-place sweep over the field in storage order.
    template <class Visit> void forEachInSweepOrder(Visit&& visit) {
        for (std::size_t word = 0; word < WORD_COUNT; ++word) {
            std::uint64_t pending = words_[word];
            while (pending != 0) {
                const int bit = std::countr_zero(pending);
                visit(static_cast<std::int32_t>(word * WORD_BITS) + bit);
                // Re-read the word: the visit may have added cells further on in it.
                pending = words_[word] & ((~std::uint64_t{0} << bit) << 1);
            }
        }
    }

private:
    static constexpr std::size_t WORD_BITS = 64;
    static constexpr std::size_t WORD_COUNT = (CELL_COUNT + WORD_BITS - 1) / WORD_BITS;

    static std::size_t wordOf(std::int32_t index) {
        return static_cast<std::size_t>(index) / WORD_BITS;
    }
    static std::uint64_t bitOf(std::int32_t index) {
        return std::uint64_t{1} << (static_cast<std::size_t>(index) % WORD_BITS);
    }

    std::array<std::uint64_t, WORD_COUNT> words_{};
};

} // namespace kristall
