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
    *out << "{" << pair.crystal << "-" << pair.neighbour << ": " << pair.edges << "}";
}

namespace {

using fixtures::CellNumbers;

constexpr std::int32_t LAST = GROESSE - 1;
// Edges on the default field's outer edge: four sides of GROESSE cells.
constexpr std::int32_t FRAME_EDGES = 4 * GROESSE;
constexpr Edges CLOSED = Edges::Closed;
constexpr Edges PERIODIC = Edges::Periodic;

// What the topology should say: contacts[n] for crystals 1 to KNR (entry 0 unused), and the
// touching pairs in ascending order.
struct Topology {
    std::vector<CrystalContacts> contacts;
    std::vector<CrystalPair> pairs;
};

// The rules, applied the plain way: each crystallised cell looks in the four directions; a step
// off a closed field is a border edge, off a periodic one a step onto the cell on the opposite
// edge; a step onto another crystal's cell is a boundary edge of this crystal, and the pair's
// edge is counted from the side of the smaller number only.
Topology countPlainly(const SimulationState& state) {
    const auto crystals = static_cast<std::int64_t>(state.KNR);
    const std::int32_t width = state.KFELD.width();
    const std::int32_t height = state.KFELD.height();
    const bool periodic = state.KFELD.edges() == PERIODIC;
    const auto crystalAt = [&](std::int32_t x, std::int32_t y) {
        const std::int64_t n = crystalOf(cellAt(state, x, y));
        return n >= 1 && n <= crystals ? n : 0;
    };
    constexpr std::array<std::pair<int, int>, 4> DIRECTIONS{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

    Topology topology;
    topology.contacts.resize(static_cast<std::size_t>(crystals) + 1);
    std::vector<std::set<std::int64_t>> touching(static_cast<std::size_t>(crystals) + 1);
    std::map<std::pair<std::int64_t, std::int64_t>, std::int32_t> shared;
    for (std::int32_t x = 0; x < width; ++x) {
        for (std::int32_t y = 0; y < height; ++y) {
            const std::int64_t a = crystalAt(x, y);
            if (a == 0) {
                continue;
            }
            CrystalContacts& contacts = topology.contacts[static_cast<std::size_t>(a)];
            for (const auto& [dx, dy] : DIRECTIONS) {
                std::int32_t nx = x + dx;
                std::int32_t ny = y + dy;
                if (nx < 0 || nx >= width || ny < 0 || ny >= height) {
                    if (!periodic) {
                        ++contacts.border;
                        continue;
                    }
                    nx = (nx + width) % width;
                    ny = (ny + height) % height;
                }
                const std::int64_t b = crystalAt(nx, ny);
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
        topology.pairs.push_back({static_cast<CrystalNumber>(pair.first),
                                  static_cast<CrystalNumber>(pair.second), edges});
    }
    return topology;
}

std::vector<CrystalPair> pairsOf(const CrystalTopology& topology) {
    const std::span<const CrystalPair> pairs = topology.pairs();
    return {pairs.begin(), pairs.end()};
}

// topology holds exactly what expected says, and its parts agree with one another.
void expectTopology(const CrystalTopology& topology, const Topology& expected) {
    ASSERT_EQ(std::size_t{topology.crystals()} + 1, expected.contacts.size());
    for (CrystalNumber n = 1; n <= topology.crystals(); ++n) {
        EXPECT_EQ(topology.contacts(n), expected.contacts[n]) << "crystal " << n;
    }
    const std::vector<CrystalPair> pairs = pairsOf(topology);
    EXPECT_EQ(pairs, expected.pairs);

    // Each crystal's pairs add up to its boundary and count its neighbours, and sharedEdges
    // answers for every pair, touching or not, in either order.
    std::vector<CrystalContacts> fromPairs(expected.contacts.size());
    for (const CrystalPair& pair : pairs) {
        for (const CrystalNumber n : {pair.crystal, pair.neighbour}) {
            ++fromPairs[n].neighbours;
            fromPairs[n].boundary += pair.edges;
        }
    }
    std::map<std::pair<CrystalNumber, CrystalNumber>, std::int32_t> listed;
    for (const CrystalPair& pair : pairs) {
        listed[{pair.crystal, pair.neighbour}] = pair.edges;
    }
    // sharedEdges is asked of every pair where the crystals are few enough.
    constexpr CrystalNumber MOST_ASKED = 300;
    for (CrystalNumber a = 1; a <= topology.crystals(); ++a) {
        EXPECT_EQ(fromPairs[a].neighbours, topology.contacts(a).neighbours) << "crystal " << a;
        EXPECT_EQ(fromPairs[a].boundary, topology.contacts(a).boundary) << "crystal " << a;
        for (CrystalNumber b = 1; b <= std::min(topology.crystals(), MOST_ASKED); ++b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const std::int32_t edges = a == b || !listed.contains(key) ? 0 : listed[key];
            ASSERT_EQ(topology.sharedEdges(a, b), edges) << a << " and " << b;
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
    CrystalExtents extentsAlone;
    CrystalExtents extentsTogether;
    measureCrystals(state, extentsAlone);
    measureCrystals(state, extentsTogether, *together);
    {
        SCOPED_TRACE("measured in one pass with the extents");
        expectTopology(*together, plain);
    }
    for (CrystalNumber n = 1; n <= state.KNR; ++n) {
        ASSERT_EQ(extentsTogether[n], extentsAlone[n]) << "crystal " << n;
    }
}

// --- Hand-made fields -----------------------------------------------------------------------

struct FieldCase {
    std::string name;
    CrystalNumber crystals; // KNR
    CellNumbers crystalAt;
    std::vector<CrystalContacts> contacts; // crystals 1, 2, ...
    std::vector<CrystalPair> pairs;
    FieldShape shape = DEFAULT_SHAPE;

    friend void PrintTo(const FieldCase& field, std::ostream* out) { *out << field.name; }
};

std::unique_ptr<SimulationState> paint(const FieldCase& field) {
    auto state = fixtures::freshState();
    state->shape = field.shape;
    fixtures::paintField(*state, field.crystals, field.crystalAt);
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

CrystalNumber number(int n) { return static_cast<CrystalNumber>(n); }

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
                  {{0, 0, FRAME_EDGES}},
                  {}},
        FieldCase{"twoHalvesSideBySideShareOneColumnOfEdges",
                  2,
                  [](std::int32_t x, std::int32_t) { return number(x < HALF ? 1 : 2); },
                  {{1, GROESSE, FRAME_EDGES / 2}, {1, GROESSE, FRAME_EDGES / 2}},
                  {{1, 2, GROESSE}}},
        FieldCase{"twoHalvesOneAboveTheOtherShareOneRowOfEdges",
                  2,
                  [](std::int32_t, std::int32_t y) { return number(y < HALF ? 1 : 2); },
                  {{1, GROESSE, FRAME_EDGES / 2}, {1, GROESSE, FRAME_EDGES / 2}},
                  {{1, 2, GROESSE}}},
        FieldCase{"checkerboardOfTwoSharesEveryInnerEdge",
                  2,
                  [](std::int32_t x, std::int32_t y) { return number((x + y) % 2 == 0 ? 1 : 2); },
                  {{1, INNER_EDGES, FRAME_EDGES / 2}, {1, INNER_EDGES, FRAME_EDGES / 2}},
                  {{1, 2, INNER_EDGES}}},
        // 1 2 1 2 ...
        // 3 4 3 4 ...   1 and 4, 2 and 3 meet only at corners.
        FieldCase{"checkerboardOfFourTouchesAlongEdgesNotAtCorners",
                  4,
                  [](std::int32_t x, std::int32_t y) { return number(1 + x % 2 + 2 * (y % 2)); },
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
                  {{2, 7, FRAME_EDGES - 7}, {1, 5, 5}, {1, 2, 2}},
                  {{1, 2, 5}, {1, 3, 2}}},
        // A run cut early: crystal 1 a 10 x 10 block, crystal 2 a 5 x 16 block right of it
        // sharing rows 205 to 209, crystal 3 one cell alone, crystal 4 seeded on a taken cell
        // and so without cells, crystal 5 four cells on the top row.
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
                  {{1, 5, 0}, {1, 5, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 4}},
                  {{1, 2, 5}}},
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
                  {{0, 0, FRAME_EDGES / 2}, {0, 0, GROESSE + 2}},
                  {}},
        // Other shapes. A wide closed field, 7 x 3, cut after column 2: crystal 1 has 3 + 3 + 3
        // frame edges, crystal 2 4 + 4 + 3.
        FieldCase{"wideClosedFieldInTwo",
                  2,
                  [](std::int32_t x, std::int32_t) { return number(x < 3 ? 1 : 2); },
                  {{1, 3, 9}, {1, 3, 11}},
                  {{1, 2, 3}},
                  {7, 3, CLOSED}},
        // On a periodic field the halves also touch across the side edges: two columns of edges,
        // and no frame.
        FieldCase{"periodicHalvesShareTwoColumnsOfEdges",
                  2,
                  [](std::int32_t x, std::int32_t) { return number(x < HALF ? 1 : 2); },
                  {{1, 2 * GROESSE, 0}, {1, 2 * GROESSE, 0}},
                  {{1, 2, 2 * GROESSE}},
                  {GROESSE, GROESSE, PERIODIC}},
        FieldCase{"periodicHalvesOneAboveTheOther",
                  2,
                  [](std::int32_t, std::int32_t y) { return number(y < 2 ? 1 : 2); },
                  {{1, 18, 0}, {1, 18, 0}},
                  {{1, 2, 18}},
                  {9, 5, PERIODIC}},
        // A periodic checkerboard of even sides: every one of its 2 W H edges lies between the
        // two crystals.
        FieldCase{"periodicCheckerboardOfTwo",
                  2,
                  [](std::int32_t x, std::int32_t y) { return number((x + y) % 2 == 0 ? 1 : 2); },
                  {{1, 48, 0}, {1, 48, 0}},
                  {{1, 2, 48}},
                  {6, 4, PERIODIC}},
        // One column: a cell's left and right neighbours are itself; up and down alternate,
        // across the wrap too.
        FieldCase{"periodicSingleColumn",
                  2,
                  [](std::int32_t, std::int32_t y) { return number(y % 2 == 0 ? 1 : 2); },
                  {{1, 6, 0}, {1, 6, 0}},
                  {{1, 2, 6}},
                  {1, 6, PERIODIC}},
        // Two columns: each row's two cells touch twice, directly and across the wrap.
        FieldCase{"periodicTwoColumnsTouchTwice",
                  2,
                  [](std::int32_t x, std::int32_t) { return number(x == 0 ? 1 : 2); },
                  {{1, 6, 0}, {1, 6, 0}},
                  {{1, 2, 6}},
                  {2, 3, PERIODIC}},
        // A closed line of one row: each cell has the frame above and below, and the end cells
        // one more each.
        FieldCase{"closedSingleRow",
                  3,
                  [](std::int32_t x, std::int32_t) { return number(1 + x / 3); },
                  {{1, 1, 7}, {2, 2, 6}, {1, 1, 7}},
                  {{1, 2, 1}, {2, 3, 1}},
                  {9, 1, CLOSED}}),
    fixtures::caseName<FieldCase>);

// The stripes below: as many as the window allows crystals.
constexpr int STRIPES = CRYSTAL_COUNT_RANGE.maximum;

// Row y belongs to crystal 1 + 2y / 5 (rounded down): 200 stripes of three and two rows in turn,
// each touching the one above and the one below along a whole row.
CrystalNumber stripeAt(std::int32_t, std::int32_t y) { return number(1 + y * STRIPES / GROESSE); }

TEST(MostCrystals, TwoHundredStripesEachTouchTheNextAlongAWholeRow) {
    auto state = fixtures::freshState();
    fixtures::paintField(*state, STRIPES, stripeAt);
    Topology expected;
    expected.contacts.resize(std::size_t{STRIPES} + 1);
    for (int n = 1; n <= STRIPES; ++n) {
        const bool firstOrLast = n == 1 || n == STRIPES;
        const std::int32_t rows = n % 2 == 1 ? 3 : 2;
        expected.contacts[static_cast<std::size_t>(n)] = {firstOrLast ? 1 : 2,
                                                          firstOrLast ? GROESSE : 2 * GROESSE,
                                                          2 * rows + (firstOrLast ? GROESSE : 0)};
        if (n < STRIPES) {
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
    const std::vector<std::pair<CrystalNumber, CellNumbers>> fields{
        {STRIPES, stripeAt},
        {2, [](std::int32_t x, std::int32_t) { return number(x < HALF ? 1 : 2); }},
        {4, [](std::int32_t x, std::int32_t y) { return number(1 + x % 2 + 2 * (y % 2)); }},
        {STRIPES, stripeAt},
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
    EXPECT_EQ(topology->crystals(), 0U);
    EXPECT_TRUE(pairsOf(*topology).empty());
}

// --- Real runs ------------------------------------------------------------------------------

struct RunCase {
    std::string name;
    Settings settings;
    std::uint32_t seed;
    int earlierRuns;        // played to their end first, on the same field and sequence
    std::int32_t stepLimit; // of the measured run
    FieldShape shape = DEFAULT_SHAPE;

    friend void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }
};

class RunEnd : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunEnd, HasTheTopologyOfThePlainCount) {
    const RunCase& run = GetParam();
    auto state = fixtures::freshState();
    state->random = Random(run.seed);
    state->shape = run.shape;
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
    for (CrystalNumber n = 1; n <= topology->crystals(); ++n) {
        borders += topology->contacts(n).border;
    }
    const std::int32_t frameEdges =
        run.shape.edges == PERIODIC ? 0 : 2 * (run.shape.width + run.shape.height);
    if (result.finished || frameEdges == 0) {
        EXPECT_EQ(borders, frameEdges) << "a full field's frame belongs to its crystals";
    } else {
        EXPECT_LT(borders, frameEdges) << "a cut run leaves some of the frame free";
    }
}

constexpr Settings DEFAULT_SETTINGS{10, 100, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, RunEnd,
    ::testing::Values(
        RunCase{"defaultFirstRunFinished", DEFAULT_SETTINGS, 0, 0, NO_STEP_LIMIT},
        RunCase{"defaultRunCutAfterFortySteps", DEFAULT_SETTINGS, 0, 0, 40},
        RunCase{"secondRunCutLeavesStaleNumbersInFreeCells", DEFAULT_SETTINGS, 3, 1, 60},
        RunCase{"cutRightAfterTheRunStartHoldsOneCell", DEFAULT_SETTINGS, 5, 1, 0},
        RunCase{"cutAfterTheFirstStep", DEFAULT_SETTINGS, 6, 1, 1},
        RunCase{"twoHundredCrystalsFinished", {20, 200, 1}, 1, 0, NO_STEP_LIMIT},
        RunCase{"twoHundredCrystalsSlowSeedingCutShort", {20, 200, 20}, 2, 1, 400},
        RunCase{"oneCrystalFillsTheField", {1, 1, 1}, 0, 0, NO_STEP_LIMIT},
        RunCase{"equalSpeedsFinished", {1, 100, 1}, 4, 0, NO_STEP_LIMIT},
        RunCase{"periodicWideFieldFinished",
                DEFAULT_SETTINGS,
                7,
                1,
                NO_STEP_LIMIT,
                {300, 120, PERIODIC}},
        RunCase{"periodicTallFieldCut", DEFAULT_SETTINGS, 8, 0, 30, {90, 260, PERIODIC}},
        RunCase{"closedTallField", {5, 40, 1}, 9, 0, NO_STEP_LIMIT, {60, 310, CLOSED}},
        RunCase{"thousandsOfCrystalsOnAPeriodicField",
                {20, 3000, 1},
                10,
                0,
                NO_STEP_LIMIT,
                {700, 600, PERIODIC}},
        RunCase{"periodicLine", {3, 5, 1}, 11, 0, NO_STEP_LIMIT, {1, 200, PERIODIC}}),
    fixtures::caseName<RunCase>);

} // namespace
} // namespace kristall::study
