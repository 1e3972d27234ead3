// The engine's record of each crystal's seed cell and seed step, held against the field that the
// literal reference grows from the same random sequence.

#include "fixtures.h"
#include "reference_model.h"
#include "simulation/play.h"
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kristall {
namespace {

using fixtures::freshState;
using reference::ReferenceModel;

TEST(SeedRecords, FirstRunOfAFreshProcessRecordsCell274_296InStep0) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    startRun(*state, surroundings);

    EXPECT_EQ(state->seeds[1].x, 274);
    EXPECT_EQ(state->seeds[1].y, 296);
    EXPECT_EQ(state->seeds[1].step, 0);
}

// A run start seeds crystal 1 while SCHRITT still holds the step an earlier run ended in.
TEST(SeedRecords, RunStartAfterALongRunRecordsCrystalOneInStep0) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 1, 1});
    playRun(*state, surroundings, 250);
    ASSERT_EQ(state->SCHRITT, 250);

    startRun(*state, surroundings);
    EXPECT_EQ(state->seeds[1].step, 0);
    EXPECT_TRUE(cellAt(*state, state->seeds[1].x, state->seeds[1].y).KRISTALL);
}

struct SeedRecordCase {
    const char* name;
    Settings settings;
    std::uint32_t randomSeed;
    UpdateRule update;
    // One entry per run, in one random sequence: the step after which the run is cut, or
    // NO_STEP_LIMIT to play it to its end.
    std::vector<std::int32_t> runs;
};

class SeedRecordsMatchTheReference : public ::testing::TestWithParam<SeedRecordCase> {};

// The seeded-in step of every crystal seeded so far in this run, as the reference's KNR tells it.
using SeedSteps = std::array<std::int32_t, MAXSTART + 1>;

// Every crystal seeded so far is recorded in the step in which the reference's KNR reached its
// number, at a cell that the reference's field gives to that crystal.
::testing::AssertionResult recordsFitTheReference(const SimulationState& engine,
                                                  const SimulationState& reference,
                                                  const SeedSteps& seededIn) {
    if (engine.KNR != reference.KNR) {
        return ::testing::AssertionFailure()
               << "KNR " << int{engine.KNR} << " against " << int{reference.KNR};
    }
    for (std::uint8_t n = 1; n <= reference.KNR; ++n) {
        const SeedRecord& seed = engine.seeds[n];
        if (seed.step != seededIn[n]) {
            return ::testing::AssertionFailure() << "crystal " << int{n} << " recorded in step "
                                                 << seed.step << ", seeded in " << seededIn[n];
        }
        if (seed.x < 0 || seed.x >= GROESSE || seed.y < 0 || seed.y >= GROESSE) {
            return ::testing::AssertionFailure()
                   << "crystal " << int{n} << " at " << seed.x << ", " << seed.y;
        }
        const TFELD& cell = cellAt(reference, seed.x, seed.y);
        if (!cell.KRISTALL || cell.NR != n) {
            return ::testing::AssertionFailure()
                   << "crystal " << int{n} << "'s seed cell " << seed.x << ", " << seed.y
                   << " holds crystal " << int{cell.NR} << ", KRISTALL " << cell.KRISTALL;
        }
    }
    return ::testing::AssertionSuccess();
}

// In the step (or run start) that placed crystal n, the seed was processed once at most: every
// countdown of its cell reads VK[n] minus the processings. This tells the seed from the cells it
// claimed behind it, which start at VK[n] unprocessed.
::testing::AssertionResult seedJustPlaced(const SimulationState& engine,
                                          const SimulationState& reference, std::uint8_t n,
                                          std::int8_t processings) {
    const SeedRecord& seed = engine.seeds[n];
    const TFELD& cell = cellAt(reference, seed.x, seed.y);
    const TV& speeds = reference.VK[n];
    const TV expected{static_cast<std::int8_t>(speeds[0] - processings),
                      static_cast<std::int8_t>(speeds[1] - processings),
                      static_cast<std::int8_t>(speeds[2] - processings),
                      static_cast<std::int8_t>(speeds[3] - processings)};
    if (TV{cell.V1, cell.V2, cell.V3, cell.V4} != expected) {
        return ::testing::AssertionFailure()
               << "crystal " << int{n} << "'s seed cell " << seed.x << ", " << seed.y
               << " was not processed " << int{processings} << " times";
    }
    return ::testing::AssertionSuccess();
}

TEST_P(SeedRecordsMatchTheReference, AfterEveryRunStartAndEveryStep) {
    const SeedRecordCase& scenario = GetParam();
    auto engine = freshState();
    auto reference = freshState();
    engine->random = Random(scenario.randomSeed);
    reference->random = Random(scenario.randomSeed);
    engine->update = scenario.update;
    reference->update = scenario.update;
    HeadlessSurroundings engineOut(scenario.settings);
    HeadlessSurroundings referenceOut(scenario.settings);
    ReferenceModel model(*reference, referenceOut);

    for (std::size_t run = 0; run < scenario.runs.size(); ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run + 1);
        SeedSteps seededIn{};
        startRun(*engine, engineOut);
        model.WachsenButtonClick();
        ASSERT_EQ(reference->KNR, 1);
        seededIn[1] = 0;
        ASSERT_TRUE(recordsFitTheReference(*engine, *reference, seededIn));
        ASSERT_TRUE(seedJustPlaced(*engine, *reference, 1, 0));

        while (engineOut.timerEnabled && engine->SCHRITT < scenario.runs[run]) {
            const std::uint8_t seededBefore = reference->KNR;
            growthStep(*engine, engineOut);
            model.KristallTimerTimer();
            SCOPED_TRACE(::testing::Message() << "step " << engine->SCHRITT);
            if (reference->KNR != seededBefore) {
                seededIn[reference->KNR] = reference->SCHRITT;
                ASSERT_TRUE(seedJustPlaced(*engine, *reference, reference->KNR, 1));
            }
            ASSERT_TRUE(recordsFitTheReference(*engine, *reference, seededIn));
        }
    }
}

constexpr std::int32_t FULL = NO_STEP_LIMIT;
constexpr UpdateRule IN_PLACE = UpdateRule::InPlace;
constexpr UpdateRule NEXT = UpdateRule::NextStep;

INSTANTIATE_TEST_SUITE_P(
    Settings, SeedRecordsMatchTheReference,
    ::testing::Values(
        SeedRecordCase{"DefaultsTwoCutRuns", {10, 100, 1}, 0, IN_PLACE, {150, 40}},
        SeedRecordCase{"Speed1Crystals200FullRunThenACutOne", {1, 200, 1}, 5, IN_PLACE, {FULL, 30}},
        SeedRecordCase{"Speed20Crystals200Pause20", {20, 200, 20}, 3, IN_PLACE, {200}},
        SeedRecordCase{"OneCrystalThreeRuns", {5, 1, 1}, 11, IN_PLACE, {10, 10, 10}},
        SeedRecordCase{"NextStepDefaultsTwoCutRuns", {10, 100, 1}, 2, NEXT, {150, 40}},
        SeedRecordCase{"NextStepSpeed1Crystals200FullRun", {1, 200, 1}, 9, NEXT, {FULL}}),
    fixtures::caseName<SeedRecordCase>);

} // namespace
} // namespace kristall
