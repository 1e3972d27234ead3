// Runs and steps allocate no memory. Built into an executable of its own, with the test support's
// counting allocation functions in place of the global ones.

#include "simulation/headless_surroundings.h"
#include "simulation/simulation.h"

#include "counted_allocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

using kristall::testing::allocationCount;

namespace kristall {
namespace {

class NoAllocationInRuns : public ::testing::TestWithParam<std::tuple<bool, UpdateRule>> {};

// Also while the picture notes its painted pixels, as for a movie, and under every update rule.
TEST_P(NoAllocationInRuns, RunStartsAndStepsAllocateNothing) {
    const auto [notingPainted, update] = GetParam();
    const auto state = std::make_unique<SimulationState>();
    state->update = update;
    const auto surroundings = std::make_unique<HeadlessSurroundings>(Settings{10, 100, 1});
    surroundings->stepText.reserve(16);
    surroundings->picture().notePaintedPixels(notingPainted);

    const long before = allocationCount();
    for (int run = 0; run < 2; ++run) {
        startRun(*state, *surroundings);
        while (surroundings->timerEnabled) {
            growthStep(*state, *surroundings);
        }
    }
    const long during = allocationCount() - before;

    EXPECT_EQ(during, 0);
    EXPECT_EQ(state->ANZAHL, 250000);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<bool, UpdateRule>>& info) {
    const auto [notingPainted, update] = info.param;
    return std::string(notingPainted ? "Noted" : "NotNoted") +
           (update == UpdateRule::InPlace ? "InPlace" : "NextStep");
}

INSTANTIATE_TEST_SUITE_P(PaintedPixels, NoAllocationInRuns,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(UpdateRule::InPlace,
                                                              UpdateRule::NextStep)),
                         caseName);

TEST(NoAllocation, TheCounterSeesAnAllocation) {
    const long before = allocationCount();
    const auto probe = std::make_unique<int>(1);
    EXPECT_EQ(allocationCount() - before, 1);
}

} // namespace
} // namespace kristall
