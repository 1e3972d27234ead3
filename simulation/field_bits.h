#pragma once

// A set of the field's cells, one bit each, walked line by line.

#include "field.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kristall {

// A cell is named by its line and its position in the line, both 0 to GROESSE - 1. Whether a
// line is a column or a row of the field is the user's choice; a walk goes line by line, each
// line in the order of its positions.
//
// Layout: each line owns WORDS_PER_LINE 64-bit words, bit p % 64 of word p / 64 standing for
// position p; word order is line order, so walking the words in order is the walk. One summary
// bit per word says whether the word holds any cell, so a walk over a sparse set costs what the
// set holds rather than the field's size.
class FieldBits {
public:
    void clear() {
        words_.fill(0);
        summary_.fill(0);
        held_.fill(0);
        heldWords_ = 0;
        heldLine_ = NO_WALK;
    }
    // Adding a cell that is in the set already changes nothing.
    void add(std::int32_t line, std::int32_t position) {
        const std::size_t word = wordOf(line, position);
        words_[word] |= bitOf(position);
        summary_[word / WORD_BITS] |= std::uint64_t{1} << (word % WORD_BITS);
    }
    // Removing a cell that is not in the set changes nothing.
    void remove(std::int32_t line, std::int32_t position) {
        const std::size_t word = wordOf(line, position);
        words_[word] &= ~bitOf(position);
        if (words_[word] == 0) {
            summary_[word / WORD_BITS] &= ~(std::uint64_t{1} << (word % WORD_BITS));
        }
    }
    bool contains(std::int32_t line, std::int32_t position) const {
        return (words_[wordOf(line, position)] & bitOf(position)) != 0;
    }

    // Calls visit(line, position) for every cell in the set, in walking order. Cells that visit
    // adds ahead of the one in hand are visited in the same walk, cells it adds behind are not.
    // visit may remove the cell in hand.
    template <class Visit> void forEach(Visit&& visit) {
        for (std::size_t group = 0; group < SUMMARY_WORDS; ++group) {
            std::uint64_t pendingWords = summary_[group];
            while (pendingWords != 0) {
                const int wordBit = std::countr_zero(pendingWords);
                const std::size_t word = group * WORD_BITS + static_cast<std::size_t>(wordBit);
                const std::int32_t line = lineOf(word);
                const std::int32_t firstPosition = firstPositionOf(word);
                std::uint64_t pending = words_[word];
                while (pending != 0) {
                    const int bit = std::countr_zero(pending);
                    visit(line, firstPosition + bit);
                    // Re-read: the visit may have added cells further on in this word.
                    pending = words_[word] & ((~std::uint64_t{0} << bit) << 1);
                }
                // Re-read: the visit may have filled words further on in this group.
                pendingWords = summary_[group] & ((~std::uint64_t{0} << wordBit) << 1);
            }
        }
    }

    // Calls visit(line, position) for exactly the cells in the set when the walk begins, in
    // walking order. visit may remove the cell in hand, and may add cells with addDuringWalk;
    // the walk visits none of those, and they are in the set when it ends.
    //
    // The walk reads the words of one summary word's lines at a time, when it reaches them, and
    // walks that copy, so cells added to those lines or to earlier ones go straight into the
    // set. Only a cell added to the first line after them, which the walk has yet to read, is
    // held back until it has.
    template <class Visit> void forEachPresentAtStart(Visit&& visit) {
        std::array<std::uint64_t, WORD_BITS> present;
        for (std::size_t group = 0; group < SUMMARY_WORDS; ++group) {
            const std::uint64_t occupied = summary_[group];
            const std::size_t firstWord = group * WORD_BITS;
            for (std::uint64_t words = occupied; words != 0; words &= words - 1) {
                const auto w = static_cast<std::size_t>(std::countr_zero(words));
                present[w] = words_[firstWord + w];
            }
            if (heldWords_ != 0) {
                releaseHeld();
            }
            heldLine_ = static_cast<std::int32_t>((group + 1) * LINES_PER_SUMMARY_WORD);
            for (std::uint64_t words = occupied; words != 0; words &= words - 1) {
                const auto w = static_cast<std::size_t>(std::countr_zero(words));
                const std::int32_t line = lineOf(firstWord + w);
                const std::int32_t firstPosition = firstPositionOf(firstWord + w);
                for (std::uint64_t pending = present[w]; pending != 0; pending &= pending - 1) {
                    visit(line, firstPosition + std::countr_zero(pending));
                }
            }
        }
        // Nothing is held now: the line after the last summary word's lines lies outside.
        heldLine_ = NO_WALK;
    }
    // Adds a cell that is not in the set yet. During forEachPresentAtStart the cell must lie in
    // the line in hand or a line next to it, and the walk does not visit it; outside a walk
    // this is add.
    void addDuringWalk(std::int32_t line, std::int32_t position) {
        if (line == heldLine_) {
            const std::size_t w = static_cast<std::size_t>(position) / WORD_BITS;
            held_[w] |= bitOf(position);
            heldWords_ |= std::uint64_t{1} << w;
        } else {
            add(line, position);
        }
    }

    // Calls visit(line, position) for every cell in the set, in walking order, and leaves the
    // set empty. visit must not change the set.
    template <class Visit> void takeEach(Visit&& visit) {
        for (std::size_t group = 0; group < SUMMARY_WORDS; ++group) {
            std::uint64_t pendingWords = std::exchange(summary_[group], 0);
            while (pendingWords != 0) {
                const auto word =
                    group * WORD_BITS + static_cast<std::size_t>(std::countr_zero(pendingWords));
                pendingWords &= pendingWords - 1;
                const std::int32_t line = lineOf(word);
                const std::int32_t firstPosition = firstPositionOf(word);
                std::uint64_t pending = std::exchange(words_[word], 0);
                while (pending != 0) {
                    visit(line, firstPosition + std::countr_zero(pending));
                    pending &= pending - 1;
                }
            }
        }
    }

private:
    static constexpr std::size_t WORD_BITS = 64;
    static constexpr std::size_t WORDS_PER_LINE = (GROESSE + WORD_BITS - 1) / WORD_BITS;
    static constexpr std::size_t WORD_COUNT = WORDS_PER_LINE * GROESSE;
    static constexpr std::size_t SUMMARY_WORDS = (WORD_COUNT + WORD_BITS - 1) / WORD_BITS;
    // A summary word covers whole lines, one group of WORDS_PER_LINE bits per line.
    static constexpr std::size_t LINES_PER_SUMMARY_WORD = WORD_BITS / WORDS_PER_LINE;
    static_assert(WORD_BITS % WORDS_PER_LINE == 0, "no line straddles two summary words");
    // heldLine_ outside a walk: no line is held back.
    static constexpr std::int32_t NO_WALK = -1;

    static std::size_t wordOf(std::int32_t line, std::int32_t position) {
        return static_cast<std::size_t>(line) * WORDS_PER_LINE +
               static_cast<std::size_t>(position) / WORD_BITS;
    }
    static std::uint64_t bitOf(std::int32_t position) {
        return std::uint64_t{1} << (static_cast<std::size_t>(position) % WORD_BITS);
    }
    static std::int32_t lineOf(std::size_t word) {
        return static_cast<std::int32_t>(word / WORDS_PER_LINE);
    }
    static std::int32_t firstPositionOf(std::size_t word) {
        return static_cast<std::int32_t>((word % WORDS_PER_LINE) * WORD_BITS);
    }

    // Puts the cells held back for heldLine_ into the set.
    void releaseHeld() {
        const std::size_t first = wordOf(heldLine_, 0);
        for (; heldWords_ != 0; heldWords_ &= heldWords_ - 1) {
            const auto w = static_cast<std::size_t>(std::countr_zero(heldWords_));
            words_[first + w] |= std::exchange(held_[w], 0);
            summary_[(first + w) / WORD_BITS] |= std::uint64_t{1} << ((first + w) % WORD_BITS);
        }
    }

    std::array<std::uint64_t, WORD_COUNT> words_{};
    std::array<std::uint64_t, SUMMARY_WORDS> summary_{};
    // During forEachPresentAtStart: the first line the walk has yet to read, and the cells added
    // to it meanwhile.
    std::int32_t heldLine_ = NO_WALK;
    std::array<std::uint64_t, WORDS_PER_LINE> held_{};
    std::uint64_t heldWords_ = 0; // bit w: held_[w] holds a cell
};

} // namespace kristall
