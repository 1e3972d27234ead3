#pragma once

// Which cells are on the growth front, one bit per cell, in the sweep's order.

#include "field.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kristall {

// Mirrors the NEU flags of the field: whoever sets or clears a cell's NEU adds or removes it
// here. With it the sweep jumps from one front cell to the next instead of testing every cell.
//
// Layout: each column X owns WORDS_PER_COLUMN 64-bit words, bit Y % 64 of word Y / 64 standing
// for cell (X, Y); word order is storage order (column by column, row fastest), so walking the
// words in order walks the cells in the sweep's order. One summary bit per word says whether the
// word holds any cell, so a sparse front costs what it holds rather than the field's size.
class FrontIndex {
public:
    void clear() {
        words_.fill(0);
        summary_.fill(0);
        count_ = 0;
    }
    // (X, Y) must not be in the index yet.
    void add(std::int32_t X, std::int32_t Y) {
        ++count_;
        const std::size_t word = wordOf(X, Y);
        words_[word] |= bitOf(Y);
        summary_[word / WORD_BITS] |= std::uint64_t{1} << (word % WORD_BITS);
    }
    // (X, Y) must be in the index.
    void remove(std::int32_t X, std::int32_t Y) {
        --count_;
        const std::size_t word = wordOf(X, Y);
        words_[word] &= ~bitOf(Y);
        if (words_[word] == 0) {
            summary_[word / WORD_BITS] &= ~(std::uint64_t{1} << (word % WORD_BITS));
        }
    }
    bool contains(std::int32_t X, std::int32_t Y) const {
        return (words_[wordOf(X, Y)] & bitOf(Y)) != 0;
    }

    // The number of cells in the index, kept as cells come and go: a report after every step
    // costs nothing.
    std::int32_t count() const { return count_; }

    // Calls visit(X, Y) for every cell in the index, in storage order. Cells that visit adds
    // ahead of the one in hand are visited in the same pass, cells it adds behind are not: this
    // is the order of an in-place sweep over the field. visit may remove the cell in hand.
    template <class Visit> void forEachInSweepOrder(Visit&& visit) {
        for (std::size_t group = 0; group < SUMMARY_WORDS; ++group) {
            std::uint64_t pendingWords = summary_[group];
            while (pendingWords != 0) {
                const int wordBit = std::countr_zero(pendingWords);
                const std::size_t word = group * WORD_BITS + static_cast<std::size_t>(wordBit);
                const auto X = static_cast<std::int32_t>(word / WORDS_PER_COLUMN);
                const auto firstY =
                    static_cast<std::int32_t>((word % WORDS_PER_COLUMN) * WORD_BITS);
                std::uint64_t pending = words_[word];
                while (pending != 0) {
                    const int bit = std::countr_zero(pending);
                    visit(X, firstY + bit);
                    // Re-read: the visit may have added cells further down this column.
                    pending = words_[word] & ((~std::uint64_t{0} << bit) << 1);
                }
                // Re-read: the visit may have filled words further on in this group.
                pendingWords = summary_[group] & ((~std::uint64_t{0} << wordBit) << 1);
            }
        }
    }

private:
    static constexpr std::size_t WORD_BITS = 64;
    static constexpr std::size_t WORDS_PER_COLUMN = (GROESSE + WORD_BITS - 1) / WORD_BITS;
    static constexpr std::size_t WORD_COUNT = WORDS_PER_COLUMN * GROESSE;
    static constexpr std::size_t SUMMARY_WORDS = (WORD_COUNT + WORD_BITS - 1) / WORD_BITS;

    static std::size_t wordOf(std::int32_t X, std::int32_t Y) {
        return static_cast<std::size_t>(X) * WORDS_PER_COLUMN +
               static_cast<std::size_t>(Y) / WORD_BITS;
    }
    static std::uint64_t bitOf(std::int32_t Y) {
        return std::uint64_t{1} << (static_cast<std::size_t>(Y) % WORD_BITS);
    }

    std::array<std::uint64_t, WORD_COUNT> words_{};
    std::array<std::uint64_t, SUMMARY_WORDS> summary_{};
    std::int32_t count_ = 0;
};

} // namespace kristall
