#pragma once

// The simulation's one random source.

#include <cstdint>
#include <random>

namespace kristall {

// MT19937 seeded with 0 unless told otherwise (std::mt19937's own default seed is 5489, so the
// seed is always given). A draw from n consumes exactly one 32-bit output u and returns the
// upper 32 bits of u * n: a whole number from 0 to n - 1, and not u % n.
class Random {
public:
    static constexpr std::uint32_t DEFAULT_SEED = 0;

    explicit Random(std::uint32_t seed = DEFAULT_SEED)
        : generator_(seed) {}

    // n must be at least 1; a draw from 1 returns 0 and still consumes an output.
    std::int32_t draw(std::int32_t n) {
        const std::uint64_t u = static_cast<std::uint32_t>(generator_());
        return static_cast<std::int32_t>((u * static_cast<std::uint32_t>(n)) >> 32);
    }

    // Two sources compare equal when they will give the same outputs from now on.
    bool operator==(const Random&) const = default;

private:
    std::mt19937 generator_;
};

} // namespace kristall
