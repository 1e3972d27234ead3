#pragma once

// The two rules by which a step's sweep updates the field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kristall {

enum class UpdateRule : std::uint8_t {
    InPlace,  // a cell claimed ahead of the sweep is processed in the same sweep
    NextStep, // a cell claimed during a sweep joins the front for the next step
};

inline constexpr std::size_t UPDATE_RULE_COUNT = 2;

// The rules' names, in the order of the enumeration.
inline constexpr std::array<std::string_view, UPDATE_RULE_COUNT> UPDATE_RULE_NAMES{"in-place",
                                                                                   "next-step"};

constexpr std::string_view updateRuleName(UpdateRule rule) {
    return UPDATE_RULE_NAMES[static_cast<std::size_t>(rule)];
}

constexpr std::optional<UpdateRule> updateRuleNamed(std::string_view name) {
    for (std::size_t i = 0; i < UPDATE_RULE_COUNT; ++i) {
        if (UPDATE_RULE_NAMES[i] == name) {
            return static_cast<UpdateRule>(i);
        }
    }
    return std::nullopt;
}

} // namespace kristall
