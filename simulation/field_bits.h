#pragma once

// A set of the field's cells, one bit each, walked line by line.

#include "field_memory.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace kristall {

// A cell is named by its line and its position in the line. Whether a line is a column or a row
// of the field is the user's choice; a walk goes line by line, each line in the order of its
// positions.
//
// Layout: each line owns a power of two of 64-bit words, bit p % 64 of word p / 64 standing for
// position p; word order is line order, so walking the words in order is the walk. One summary
// bit per word says whether the word holds any cell, so a walk over a sparse set costs what the
// set holds rather than the field's size. A line's words being a power of two, finding a word's
// line is a shift.
class FieldBits {
public:
    // A set of lines x positions cells, empty. Allocates only when the words needed change.
    void reshape(std::int32_t lines, std::int32_t positions) {
        const auto wordsPerLine =
            std::bit_ceil((static_cast<std::size_t>(positions) + WORD_BITS - 1) / WORD_BITS);
        lineShift_ = std::countr_zero(wordsPerLine);
        const std::size_t wordCount = static_cast<std::size_t>(lines) << lineShift_;
        const std::size_t summaryWords = (wordCount + WORD_BITS - 1) / WORD_BITS;
        words_.assign(wordCount, 0);
        held_.assign(wordCount, 0);
        summary_.assign(summaryWords, 0);
        heldSummary_.assign(summaryWords, 0);
        heldFromGroup_ = NO_WALK;
    }

    void clear() {
        clearWords(words_, summary_);
        clearWords(held_, heldSummary_);
        heldFromGroup_ = NO_WALK;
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
        const std::size_t word = wordOf(line, position);
        return ((words_[word] | held_[word]) & bitOf(position)) != 0;
    }

    // Calls visit(line, position) for every cell in the set, in walking order. Cells that visit
    // adds ahead of the one in hand are visited in the same walk, cells it adds behind are not.
    // visit may remove the cell in hand.
    template <class Visit> void forEach(Visit&& visit) {
        // Local copies: the visit's stores may alias any memory, the members included, which
        // the loop would otherwise read again after every visit.
        const std::uint64_t* const words = words_.data();
        const std::uint64_t* const summary = summary_.data();
        const std::size_t groups = summary_.size();
        const int lineShift = lineShift_;
        const std::size_t positionMask = positionMaskOf(lineShift);
        for (std::size_t group = 0; group < groups; ++group) {
            std::uint64_t pendingWords = summary[group];
            while (pendingWords != 0) {
                const int wordBit = std::countr_zero(pendingWords);
                const std::size_t word = group * WORD_BITS + static_cast<std::size_t>(wordBit);
                const std::int32_t line = lineOf(word, lineShift);
                const std::int32_t firstPosition = firstPositionOf(word, positionMask);
                std::uint64_t pending = words[word];
                while (pending != 0) {
                    const int bit = std::countr_zero(pending);
                    visit(line, firstPosition + bit);
                    // Re-read: the visit may have added cells further on in this word.
                    pending = words[word] & ((~std::uint64_t{0} << bit) << 1);
                }
                // Re-read: the visit may have filled words further on in this group.
                pendingWords = summary[group] & ((~std::uint64_t{0} << wordBit) << 1);
            }
        }
    }

    // Calls visit(line, position) for exactly the cells in the set when the walk begins, in
    // walking order. visit may remove the cell in hand, and may add cells anywhere with
    // addDuringWalk; the walk visits none of those, and they are in the set when it ends.
    //
    // The walk copies the words of one summary word's group at a time, when it reaches them, and
    // walks that copy, so cells added to that group or to earlier ones go straight into the set.
    // A cell added to a later group, which the walk has yet to copy, is held back in a second set
    // of words until the walk has copied that group.
    template <class Visit> void forEachPresentAtStart(Visit&& visit) {
        // Local copies, as in forEach.
        const std::uint64_t* const allWords = words_.data();
        const std::uint64_t* const summary = summary_.data();
        const std::uint64_t* const heldSummary = heldSummary_.data();
        const std::size_t groups = summary_.size();
        const int lineShift = lineShift_;
        const std::size_t positionMask = positionMaskOf(lineShift);
        std::uint64_t present[WORD_BITS];
        for (std::size_t group = 0; group < groups; ++group) {
            const std::uint64_t occupied = summary[group];
            const std::size_t firstWord = group * WORD_BITS;
            for (std::uint64_t words = occupied; words != 0; words &= words - 1) {
                const auto w = static_cast<std::size_t>(std::countr_zero(words));
                present[w] = allWords[firstWord + w];
            }
            if (heldSummary[group] != 0) {
                releaseHeld(group);
            }
            heldFromGroup_ = group + 1;
            for (std::uint64_t words = occupied; words != 0; words &= words - 1) {
                const auto w = static_cast<std::size_t>(std::countr_zero(words));
                const std::size_t word = firstWord + w;
                const std::int32_t line = lineOf(word, lineShift);
                const std::int32_t firstPosition = firstPositionOf(word, positionMask);
                for (std::uint64_t pending = present[w]; pending != 0; pending &= pending - 1) {
                    visit(line, firstPosition + std::countr_zero(pending));
                }
            }
        }
        // Nothing is held now: the walk has released every group.
        heldFromGroup_ = NO_WALK;
    }
    // Adds a cell that is not in the set yet. During forEachPresentAtStart the walk does not
    // visit it; outside a walk this is add.
    void addDuringWalk(std::int32_t line, std::int32_t position) {
        const std::size_t word = wordOf(line, position);
        const std::size_t group = word / WORD_BITS;
        if (group >= heldFromGroup_) {
            held_[word] |= bitOf(position);
            heldSummary_[group] |= std::uint64_t{1} << (word % WORD_BITS);
        } else {
            words_[word] |= bitOf(position);
            summary_[group] |= std::uint64_t{1} << (word % WORD_BITS);
        }
    }

    // Calls visit(line, position) for every cell in the set, in walking order, and leaves the
    // set empty. visit must not change the set.
    template <class Visit> void takeEach(Visit&& visit) {
        const std::size_t groups = summary_.size();
        for (std::size_t group = 0; group < groups; ++group) {
            std::uint64_t pendingWords = std::exchange(summary_[group], 0);
            while (pendingWords != 0) {
                const auto word =
                    group * WORD_BITS + static_cast<std::size_t>(std::countr_zero(pendingWords));
                pendingWords &= pendingWords - 1;
                const std::int32_t line = lineOf(word, lineShift_);
                const std::int32_t firstPosition =
                    firstPositionOf(word, positionMaskOf(lineShift_));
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
    // heldFromGroup_ outside a walk: no group is held back.
    static constexpr std::size_t NO_WALK = std::numeric_limits<std::size_t>::max();

    std::size_t wordOf(std::int32_t line, std::int32_t position) const {
        return (static_cast<std::size_t>(line) << lineShift_) +
               static_cast<std::size_t>(position) / WORD_BITS;
    }
    static std::uint64_t bitOf(std::int32_t position) {
        return std::uint64_t{1} << (static_cast<std::size_t>(position) % WORD_BITS);
    }
    // The line of a word, with lineShift the log2 of the words per line, and the position of its
    // bit 0, with positionMask the positions a line's words hold, less one.
    static std::int32_t lineOf(std::size_t word, int lineShift) {
        return static_cast<std::int32_t>(word >> lineShift);
    }
    static std::int32_t firstPositionOf(std::size_t word, std::size_t positionMask) {
        return static_cast<std::int32_t>((word * WORD_BITS) & positionMask);
    }
    static std::size_t positionMaskOf(int lineShift) { return (WORD_BITS << lineShift) - 1; }

    // Empties a set of words, reading the summary to touch only the words that hold cells.
    static void clearWords(FieldVector<std::uint64_t>& words, FieldVector<std::uint64_t>& summary) {
        for (std::size_t group = 0; group < summary.size(); ++group) {
            for (std::uint64_t pending = std::exchange(summary[group], 0); pending != 0;
                 pending &= pending - 1) {
                words[group * WORD_BITS + static_cast<std::size_t>(std::countr_zero(pending))] = 0;
            }
        }
    }

    // Puts the cells held back in group into the set.
    void releaseHeld(std::size_t group) {
        const std::size_t firstWord = group * WORD_BITS;
        for (std::uint64_t pending = std::exchange(heldSummary_[group], 0); pending != 0;
             pending &= pending - 1) {
            const auto w = static_cast<std::size_t>(std::countr_zero(pending));
            words_[firstWord + w] |= std::exchange(held_[firstWord + w], 0);
            summary_[group] |= std::uint64_t{1} << w;
        }
    }

    int lineShift_ = 0; // log2 of the words per line
    FieldVector<std::uint64_t> words_;
    FieldVector<std::uint64_t> summary_;
    // During forEachPresentAtStart: the cells added to groups the walk has yet to copy, and the
    // first such group.
    FieldVector<std::uint64_t> held_;
    FieldVector<std::uint64_t> heldSummary_;
    std::size_t heldFromGroup_ = NO_WALK;
};

} // namespace kristall
