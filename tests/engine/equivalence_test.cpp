// The engine against the literal reference: same cells, counters, picture, step text and timer
// after every run start and every step, over several runs on one random sequence, under either
// update rule.

#include "fixtures.h"
#include "reference_model.h"
#include "simulation/play.h"
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kristall {
namespace {

using fixtures::freshState;
using reference::ReferenceModel;

::testing::AssertionResult sameCells(const SimulationState& engine,
                                     const SimulationState& reference) {
    if (std::memcmp(&engine.KFELD, &reference.KFELD, sizeof(TKFELD)) == 0) {
        return ::testing::AssertionSuccess();
    }
    for (std::size_t x = 0; x < engine.KFELD.size(); ++x) {
        for (std::size_t y = 0; y < engine.KFELD[x].size(); ++y) {
            if (std::memcmp(&engine.KFELD[x][y], &reference.KFELD[x][y], sizeof(TFELD)) != 0) {
                return ::testing::AssertionFailure() << "first differing cell " << x << ", " << y;
            }
        }
    }
    return ::testing::AssertionFailure();
}

::testing::AssertionResult frontMirrorsNeu(const SimulationState& state) {
    std::int32_t onFront = 0;
    for (std::int32_t x = 0; x < GROESSE; ++x) {
        for (std::int32_t y = 0; y < GROESSE; ++y) {
            if (state.front.contains(x, y) != cellAt(state, x, y).NEU) {
                return ::testing::AssertionFailure() << "front index wrong at " << x << ", " << y;
            }
            onFront += cellAt(state, x, y).NEU ? 1 : 0;
        }
    }
    if (state.front.count() != onFront) {
        return ::testing::AssertionFailure()
               << "front count " << state.front.count() << " for " << onFront << " cells";
    }
    return ::testing::AssertionSuccess();
}

void expectSame(const SimulationState& engine, const HeadlessSurroundings& engineOut,
                const SimulationState& reference, const HeadlessSurroundings& referenceOut) {
    ASSERT_TRUE(sameCells(engine, reference));
    ASSERT_EQ(engine.VK, reference.VK);
    ASSERT_EQ(engine.KNR, reference.KNR);
    ASSERT_EQ(engine.KANZ, reference.KANZ);
    ASSERT_EQ(engine.PAUSE, reference.PAUSE);
    ASSERT_EQ(engine.SPEEDANZ, reference.SPEEDANZ);
    ASSERT_EQ(engine.ANZAHL, reference.ANZAHL);
    ASSERT_EQ(engine.ALLE, reference.ALLE);
    ASSERT_EQ(engine.SCHRITT, reference.SCHRITT);
    ASSERT_EQ(engine.update, reference.update);
    ASSERT_TRUE(engine.random == reference.random) << "the random sequences parted";
    ASSERT_TRUE(engineOut.picture() == referenceOut.picture()) << "the pictures differ";
    ASSERT_EQ(engineOut.stepText, referenceOut.stepText);
    ASSERT_EQ(engineOut.timerEnabled, referenceOut.timerEnabled);
}

struct EquivalenceCase {
    const char* name;
    Settings settings;
    // One entry per run, in one random sequence: the step after which the run is cut, as a
    // click during the run would, or NO_STEP_LIMIT to play it to its end.
    std::vector<std::int32_t> runs;
    // The engine's picture notes its painted pixels, as for a movie: the sweep then runs in its
    // noting form, which must grow the same crystals.
    bool notingPainted = false;
    // Both are set to it before the first run; the run start leaves it alone.
    UpdateRule update = UpdateRule::InPlace;
};

class EngineMatchesReference : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(EngineMatchesReference, AfterEveryRunStartAndEveryStep) {
    const EquivalenceCase& scenario = GetParam();
    auto engine = freshState();
    auto reference = freshState();
    HeadlessSurroundings engineOut(scenario.settings);
    HeadlessSurroundings referenceOut(scenario.settings);
    ReferenceModel model(*reference, referenceOut);
    engineOut.picture().notePaintedPixels(scenario.notingPainted);
    engine->update = scenario.update;
    reference->update = scenario.update;

    for (std::size_t run = 0; run < scenario.runs.size(); ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run + 1);
        startRun(*engine, engineOut);
        model.WachsenButtonClick();
        ASSERT_NO_FATAL_FAILURE(expectSame(*engine, engineOut, *reference, referenceOut));

        while (engineOut.timerEnabled && engine->SCHRITT < scenario.runs[run]) {
            growthStep(*engine, engineOut);
            model.KristallTimerTimer();
            SCOPED_TRACE(::testing::Message() << "step " << engine->SCHRITT);
            ASSERT_NO_FATAL_FAILURE(expectSame(*engine, engineOut, *reference, referenceOut));
        }
        ASSERT_TRUE(frontMirrorsNeu(*engine));
        ASSERT_LE(engine->SCHRITT, 998 * scenario.settings.speed);
        if (scenario.runs[run] == NO_STEP_LIMIT) {
            ASSERT_EQ(engine->ANZAHL, 250000);
        }
    }
}

constexpr std::int32_t FULL = NO_STEP_LIMIT;
constexpr UpdateRule NEXT = UpdateRule::NextStep;

INSTANTIATE_TEST_SUITE_P(
    Settings, EngineMatchesReference,
    ::testing::Values(
        EquivalenceCase{"Speed1Crystals1Pause1", {1, 1, 1}, {FULL, 100, FULL, 0, FULL}},
        EquivalenceCase{"Speed10Crystals100Pause1", {10, 100, 1}, {FULL, 57, FULL, 1, FULL}},
        EquivalenceCase{"Speed20Crystals200Pause20", {20, 200, 20}, {FULL, 250, FULL}},
        EquivalenceCase{"Speed1Crystals200Pause1", {1, 200, 1}, {FULL, 3, FULL, FULL}},
        EquivalenceCase{"Speed20Crystals1Pause1", {20, 1, 1}, {400, FULL}},
        EquivalenceCase{"Speed5Crystals30Pause7", {5, 30, 7}, {FULL, 12, FULL}},
        EquivalenceCase{
            "Speed10Crystals100Pause1NotingPaintedPixels", {10, 100, 1}, {FULL, 57, FULL}, true},
        EquivalenceCase{
            "Speed1Crystals1Pause1NotingPaintedPixels", {1, 1, 1}, {FULL, 100, FULL}, true},
        // Under the next-step rule, which no in-place run can tell apart from a wrong sweep.
        EquivalenceCase{"NextStepSpeed1Crystals1Pause1", {1, 1, 1}, {FULL, 100, FULL}, false, NEXT},
        EquivalenceCase{
            "NextStepSpeed10Crystals100Pause1", {10, 100, 1}, {FULL, 57, FULL}, false, NEXT},
        EquivalenceCase{"NextStepSpeed20Crystals200Pause20", {20, 200, 20}, {FULL}, false, NEXT},
        EquivalenceCase{
            "NextStepSpeed1Crystals200Pause1", {1, 200, 1}, {FULL, 3, FULL}, false, NEXT},
        EquivalenceCase{"NextStepSpeed20Crystals1Pause1", {20, 1, 1}, {400, 300}, false, NEXT},
        EquivalenceCase{"NextStepSpeed5Crystals30Pause7NotingPaintedPixels",
                        {5, 30, 7},
                        {FULL, 12, FULL},
                        true,
                        NEXT}),
    fixtures::caseName<EquivalenceCase>);

} // namespace
} // namespace kristall
