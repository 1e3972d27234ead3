// Measuring a run's end allocates no memory: the topology alone, with the extents in one pass,
// and reading its pairs. This file replaces the global allocation functions to count calls, so
// it is built into an executable of its own.

#include "simulation/play.h"
#include "study/run_statistics.h"
#include "study/topology.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<long> allocations{0};

void* countedAllocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace kristall::study {
namespace {

TEST(MeasuringWithoutAllocation, MeasuringRunEndsAndReadingTheirPairsAllocatesNothing) {
    const auto state = std::make_unique<SimulationState>();
    const auto surroundings = std::make_unique<HeadlessSurroundings>(Settings{10, 100, 1});
    surroundings->stepText.reserve(16);
    const auto topology = std::make_unique<CrystalTopology>();
    const auto extents = std::make_unique<CrystalExtents>();

    std::int64_t edges = 0;
    const long before = allocations.load();
    // A finished run, then one cut short on the same field.
    for (const std::int32_t stepLimit : {NO_STEP_LIMIT, std::int32_t{50}}) {
        playRun(*state, *surroundings, stepLimit);
        topology->measure(*state);
        measureCrystals(*state, *extents, *topology);
        for (const CrystalPair pair : topology->pairs()) {
            edges += pair.edges;
        }
    }
    const long during = allocations.load() - before;

    EXPECT_EQ(during, 0);
    EXPECT_GT(edges, 0);
}

TEST(MeasuringWithoutAllocation, TheCounterSeesAnAllocation) {
    const long before = allocations.load();
    const auto probe = std::make_unique<int>(1);
    EXPECT_EQ(allocations.load() - before, 1);
}

} // namespace
} // namespace kristall::study
