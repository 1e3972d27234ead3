// Kolmogorov's exact curve: the torus balls it is made of, where it holds, and the engine's mean
// curves over hundreds of runs against it, within a few standard errors where its grains grow as
// the curve assumes and far from it where they do not.

#include "report/kolmogorov_curve.h"
#include "report/moments.h"
#include "report/torus_balls.h"
#include "simulation/play.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace kristall::report {
namespace {

// The cells of a width × height torus within L1 distance radius of cell (0, 0), one by one.
std::int64_t countedBall(std::int64_t width, std::int64_t height, std::int64_t radius) {
    std::int64_t count = 0;
    for (std::int64_t x = 0; x < width; ++x) {
        for (std::int64_t y = 0; y < height; ++y) {
            count += std::min(x, width - x) + std::min(y, height - y) <= radius ? 1 : 0;
        }
    }
    return count;
}

TEST(TorusBalls, CountTheCellsWithinEachDistanceOnEveryShape) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> shapes{
        {1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 7}, {2, 9}, {3, 5}, {4, 4}, {64, 48}, {17, 100}};
    for (const auto& [width, height] : shapes) {
        const TorusBalls balls(width, height);
        for (std::int64_t radius = 0; radius <= width + height; ++radius) {
            EXPECT_EQ(balls.cellsWithin(radius), countedBall(width, height, radius))
                << width << "x" << height << " radius " << radius;
        }
    }
    // By hand: a 2 × 2 torus has one cell at distance 0, two at 1 (one across, one down; the
    // wrap is the same neighbour) and one at 2.
    const TorusBalls square(2, 2);
    EXPECT_EQ(square.cellsWithin(0), 1);
    EXPECT_EQ(square.cellsWithin(1), 3);
    EXPECT_EQ(square.cellsWithin(2), 4);
    EXPECT_EQ(TorusBalls(100, 100).cellsWithin(3), 25) << "a full diamond, 2r² + 2r + 1";
}

Setting periodicNextStep(std::int64_t crystals, std::int64_t pause, NucleationLaw law,
                         std::int64_t attempts, tables::FieldShape field) {
    Setting setting;
    setting.speed = 1;
    setting.crystals = crystals;
    setting.pause = pause;
    setting.update = static_cast<std::int64_t>(UpdateRule::NextStep);
    setting.field = field;
    setting.nucleation = static_cast<std::int64_t>(law);
    setting.attempts = attempts;
    return setting;
}

constexpr tables::FieldShape SMALL_TORUS{3, 3, tables::PERIODIC_EDGES};

// The curve in small cases worked by hand, and the steps where it holds.
TEST(KolmogorovCurve, HoldsWhereNoTryCanHaveBeenCutAndMatchesHandWorkedValues) {
    // Saturation, two tries on a 3 × 3 torus: a cell is missed by one with chance 8/9 at step
    // 0, 4/9 at step 1 (the ball of 5 cells), 0 from step 2 on (all 9 cells).
    const std::vector<std::optional<double>> saturated =
        kolmogorovFractions(periodicNextStep(2, 1, NucleationLaw::Saturation, 1, SMALL_TORUS), 4);
    const std::vector<double> saturatedByHand{1 - 64.0 / 81, 1 - 16.0 / 81, 1, 1};
    for (std::size_t t = 0; t < saturatedByHand.size(); ++t) {
        ASSERT_TRUE(saturated[t].has_value());
        EXPECT_NEAR(*saturated[t], saturatedByHand[t], 1e-15) << "step " << t;
    }
    // Continuous, pause 2, 3 attempts, 10 crystals on a 100 × 100 torus: tries at steps 0, 2, 4
    // make 9 <= 10; the tries of step 6 would make 12, so the curve ends at step 5.
    const tables::FieldShape large{100, 100, tables::PERIODIC_EDGES};
    const std::vector<std::optional<double>> continuous =
        kolmogorovFractions(periodicNextStep(10, 2, NucleationLaw::Continuous, 3, large), 8);
    const auto ball = [](double r) { return 2 * r * r + 2 * r + 1; };
    // Step 4: three tries reaching 4 (run start), three reaching 3 (step 2), three reaching 1.
    const double missedAt4 = std::pow(1 - ball(4) / 1e4, 3) * std::pow(1 - ball(3) / 1e4, 3) *
                             std::pow(1 - ball(1) / 1e4, 3);
    ASSERT_TRUE(continuous[4].has_value());
    EXPECT_NEAR(*continuous[4], 1 - missedAt4, 1e-13);
    for (std::size_t t = 0; t < continuous.size(); ++t) {
        EXPECT_EQ(continuous[t].has_value(), t <= 5) << "step " << t;
    }
    // Only periodic fields, the next-step rule and speed 1.
    Setting closed = periodicNextStep(2, 1, NucleationLaw::Saturation, 1, SMALL_TORUS);
    closed.field.edges = tables::CLOSED_EDGES;
    Setting inPlace = periodicNextStep(2, 1, NucleationLaw::Saturation, 1, SMALL_TORUS);
    inPlace.update = static_cast<std::int64_t>(UpdateRule::InPlace);
    Setting delayed = periodicNextStep(2, 1, NucleationLaw::Saturation, 1, SMALL_TORUS);
    delayed.speed = 2;
    for (const Setting& other : {closed, inPlace, delayed}) {
        EXPECT_FALSE(kolmogorovApplies(other));
        for (const std::optional<double>& fraction : kolmogorovFractions(other, 3)) {
            EXPECT_FALSE(fraction.has_value());
        }
    }
}

// The engine's mean curve of runs played one after another on one state.
struct PlayedCurve : RunObserver {
    std::vector<Moments> byStep;
    std::vector<double> runFractions;

    void afterStep(const SimulationState& state) override {
        runFractions.push_back(static_cast<double>(state.ANZAHL) / static_cast<double>(state.ALLE));
    }
    void runEnded(const SimulationState&, const RunResult&) override {
        if (byStep.size() < runFractions.size()) {
            byStep.resize(runFractions.size());
        }
        // A run that ended stays full at the steps of longer runs.
        for (std::size_t t = 0; t < byStep.size(); ++t) {
            byStep[t].add(t < runFractions.size() ? runFractions[t] : 1.0);
        }
        runFractions.clear();
    }
};

// A played setting: the engine's laws and field, and how many runs.
struct Played {
    UpdateRule update;
    Edges edges;
};

constexpr int RUNS = 1000;
constexpr std::int32_t WIDTH = 64;
constexpr std::int32_t HEIGHT = 48;
// The runs of the curve's own settings stay within this many standard errors of it at every
// compared step; the settings it does not hold for leave it by more than DEPARTED somewhere.
constexpr double WITHIN = 4.5;
constexpr double DEPARTED = 6.0;

GrowthCurve play(const Setting& setting, Played played) {
    auto state = fixtures::freshState();
    state->shape = FieldShape{WIDTH, HEIGHT, played.edges};
    state->update = played.update;
    state->nucleation = static_cast<NucleationLaw>(setting.nucleation);
    state->ATTEMPTS = static_cast<std::int32_t>(setting.attempts);
    HeadlessSurroundings surroundings(Settings{static_cast<int>(setting.speed),
                                               static_cast<int>(setting.crystals),
                                               static_cast<int>(setting.pause)});
    PlayedCurve observer;
    for (int run = 0; run < RUNS; ++run) {
        const RunResult result = playRun(*state, surroundings, NO_STEP_LIMIT, &observer);
        EXPECT_TRUE(result.finished);
    }
    GrowthCurve curve;
    curve.setting = setting;
    curve.runs = RUNS;
    for (const Moments& step : observer.byStep) {
        curve.mean.push_back(*step.mean());
        curve.sd.push_back(step.sampleSd().value_or(0.0));
    }
    return curve;
}

// Saturation with 40 crystals; continuous with 3 tries every second step and crystals enough
// never to be reached before the field is full.
const std::vector<Setting>& lawsPlayed() {
    static const std::vector<Setting> settings{
        periodicNextStep(40, 1, NucleationLaw::Saturation, 1,
                         {WIDTH, HEIGHT, tables::PERIODIC_EDGES}),
        periodicNextStep(1000, 2, NucleationLaw::Continuous, 3,
                         {WIDTH, HEIGHT, tables::PERIODIC_EDGES}),
    };
    return settings;
}

// The compared steps of curve: where the exact curve holds and lies between 1 % and 99 %.
std::size_t comparedSteps(const GrowthCurve& curve,
                          const std::vector<std::optional<double>>& exact) {
    std::size_t count = 0;
    for (std::size_t t = 0; t < curve.mean.size(); ++t) {
        count += exact[t] && *exact[t] >= KOLMOGOROV_LOWEST_FRACTION &&
                         *exact[t] <= KOLMOGOROV_HIGHEST_FRACTION
                     ? 1U
                     : 0U;
    }
    return count;
}

TEST(KolmogorovCurve, TheEngineFollowsItOnPeriodicFieldsUnderTheNextStepRule) {
    for (const Setting& setting : lawsPlayed()) {
        const GrowthCurve curve = play(setting, {UpdateRule::NextStep, Edges::Periodic});
        const std::vector<std::optional<double>> exact =
            kolmogorovFractions(setting, curve.mean.size());
        ASSERT_GE(comparedSteps(curve, exact), 5U) << "the curve is compared at several steps";
        // The tries never reach the crystals before the field is full, so the curve holds to
        // the end.
        ASSERT_TRUE(exact.back().has_value());
        const std::optional<double> departure = kolmogorovLargestDeparture(curve, exact);
        ASSERT_TRUE(departure.has_value());
        EXPECT_LT(*departure, WITHIN) << "nucleation " << setting.nucleation;
    }
}

TEST(KolmogorovCurve, ClosedEdgesAndTheInPlaceRuleDepartFromIt) {
    for (const Setting& setting : lawsPlayed()) {
        for (const Played played : {Played{UpdateRule::NextStep, Edges::Closed},
                                    Played{UpdateRule::InPlace, Edges::Periodic}}) {
            const GrowthCurve curve = play(setting, played);
            const std::optional<double> departure =
                kolmogorovLargestDeparture(curve, kolmogorovFractions(setting, curve.mean.size()));
            ASSERT_TRUE(departure.has_value());
            EXPECT_GT(*departure, DEPARTED)
                << "nucleation " << setting.nucleation << " update "
                << static_cast<int>(played.update) << " edges " << static_cast<int>(played.edges);
        }
    }
}

} // namespace
} // namespace kristall::report
