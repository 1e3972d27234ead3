#include "fixtures.h"
#include "simulation/run_length.h"
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kristall {
namespace {

using fixtures::freshState;
using fixtures::plantCrystal;
using fixtures::startRunWithSeedAt;
using fixtures::StepRecordingSurroundings;
using fixtures::stepUntilFinished;

TV countdowns(const TFELD& cell) { return TV{cell.V1, cell.V2, cell.V3, cell.V4}; }

// --- A lone crystal whose four delays are 0 ------------------------------------------------------

struct LoneSeed {
    const char* name;
    std::int32_t x0;
    std::int32_t y0;
    std::uint8_t grey;
    bool planted; // false: the seed is the one a fresh process's first run start draws
};

class LoneCrystalWithZeroDelays : public ::testing::TestWithParam<LoneSeed> {};

// In step 1 the crystal takes everything right of and below its seed, plus one row above and one
// column left of that; then one more row up and column left per step.
TEST_P(LoneCrystalWithZeroDelays, ClaimsEachCellInTheStepTheDistanceRuleGives) {
    const LoneSeed seed = GetParam();
    auto state = freshState();
    StepRecordingSurroundings surroundings(*state, Settings{1, 1, 1});
    if (seed.planted) {
        startRunWithSeedAt(*state, surroundings, seed.x0, seed.y0, TV{0, 0, 0, 0}, seed.grey);
    } else {
        startRun(*state, surroundings);
        ASSERT_TRUE(isCrystallised(cellAt(*state, seed.x0, seed.y0)));
    }
    stepUntilFinished(*state, surroundings, 2000);

    EXPECT_FALSE(surroundings.timerEnabled);
    EXPECT_EQ(state->SCHRITT, std::max(1, seed.x0 + seed.y0));
    EXPECT_EQ(surroundings.stepText, std::to_string(state->SCHRITT));
    for (std::int32_t x = 0; x < GROESSE; ++x) {
        for (std::int32_t y = 0; y < GROESSE; ++y) {
            if (x == seed.x0 && y == seed.y0) {
                continue;
            }
            const std::int32_t expected =
                std::max(1, std::max(0, seed.x0 - x) + std::max(0, seed.y0 - y));
            ASSERT_EQ(surroundings.claimedInStep(x, y), expected) << "cell " << x << ", " << y;
            ASSERT_EQ(surroundings.picture().at(x, y), greyPixel(seed.grey));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, LoneCrystalWithZeroDelays,
    ::testing::Values(LoneSeed{"TopLeftCornerFillsTheFieldInStepOne", 0, 0, 77, true},
                      LoneSeed{"FirstSeedOfAFreshProcess", 274, 296, 133, false},
                      LoneSeed{"BottomRightCornerTakesTheLongest", 499, 499, 77, true},
                      LoneSeed{"BottomLeftCorner", 0, 499, 77, true},
                      LoneSeed{"TopRightCorner", 499, 0, 77, true},
                      LoneSeed{"NextToTheTopLeftCorner", 1, 1, 77, true}),
    fixtures::caseName<LoneSeed>);

// --- The longest run ---------------------------------------------------------------------------

class LongestRun : public ::testing::TestWithParam<int> {};

// A free cell next to a crystallised one is claimed at most SPEEDANZ steps later, and 998 moves
// separate opposite corners: a seed at (499, 499) that is slowest up and left needs them all.
TEST_P(LongestRun, SeedInTheBottomRightCornerSlowestUpAndLeftTakes998TimesSpeedCountSteps) {
    const int speedCount = GetParam();
    const auto slowest = static_cast<std::int8_t>(speedCount - 1);
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{speedCount, 1, 1});
    startRunWithSeedAt(*state, surroundings, 499, 499, TV{slowest, 0, 0, slowest}, 30);
    stepUntilFinished(*state, surroundings, 998 * speedCount + 10);

    EXPECT_FALSE(surroundings.timerEnabled);
    EXPECT_EQ(state->SCHRITT, 998 * speedCount);
    EXPECT_EQ(state->SCHRITT, longestRun(speedCount)); // the bound the report holds tables to
    EXPECT_EQ(state->ANZAHL, 250000);
}

INSTANTIATE_TEST_SUITE_P(SpeedCounts, LongestRun, ::testing::Values(1, 2, 10, 20));

// --- In-place sweep ----------------------------------------------------------------------------

TEST(GrowthStep, CellsClaimedAheadAreProcessedInTheSameStepThoseBehindInTheNext) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{1, 1, 1});
    startRunWithSeedAt(*state, surroundings, 250, 250, TV{0, 0, 0, 0}, 90);
    growthStep(*state, surroundings);

    // Below and right lie ahead of the sweep: claimed and already processed once.
    EXPECT_TRUE(isCrystallised(cellAt(*state, 250, 251)));
    EXPECT_EQ(countdowns(cellAt(*state, 250, 251)), (TV{-1, -1, -1, -1}));
    EXPECT_FALSE(state->front.contains(250, 251));
    EXPECT_EQ(countdowns(cellAt(*state, 251, 250)), (TV{-1, -1, -1, -1}));
    // Above and left lie behind: claimed, with the crystal's full delays, not yet processed.
    for (const auto& [x, y] : {std::pair{250, 249}, std::pair{249, 250}}) {
        SCOPED_TRACE(::testing::Message() << "cell " << x << ", " << y);
        EXPECT_TRUE(state->front.contains(x, y));
        EXPECT_EQ(countdowns(cellAt(*state, x, y)), (TV{0, 0, 0, 0}));
        EXPECT_TRUE(state->front.contains(x, y));
    }
    EXPECT_FALSE(isCrystallised(cellAt(*state, 250, 248)));
    EXPECT_FALSE(isCrystallised(cellAt(*state, 248, 250)));
}

// With delay d in every direction a lone crystal gains a cell down or right every d steps (all
// in step 1 when d is 0) and a cell up or left every d + 1 steps.
TEST(GrowthStep, LoneCrystalAdvancesFasterDownAndRightThanUpAndLeft) {
    for (const int delay : {0, 1, 3, 19}) {
        SCOPED_TRACE(::testing::Message() << "delay " << delay);
        const auto d = static_cast<std::int8_t>(delay);
        auto state = freshState();
        StepRecordingSurroundings surroundings(*state, Settings{20, 1, 1});
        startRunWithSeedAt(*state, surroundings, 250, 250, TV{d, d, d, d}, 60);
        constexpr std::int32_t DISTANCE = 5;
        stepUntilFinished(*state, surroundings, DISTANCE * (delay + 1));

        for (std::int32_t k = 1; k <= DISTANCE; ++k) {
            EXPECT_EQ(surroundings.claimedInStep(250, 250 + k), 1 + k * delay) << k << " down";
            EXPECT_EQ(surroundings.claimedInStep(250 + k, 250), 1 + k * delay) << k << " right";
            EXPECT_EQ(surroundings.claimedInStep(250, 250 - k), k * (delay + 1)) << k << " up";
            EXPECT_EQ(surroundings.claimedInStep(250 - k, 250), k * (delay + 1)) << k << " left";
        }
    }
}

TEST(GrowthStep, ClaimedCellStartsWithItsCrystalsFullDelays) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{20, 1, 1});
    const TV speeds{2, 5, 1, 3};
    startRunWithSeedAt(*state, surroundings, 250, 250, speeds, 60);
    for (int step = 1; step <= 3; ++step) {
        growthStep(*state, surroundings);
    }
    // Up fires in the third processing of the seed; the new cell lies behind the sweep.
    EXPECT_EQ(cellAt(*state, 250, 249).NR, 1);
    EXPECT_EQ(countdowns(cellAt(*state, 250, 249)), speeds);
    EXPECT_EQ(countdowns(cellAt(*state, 250, 250)), (TV{-1, 2, -2, 0}));
}

// A countdown fires only in the processing in which it reads exactly 0, and a cell leaves the
// front in the processing in which its largest countdown reads 0. On the border the directions
// that leave the field are never tried, but their countdowns fall all the same.
TEST(GrowthStep, BorderSeedCountsDownAndLeavesTheFrontAfterLargestDelayPlusOneProcessings) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{20, 1, 1});
    const TV speeds{5, 2, 3, 7};
    startRunWithSeedAt(*state, surroundings, 0, 0, speeds, 40);

    for (std::int8_t step = 1; step <= 10; ++step) {
        growthStep(*state, surroundings);
        const TFELD& seed = cellAt(*state, 0, 0);
        const bool onFront = step < 8;
        const std::int8_t processings = std::min<std::int8_t>(step, 8);
        const TV expected{
            static_cast<std::int8_t>(5 - processings), static_cast<std::int8_t>(2 - processings),
            static_cast<std::int8_t>(3 - processings), static_cast<std::int8_t>(7 - processings)};
        ASSERT_EQ(countdowns(seed), expected) << "after step " << int{step};
        ASSERT_EQ(state->front.contains(0, 0), onFront) << "after step " << int{step};
    }
}

// --- Ties and taken neighbours -----------------------------------------------------------------

struct Claimer {
    std::int32_t x;
    std::int32_t y;
    TV speeds;
};

struct TieCase {
    const char* name;
    Claimer first;  // crystal 1
    Claimer second; // crystal 2
    std::uint8_t expectedWinner;
};

class TieOverAFreeCell : public ::testing::TestWithParam<TieCase> {};

// Both countdowns toward the free cell (10, 10) read 0 in step 1: the cell the sweep reaches first
// (smaller X, then smaller Y) claims it, whatever the crystal numbers.
TEST_P(TieOverAFreeCell, TheCellTheSweepReachesFirstWins) {
    const TieCase tie = GetParam();
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{20, 2, 1});
    startRunWithSeedAt(*state, surroundings, tie.first.x, tie.first.y, tie.first.speeds, 50);
    plantCrystal(*state, surroundings, tie.second.x, tie.second.y, tie.second.speeds, 200);
    growthStep(*state, surroundings);

    const TFELD& contested = cellAt(*state, 10, 10);
    EXPECT_TRUE(isCrystallised(contested));
    EXPECT_EQ(contested.NR, tie.expectedWinner);
    EXPECT_EQ(surroundings.picture().at(10, 10), greyPixel(tie.expectedWinner == 1 ? 50 : 200));
    EXPECT_EQ(state->ANZAHL, 3);
}

constexpr TV UP_ONLY{0, 9, 9, 9};
constexpr TV RIGHT_ONLY{9, 0, 9, 9};
constexpr TV DOWN_ONLY{9, 9, 0, 9};
constexpr TV LEFT_ONLY{9, 9, 9, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, TieOverAFreeCell,
    ::testing::Values(
        TieCase{"AboveBeatsBelow", {10, 9, DOWN_ONLY}, {10, 11, UP_ONLY}, 1},
        TieCase{"AboveBeatsBelowWithTheHigherNumber", {10, 11, UP_ONLY}, {10, 9, DOWN_ONLY}, 2},
        TieCase{"LeftBeatsRight", {9, 10, RIGHT_ONLY}, {11, 10, LEFT_ONLY}, 1},
        TieCase{"LeftBeatsRightWithTheHigherNumber", {11, 10, LEFT_ONLY}, {9, 10, RIGHT_ONLY}, 2}),
    fixtures::caseName<TieCase>);

TEST(GrowthStep, CountdownReachingZeroTowardATakenCellClaimsNothingEver) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{20, 2, 1});
    startRunWithSeedAt(*state, surroundings, 10, 10, RIGHT_ONLY, 50);
    plantCrystal(*state, surroundings, 11, 10, TV{19, 19, 19, 19}, 200);
    for (int step = 1; step <= 12; ++step) {
        growthStep(*state, surroundings);
        ASSERT_EQ(cellAt(*state, 11, 10).NR, 2);
        ASSERT_EQ(surroundings.picture().at(11, 10), greyPixel(200));
    }
    EXPECT_EQ(cellAt(*state, 10, 10).V2, -10) << "processed ten times, its largest delay being 9";
    EXPECT_FALSE(state->front.contains(10, 10));
}

TEST(GrowthStep, SeedWhoseNeighboursAreAllTakenStaysOneCell) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{20, 5, 1});
    startRunWithSeedAt(*state, surroundings, 20, 20, TV{19, 19, 19, 19}, 30);
    plantCrystal(*state, surroundings, 20, 22, TV{19, 19, 19, 19}, 31);
    plantCrystal(*state, surroundings, 19, 21, TV{19, 19, 19, 19}, 32);
    plantCrystal(*state, surroundings, 21, 21, TV{19, 19, 19, 19}, 33);
    plantCrystal(*state, surroundings, 20, 21, TV{0, 0, 0, 0}, 34); // enclosed
    growthStep(*state, surroundings);
    EXPECT_FALSE(state->front.contains(20, 21)) << "the enclosed seed";
    EXPECT_EQ(state->ANZAHL, 5);
    for (const auto& [x, y] :
         {std::pair{20, 20}, std::pair{20, 22}, std::pair{19, 21}, std::pair{21, 21}}) {
        EXPECT_NE(cellAt(*state, x, y).NR, 5) << x << ", " << y;
    }
}

// --- Periodic edges ----------------------------------------------------------------------------

struct WrapCase {
    const char* name;
    std::int32_t x0, y0; // the seed, on an edge
    TV speeds;           // 0 only toward the edge
    std::int32_t x1, y1; // the cell across the edge
};

class LoneCrystalAtAnEdge : public ::testing::TestWithParam<WrapCase> {};

// On a periodic 9 x 5 field the seed's neighbour across the edge is the cell on the opposite edge
// of the same row or column; on a closed one it is not there and nothing is claimed. (Under the
// next-step rule, so that the claimed cell, which may lie ahead, claims nothing in turn.)
TEST_P(LoneCrystalAtAnEdge, ClaimsTheCellAcrossTheEdgeOnlyWhenPeriodic) {
    const WrapCase wrap = GetParam();
    for (const Edges edges : {Edges::Periodic, Edges::Closed}) {
        SCOPED_TRACE(edgesName(edges));
        auto state = freshState();
        state->shape = FieldShape{9, 5, edges};
        state->update = UpdateRule::NextStep;
        HeadlessSurroundings surroundings(Settings{20, 1, 1});
        startRunWithSeedAt(*state, surroundings, wrap.x0, wrap.y0, wrap.speeds, 60);
        growthStep(*state, surroundings);

        const bool periodic = edges == Edges::Periodic;
        EXPECT_EQ(state->ANZAHL, periodic ? 2 : 1);
        EXPECT_EQ(crystalOf(cellAt(*state, wrap.x1, wrap.y1)), periodic ? 1U : NO_CRYSTAL);
        EXPECT_EQ(surroundings.picture().at(wrap.x1, wrap.y1),
                  periodic ? greyPixel(60) : pixelOf(BLACK));
        EXPECT_EQ(state->front.contains(wrap.x1, wrap.y1), periodic);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, LoneCrystalAtAnEdge,
    ::testing::Values(WrapCase{"UpOfTheTopRow", 3, 0, {0, 19, 19, 19}, 3, 4},
                      WrapCase{"RightOfTheLastColumn", 8, 2, {19, 0, 19, 19}, 0, 2},
                      WrapCase{"DownOfTheBottomRow", 6, 4, {19, 19, 0, 19}, 6, 0},
                      WrapCase{"LeftOfTheFirstColumn", 0, 1, {19, 19, 19, 0}, 8, 1}),
    fixtures::caseName<WrapCase>);

// A lone crystal with delays 0 on a periodic field reaches every cell by its distance round the
// torus, and fills a 9 x 5 field in 4 + 2 steps from any seed.
TEST(GrowthStep, LoneCrystalOnAPeriodicFieldFillsItByTorusDistance) {
    for (const UpdateRule rule : {UpdateRule::InPlace, UpdateRule::NextStep}) {
        auto state = freshState();
        state->shape = FieldShape{9, 5, Edges::Periodic};
        state->update = rule;
        StepRecordingSurroundings surroundings(*state, Settings{1, 1, 1});
        startRunWithSeedAt(*state, surroundings, 0, 0, TV{0, 0, 0, 0}, 60);
        stepUntilFinished(*state, surroundings, 100);
        EXPECT_FALSE(surroundings.timerEnabled);
        if (rule == UpdateRule::NextStep) {
            EXPECT_EQ(state->SCHRITT, 6);
            for (std::int32_t x = 0; x < 9; ++x) {
                for (std::int32_t y = 0; y < 5; ++y) {
                    const std::int32_t distance = std::min(x, 9 - x) + std::min(y, 5 - y);
                    if (distance > 0) {
                        EXPECT_EQ(surroundings.claimedInStep(x, y), distance) << x << ", " << y;
                    }
                }
            }
        }
        EXPECT_EQ(state->ANZAHL, 45);
    }
}

// --- Seeding during the run --------------------------------------------------------------------

struct SeedingCase {
    const char* name;
    int pause;
    int crystalCount;
};

class SeedingSchedule : public ::testing::TestWithParam<SeedingCase> {};

// Steps draw random numbers only when they try a seed: in the multiples of PAUSE, while fewer
// than KANZ crystals have been seeded. KNR never exceeds KANZ.
TEST_P(SeedingSchedule, SeedsAreTriedOnlyInMultiplesOfPauseUntilKanzIsReached) {
    const SeedingCase schedule = GetParam();
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, schedule.crystalCount, schedule.pause});
    startRun(*state, surroundings);
    for (int step = 1; step <= 120 && surroundings.timerEnabled; ++step) {
        const Random before = state->random;
        const bool due = step % schedule.pause == 0 &&
                         state->KNR < static_cast<std::uint32_t>(schedule.crystalCount);
        growthStep(*state, surroundings);
        ASSERT_EQ(state->random != before, due) << "step " << step;
        ASSERT_LE(state->KNR, schedule.crystalCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeedingSchedule,
                         ::testing::Values(SeedingCase{"EveryStep", 1, 200},
                                           SeedingCase{"EveryThirdStep", 3, 200},
                                           SeedingCase{"EveryTwentiethStep", 20, 200},
                                           SeedingCase{"StopsAtThreeCrystals", 1, 3},
                                           SeedingCase{"OneCrystalNeverSeedsAgain", 1, 1}),
                         fixtures::caseName<SeedingCase>);

TEST(GrowthStep, SeedPlacedInAStepIsProcessedInThatStep) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);
    Random peek = state->random;
    const std::int32_t x = peek.draw(500);
    const std::int32_t y = peek.draw(500);
    growthStep(*state, surroundings);

    const TFELD& seed = cellAt(*state, x, y);
    ASSERT_EQ(seed.NR, 2);
    const TV& speeds = state->VK[2];
    EXPECT_EQ(
        countdowns(seed),
        (TV{static_cast<std::int8_t>(speeds[0] - 1), static_cast<std::int8_t>(speeds[1] - 1),
            static_cast<std::int8_t>(speeds[2] - 1), static_cast<std::int8_t>(speeds[3] - 1)}));
}

TEST(GrowthStep, SeedOnATakenCellIsRetriedWithTheSameNumber) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 2});
    startRun(*state, surroundings);
    growthStep(*state, surroundings); // step 1: no seed due

    Random peek = state->random;
    const std::int32_t x = peek.draw(500);
    const std::int32_t y = peek.draw(500);
    plantCrystal(*state, surroundings, x, y, TV{9, 9, 9, 9}, 99); // now crystal 2
    const Random before = state->random;
    const TV speedsBefore = state->VK[3];
    growthStep(*state, surroundings); // step 2: tries crystal 3 on the taken cell

    Random expected = before;
    expected.draw(1);
    expected.draw(1);
    EXPECT_EQ(state->random, expected) << "two draws, no more";
    EXPECT_EQ(state->KNR, 2);
    EXPECT_EQ(state->VK[3], speedsBefore);
    EXPECT_EQ(cellAt(*state, x, y).NR, 2);

    growthStep(*state, surroundings); // step 3: no seed due
    growthStep(*state, surroundings); // step 4: crystal 3 again
    EXPECT_EQ(state->KNR, 3);
}

// --- Whole runs --------------------------------------------------------------------------------

TEST(GrowthStep, SingleCrystalFillsTheFieldAndTheLastStepSwitchesTheTimerOff) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 1, 1});
    startRun(*state, surroundings);
    const Random afterRunStart = state->random;

    while (surroundings.timerEnabled) {
        growthStep(*state, surroundings);
        ASSERT_EQ(surroundings.stepText, std::to_string(state->SCHRITT));
        ASSERT_EQ(surroundings.timerEnabled, state->ANZAHL < 250000) << "step " << state->SCHRITT;
        ASSERT_LE(state->SCHRITT, 998 * 10);
    }
    EXPECT_EQ(state->random, afterRunStart) << "KANZ 1: no step seeds";
    EXPECT_EQ(state->KNR, 1);
    for (std::int32_t x = 0; x < GROESSE; ++x) {
        for (std::int32_t y = 0; y < GROESSE; ++y) {
            ASSERT_EQ(cellAt(*state, x, y).NR, 1);
            ASSERT_EQ(surroundings.picture().at(x, y), greyPixel(133));
        }
    }
}

TEST(GrowthStep, StepTextIsThePlainDecimalStepNumber) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{20, 1, 1});
    startRunWithSeedAt(*state, surroundings, 499, 499, TV{19, 0, 0, 19}, 30);
    const std::pair<int, const char*> expectations[] = {
        {1, "1"}, {9, "9"}, {10, "10"}, {999, "999"}, {1000, "1000"}, {12345, "12345"}};
    for (const auto& [step, text] : expectations) {
        stepUntilFinished(*state, surroundings, step);
        EXPECT_EQ(surroundings.stepText, text);
    }
}

} // namespace
} // namespace kristall
