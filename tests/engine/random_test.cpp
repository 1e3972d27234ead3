#include "simulation/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kristall {
namespace {

// What the first run of a process draws. Each draw scales the next output u of MT19937 seeded
// with 0 as u * n / 2^32, rounded down; the remainder u % n, a library's default seed (5489) or a
// draw that skips outputs would each give other values.
struct DrawCase {
    const char* purpose;
    std::int32_t n;
    std::int32_t expected;
    std::int32_t remainder; // what u % n would give instead
};

constexpr DrawCase FIRST_RUN_DRAWS[] = {
    {"column of crystal 1", 500, 274, 44},
    {"row of crystal 1", 500, 296, 239},
    {"speed up", 10, 7, 3},
    {"speed right", 10, 8, 0},
    {"speed down", 10, 6, 3},
    {"speed left", 10, 8, 9},
    {"grey level minus 25", 200, 108, 27},
};

TEST(Random, FirstDrawsOfAFreshSourceScaleSeedZeroOutputsFromTheTop) {
    Random random;
    for (const DrawCase& draw : FIRST_RUN_DRAWS) {
        SCOPED_TRACE(draw.purpose);
        const std::int32_t value = random.draw(draw.n);
        EXPECT_EQ(value, draw.expected);
        EXPECT_NE(value, draw.remainder);
    }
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
