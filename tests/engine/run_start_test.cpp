/*
 * Checks what a run start and a seed attempt leave in the state, the picture and the random
 * source. The tests predict a seed by replaying draws on a copy of the source, then let startRun,
 * SETZEN or growthStep make the real draws and compare the results. Comparing the sources
 * afterwards also pins how many draws were made. Such a copy has to be taken before the call under
 * test, because the state's source moves on with each draw. The later tests cover when seeds are
 * tried under the two nucleation laws.
 */
#include "fixtures.h"
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kristall {
namespace {

using fixtures::freshState;
using fixtures::plantCrystal;

std::int32_t crystallisedCells(const SimulationState& state) {
    std::int32_t count = 0;
    for (const TFELD& cell : state.KFELD) {
        count += isCrystallised(cell) ? 1 : 0;
    }
    return count;
}

// The draws a seed attempt will make from here, read off a copy of the source.
struct ExpectedSeed {
    std::int32_t x;
    std::int32_t y;
    // In the order V1, V2, V3, V4 of the cell's countdowns, each from 0 to the speed count minus
    // 1.
    TV speeds;
    // From 25 to 224: a draw from 200 plus 25.
    std::uint8_t grey;
};

// The order of the draws is the contract here: column, row, four speeds, grey. The source itself
// stays untouched, since the draws come from a copy. Column and row are drawn from 500, so the
// prediction holds only for a field of 500 by 500 cells, and the speeds and grey only if the
// predicted cell is free.
ExpectedSeed peekSeed(const Random& source, std::int32_t speedCount) {
    Random copy = source;
    ExpectedSeed seed{};
    seed.x = copy.draw(500);
    seed.y = copy.draw(500);
    for (std::int8_t& speed : seed.speeds) {
        speed = static_cast<std::int8_t>(copy.draw(speedCount));
    }
    seed.grey = static_cast<std::uint8_t>(copy.draw(200) + 25);
    return seed;
}

// A draw takes one output of the source whatever its range, so draw(1) moves the source as far as
// draw(500) would. Taking the source by value leaves the caller's unchanged.
Random advancedBy(Random source, int draws) {
    for (int i = 0; i < draws; ++i) {
        source.draw(1);
    }
    return source;
}

TEST(RunStart, FirstRunOfAFreshProcessSeedsCell274_296) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);

    const TFELD& seed = state->KFELD[274][296];
    EXPECT_TRUE(state->front.contains(274, 296));
    // The seventh draw gives 108, and 108 + 25 = 133, which is 0x85 in each colour channel of the
    // pixel checked below.
    EXPECT_EQ(state->GRAU[1], 133);
    EXPECT_EQ(seed.NR, 1U);
    EXPECT_EQ((TV{seed.V1, seed.V2, seed.V3, seed.V4}), (TV{7, 8, 6, 8}));
    EXPECT_EQ(state->VK[1], (TV{7, 8, 6, 8}));
    EXPECT_EQ(surroundings.picture().at(274, 296), 0xFF858585U);
    // Two draws for the cell, four for the speeds and one for the grey; the run start itself must
    // draw nothing more.
    EXPECT_EQ(state->random, advancedBy(Random{}, 7));
}

TEST(RunStart, LeavesOneSeedAndFreshCounters) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{7, 33, 5});
    // A recognisable old number, so that a run start that wrote to the display would be noticed.
    surroundings.stepText = "815";
    startRun(*state, surroundings);

    EXPECT_EQ(state->SPEEDANZ, 7);
    EXPECT_EQ(state->KANZ, 33);
    EXPECT_EQ(state->PAUSE, 5);
    EXPECT_EQ(state->ANZAHL, 1);
    EXPECT_EQ(state->ALLE, 250000);
    EXPECT_EQ(state->KNR, 1);
    EXPECT_EQ(state->SCHRITT, 0);
    EXPECT_EQ(crystallisedCells(*state), 1);
    EXPECT_TRUE(surroundings.timerEnabled);
    EXPECT_EQ(surroundings.stepText, "815") << "the step display keeps its old number";
}

TEST(RunStart, ResetsThePictureToABlackFrameAroundWhite) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);
    startRun(*state, surroundings); // the second run's reset must cover the first run's pixels

    std::int32_t greyPixels = 0;
    for (std::int32_t y = 0; y < GROESSE; ++y) {
        for (std::int32_t x = 0; x < GROESSE; ++x) {
            const Pixel pixel = surroundings.picture().at(x, y);
            // The seed's pixel is counted rather than compared, and this comes before the frame
            // test because a seed can also land on the outline.
            if (isCrystallised(cellAt(*state, x, y))) {
                ++greyPixels;
                continue;
            }
            const bool frame = x == 0 || y == 0 || x == 499 || y == 499;
            ASSERT_EQ(pixel, frame ? 0xFF000000U : 0xFFFFFFFFU) << "pixel " << x << ", " << y;
        }
    }
    EXPECT_EQ(greyPixels, 1);
    EXPECT_FALSE(isCrystallised(state->KFELD[274][296])) << "the first run's seed is gone";
}

TEST(RunStart, ResetsEveryCell) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);
    // Dirties a cell and the front by hand, since the reset has to cover both: a stale front entry
    // would outlive the cell it refers to.
    state->KFELD[3][4] = TFELD{42, -3, 5, 0, 1};
    state->front.add(3, 4);

    // A speed count other than the first run's 10 tells freshly written countdowns of 4 from ones
    // left over.
    surroundings.settings = Settings{4, 100, 1};
    startRun(*state, surroundings);

    const TFELD& cell = state->KFELD[3][4];
    EXPECT_FALSE(isCrystallised(cell));
    EXPECT_FALSE(state->front.contains(3, 4));
    EXPECT_EQ((TV{cell.V1, cell.V2, cell.V3, cell.V4}), (TV{4, 4, 4, 4}))
        << "free cells' countdowns are SPEEDANZ";
    // Crystal numbers begin at 1, so one crystal makes a table of two entries, with entry 0
    // belonging to no crystal.
    EXPECT_EQ(state->VK.size(), 2U) << "the speed table holds the new run's one crystal";
}

// The seed's column is drawn from the width and its row from the height; the picture takes the
// field's size with its frame on the outline.
TEST(RunStart, ShapesTheFieldAndThePicture) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    // Unequal sides make swapped axes show up, in the draws as well as in the sizes.
    state->shape = FieldShape{7, 3, Edges::Closed};
    Random copy = state->random;
    const std::int32_t x = copy.draw(7);
    const std::int32_t y = copy.draw(3);
    startRun(*state, surroundings);

    EXPECT_EQ(state->ALLE, 21);
    EXPECT_EQ(state->KFELD.width(), 7);
    EXPECT_EQ(state->KFELD.height(), 3);
    EXPECT_EQ(crystalOf(cellAt(*state, x, y)), 1U);
    ASSERT_EQ(surroundings.picture().width(), 7);
    ASSERT_EQ(surroundings.picture().height(), 3);
    for (std::int32_t px = 0; px < 7; ++px) {
        for (std::int32_t py = 0; py < 3; ++py) {
            // The seed is tested first because it may lie on the frame. In a field of 7 by 3 the
            // interior is only row 1, columns 1 to 5.
            const Pixel expected = px == x && py == y            ? greyPixel(state->GRAU[1])
                                   : py == 1 && px > 0 && px < 6 ? 0xFFFFFFFFU
                                                                 : 0xFF000000U;
            EXPECT_EQ(surroundings.picture().at(px, py), expected) << px << ", " << py;
        }
    }
}

TEST(RunStart, SecondRunContinuesTheRandomSequence) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);
    growthStep(*state, surroundings); // seeds crystal 2: more draws

    // Peeked with 3 speeds, the count the next run will use, and before that run's start consumes
    // the draws.
    const ExpectedSeed expected = peekSeed(state->random, 3);
    surroundings.settings = Settings{3, 100, 1};
    startRun(*state, surroundings);

    const TFELD& seed = cellAt(*state, expected.x, expected.y);
    EXPECT_EQ(seed.NR, 1U);
    EXPECT_EQ(state->GRAU[1], expected.grey);
    EXPECT_EQ(state->VK[1], expected.speeds);
    EXPECT_FALSE(isCrystallised(state->KFELD[274][296]));
}

// The run start uses seven outputs whatever the speed count, so each pass tries the same cell for
// crystal 2. With a count of 1 the four speeds can only be 0.
TEST(Seeding, PlacedSeedMakesSevenDrawsInTheirOrder) {
    for (const int speedCount : {1, 2, 10, 20}) {
        SCOPED_TRACE(::testing::Message() << "SPEEDANZ " << speedCount);
        auto state = freshState();
        HeadlessSurroundings surroundings(Settings{speedCount, 100, 1});
        startRun(*state, surroundings);

        const ExpectedSeed expected = peekSeed(state->random, speedCount);
        const Random before = state->random;
        SETZEN(*state, surroundings.picture(), 2);

        const TFELD& seed = cellAt(*state, expected.x, expected.y);
        EXPECT_EQ(state->random, advancedBy(before, 7));
        EXPECT_EQ(state->VK[2], expected.speeds);
        EXPECT_EQ((TV{seed.V1, seed.V2, seed.V3, seed.V4}), expected.speeds);
        EXPECT_EQ(state->GRAU[2], expected.grey);
        EXPECT_EQ(seed.NR, 2U);
        EXPECT_TRUE(state->front.contains(expected.x, expected.y));
        EXPECT_EQ(state->KNR, 2);
        EXPECT_EQ(state->ANZAHL, 2);
        EXPECT_EQ(surroundings.picture().at(expected.x, expected.y), greyPixel(expected.grey));
    }
}

TEST(Seeding, TakenCellCostsTwoDrawsAndChangesNothingElse) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);
    const ExpectedSeed next = peekSeed(state->random, 10);
    // Occupies the very cell the next attempt will draw, which forces the collision.
    plantCrystal(*state, surroundings, next.x, next.y, TV{1, 1, 1, 1}, 50);

    // Copied after planting, so the planted crystal counts as part of the unchanged state.
    const auto stateBefore = std::make_unique<SimulationState>(*state);
    const Picture pictureBefore = surroundings.picture();
    SETZEN(*state, surroundings.picture(), state->KNR + 1);

    // Only column and row are drawn before the cell is found taken; speeds and grey must not be
    // drawn for a lost attempt.
    EXPECT_EQ(state->random, advancedBy(stateBefore->random, 2));
    state->random = stateBefore->random;
    EXPECT_TRUE(std::equal(
        state->KFELD.begin(), state->KFELD.end(), stateBefore->KFELD.begin(),
        [](const TFELD& a, const TFELD& b) { return std::memcmp(&a, &b, sizeof(TFELD)) == 0; }));
    EXPECT_EQ(state->VK, stateBefore->VK);
    EXPECT_EQ(state->KNR, stateBefore->KNR);
    EXPECT_EQ(state->ANZAHL, stateBefore->ANZAHL);
    EXPECT_TRUE(surroundings.picture() == pictureBefore);
}

} // namespace
} // namespace kristall

namespace kristall {
namespace {

// Saturation tries exactly KANZ seeds at the run start, one after another, each with its two
// draws and, when it lands on a free cell, its delays and grey; a lost try is not repeated and
// no seed is tried afterwards. A seed under per-crystal delays draws one delay.
TEST(Nucleation, SaturationTriesEverySeedAtTheRunStartAndNoneAfter) {
    for (const DelayLaw delays : {DelayLaw::PerDirection, DelayLaw::PerCrystal}) {
        auto state = fixtures::freshState();
        state->shape = FieldShape{6, 5, Edges::Periodic};
        state->nucleation = NucleationLaw::Saturation;
        state->delays = delays;
        HeadlessSurroundings surroundings(Settings{7, 40, 1});

        // The tries' draws, replayed on a copy of the source: a free cell takes the seed.
        Random copy = state->random;
        // One flag for each of the 6 * 5 cells, indexed x * 5 + y, so cell (5, 4) is the last at
        // 29. Forty tries on 30 cells lose at least ten, so the lost case is certain to occur.
        std::vector<bool> taken(30, false);
        std::uint32_t placed = 0;
        for (int seed = 0; seed < 40; ++seed) {
            const std::int32_t x = copy.draw(6);
            const std::int32_t y = copy.draw(5);
            if (taken[static_cast<std::size_t>(x * 5 + y)]) {
                continue;
            }
            taken[static_cast<std::size_t>(x * 5 + y)] = true;
            ++placed;
            for (int draw = 0; draw < (delays == DelayLaw::PerCrystal ? 1 : 4); ++draw) {
                copy.draw(7);
            }
            copy.draw(200);
        }
        startRun(*state, surroundings);
        EXPECT_EQ(state->KNR, placed);
        // Equal sources mean the lost tries cost two draws each and the placed ones seven, or four
        // under per-crystal delays.
        EXPECT_EQ(state->random, copy);
        for (CrystalNumber n = 1; n <= state->KNR; ++n) {
            EXPECT_EQ(state->seeds[n].step, 0);
            if (delays == DelayLaw::PerCrystal) {
                // The single drawn delay must fill the four directions alike.
                EXPECT_EQ(state->VK[n],
                          (TV{state->VK[n][0], state->VK[n][0], state->VK[n][0], state->VK[n][0]}));
            }
        }
        const Random afterStart = state->random;
        fixtures::stepUntilFinished(*state, surroundings, 1000);
        EXPECT_EQ(state->random, afterStart) << "no seed is tried after the run start";
    }
}

// Continuous nucleation tries ATTEMPTS seeds at the run start and at every PAUSE-th step, each
// only while fewer than KANZ crystals are placed.
TEST(Nucleation, ContinuousTriesAttemptsSeedsAtEachMomentUpToTheCrystals) {
    // With 4 attempts, at most 10 crystals and a pause of 3, the run start places 4, step 3 brings
    // them to 8, and step 6 has room for only 2 more.
    auto state = fixtures::freshState();
    state->ATTEMPTS = 4;
    HeadlessSurroundings surroundings(Settings{20, 10, 3});
    startRun(*state, surroundings);
    EXPECT_EQ(state->KNR, 4U);
    growthStep(*state, surroundings);
    growthStep(*state, surroundings);
    EXPECT_EQ(state->KNR, 4U);
    growthStep(*state, surroundings);
    EXPECT_EQ(state->KNR, 8U);
    // Taken right after step 3, so the comparison at the end also shows that steps 4 and 5 draw
    // nothing.
    const Random beforeLastMoment = state->random;
    for (int step = 0; step < 3; ++step) {
        growthStep(*state, surroundings);
    }
    EXPECT_EQ(state->KNR, 10U) << "the last moment stops at KANZ";
    Random copy = beforeLastMoment;
    for (int seed = 0; seed < 2; ++seed) {
        for (int draw = 0; draw < 7; ++draw) {
            copy.draw(1);
        }
    }
    EXPECT_EQ(state->random, copy) << "two placed seeds, no draws for the tries after KANZ";
}

} // namespace
} // namespace kristall
