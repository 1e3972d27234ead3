// The update rules: their names, who sets them, and hand-made fields on which the next-step rule
// grows otherwise than the in-place one.

#include "fixtures.h"
#include "simulation/play.h"
#include "simulation/simulation.h"
#include "simulation/update_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace kristall {
namespace {

using fixtures::freshState;
using fixtures::plantCrystal;
using fixtures::startRunWithSeedAt;
using fixtures::StepRecordingSurroundings;
using fixtures::stepUntilFinished;

constexpr UpdateRule IN_PLACE = UpdateRule::InPlace;
constexpr UpdateRule NEXT = UpdateRule::NextStep;

TV countdowns(const TFELD& cell) { return TV{cell.V1, cell.V2, cell.V3, cell.V4}; }

// --- Names ---------------------------------------------------------------------------------------

TEST(UpdateRuleNames, OnlyTheExactNamesAreKnown) {
    for (const std::string_view name :
         {"", "in_place", "In-Place", "inplace", "next-step ", " next-step", "next", "nextstep"}) {
        EXPECT_EQ(updateRuleNamed(name), std::nullopt) << '"' << name << '"';
    }
}

TEST(UpdateRule, IsInPlaceUntilSetAndTheRunStartLeavesItAlone) {
    auto state = freshState();
    EXPECT_EQ(state->update, IN_PLACE);

    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    state->update = NEXT;
    playRun(*state, surroundings, 5);
    startRun(*state, surroundings);
    EXPECT_EQ(state->update, NEXT);
}

// --- Claimed cells wait for the next step ------------------------------------------------------

TEST(NextStep, CellsClaimedInASweepAreFirstProcessedInTheNextStep) {
    auto state = freshState();
    state->update = NEXT;
    HeadlessSurroundings surroundings(Settings{1, 1, 1});
    startRunWithSeedAt(*state, surroundings, 250, 250, TV{0, 0, 0, 0}, 90);
    growthStep(*state, surroundings);

    // All four neighbours, ahead of the sweep or behind it: claimed with the crystal's full
    // delays, on the front, not processed yet.
    for (const auto& [x, y] :
         {std::pair{250, 249}, std::pair{249, 250}, std::pair{250, 251}, std::pair{251, 250}}) {
        SCOPED_TRACE(::testing::Message() << "cell " << x << ", " << y);
        EXPECT_TRUE(isCrystallised(cellAt(*state, x, y)));
        EXPECT_TRUE(state->front.contains(x, y));
        EXPECT_EQ(countdowns(cellAt(*state, x, y)), (TV{0, 0, 0, 0}));
        EXPECT_TRUE(state->front.contains(x, y));
        EXPECT_EQ(surroundings.picture().at(x, y), greyPixel(90));
    }
    for (const auto& [x, y] : {std::pair{250, 248}, std::pair{248, 250}, std::pair{250, 252},
                               std::pair{252, 250}, std::pair{251, 251}}) {
        EXPECT_FALSE(isCrystallised(cellAt(*state, x, y))) << "cell " << x << ", " << y;
    }
    EXPECT_FALSE(state->front.contains(250, 250));
    EXPECT_EQ(state->front.count(), 4);
    EXPECT_EQ(state->ANZAHL, 5);
}

struct RuleRow {
    const char* name;
    UpdateRule update;
};

class DownwardDelayZero : public ::testing::TestWithParam<RuleRow> {};

// A lone crystal whose only short delay is 0 downward: in place it runs down its whole column in
// step 1; under next-step each new cell claims the next one a step later, one cell per step.
TEST_P(DownwardDelayZero, ClaimsTheColumnBelowItsSeed) {
    const UpdateRule update = GetParam().update;
    auto state = freshState();
    state->update = update;
    StepRecordingSurroundings surroundings(*state, Settings{20, 1, 1});
    startRunWithSeedAt(*state, surroundings, 250, 10, TV{19, 19, 0, 19}, 60);
    constexpr std::int32_t STEPS = 15; // fewer than 20: no other direction fires yet
    stepUntilFinished(*state, surroundings, STEPS);

    for (std::int32_t y = 11; y < GROESSE; ++y) {
        const std::int32_t expected = update == IN_PLACE ? 1 : (y - 10 <= STEPS ? y - 10 : 0);
        ASSERT_EQ(surroundings.claimedInStep(250, y), expected) << "row " << y;
    }
    const std::int32_t columnCells = update == IN_PLACE ? GROESSE - 10 : STEPS + 1;
    EXPECT_EQ(state->ANZAHL, columnCells);
}

INSTANTIATE_TEST_SUITE_P(Rules, DownwardDelayZero,
                         ::testing::Values(RuleRow{"InPlaceWholeColumnInStepOne", IN_PLACE},
                                           RuleRow{"NextStepOneCellPerStep", NEXT}),
                         fixtures::caseName<RuleRow>);

// With delay d in every direction a lone crystal gains a cell every d + 1 steps in each of the
// four directions alike: no direction lies ahead of the sweep any more.
TEST(NextStep, LoneCrystalAdvancesAlikeInAllFourDirections) {
    for (const int delay : {0, 1, 3, 19}) {
        SCOPED_TRACE(::testing::Message() << "delay " << delay);
        const auto d = static_cast<std::int8_t>(delay);
        auto state = freshState();
        state->update = NEXT;
        StepRecordingSurroundings surroundings(*state, Settings{20, 1, 1});
        startRunWithSeedAt(*state, surroundings, 250, 250, TV{d, d, d, d}, 60);
        constexpr std::int32_t DISTANCE = 5;
        stepUntilFinished(*state, surroundings, DISTANCE * (delay + 1));

        for (std::int32_t k = 1; k <= DISTANCE; ++k) {
            const std::int32_t expected = k * (delay + 1);
            EXPECT_EQ(surroundings.claimedInStep(250, 250 + k), expected) << k << " down";
            EXPECT_EQ(surroundings.claimedInStep(250 + k, 250), expected) << k << " right";
            EXPECT_EQ(surroundings.claimedInStep(250, 250 - k), expected) << k << " up";
            EXPECT_EQ(surroundings.claimedInStep(250 - k, 250), expected) << k << " left";
        }
    }
}

struct LoneSeed {
    const char* name;
    std::int32_t x0;
    std::int32_t y0;
    bool planted; // false: the seed is the one a fresh process's first run start draws
};

class NextStepLoneCrystalWithZeroDelays : public ::testing::TestWithParam<LoneSeed> {};

// Every cell is claimed in the step of its distance from the seed (steps along rows and columns):
// the crystal grows as a diamond, and the run ends when it reaches the farthest corner.
TEST_P(NextStepLoneCrystalWithZeroDelays, ClaimsEachCellInTheStepOfItsDistanceFromTheSeed) {
    const LoneSeed seed = GetParam();
    auto state = freshState();
    state->update = NEXT;
    StepRecordingSurroundings surroundings(*state, Settings{1, 1, 1});
    if (seed.planted) {
        startRunWithSeedAt(*state, surroundings, seed.x0, seed.y0, TV{0, 0, 0, 0}, 77);
    } else {
        startRun(*state, surroundings);
        ASSERT_TRUE(isCrystallised(cellAt(*state, seed.x0, seed.y0)));
    }
    stepUntilFinished(*state, surroundings, 2000);

    const std::int32_t farthest =
        std::max(seed.x0, GROESSE - 1 - seed.x0) + std::max(seed.y0, GROESSE - 1 - seed.y0);
    EXPECT_FALSE(surroundings.timerEnabled);
    EXPECT_EQ(state->SCHRITT, farthest);
    for (std::int32_t x = 0; x < GROESSE; ++x) {
        for (std::int32_t y = 0; y < GROESSE; ++y) {
            if (x == seed.x0 && y == seed.y0) {
                continue;
            }
            const std::int32_t distance = std::abs(x - seed.x0) + std::abs(y - seed.y0);
            ASSERT_EQ(surroundings.claimedInStep(x, y), distance) << "cell " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, NextStepLoneCrystalWithZeroDelays,
                         ::testing::Values(LoneSeed{"TopLeftCornerTakes998Steps", 0, 0, true},
                                           LoneSeed{"BottomRightCornerTakes998StepsToo", 499, 499,
                                                    true},
                                           LoneSeed{"FirstSeedOfAFreshProcess", 274, 296, false},
                                           LoneSeed{"Centre", 250, 250, true}),
                         fixtures::caseName<LoneSeed>);

TEST(NextStep, SeedPlacedInAStepIsProcessedInThatStep) {
    auto state = freshState();
    state->update = NEXT;
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);
    growthStep(*state, surroundings);

    ASSERT_EQ(state->KNR, 2);
    const SeedRecord& record = state->seeds[2];
    const TFELD& seed = cellAt(*state, record.x, record.y);
    ASSERT_EQ(seed.NR, 2);
    const TV& speeds = state->VK[2];
    EXPECT_EQ(
        countdowns(seed),
        (TV{static_cast<std::int8_t>(speeds[0] - 1), static_cast<std::int8_t>(speeds[1] - 1),
            static_cast<std::int8_t>(speeds[2] - 1), static_cast<std::int8_t>(speeds[3] - 1)}));
}

// --- Two crystals after one free cell ----------------------------------------------------------

struct Claimer {
    std::int32_t x;
    std::int32_t y;
    TV speeds;
};

struct ContestCase {
    const char* name;
    UpdateRule update;
    Claimer first;  // crystal 1
    Claimer second; // crystal 2
    std::uint8_t expectedWinner;
    std::int32_t expectedCells;
};

class ContestOverTheFreeCell10_10 : public ::testing::TestWithParam<ContestCase> {};

// After step 1, cell (10, 10) belongs to the crystal the row names, painted in its grey, and the
// field holds the row's number of crystallised cells.
TEST_P(ContestOverTheFreeCell10_10, GoesToTheExpectedCrystalInStepOne) {
    const ContestCase contest = GetParam();
    auto state = freshState();
    state->update = contest.update;
    HeadlessSurroundings surroundings(Settings{20, 2, 1});
    startRunWithSeedAt(*state, surroundings, contest.first.x, contest.first.y, contest.first.speeds,
                       50);
    plantCrystal(*state, surroundings, contest.second.x, contest.second.y, contest.second.speeds,
                 200);
    growthStep(*state, surroundings);

    const TFELD& contested = cellAt(*state, 10, 10);
    EXPECT_TRUE(isCrystallised(contested));
    EXPECT_EQ(contested.NR, contest.expectedWinner);
    EXPECT_EQ(surroundings.picture().at(10, 10), greyPixel(contest.expectedWinner == 1 ? 50 : 200));
    EXPECT_EQ(state->ANZAHL, contest.expectedCells);
}

constexpr TV UP_ONLY{0, 9, 9, 9};
constexpr TV RIGHT_ONLY{9, 0, 9, 9};
constexpr TV DOWN_ONLY{9, 9, 0, 9};
constexpr TV LEFT_ONLY{9, 9, 9, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, ContestOverTheFreeCell10_10,
    ::testing::Values(
        // Both countdowns toward (10, 10) read 0 in step 1: the first in sweep order takes it.
        ContestCase{"NextStepAboveBeatsBelow", NEXT, {10, 9, DOWN_ONLY}, {10, 11, UP_ONLY}, 1, 3},
        ContestCase{"NextStepAboveBeatsBelowWithTheHigherNumber",
                    NEXT,
                    {10, 11, UP_ONLY},
                    {10, 9, DOWN_ONLY},
                    2,
                    3},
        ContestCase{"NextStepLeftBeatsRight", NEXT, {9, 10, RIGHT_ONLY}, {11, 10, LEFT_ONLY}, 1, 3},
        ContestCase{"NextStepLeftBeatsRightWithTheHigherNumber",
                    NEXT,
                    {11, 10, LEFT_ONLY},
                    {9, 10, RIGHT_ONLY},
                    2,
                    3},
        // Crystal 1 at (10, 8) claims (10, 9) in step 1. In place the sweep reaches (10, 9) next,
        // and it claims (10, 10) before crystal 2 at (10, 11) tries; under next-step (10, 9)
        // waits, and crystal 2 takes (10, 10) in the same sweep.
        ContestCase{"InPlaceTheCellClaimedAheadClaimsOnAtOnce",
                    IN_PLACE,
                    {10, 8, DOWN_ONLY},
                    {10, 11, UP_ONLY},
                    1,
                    4},
        ContestCase{
            "NextStepTheCellClaimedAheadWaits", NEXT, {10, 8, DOWN_ONLY}, {10, 11, UP_ONLY}, 2, 4},
        // The same from the left: crystal 1 at (8, 10) claims (9, 10), crystal 2 at (11, 10)
        // tries (10, 10) leftward.
        ContestCase{"InPlaceTheCellClaimedToTheRightClaimsOnAtOnce",
                    IN_PLACE,
                    {8, 10, RIGHT_ONLY},
                    {11, 10, LEFT_ONLY},
                    1,
                    4},
        ContestCase{"NextStepTheCellClaimedToTheRightWaits",
                    NEXT,
                    {8, 10, RIGHT_ONLY},
                    {11, 10, LEFT_ONLY},
                    2,
                    4}),
    fixtures::caseName<ContestCase>);

// --- A whole run ---------------------------------------------------------------------------------

struct WholeRunCase {
    const char* name;
    UpdateRule update;
    std::int32_t steps;
    std::int32_t crystals;
};

class SpeedFiveSeedTwo : public ::testing::TestWithParam<WholeRunCase> {};

// The default settings with speed 5 on random sequence 2 (kristall-run --speed 5 --seed 2): the
// run ends, full, in the recorded number of steps.
TEST_P(SpeedFiveSeedTwo, EndsFullInTheRecordedSteps) {
    const WholeRunCase expected = GetParam();
    auto state = freshState();
    state->random = Random(2);
    state->update = expected.update;
    HeadlessSurroundings surroundings(Settings{5, 100, 1});
    const RunResult result = playRun(*state, surroundings, 998 * 5);

    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.cells, 250000);
    EXPECT_EQ(result.steps, expected.steps);
    EXPECT_EQ(result.crystals, expected.crystals);
}

INSTANTIATE_TEST_SUITE_P(Rules, SpeedFiveSeedTwo,
                         ::testing::Values(WholeRunCase{"InPlace", IN_PLACE, 288, 32},
                                           WholeRunCase{"NextStep", NEXT, 286, 100}),
                         fixtures::caseName<WholeRunCase>);

} // namespace
} // namespace kristall
