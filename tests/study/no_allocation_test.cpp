// Measuring a run's end allocates no memory once a run as large was measured: the topology alone,
// with the extents in one pass, and reading its pairs. Built into an executable of its own, with
// the test support's counting allocation functions in place of the global ones.

#include "simulation/play.h"
#include "study/run_statistics.h"
#include "study/topology.h"

#include "counted_allocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using kristall::testing::allocationCount;

namespace kristall::study {
namespace {

TEST(MeasuringWithoutAllocation, MeasuringRunEndsAndReadingTheirPairsAllocatesNothing) {
    const auto state = std::make_unique<SimulationState>();
    const auto surroundings = std::make_unique<HeadlessSurroundings>(Settings{10, 100, 1});
    surroundings->stepText.reserve(16);
    const auto topology = std::make_unique<CrystalTopology>();
    const auto extents = std::make_unique<CrystalExtents>();
    // The first finished run and its measures take the memory.
    playRun(*state, *surroundings);
    topology->measure(*state);
    measureCrystals(*state, *extents, *topology);

    std::int64_t edges = 0;
    const long before = allocationCount();
    // The next finished run, then one cut short on the same field.
    for (const std::int32_t stepLimit : {NO_STEP_LIMIT, std::int32_t{50}}) {
        playRun(*state, *surroundings, stepLimit);
        topology->measure(*state);
        measureCrystals(*state, *extents, *topology);
        for (const CrystalPair pair : topology->pairs()) {
            edges += pair.edges;
        }
    }
    const long during = allocationCount() - before;

    EXPECT_EQ(during, 0);
    EXPECT_GT(edges, 0);
}

TEST(MeasuringWithoutAllocation, TheCounterSeesAnAllocation) {
    const long before = allocationCount();
    const auto probe = std::make_unique<int>(1);
    EXPECT_EQ(allocationCount() - before, 1);
}

} // namespace
} // namespace kristall::study
