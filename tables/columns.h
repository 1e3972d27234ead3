#pragma once

// What a table's column holds, how its cells are written and read, and which forms of its table
// hold it.

#include "tables/field_limits.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kristall::tables {

enum class CellType : std::uint8_t {
    Whole,       // decimal digits with an optional '-'
    Real,        // a finite real number, written as printf's %.6g in the C locale
    RealOrEmpty, // the same, or nothing where the value does not exist
    Word,        // one of a fixed list of words; its value is the word's place in the list
};

// Columns that only some forms of a table hold.
enum class Presence : std::uint8_t {
    Always,
    UpdateRule, // only in the tables of a command that names the update rule
    Topology,   // only in crystals tables written since the grains' neighbours are measured
    Size,       // only in the tables of a command that names the field's width and height
    Edges,      // only in the tables of a command that names the field's edges
    Nucleation, // only in the tables of a command that names the law of nucleation
    Attempts,   // only in the tables of a command that names the tries a moment
    Delays,     // only in the tables of a command that names the law of the delays
};

struct ColumnRule {
    std::string_view name;
    CellType type = CellType::Whole;
    std::int64_t minimum = 0; // both ends included; for real numbers too
    std::int64_t maximum = 0; // where fieldLimit names one, the default field's
    bool bounded = true;      // false: any finite real number
    Presence presence = Presence::Always;
    std::span<const std::string_view> words{}; // the words of a Word column
    bool truth = false;                        // a Whole column of 0 and 1 that says yes or no
    // Whether the maximum is the row's field's, and which; None: maximum, in every field.
    FieldLimit fieldLimit = FieldLimit::None;
    // The value a row holds in the column when its table's form lacks the column.
    std::int64_t absentValue = 0;
};

// The largest value of the column in a row of field.
constexpr std::int64_t maximumIn(const ColumnRule& rule, const FieldShape& field) {
    return rule.fieldLimit == FieldLimit::None ? rule.maximum
                                               : fieldMaximum(rule.fieldLimit, field);
}

constexpr ColumnRule wholeColumn(std::string_view name, std::int64_t minimum, std::int64_t maximum,
                                 Presence presence = Presence::Always) {
    return {name, CellType::Whole, minimum, maximum, true, presence, {}};
}

// A whole number from minimum to the largest that limit gives in the row's field.
constexpr ColumnRule wholeColumn(std::string_view name, std::int64_t minimum, FieldLimit limit,
                                 Presence presence = Presence::Always) {
    ColumnRule rule = wholeColumn(name, minimum, fieldMaximum(limit, DEFAULT_FIELD), presence);
    rule.fieldLimit = limit;
    return rule;
}

// A whole number that a row of a table without the column holds as absentValue.
constexpr ColumnRule optionalWholeColumn(std::string_view name, std::int64_t minimum,
                                         std::int64_t maximum, Presence presence,
                                         std::int64_t absentValue) {
    ColumnRule rule = wholeColumn(name, minimum, maximum, presence);
    rule.absentValue = absentValue;
    return rule;
}

// 1 for yes, 0 for no.
constexpr ColumnRule truthColumn(std::string_view name) {
    return {name, CellType::Whole, 0, 1, true, Presence::Always, {}, true};
}

constexpr ColumnRule realColumn(std::string_view name, std::int64_t minimum, std::int64_t maximum) {
    return {name, CellType::Real, minimum, maximum, true, Presence::Always, {}};
}

// A real number from minimum to the largest that limit gives in the row's field.
constexpr ColumnRule realColumn(std::string_view name, std::int64_t minimum, FieldLimit limit) {
    ColumnRule rule = realColumn(name, minimum, fieldMaximum(limit, DEFAULT_FIELD));
    rule.fieldLimit = limit;
    return rule;
}

// Any finite real number, or nothing.
constexpr ColumnRule realOrEmptyColumn(std::string_view name) {
    return {name, CellType::RealOrEmpty, 0, 0, false, Presence::Always, {}};
}

constexpr ColumnRule wordColumn(std::string_view name, std::span<const std::string_view> words,
                                Presence presence) {
    return {name, CellType::Word, 0,    static_cast<std::int64_t>(words.size()) - 1,
            true, presence,       words};
}

// Which of the optional columns a table holds. The tables written today hold the topology
// columns; the update rule's, the size's, the edges', the nucleation's, the attempts' and the
// delays' columns only when the command names them.
struct TableForm {
    bool updateRule = false;
    bool topology = true;
    bool size = false;
    bool edges = false;
    bool nucleation = false;
    bool attempts = false;
    bool delays = false;

    constexpr bool holds(Presence presence) const {
        switch (presence) {
        case Presence::UpdateRule:
            return updateRule;
        case Presence::Topology:
            return topology;
        case Presence::Size:
            return size;
        case Presence::Edges:
            return edges;
        case Presence::Nucleation:
            return nucleation;
        case Presence::Attempts:
            return attempts;
        case Presence::Delays:
            return delays;
        case Presence::Always:
            break;
        }
        return true;
    }

    friend constexpr bool operator==(const TableForm&, const TableForm&) = default;
};

} // namespace kristall::tables
