// Runs and steps allocate no memory. This file replaces the global allocation functions to count
// calls, so it is built into an executable of its own.

#include "simulation/headless_surroundings.h"
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <tuple>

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

    const long before = allocations.load();
    for (int run = 0; run < 2; ++run) {
        startRun(*state, *surroundings);
        while (surroundings->timerEnabled) {
            growthStep(*state, *surroundings);
        }
    }
    const long during = allocations.load() - before;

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
    const long before = allocations.load();
    const auto probe = std::make_unique<int>(1);
    EXPECT_EQ(allocations.load() - before, 1);
}

} // namespace
} // namespace kristall
