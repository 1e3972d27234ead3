#include "study/run_statistics.h"

#include "fixtures.h"
#include "simulation/play.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kristall::study {

void PrintTo(const CrystalExtent& extent, std::ostream* out) {
    *out << "{area " << extent.area << ", columns " << extent.minX << ".." << extent.maxX
         << ", rows " << extent.minY << ".." << extent.maxY << "}";
}

namespace {

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// The cells of a run that follows the Avrami law exactly, rounded to whole cells, from the run
// start until the field is full.
std::vector<std::int32_t> avramiRun(double n, double k) {
    constexpr std::size_t LONGEST_RUN = 100000;
    std::vector<std::int32_t> cells;
    for (std::size_t t = 0; t < LONGEST_RUN; ++t) {
        const double fraction = 1.0 - std::exp(-k * std::pow(static_cast<double>(t), n));
        cells.push_back(static_cast<std::int32_t>(std::lround(CELL_COUNT * fraction)));
        if (cells.back() == CELL_COUNT) {
            break;
        }
    }
    return cells;
}

struct LawCase {
    std::string name;
    double n;
    double k;
};

class AvramiLaw : public ::testing::TestWithParam<LawCase> {};

TEST_P(AvramiLaw, FitRecoversExponentAndRate) {
    const LawCase& law = GetParam();
    const std::optional<AvramiFit> fit = fitAvrami(avramiRun(law.n, law.k), CELL_COUNT);
    ASSERT_TRUE(fit.has_value());
    // Rounding to whole cells moves ln(-ln(1 - X)) by at most about 1e-4.
    EXPECT_NEAR(fit->n, law.n, 1e-3 * law.n);
    EXPECT_NEAR(fit->k, law.k, 1e-2 * law.k);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AvramiLaw,
    ::testing::Values(LawCase{"n1_k0_01", 1.0, 0.01}, LawCase{"n1_k0_5_fivePoints", 1.0, 0.5},
                      LawCase{"n2_k1e_4", 2.0, 1e-4}, LawCase{"n2_5_k3e_5", 2.5, 3e-5},
                      LawCase{"n3_k1e_6", 3.0, 1e-6}, LawCase{"n4_k1e_8", 4.0, 1e-8},
                      LawCase{"n6_k1e_12", 6.0, 1e-12}),
    caseName<LawCase>);

// 5 % and 95 % of the field, the ends of the fitted range.
constexpr std::int32_t LOWER_BOUND_CELLS = 12500;
constexpr std::int32_t UPPER_BOUND_CELLS = 237500;

struct TakingPartCase {
    std::string name;
    std::vector<std::int32_t> cells;
    bool fits;
};

class StepsTakingPart : public ::testing::TestWithParam<TakingPartCase> {};

TEST_P(StepsTakingPart, AFitNeedsThreeStepsAfterTheStartWithinFiveToNinetyFivePercent) {
    EXPECT_EQ(fitAvrami(GetParam().cells, CELL_COUNT).has_value(), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepsTakingPart,
    ::testing::Values(
        TakingPartCase{"noSteps", {}, false},
        TakingPartCase{"runStartNeverTakesPart", {100000, 100000, 110000}, false},
        TakingPartCase{"twoInRange", {0, 1000, 50000, 200000, 250000, 250000}, false},
        TakingPartCase{"allBelow", {0, 100, 12499, 12499, 12499}, false},
        TakingPartCase{"allAbove", {0, 237501, 240000, 250000}, false},
        TakingPartCase{"threeInRange", {0, 1000, 50000, 100000, 200000, 250000}, true},
        TakingPartCase{"bothEndsIncluded", {0, LOWER_BOUND_CELLS, 100000, UPPER_BOUND_CELLS}, true},
        TakingPartCase{
            "justBelowLowerEnd", {0, LOWER_BOUND_CELLS - 1, 100000, UPPER_BOUND_CELLS}, false},
        TakingPartCase{
            "justAboveUpperEnd", {0, LOWER_BOUND_CELLS, 100000, UPPER_BOUND_CELLS + 1}, false}),
    caseName<TakingPartCase>);

TEST(PooledAvrami, TheSameRunTwiceFitsAsTheRunAlone) {
    const std::vector<std::int32_t> run = avramiRun(2.0, 1e-4);
    const std::vector<std::span<const std::int32_t>> runs{run, run};
    const std::optional<AvramiFit> alone = fitAvrami(run, CELL_COUNT);
    const std::optional<AvramiFit> pooled = fitAvrami(runs, CELL_COUNT);
    ASSERT_TRUE(alone.has_value());
    ASSERT_TRUE(pooled.has_value());
    EXPECT_NEAR(pooled->n, alone->n, 1e-9);
    EXPECT_NEAR(pooled->k, alone->k, 1e-9 * alone->k);
}

TEST(PooledAvrami, RunsTooShortAloneFitTogether) {
    const std::vector<std::int32_t> law = avramiRun(1.0, 0.5);
    ASSERT_GE(law.size(), 5U);
    const std::vector<std::int32_t> early{0, law[1], law[2]};
    const std::vector<std::int32_t> late{0, 0, 0, law[3], law[4]};
    EXPECT_FALSE(fitAvrami(early, CELL_COUNT).has_value());
    EXPECT_FALSE(fitAvrami(late, CELL_COUNT).has_value());

    const std::vector<std::span<const std::int32_t>> runs{early, late};
    const std::optional<AvramiFit> pooled = fitAvrami(runs, CELL_COUNT);
    ASSERT_TRUE(pooled.has_value());
    EXPECT_NEAR(pooled->n, 1.0, 1e-3);
    EXPECT_NEAR(pooled->k, 0.5, 1e-3);
}

TEST(PooledAvrami, PointsThatAllShareOneStepGiveNoFit) {
    const std::vector<std::int32_t> run{0, 100000};
    const std::vector<std::span<const std::int32_t>> runs{run, run, run};
    EXPECT_FALSE(fitAvrami(runs, CELL_COUNT).has_value());
}

TEST(PooledAvrami, AFitWhoseRateWouldOverflowIsNoFit) {
    // Two runs at 95 % after step 999 and one at 5 % after step 1000: a slope of about -4000
    // over x = ln 1000 puts ln k near 28000, far beyond the largest double.
    std::vector<std::int32_t> full(1000, 0);
    full.back() = UPPER_BOUND_CELLS;
    std::vector<std::int32_t> sparse(1001, 0);
    sparse.back() = LOWER_BOUND_CELLS;
    const std::vector<std::span<const std::int32_t>> runs{full, full, sparse};
    EXPECT_FALSE(fitAvrami(runs, CELL_COUNT).has_value());
}

void putCrystalCell(SimulationState& state, std::int32_t X, std::int32_t Y, CrystalNumber crystal) {
    cellAt(state, X, Y).NR = crystal;
}

// A field of shape with every cell free.
std::unique_ptr<SimulationState> emptyField(const FieldShape& shape) {
    auto state = std::make_unique<SimulationState>();
    state->shape = shape;
    fixtures::paintField(*state, 0, [](std::int32_t, std::int32_t) { return NO_CRYSTAL; });
    return state;
}

TEST(MeasureCrystals, HandMadeField) {
    auto state = emptyField(DEFAULT_SHAPE);
    state->KNR = 4;
    putCrystalCell(*state, 2, 3, 1);
    putCrystalCell(*state, 4, 1, 1);
    putCrystalCell(*state, 3, 7, 1);
    // Column 6: crystal 3 in rows 10 to 14, right below it crystal 1 in rows 15 and 16.
    for (std::int32_t Y = 10; Y <= 16; ++Y) {
        putCrystalCell(*state, 6, Y, Y <= 14 ? 3 : 1);
    }
    putCrystalCell(*state, 499, 499, 2);
    putCrystalCell(*state, 11, 11, 5); // a number above KNR: not measured
    // Crystal 4 has no cells.

    CrystalExtents extents;
    measureCrystals(*state, extents);

    EXPECT_EQ(extents[1], (CrystalExtent{5, 2, 1, 6, 16}));
    EXPECT_EQ(extents[2], (CrystalExtent{1, 499, 499, 499, 499}));
    EXPECT_EQ(extents[3], (CrystalExtent{5, 6, 10, 6, 14}));
    EXPECT_EQ(extents[4], (CrystalExtent{0, GROESSE, GROESSE, -1, -1}));
}

// Boxes are in cell coordinates of a field of any shape: a crystal that crosses a periodic
// field's edge has the box of its cells' smallest and largest coordinates, and a crystal
// without cells the empty box width..-1, height..-1.
TEST(MeasureCrystals, BoxesOnAWidePeriodicField) {
    auto state = emptyField(FieldShape{7, 3, Edges::Periodic});
    state->KNR = 2;
    putCrystalCell(*state, 0, 1, 1);
    putCrystalCell(*state, 6, 1, 1);
    putCrystalCell(*state, 6, 2, 1);

    CrystalExtents extents;
    measureCrystals(*state, extents);

    EXPECT_EQ(extents[1], (CrystalExtent{3, 0, 1, 6, 2}));
    EXPECT_EQ(extents[2], (CrystalExtent{0, 7, 3, -1, -1}));
}

TEST(MeasureCrystals, FinishedRunIsCoveredByTightBoxes) {
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(Settings{});
    const RunResult result = playRun(*state, *surroundings);
    ASSERT_TRUE(result.finished);
    ASSERT_GE(state->KNR, 2U);

    CrystalExtents extents;
    measureCrystals(*state, extents);

    std::int64_t areas = 0;
    for (std::size_t n = 1; n <= state->KNR; ++n) {
        EXPECT_GT(extents[n].area, 0) << "crystal " << n;
        areas += extents[n].area;
    }
    EXPECT_EQ(areas, CELL_COUNT);

    // Every cell lies in its crystal's box, and each of the four edges of a box holds a cell.
    struct EdgesHeld {
        bool left = false, top = false, right = false, bottom = false;
    };
    std::vector<EdgesHeld> held(state->KNR + 1);
    for (std::int32_t X = 0; X < GROESSE; ++X) {
        for (std::int32_t Y = 0; Y < GROESSE; ++Y) {
            const CrystalNumber n = cellAt(*state, X, Y).NR;
            ASSERT_TRUE(n >= 1 && n <= state->KNR) << "cell " << X << "," << Y;
            const CrystalExtent& box = extents[n];
            ASSERT_TRUE(box.minX <= X && X <= box.maxX && box.minY <= Y && Y <= box.maxY)
                << "cell " << X << "," << Y << " of crystal " << n;
            held[n].left |= X == box.minX;
            held[n].right |= X == box.maxX;
            held[n].top |= Y == box.minY;
            held[n].bottom |= Y == box.maxY;
        }
    }
    for (std::size_t n = 1; n <= state->KNR; ++n) {
        EXPECT_TRUE(held[n].left && held[n].top && held[n].right && held[n].bottom)
            << "crystal " << n;
    }
}

} // namespace
} // namespace kristall::study
