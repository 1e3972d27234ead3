#pragma once

// One row of a table as the report reads it: its values by column, its key, and its text as read.

#include "tables/table_row.h"

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kristall::report {

using tables::TableKind;

// A choice of the settings a field is played with: speed, crystals, pause, the update rule (0, in
// place, where a table does not name it), the field's width, height and edges (500 × 500,
// closed, where a table does not name them), the nucleation law, the attempts a moment and the
// delay law (continuous, 1 and per direction where a table does not name them). Ordered as the
// tables' rows are.
struct Setting {
    std::int64_t speed = 0;
    std::int64_t crystals = 0;
    std::int64_t pause = 0;
    std::int64_t update = 0;
    tables::FieldShape field{};
    std::int64_t nucleation = 0;
    std::int64_t attempts = 1;
    std::int64_t delays = 0;

    friend auto operator<=>(const Setting&, const Setting&) = default;
    friend bool operator==(const Setting&, const Setting&) = default;
};

// The parts of a setting beyond speed, crystals and pause that the tables name: those that
// name none are tables of the in-place rule on 500 × 500 closed fields, seeded continuously with
// one try a moment and a delay per direction.
struct NamedColumns {
    bool updateRule = false;
    bool size = false; // width and height
    bool edges = false;
    bool nucleation = false;
    bool attempts = false;
    bool delays = false;

    static NamedColumns of(tables::TableForm form) {
        return {form.updateRule, form.size,     form.edges,
                form.nucleation, form.attempts, form.delays};
    }
    // Those named by either.
    NamedColumns operator|(NamedColumns other) const {
        return {updateRule || other.updateRule, size || other.size,         edges || other.edges,
                nucleation || other.nucleation, attempts || other.attempts, delays || other.delays};
    }
    // form with the key's optional columns of these.
    tables::TableForm in(tables::TableForm form) const {
        form.updateRule = updateRule;
        form.size = size;
        form.edges = edges;
        form.nucleation = nucleation;
        form.attempts = attempts;
        form.delays = delays;
        return form;
    }

    friend bool operator==(const NamedColumns&, const NamedColumns&) = default;
};

// The columns that order a table's rows: the run's, then a step, a crystal, or a crystal and its
// neighbour for the longer tables (0 where a table has fewer key columns).
struct RowKey {
    std::array<std::int64_t, tables::MAX_KEY_COLUMNS> values{};

    friend auto operator<=>(const RowKey&, const RowKey&) = default;
    friend bool operator==(const RowKey&, const RowKey&) = default;
};

// The run a row belongs to: speed, crystals, pause, update rule, width, height, edges,
// nucleation, attempts, delays, seed, run.
struct RunKey {
    std::array<std::int64_t, tables::RUN_KEY_COLUMNS> values{};

    // The run of a row's key: its leading columns.
    static RunKey of(const std::int64_t* columns);
    Setting setting() const;

    friend auto operator<=>(const RunKey&, const RunKey&) = default;
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

struct Row : tables::TableRow {
    const tables::TableDeclaration* table = nullptr;
    tables::TableForm form; // the optional columns its file holds
    std::string_view text;  // the line without its newline, valid until its input reads on

    RowKey key() const;
    RunKey runKey() const;
    Setting setting() const;
};

// How the report names settings and runs in its messages: "S/K/P", and with what the tables name
// of the update rule, the size, the edges and the laws of nucleation and delays,
// "S/K/P RULE WxH EDGES NUCLEATION N attempts DELAYS", as kristall-run's run lines do.
std::string settingLabel(const Setting& setting, NamedColumns named);
// "S/K/P seed N run R", what is named after the settings.
std::string runLabel(const RunKey& key, NamedColumns named);

} // namespace kristall::report
