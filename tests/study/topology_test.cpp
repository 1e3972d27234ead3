// The topology of a field against a count made plainly, cell by cell and direction by
// direction, on hand-made fields with their expected numbers written out and on the ends of
// real runs, finished and cut short.

#include "fixtures.h"
#include "simulation/play.h"
#include "study/run_statistics.h"
#include "study/topology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kristall::study {

void PrintTo(const CrystalContacts& contacts, std::ostream* out) {
    *out << "{neighbours " << contacts.neighbours << ", boundary " << contacts.boundary
         << ", border " << contacts.border << "}";
}

void PrintTo(const CrystalPair& pair, std::ostream* out) {
    *out << "{" << int{pair.crystal} << "-" << int{pair.neighbour} << ": " << pair.edges << "}";
}

namespace {

using fixtures::CellNumbers;

constexpr std::int32_t LAST = GROESSE - 1;
// Edges on the field's outer edge: four sides of GROESSE cells.
constexpr std::int32_t FRAME_EDGES = 4 * GROESSE;

// What the topology should say: contacts[n] for crystals 1 to KNR (entry 0 unused), and the
// touching pairs in ascending order.
struct Topology {
    std::vector<CrystalContacts> contacts;
    std::vector<CrystalPair> pairs;
};

// The rules, applied the plain way: each crystallised cell looks in the four directions; a step
// off the field is a border edge, a step onto another crystal's cell a boundary edge of this
// crystal, and the pair's edge is counted from the side of the smaller number only.
Topology countPlainly(const SimulationState& state) {
    const int crystals = state.KNR;
    const auto crystalAt = [&](std::int32_t x, std::int32_t y) {
        const TFELD& cell = cellAt(state, x, y);
        return cell.KRISTALL && cell.NR >= 1 && cell.NR <= crystals ? int{cell.NR} : 0;
    };
    constexpr std::array<std::pair<int, int>, 4> DIRECTIONS{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

    Topology topology;
    topology.contacts.resize(static_cast<std::size_t>(crystals) + 1);
    std::vector<std::set<int>> touching(static_cast<std::size_t>(crystals) + 1);
    std::map<std::pair<int, int>, std::int32_t> shared;
    for (std::int32_t x = 0; x < GROESSE; ++x) {
        for (std::int32_t y = 0; y < GROESSE; ++y) {
            const int a = crystalAt(x, y);
            if (a == 0) {
                continue;
            }
            CrystalContacts& contacts = topology.contacts[static_cast<std::size_t>(a)];
            for (const auto& [dx, dy] : DIRECTIONS) {
                const std::int32_t nx = x + dx;
                const std::int32_t ny = y + dy;
                if (nx < 0 || nx >= GROESSE || ny < 0 || ny >= GROESSE) {
                    ++contacts.border;
                    continue;
                }
                const int b = crystalAt(nx, ny);
                if (b == 0 || b == a) {
                    continue;
                }
                ++contacts.boundary;
                touching[static_cast<std::size_t>(a)].insert(b);
                if (a < b) {
                    ++shared[{a, b}];
                }
            }
        }
    }
    for (std::size_t n = 1; n < touching.size(); ++n) {
        topology.contacts[n].neighbours = static_cast<std::int32_t>(touching[n].size());
    }
    for (const auto& [pair, edges] : shared) {
        topology.pairs.push_back(
            {static_cast<std::uint8_t>(pair.first), static_cast<std::uint8_t>(pair.second), edges});
    }
    return topology;
}

std::vector<CrystalPair> pairsOf(const CrystalTopology& topology) {
    std::vector<CrystalPair> pairs;
    for (const CrystalPair pair : topology.pairs()) {
        pairs.push_back(pair);
    }
    return pairs;
}

// topology holds exactly what expected says, and its parts agree with one another.
void expectTopology(const CrystalTopology& topology, const Topology& expected) {
    ASSERT_EQ(std::size_t{topology.crystals()} + 1, expected.contacts.size());
    for (std::uint8_t n = 1; n <= topology.crystals(); ++n) {
        EXPECT_EQ(topology.contacts(n), expected.contacts[n]) << "crystal " << int{n};
    }
    const std::vector<CrystalPair> pairs = pairsOf(topology);
    EXPECT_EQ(pairs, expected.pairs);

    // Each crystal's pairs add up to its boundary and count its neighbours, and sharedEdges
    // answers for every pair, touching or not, in either order.
    std::vector<CrystalContacts> fromPairs(expected.contacts.size());
    for (const CrystalPair& pair : pairs) {
        for (const std::uint8_t n : {pair.crystal, pair.neighbour}) {
            ++fromPairs[n].neighbours;
            fromPairs[n].boundary += pair.edges;
        }
    }
    std::map<std::pair<int, int>, std::int32_t> listed;
    for (const CrystalPair& pair : pairs) {
        listed[{pair.crystal, pair.neighbour}] = pair.edges;
    }
    for (std::uint8_t a = 1; a <= topology.crystals(); ++a) {
        EXPECT_EQ(fromPairs[a].neighbours, topology.contacts(a).neighbours) << "crystal " << int{a};
        EXPECT_EQ(fromPairs[a].boundary, topology.contacts(a).boundary) << "crystal " << int{a};
        for (std::uint8_t b = 1; b <= topology.crystals(); ++b) {
            const auto key = std::make_pair(std::min<int>(a, b), std::max<int>(a, b));
            const std::int32_t edges = a == b || !listed.contains(key) ? 0 : listed[key];
            ASSERT_EQ(topology.sharedEdges(a, b), edges) << int{a} << " and " << int{b};
        }
    }
}

// Measures state alone and in one pass with the extents; both must match the plain count, and
// the extents of the one pass those measured alone.
void expectMeasuresMatchThePlainCount(const SimulationState& state) {
    const Topology plain = countPlainly(state);
    const auto alone = std::make_unique<CrystalTopology>();
    alone->measure(state);
    {
        SCOPED_TRACE("measured alone");
        expectTopology(*alone, plain);
    }

    const auto together = std::make_unique<CrystalTopology>();
    CrystalExtents extentsAlone{};
    CrystalExtents extentsTogether{};
    measureCrystals(state, extentsAlone);
    measureCrystals(state, extentsTogether, *together);
    {
        SCOPED_TRACE("measured in one pass with the extents");
        expectTopology(*together, plain);
    }
    EXPECT_EQ(extentsTogether, extentsAlone);
}

// --- Hand-made fields -----------------------------------------------------------------------

struct FieldCase {
    std::string name;
    std::uint8_t crystals; // KNR
    CellNumbers crystalAt;
    CellNumbers staleAt;                   // the NR of free cells
    std::vector<CrystalContacts> contacts; // crystals 1, 2, ...
    std::vector<CrystalPair> pairs;

    friend void PrintTo(const FieldCase& field, std::ostream* out) { *out << field.name; }
};

std::unique_ptr<SimulationState> paint(const FieldCase& field) {
    auto state = fixtures::freshState();
    fixtures::paintField(*state, field.crystals, field.crystalAt, field.staleAt);
    return state;
}

Topology expectedOf(const FieldCase& field) {
    Topology expected{{CrystalContacts{}}, field.pairs};
    expected.contacts.insert(expected.contacts.end(), field.contacts.begin(), field.contacts.end());
    return expected;
}

class HandMadeField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(HandMadeField, HasTheTopologyWrittenOutAndThatOfThePlainCount) {
    const FieldCase& field = GetParam();
    const auto state = paint(field);
    const Topology plain = countPlainly(*state);
    {
        SCOPED_TRACE("the plain count against the numbers written out");
        EXPECT_EQ(plain.contacts, expectedOf(field).contacts);
        EXPECT_EQ(plain.pairs, expectedOf(field).pairs);
    }
    const auto topology = std::make_unique<CrystalTopology>();
    topology->measure(*state);
    expectTopology(*topology, expectedOf(field));
    expectMeasuresMatchThePlainCount(*state);
}

std::uint8_t number(int n) { return static_cast<std::uint8_t>(n); }

// The left half of the field from column 0 to this one.
constexpr std::int32_t HALF = GROESSE / 2;
// A cell's edges inside the field of a checkerboard of two, one crystal per colour: all
// 2 * GROESSE * (GROESSE - 1) of the field's inner edges.
constexpr std::int32_t INNER_EDGES = 2 * GROESSE * (GROESSE - 1);
// In a checkerboard of four, each pair of crystals that touch shares a quarter of them.
constexpr std::int32_t QUARTER_OF_INNER_EDGES = INNER_EDGES / 4;

bool inside(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t right,
            std::int32_t bottom) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandMadeField,
    ::testing::Values(
        FieldCase{"oneCrystalFillsTheFieldAndTouchesOnlyTheFrame",
                  1,
                  [](std::int32_t, std::int32_t) { return number(1); },
                  {},
                  {{0, 0, FRAME_EDGES}},
                  {}},
        FieldCase{"twoHalvesSideBySideShareOneColumnOfEdges",
                  2,
                  [](std::int32_t x, std::int32_t) { return number(x < HALF ? 1 : 2); },
                  {},
                  {{1, GROESSE, FRAME_EDGES / 2}, {1, GROESSE, FRAME_EDGES / 2}},
                  {{1, 2, GROESSE}}},
        FieldCase{"twoHalvesOneAboveTheOtherShareOneRowOfEdges",
                  2,
                  [](std::int32_t, std::int32_t y) { return number(y < HALF ? 1 : 2); },
                  {},
                  {{1, GROESSE, FRAME_EDGES / 2}, {1, GROESSE, FRAME_EDGES / 2}},
                  {{1, 2, GROESSE}}},
        FieldCase{"checkerboardOfTwoSharesEveryInnerEdge",
                  2,
                  [](std::int32_t x, std::int32_t y) { return number((x + y) % 2 == 0 ? 1 : 2); },
                  {},
                  {{1, INNER_EDGES, FRAME_EDGES / 2}, {1, INNER_EDGES, FRAME_EDGES / 2}},
                  {{1, 2, INNER_EDGES}}},
        // 1 2 1 2 ...
        // 3 4 3 4 ...   1 and 4, 2 and 3 meet only at corners.
        FieldCase{"checkerboardOfFourTouchesAlongEdgesNotAtCorners",
                  4,
                  [](std::int32_t x, std::int32_t y) { return number(1 + x % 2 + 2 * (y % 2)); },
                  {},
                  {{2, 2 * QUARTER_OF_INNER_EDGES, FRAME_EDGES / 4},
                   {2, 2 * QUARTER_OF_INNER_EDGES, FRAME_EDGES / 4},
                   {2, 2 * QUARTER_OF_INNER_EDGES, FRAME_EDGES / 4},
                   {2, 2 * QUARTER_OF_INNER_EDGES, FRAME_EDGES / 4}},
                  {{1, 2, QUARTER_OF_INNER_EDGES},
                   {1, 3, QUARTER_OF_INNER_EDGES},
                   {2, 4, QUARTER_OF_INNER_EDGES},
                   {3, 4, QUARTER_OF_INNER_EDGES}}},
        // Crystal 2: three columns by two rows in the top left corner, 3 + 2 frame edges and as
        // many towards crystal 1; crystal 3: the bottom right cell, whose two outer edges both
        // count.
        FieldCase{"crystalsInCornersCountBothFrameEdgesOfACornerCell",
                  3,
                  [](std::int32_t x, std::int32_t y) {
                      if (inside(x, y, 0, 0, 2, 1)) {
                          return number(2);
                      }
                      return number(x == LAST && y == LAST ? 3 : 1);
                  },
                  {},
                  {{2, 7, FRAME_EDGES - 7}, {1, 5, 5}, {1, 2, 2}},
                  {{1, 2, 5}, {1, 3, 2}}},
        // A run cut early: crystal 1 a 10 x 10 block, crystal 2 a 5 x 16 block right of it
        // sharing rows 205 to 209, crystal 3 one cell alone, crystal 4 seeded on a taken cell
        // and so without cells, crystal 5 four cells on the top row. Every free cell still holds
        // NR 1 from an earlier run.
        FieldCase{"cutRunLeavesFreeCellsThatCountForNothing",
                  5,
                  [](std::int32_t x, std::int32_t y) {
                      if (inside(x, y, 100, 200, 109, 209)) {
                          return number(1);
                      }
                      if (inside(x, y, 110, 205, 114, 220)) {
                          return number(2);
                      }
                      if (x == 300 && y == 300) {
                          return number(3);
                      }
                      return number(inside(x, y, 10, 0, 13, 0) ? 5 : 0);
                  },
                  [](std::int32_t, std::int32_t) { return number(1); },
                  {{1, 5, 0}, {1, 5, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 4}},
                  {{1, 2, 5}}},
        // Free cells numbered 0 to 255 over and over, among them the numbers of the two
        // crystals in the middle and numbers above KNR.
        FieldCase{"staleNumbersInFreeCellsCountForNothing",
                  3,
                  [](std::int32_t x, std::int32_t y) {
                      if (y == 250 && (x == 250 || x == 251)) {
                          return number(x == 250 ? 1 : 2);
                      }
                      return number(x == 0 && y == 0 ? 3 : 0);
                  },
                  [](std::int32_t x, std::int32_t y) { return number((7 * x + 3 * y) % 256); },
                  {{1, 1, 0}, {1, 1, 0}, {0, 0, 2}},
                  {{1, 2, 1}}},
        // Columns 250 to 498 are crystallised with numbers 3 and 250, above KNR = 2: no
        // crystal is measured there, so they are free to the topology.
        FieldCase{"numbersAboveTheSeededCrystalsCountAsFree",
                  2,
                  [](std::int32_t x, std::int32_t y) {
                      if (x < HALF) {
                          return number(1);
                      }
                      if (x == LAST) {
                          return number(2);
                      }
                      return number(y % 2 == 0 ? 3 : 250);
                  },
                  {},
                  {{0, 0, FRAME_EDGES / 2}, {0, 0, GROESSE + 2}},
                  {}}),
    fixtures::caseName<FieldCase>);

// Row y belongs to crystal 1 + 2y / 5 (rounded down): 200 stripes of three and two rows in turn,
// each touching the one above and the one below along a whole row.
std::uint8_t stripeAt(std::int32_t, std::int32_t y) { return number(1 + y * MAXSTART / GROESSE); }

TEST(MostCrystals, TwoHundredStripesEachTouchTheNextAlongAWholeRow) {
    auto state = fixtures::freshState();
    fixtures::paintField(*state, MAXSTART, stripeAt);
    Topology expected;
    expected.contacts.resize(std::size_t{MAXSTART} + 1);
    for (int n = 1; n <= MAXSTART; ++n) {
        const bool firstOrLast = n == 1 || n == MAXSTART;
        const std::int32_t rows = n % 2 == 1 ? 3 : 2;
        expected.contacts[static_cast<std::size_t>(n)] = {firstOrLast ? 1 : 2,
                                                          firstOrLast ? GROESSE : 2 * GROESSE,
                                                          2 * rows + (firstOrLast ? GROESSE : 0)};
        if (n < MAXSTART) {
            expected.pairs.push_back({number(n), number(n + 1), GROESSE});
        }
    }
    const auto topology = std::make_unique<CrystalTopology>();
    topology->measure(*state);
    expectTopology(*topology, expected);
    expectMeasuresMatchThePlainCount(*state);
}

// Each measure clears only what its crystals reach; what a larger field left beyond them must
// not show through, nor what a field of two left inside the next one's reach.
TEST(MeasuresInTurn, EachShowOnlyTheirOwnField) {
    const auto topology = std::make_unique<CrystalTopology>();
    const std::vector<std::pair<std::uint8_t, CellNumbers>> fields{
        {MAXSTART, stripeAt},
        {2, [](std::int32_t x, std::int32_t) { return number(x < HALF ? 1 : 2); }},
        {4, [](std::int32_t x, std::int32_t y) { return number(1 + x % 2 + 2 * (y % 2)); }},
        {MAXSTART, stripeAt},
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE("field " + std::to_string(i));
        auto state = fixtures::freshState();
        fixtures::paintField(*state, fields[i].first, fields[i].second);
        topology->measure(*state);
        expectTopology(*topology, countPlainly(*state));
    }
}

TEST(EmptyField, BeforeAnyRunHasNoCrystalsAndNoPairs) {
    const auto state = fixtures::freshState();
    const auto topology = std::make_unique<CrystalTopology>();
    topology->measure(*state);
    EXPECT_EQ(topology->crystals(), 0);
    EXPECT_TRUE(pairsOf(*topology).empty());
}

// --- Real runs ------------------------------------------------------------------------------

struct RunCase {
    std::string name;
    Settings settings;
    std::uint32_t seed;
    int earlierRuns;        // played to their end first, on the same field and sequence
    std::int32_t stepLimit; // of the measured run

    friend void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }
};

class RunEnd : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunEnd, HasTheTopologyOfThePlainCount) {
    const RunCase& run = GetParam();
    auto state = fixtures::freshState();
    state->random = Random(run.seed);
    auto surroundings = std::make_unique<HeadlessSurroundings>(run.settings);
    for (int earlier = 0; earlier < run.earlierRuns; ++earlier) {
        ASSERT_TRUE(playRun(*state, *surroundings).finished);
    }
    const RunResult result = playRun(*state, *surroundings, run.stepLimit);
    EXPECT_EQ(result.finished, run.stepLimit == NO_STEP_LIMIT);
    expectMeasuresMatchThePlainCount(*state);

    const auto topology = std::make_unique<CrystalTopology>();
    topology->measure(*state);
    EXPECT_EQ(topology->crystals(), state->KNR);
    std::int32_t borders = 0;
    for (std::uint8_t n = 1; n <= topology->crystals(); ++n) {
        borders += topology->contacts(n).border;
    }
    if (result.finished) {
        EXPECT_EQ(borders, FRAME_EDGES) << "a full field's frame belongs to its crystals";
    } else {
        EXPECT_LT(borders, FRAME_EDGES) << "a cut run leaves some of the frame free";
    }
}

constexpr Settings DEFAULT_SETTINGS{10, 100, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, RunEnd,
    ::testing::Values(RunCase{"defaultFirstRunFinished", DEFAULT_SETTINGS, 0, 0, NO_STEP_LIMIT},
                      RunCase{"defaultRunCutAfterFortySteps", DEFAULT_SETTINGS, 0, 0, 40},
                      RunCase{"secondRunCutLeavesStaleNumbersInFreeCells", DEFAULT_SETTINGS, 3, 1,
                              60},
                      RunCase{"cutRightAfterTheRunStartHoldsOneCell", DEFAULT_SETTINGS, 5, 1, 0},
                      RunCase{"cutAfterTheFirstStep", DEFAULT_SETTINGS, 6, 1, 1},
                      RunCase{"twoHundredCrystalsFinished", {20, 200, 1}, 1, 0, NO_STEP_LIMIT},
                      RunCase{"twoHundredCrystalsSlowSeedingCutShort", {20, 200, 20}, 2, 1, 400},
                      RunCase{"oneCrystalFillsTheField", {1, 1, 1}, 0, 0, NO_STEP_LIMIT},
                      RunCase{"equalSpeedsFinished", {1, 100, 1}, 4, 0, NO_STEP_LIMIT}),
    fixtures::caseName<RunCase>);

} // namespace
} // namespace kristall::study
