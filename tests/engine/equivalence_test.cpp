// The engine against the literal reference: same cells, counters, picture, step text and timer
// after every run start and every step, over several runs on one random sequence, under either
// update rule.

#include "fixtures.h"
#include "reference_model.h"
#include "simulation/play.h"
#include "simulation/run_length.h"
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kristall {
namespace {

using fixtures::freshState;
using reference::ReferenceModel;
using reference::ReferenceState;

void expectSame(const SimulationState& engine, const HeadlessSurroundings& engineOut,
                const ReferenceState& reference, const HeadlessSurroundings& referenceOut) {
    ASSERT_EQ(reference::differences(engine, reference), "");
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
    // The field of each run, the last one given holding for the runs after it.
    std::vector<FieldShape> shapes{DEFAULT_SHAPE};
    NucleationLaw nucleation = DEFAULT_NUCLEATION;
    std::int32_t attempts = 1;
    DelayLaw delays = DEFAULT_DELAYS;
};

class EngineMatchesReference : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(EngineMatchesReference, AfterEveryRunStartAndEveryStep) {
    const EquivalenceCase& scenario = GetParam();
    auto engine = freshState();
    HeadlessSurroundings engineOut(scenario.settings);
    HeadlessSurroundings referenceOut(scenario.settings);
    ReferenceModel model(referenceOut);
    ReferenceState& reference = model.s;
    engineOut.picture().notePaintedPixels(scenario.notingPainted);
    engine->update = scenario.update;
    reference.update = scenario.update;
    engine->nucleation = reference.nucleation = scenario.nucleation;
    engine->ATTEMPTS = reference.ATTEMPTS = scenario.attempts;
    engine->delays = reference.delays = scenario.delays;

    for (std::size_t run = 0; run < scenario.runs.size(); ++run) {
        const FieldShape shape = scenario.shapes[std::min(run, scenario.shapes.size() - 1)];
        SCOPED_TRACE(::testing::Message() << "run " << run + 1 << " on " << shape.width << " x "
                                          << shape.height << " " << edgesName(shape.edges));
        engine->shape = shape;
        reference.shape = shape;
        startRun(*engine, engineOut);
        model.WachsenButtonClick();
        ASSERT_NO_FATAL_FAILURE(expectSame(*engine, engineOut, reference, referenceOut));

        while (engineOut.timerEnabled && engine->SCHRITT < scenario.runs[run]) {
            growthStep(*engine, engineOut);
            model.KristallTimerTimer();
            SCOPED_TRACE(::testing::Message() << "step " << engine->SCHRITT);
            ASSERT_NO_FATAL_FAILURE(expectSame(*engine, engineOut, reference, referenceOut));
        }
        ASSERT_LE(engine->SCHRITT, longestRun(scenario.settings.speed, shape));
        if (scenario.runs[run] == NO_STEP_LIMIT) {
            ASSERT_EQ(engine->ANZAHL, shape.cells());
        }
    }
}

constexpr std::int32_t FULL = NO_STEP_LIMIT;
constexpr UpdateRule NEXT = UpdateRule::NextStep;
constexpr UpdateRule IN_PLACE = UpdateRule::InPlace;
constexpr Edges CLOSED = Edges::Closed;
constexpr Edges PERIODIC = Edges::Periodic;
constexpr NucleationLaw CONTINUOUS = NucleationLaw::Continuous;
constexpr NucleationLaw SATURATION = NucleationLaw::Saturation;
constexpr DelayLaw PER_DIRECTION = DelayLaw::PerDirection;
constexpr DelayLaw PER_CRYSTAL = DelayLaw::PerCrystal;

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
                        NEXT},
        // Fields of other shapes: wide and tall ones show swapped axes, a line of cells has
        // neighbours on two sides only (on a periodic line a cell is its own neighbour across the
        // wrap), and a periodic field grows across its edges. One state plays fields of several
        // shapes in turn, growing and shrinking its memory.
        EquivalenceCase{
            "Wide37x11", {3, 20, 2}, {FULL, 9, FULL}, false, IN_PLACE, {{37, 11, CLOSED}}},
        EquivalenceCase{
            "Tall11x37NextStep", {3, 20, 2}, {FULL, FULL}, false, NEXT, {{11, 37, CLOSED}}},
        EquivalenceCase{
            "Periodic64x48", {4, 30, 3}, {FULL, 17, FULL}, false, IN_PLACE, {{64, 48, PERIODIC}}},
        EquivalenceCase{"Periodic48x64NextStepNoting",
                        {4, 30, 3},
                        {FULL, FULL},
                        true,
                        NEXT,
                        {{48, 64, PERIODIC}}},
        EquivalenceCase{
            "PeriodicSpeed1", {1, 5, 4}, {FULL, FULL}, false, IN_PLACE, {{33, 65, PERIODIC}}},
        EquivalenceCase{
            "PeriodicSpeed1NextStep", {1, 5, 4}, {FULL, FULL}, false, NEXT, {{65, 33, PERIODIC}}},
        EquivalenceCase{"Lines",
                        {2, 6, 1},
                        {FULL, FULL, FULL, FULL, FULL, FULL},
                        false,
                        IN_PLACE,
                        {{1, 90, CLOSED},
                         {90, 1, CLOSED},
                         {1, 90, PERIODIC},
                         {90, 1, PERIODIC},
                         {1, 1, CLOSED},
                         {1, 1, PERIODIC}}},
        EquivalenceCase{"LinesNextStep",
                        {2, 6, 1},
                        {FULL, FULL, FULL, FULL},
                        false,
                        NEXT,
                        {{1, 90, PERIODIC}, {90, 1, PERIODIC}, {2, 70, PERIODIC}, {70, 2, CLOSED}}},
        // More crystals than one byte counts: numbers above 255 must not wrap.
        EquivalenceCase{
            "FourHundredCrystals", {20, 400, 1}, {FULL}, false, NEXT, {{200, 150, PERIODIC}}},
        EquivalenceCase{"ShapesInTurn",
                        {6, 40, 1},
                        {FULL, 20, FULL, FULL, FULL},
                        true,
                        IN_PLACE,
                        {{70, 40, PERIODIC},
                         {500, 500, CLOSED},
                         {3, 200, CLOSED},
                         {129, 65, PERIODIC},
                         {500, 500, CLOSED}}},
        // The laws of nucleation and delays: many tries at each moment, all seeds at the run
        // start (lost tries included), one delay for all four directions, and the crystals
        // setting cutting the tries short.
        EquivalenceCase{"ContinuousFiveAttempts",
                        {6, 400, 3},
                        {FULL, 30, FULL},
                        false,
                        NEXT,
                        {{120, 90, PERIODIC}},
                        CONTINUOUS,
                        5},
        EquivalenceCase{"ContinuousAttemptsBeyondTheCrystals",
                        {6, 7, 2},
                        {FULL, FULL},
                        false,
                        IN_PLACE,
                        {{60, 50, CLOSED}},
                        CONTINUOUS,
                        3},
        EquivalenceCase{"SaturationManyLostTries",
                        {1, 2000, 1},
                        {FULL, FULL},
                        false,
                        NEXT,
                        {{50, 40, PERIODIC}},
                        SATURATION},
        EquivalenceCase{"SaturationPerCrystalDelays",
                        {9, 300, 7},
                        {FULL, 12, FULL},
                        true,
                        IN_PLACE,
                        {{200, 150, CLOSED}},
                        SATURATION,
                        1,
                        PER_CRYSTAL},
        EquivalenceCase{"PerCrystalDelaysContinuous",
                        {20, 100, 1},
                        {FULL},
                        false,
                        NEXT,
                        {DEFAULT_SHAPE},
                        CONTINUOUS,
                        1,
                        PER_CRYSTAL}),
    fixtures::caseName<EquivalenceCase>);

} // namespace
} // namespace kristall
