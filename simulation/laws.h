#pragma once

// The laws of nucleation and of a crystal's growth delays, and the words that name them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kristall {

// Continuous: at the run start and at every PAUSE-th step up to ATTEMPTS seeds are tried, one
// after another, each only while fewer than KANZ crystals are placed; the window's law, one
// attempt a moment. Saturation: at the run start exactly KANZ seeds are tried, one after another;
// a try that lands on a taken cell is lost, and no seed is tried afterwards.
enum class NucleationLaw : std::uint8_t { Continuous, Saturation };
inline constexpr std::array<std::string_view, 2> NUCLEATION_NAMES{"continuous", "saturation"};
inline constexpr NucleationLaw DEFAULT_NUCLEATION = NucleationLaw::Continuous;

// PerDirection: a seed draws four delays, up, right, down, left; the window's law. PerCrystal:
// it draws one and gives it to all four directions.
enum class DelayLaw : std::uint8_t { PerDirection, PerCrystal };
inline constexpr std::array<std::string_view, 2> DELAY_NAMES{"per-direction", "per-crystal"};
inline constexpr DelayLaw DEFAULT_DELAYS = DelayLaw::PerDirection;

// The tries at one moment of continuous nucleation: from 1 (the window's) to this.
inline constexpr std::int32_t MAX_ATTEMPTS = 1'000'000;

// The value whose name, in a table of names listed in the order of the values, is name exactly
// (case matters), or none.
template <class Value, std::size_t N>
constexpr std::optional<Value> valueNamed(const std::array<std::string_view, N>& names,
                                          std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            return static_cast<Value>(i);
        }
    }
    return std::nullopt;
}

} // namespace kristall
