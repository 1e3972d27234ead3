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
using reference::ReferenceCell;
using reference::ReferenceModel;
using reference::ReferenceState;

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
    EXPECT_EQ(crystalOf(cellAt(*state, state->seeds[1].x, state->seeds[1].y)), 1U);
}

struct SeedRecordCase {
    const char* name;
    Settings settings;
    std::uint32_t randomSeed;
    UpdateRule update;
    // One entry per run, in one random sequence: the step after which the run is cut, or
    // NO_STEP_LIMIT to play it to its end.
    std::vector<std::int32_t> runs;
    FieldShape shape = DEFAULT_SHAPE;
};

class SeedRecordsMatchTheReference : public ::testing::TestWithParam<SeedRecordCase> {};

// The seeded-in step of every crystal seeded so far in this run, as the reference's KNR tells it.
using SeedSteps = std::vector<std::int32_t>;

// Every crystal seeded so far is recorded in the step in which the reference's KNR reached its
// number, at a cell that the reference's field gives to that crystal.
::testing::AssertionResult recordsFitTheReference(const SimulationState& engine,
                                                  const ReferenceState& reference,
                                                  const SeedSteps& seededIn) {
    if (engine.KNR != reference.KNR) {
        return ::testing::AssertionFailure()
               << "KNR " << engine.KNR << " against " << reference.KNR;
    }
    for (std::uint32_t n = 1; n <= reference.KNR; ++n) {
        const SeedRecord& seed = engine.seeds[n];
        if (seed.step != seededIn[n]) {
            return ::testing::AssertionFailure() << "crystal " << n << " recorded in step "
                                                 << seed.step << ", seeded in " << seededIn[n];
        }
        if (seed.x < 0 || seed.x >= reference.shape.width || seed.y < 0 ||
            seed.y >= reference.shape.height) {
            return ::testing::AssertionFailure()
                   << "crystal " << n << " at " << seed.x << ", " << seed.y;
        }
        const ReferenceCell& cell = reference.cell(seed.x, seed.y);
        if (!cell.KRISTALL || cell.NR != n) {
            return ::testing::AssertionFailure()
                   << "crystal " << n << "'s seed cell " << seed.x << ", " << seed.y
                   << " holds crystal " << cell.NR << ", KRISTALL " << cell.KRISTALL;
        }
    }
    return ::testing::AssertionSuccess();
}

// In the step (or run start) that placed crystal n, the seed was processed once at most: every
// countdown of its cell reads VK[n] minus the processings. This tells the seed from the cells it
// claimed behind it, which start at VK[n] unprocessed.
::testing::AssertionResult seedJustPlaced(const SimulationState& engine,
                                          const ReferenceState& reference, std::uint32_t n,
                                          std::int8_t processings) {
    const SeedRecord& seed = engine.seeds[n];
    const ReferenceCell& cell = reference.cell(seed.x, seed.y);
    const TV& speeds = reference.VK[n];
    const TV expected{static_cast<std::int8_t>(speeds[0] - processings),
                      static_cast<std::int8_t>(speeds[1] - processings),
                      static_cast<std::int8_t>(speeds[2] - processings),
                      static_cast<std::int8_t>(speeds[3] - processings)};
    if (TV{cell.V1, cell.V2, cell.V3, cell.V4} != expected) {
        return ::testing::AssertionFailure()
               << "crystal " << n << "'s seed cell " << seed.x << ", " << seed.y
               << " was not processed " << int{processings} << " times";
    }
    return ::testing::AssertionSuccess();
}

TEST_P(SeedRecordsMatchTheReference, AfterEveryRunStartAndEveryStep) {
    const SeedRecordCase& scenario = GetParam();
    auto engine = freshState();
    HeadlessSurroundings engineOut(scenario.settings);
    HeadlessSurroundings referenceOut(scenario.settings);
    ReferenceModel model(referenceOut);
    ReferenceState* reference = &model.s;
    engine->random = Random(scenario.randomSeed);
    reference->random = Random(scenario.randomSeed);
    engine->update = scenario.update;
    reference->update = scenario.update;
    engine->shape = scenario.shape;
    reference->shape = scenario.shape;

    for (std::size_t run = 0; run < scenario.runs.size(); ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run + 1);
        SeedSteps seededIn(static_cast<std::size_t>(scenario.settings.crystalCount) + 1, 0);
        startRun(*engine, engineOut);
        model.WachsenButtonClick();
        ASSERT_EQ(reference->KNR, 1);
        seededIn[1] = 0;
        ASSERT_TRUE(recordsFitTheReference(*engine, *reference, seededIn));
        ASSERT_TRUE(seedJustPlaced(*engine, *reference, 1, 0));

        while (engineOut.timerEnabled && engine->SCHRITT < scenario.runs[run]) {
            const std::uint32_t seededBefore = reference->KNR;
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
        SeedRecordCase{"NextStepSpeed1Crystals200FullRun", {1, 200, 1}, 9, NEXT, {FULL}},
        // The column is drawn from the width, the row from the height.
        SeedRecordCase{
            "Wide300x40Periodic", {8, 600, 1}, 4, IN_PLACE, {FULL, 60}, {300, 40, Edges::Periodic}},
        SeedRecordCase{
            "Tall40x300NextStep", {8, 600, 1}, 4, NEXT, {FULL}, {40, 300, Edges::Closed}}),
    fixtures::caseName<SeedRecordCase>);

} // namespace
} // namespace kristall
