// Steps allocate no memory, nor do run starts once a run of the field's shape has taken it. Built
// into an executable of its own, with the test support's counting allocation functions in place
// of the global ones.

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

using Case = std::tuple<bool, UpdateRule, Edges>;

class NoAllocationInRuns : public ::testing::TestWithParam<Case> {};

// Also while the picture notes its painted pixels, as for a movie, under every update rule and
// with either edges.
TEST_P(NoAllocationInRuns, StepsAndLaterRunStartsAllocateNothing) {
    const auto [notingPainted, update, edges] = GetParam();
    const auto state = std::make_unique<SimulationState>();
    state->update = update;
    state->shape = FieldShape{GROESSE, GROESSE, edges};
    const auto surroundings = std::make_unique<HeadlessSurroundings>(Settings{10, 100, 1});
    surroundings->stepText.reserve(16);
    surroundings->picture().notePaintedPixels(notingPainted);
    // The first run start takes the memory the field's runs need.
    startRun(*state, *surroundings);

    const long before = allocationCount();
    for (int run = 0; run < 3; ++run) {
        while (surroundings->timerEnabled) {
            growthStep(*state, *surroundings);
        }
        if (run < 2) {
            startRun(*state, *surroundings);
        }
    }
    const long during = allocationCount() - before;

    EXPECT_EQ(during, 0);
    EXPECT_EQ(state->ANZAHL, CELL_COUNT);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const auto [notingPainted, update, edges] = info.param;
    return std::string(notingPainted ? "Noted" : "NotNoted") +
           (update == UpdateRule::InPlace ? "InPlace" : "NextStep") +
           (edges == Edges::Closed ? "Closed" : "Periodic");
}

INSTANTIATE_TEST_SUITE_P(PaintedPixels, NoAllocationInRuns,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(UpdateRule::InPlace,
                                                              UpdateRule::NextStep),
                                            ::testing::Values(Edges::Closed, Edges::Periodic)),
                         caseName);

TEST(NoAllocation, TheCounterSeesAnAllocation) {
    const long before = allocationCount();
    const auto probe = std::make_unique<int>(1);
    EXPECT_EQ(allocationCount() - before, 1);
}

} // namespace
} // namespace kristall
