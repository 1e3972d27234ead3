#pragma once

// Every table given, read in one pass in field order: the tables of each kind merged, and the
// kinds advanced in lock step, one run at a time, so that a run of another table that the runs
// table lacks, or a pair of touching crystals of a run that the crystals table lacks, is found as
// it passes.

#include "report/merged_table.h"
#include "report/table_input.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kristall::report {

// Takes the rows in field order: a run's runs table row first, then its rows of the other tables
// in the order of the table kinds.
class RowSink {
public:
    virtual ~RowSink() = default;
    // false stops the reading (an output failed; the sink knows why).
    virtual bool take(TableKind kind, const Row& row) = 0;
};

class StudyReader {
public:
    // inputs: tables whose headers have been read; the caller keeps them.
    explicit StudyReader(const std::vector<TableInput*>& inputs);

    bool has(TableKind kind) const { return tables_[index(kind)].has_value(); }
    // The optional columns the tables of kind hold (those of the first such table).
    tables::TableForm formOf(TableKind kind) const { return forms_[index(kind)]; }
    // The parts of a setting that any table given names: the study's settings then carry them,
    // and a table without their columns holds runs of the in-place rule, on 500 × 500 fields,
    // closed.
    NamedColumns named() const { return named_; }

    // Reads every row, calling afterRun after each run. Returns a refusal, or an empty text;
    // also empty when the sink stopped the reading.
    [[nodiscard]] std::string read(RowSink& sink, const std::function<void()>& afterRun);

private:
    static std::size_t index(TableKind kind) { return static_cast<std::size_t>(kind); }
    // The run next in field order over all kinds; nullopt when every table is read.
    std::optional<RunKey> nextRun() const;
    // The refusal of a run that a table holds and a table it belongs to lacks, or an empty text.
    [[nodiscard]] std::string missingRun(const RunKey& run) const;

    // A run's rows in each table, and how many the tables it belongs to say it has (nothing:
    // none of the tables given says).
    struct RunRows {
        std::array<std::int64_t, tables::TABLE_KIND_COUNT> rows{};
        std::array<std::optional<std::int64_t>, tables::TABLE_KIND_COUNT> expected{};
        std::int64_t neighbourSum = 0;

        void count(TableKind kind, const Row& row);
    };
    // The refusal of a run that a table holds fewer or more rows of than the others say, or an
    // empty text.
    [[nodiscard]] std::string incompleteRun(const RunKey& run, const RunRows& rows) const;

    std::array<std::optional<MergedTable>, tables::TABLE_KIND_COUNT> tables_;
    std::array<tables::TableForm, tables::TABLE_KIND_COUNT> forms_{};
    NamedColumns named_;
};

} // namespace kristall::report
