#include "simulation/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace kristall {
namespace {

// The first outputs of MT19937 from seed 0, and what the first run of a process draws from them.
struct DrawCase {
    const char* purpose;
    std::uint32_t output; // the generator's output consumed by this draw
    std::int32_t n;
    std::int32_t expected; // output * n / 2^32, rounded down
};

constexpr DrawCase FIRST_RUN_DRAWS[] = {
    {"column of crystal 1", 2357136044U, 500, 274},
    {"row of crystal 1", 2546248239U, 500, 296},
    {"speed up", 3071714933U, 10, 7},
    {"speed right", 3626093760U, 10, 8},
    {"speed down", 2588848963U, 10, 6},
    {"speed left", 3684848379U, 10, 8},
    {"grey level minus 25", 2340255427U, 200, 108},
};

TEST(Random, FirstDrawsOfAFreshSourceScaleSeedZeroOutputsFromTheTop) {
    std::mt19937 seedZero(0);
    Random random;
    for (const DrawCase& draw : FIRST_RUN_DRAWS) {
        SCOPED_TRACE(draw.purpose);
        ASSERT_EQ(seedZero(), draw.output) << "the source is MT19937 seeded with 0";
        EXPECT_EQ(random.draw(draw.n), draw.expected);
    }
}

TEST(Random, ScalesAndDoesNotTakeTheRemainder) {
    Random random;
    // The first output is 2357136044: scaled to 500 it gives 274, its remainder by 500 is 44.
    EXPECT_EQ(random.draw(500), 274);
}

TEST(Random, IsNotTheLibraryDefaultSeed) {
    std::mt19937 librarySeed; // 5489
    Random random;
    EXPECT_NE(random.draw(500),
              static_cast<std::int32_t>((std::uint64_t{librarySeed()} * 500) >> 32));
}

TEST(Random, EveryDrawConsumesExactlyOneOutputEvenFromOne) {
    Random drawsFromOne;
    Random drawsFrom500;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(drawsFromOne.draw(1), 0);
        drawsFrom500.draw(500);
        EXPECT_EQ(drawsFromOne, drawsFrom500) << "after draw " << i + 1;
    }
}

TEST(Random, DrawsStayWithinZeroToNMinusOne) {
    Random random;
    for (std::int32_t n : {1, 2, 10, 19, 20, 200, 500}) {
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t value = random.draw(n);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
        }
    }
}

TEST(Random, AnotherSeedGivesAnotherReproducibleSequence) {
    Random first(12345);
    Random second(12345);
    Random window;
    EXPECT_EQ(first, second);
    EXPECT_NE(first, window);
    EXPECT_EQ(first.draw(500), second.draw(500));
}

} // namespace
} // namespace kristall
