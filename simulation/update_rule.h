#pragma once

// The rules by which a growth step treats the cells it claims, and the one table of their names.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kristall {

// InPlace: the field is updated in place while it is swept, so a cell claimed ahead of the
// sweep (below or to the right of the claiming cell) is processed in the same sweep; this is the
// window's rule. NextStep: a claimed cell is crystallised at once, so a later claim of it in the
// same sweep fails, but it is first processed in the next step, wherever it lies. Everything
// else (seeding, the order of the sweep and of the four directions, full delays for a claimed
// cell, a seed processed in the step it is placed) is the same under both.
enum class UpdateRule : std::uint8_t { InPlace, NextStep };

inline constexpr UpdateRule DEFAULT_UPDATE_RULE = UpdateRule::InPlace;

struct NamedUpdateRule {
    UpdateRule rule;
    std::string_view name;
};

// Every rule with its name, as a command line writes it; entry i is the rule whose value is i.
inline constexpr std::array UPDATE_RULES{
    NamedUpdateRule{UpdateRule::InPlace, "in-place"},
    NamedUpdateRule{UpdateRule::NextStep, "next-step"},
};
inline constexpr std::size_t UPDATE_RULE_COUNT = UPDATE_RULES.size();

static_assert(
    [] {
        for (std::size_t i = 0; i < UPDATE_RULE_COUNT; ++i) {
            if (static_cast<std::size_t>(UPDATE_RULES[i].rule) != i) {
                return false;
            }
        }
        return true;
    }(),
    "UPDATE_RULES lists the rules in the order of their values");

// The names alone, in the same order: the words a table's column of the rule holds.
inline constexpr std::array<std::string_view, UPDATE_RULE_COUNT> UPDATE_RULE_NAMES = [] {
    std::array<std::string_view, UPDATE_RULE_COUNT> names{};
    for (std::size_t i = 0; i < UPDATE_RULE_COUNT; ++i) {
        names[i] = UPDATE_RULES[i].name;
    }
    return names;
}();

constexpr std::string_view updateRuleName(UpdateRule rule) {
    return UPDATE_RULES[static_cast<std::size_t>(rule)].name;
}

// The rule of that exact name (case matters), or none.
constexpr std::optional<UpdateRule> updateRuleNamed(std::string_view name) {
    for (const NamedUpdateRule& named : UPDATE_RULES) {
        if (named.name == name) {
            return named.rule;
        }
    }
    return std::nullopt;
}

// Each rule's name leads back to it.
static_assert(
    [] {
        for (const NamedUpdateRule& named : UPDATE_RULES) {
            if (updateRuleNamed(named.name) != named.rule ||
                updateRuleName(named.rule) != named.name) {
                return false;
            }
        }
        return true;
    }(),
    "an update rule's name does not lead back to it");

} // namespace kristall
