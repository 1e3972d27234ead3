// The walk of a cell set that visits only the cells present when it begins, while the visit adds
// cells around the one in hand: those are never visited in that walk, wherever they fall, and
// are in the set when it ends.

#include "fixtures.h"
#include "simulation/field_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kristall {
namespace {

using Cell = std::pair<std::int32_t, std::int32_t>; // line, position
using Cells = std::vector<Cell>;

struct WalkCase {
    const char* name;
    Cells present;      // in the set before the walk, in walking order
    Cell addedAt;       // visiting this cell adds...
    Cells added;        // ...these cells, each next to it
    bool removesInHand; // ...and removes the cell in hand
    std::int32_t lines = GROESSE;
    std::int32_t positions = GROESSE;
};

std::unique_ptr<FieldBits> emptySet(std::int32_t lines, std::int32_t positions) {
    auto bits = std::make_unique<FieldBits>();
    bits->reshape(lines, positions);
    return bits;
}

class WalkOfThePresentCells : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkOfThePresentCells, VisitsThemOnlyAndKeepsTheAddedCells) {
    const WalkCase walk = GetParam();
    const auto bits = emptySet(walk.lines, walk.positions);
    for (const auto& [line, position] : walk.present) {
        bits->add(line, position);
    }

    Cells visited;
    bits->forEachPresentAtStart([&](std::int32_t line, std::int32_t position) {
        visited.emplace_back(line, position);
        if (Cell{line, position} == walk.addedAt) {
            for (const auto& [addedLine, addedPosition] : walk.added) {
                bits->addDuringWalk(addedLine, addedPosition);
            }
            if (walk.removesInHand) {
                bits->remove(line, position);
            }
        }
    });
    EXPECT_EQ(visited, walk.present);

    Cells after;
    bits->forEach(
        [&](std::int32_t line, std::int32_t position) { after.emplace_back(line, position); });
    Cells expected = walk.present;
    if (walk.removesInHand) {
        std::erase(expected, walk.addedAt);
    }
    expected.insert(expected.end(), walk.added.begin(), walk.added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
}

// A summary word covers eight lines of eight words: lines 7 and 8 lie in different ones, and
// positions 63 and 64 in different words of a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkOfThePresentCells,
    ::testing::Values(
        WalkCase{"NextPositionInTheSameWord", {{3, 10}, {4, 0}}, {3, 10}, {{3, 11}}, false},
        WalkCase{"NextPositionInTheNextWord", {{3, 63}, {4, 0}}, {3, 63}, {{3, 64}}, false},
        WalkCase{"NextLineInTheSameSummaryWord", {{3, 10}, {5, 0}}, {3, 10}, {{4, 10}}, false},
        WalkCase{"NextLineInTheNextSummaryWord", {{7, 10}, {9, 0}}, {7, 10}, {{8, 10}}, false},
        WalkCase{"NextLineAlreadyHoldingCells", {{7, 10}, {8, 400}}, {7, 10}, {{8, 10}}, false},
        WalkCase{"AllFourNeighboursAndTheCellInHandLeaves",
                 {{7, 64}, {499, 499}},
                 {7, 64},
                 {{7, 63}, {8, 64}, {7, 65}, {6, 64}},
                 true},
        WalkCase{"PreviousLineInThePreviousSummaryWord", {{8, 10}}, {8, 10}, {{7, 10}}, false},
        WalkCase{"LastLineOfTheField", {{498, 499}, {499, 0}}, {498, 499}, {{499, 499}}, false},
        // Across a periodic field's edges: from the first line to the last, from a line's first
        // position to its last, on lines so long that one line spans several summary words.
        WalkCase{"FirstLineToTheLast", {{0, 5}, {498, 5}}, {0, 5}, {{499, 5}}, false},
        WalkCase{"LastLineToTheFirst", {{0, 9}, {499, 5}}, {499, 5}, {{0, 5}}, false},
        WalkCase{"FirstPositionToTheLastOfALongLine",
                 {{1, 0}, {1, 9000}, {2, 3}},
                 {1, 0},
                 {{1, 16383}, {0, 0}, {2, 0}},
                 false,
                 3,
                 16384},
        WalkCase{"LastPositionToTheFirstOfALongLine",
                 {{1, 7}, {1, 16383}},
                 {1, 16383},
                 {{1, 0}, {2, 16383}},
                 true,
                 3,
                 16384},
        WalkCase{
            "LinesOfOnePosition", {{0, 0}, {700, 0}}, {0, 0}, {{1, 0}, {999, 0}}, false, 1000, 1}),
    fixtures::caseName<WalkCase>);

// The cells held back for the next line count as added as soon as the walk is over, also when
// the walk has no cell left to visit after them.
TEST(FieldBitsWalk, ReleasesHeldCellsWhenNoCellFollows) {
    const auto bits = emptySet(GROESSE, GROESSE);
    bits->add(15, 3);
    bits->forEachPresentAtStart(
        [&](std::int32_t line, std::int32_t position) { bits->addDuringWalk(line + 1, position); });
    EXPECT_TRUE(bits->contains(16, 3));

    // Outside a walk adding is plain adding, also to line 16 again.
    bits->addDuringWalk(16, 4);
    EXPECT_TRUE(bits->contains(16, 4));
}

} // namespace
} // namespace kristall
