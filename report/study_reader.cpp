#include "report/study_reader.h"

#include "tables/cell_text.h"

namespace kristall::report {
namespace {

using tables::integerText;
using tables::TABLE_KINDS;

} // namespace

StudyReader::StudyReader(const std::vector<TableInput*>& inputs) {
    for (const TableKind kind : TABLE_KINDS) {
        std::vector<TableInput*> ofKind;
        for (TableInput* input : inputs) {
            if (input->kind() == kind) {
                ofKind.push_back(input);
            }
            named_ = named_ | NamedColumns::of(input->form());
        }
        if (!ofKind.empty()) {
            forms_[index(kind)] = ofKind.front()->form();
            tables_[index(kind)].emplace(std::move(ofKind));
        }
    }
}

std::optional<RunKey> StudyReader::nextRun() const {
    std::optional<RunKey> next;
    for (const std::optional<MergedTable>& table : tables_) {
        if (table && !table->empty()) {
            const RunKey run = table->head().runKey();
            if (!next || run < *next) {
                next = run;
            }
        }
    }
    return next;
}

// Every run of a table is in each given table that its rows belong to: the runs table for all,
// and the crystals table, too, for the pairs of touching crystals.
std::string StudyReader::missingRun(const RunKey& run) const {
    const auto holds = [&](TableKind kind) {
        const std::optional<MergedTable>& table = tables_[index(kind)];
        return table && !table->empty() && table->head().runKey() == run;
    };
    for (const TableKind kind : TABLE_KINDS) {
        if (!holds(kind)) {
            continue;
        }
        for (TableKind owner = kind; owner != TableKind::Runs;) {
            owner = tables::declarationOf(owner).owner;
            if (has(owner) && !holds(owner)) {
                const MergedTable& table = *tables_[index(kind)];
                return table.headInput().where() + "the run " +
                       runLabel(run, NamedColumns::of(table.head().form)) +
                       " is missing from the " + std::string(tables::declarationOf(owner).name) +
                       " table";
            }
        }
    }
    return {};
}

std::string StudyReader::read(RowSink& sink, const std::function<void()>& afterRun) {
    for (std::optional<MergedTable>& table : tables_) {
        if (table) {
            if (std::string refusal = table->start(); !refusal.empty()) {
                return refusal;
            }
        }
    }
    while (const std::optional<RunKey> run = nextRun()) {
        if (std::string refusal = missingRun(*run); !refusal.empty()) {
            return refusal;
        }
        RunRows rows;
        for (const TableKind kind : TABLE_KINDS) {
            std::optional<MergedTable>& table = tables_[index(kind)];
            while (table && !table->empty() && table->head().runKey() == *run) {
                rows.count(kind, table->head());
                if (!sink.take(kind, table->head())) {
                    return {};
                }
                if (std::string refusal = table->pop(); !refusal.empty()) {
                    return refusal;
                }
            }
        }
        if (std::string refusal = incompleteRun(*run, rows); !refusal.empty()) {
            return refusal;
        }
        afterRun();
    }
    return {};
}

void StudyReader::RunRows::count(TableKind kind, const Row& row) {
    ++rows[index(kind)];
    if (kind == TableKind::Runs) {
        const std::int64_t steps = row.whole[tables::RUNS_TABLE.column("steps")];
        expected[index(TableKind::Steps)] = steps + 1; // the run start is step 0
        expected[index(TableKind::Crystals)] = row.whole[tables::RUNS_TABLE.column("seeded")];
    } else if (kind == TableKind::Crystals && row.form.topology) {
        neighbourSum += row.whole[tables::CRYSTALS_TABLE.column("neighbours")];
        expected[index(TableKind::Boundaries)] = neighbourSum / 2; // each pair counted twice
    }
}

// Each table holds all of a run's rows that the others say it has: a steps table the runs
// table's steps + 1, a crystals table its seeded crystals, a boundaries table half the
// crystals' neighbour counts. A table cut at a clean boundary (a line's end, a member's or a
// frame's) would otherwise pass as a shorter valid one.
std::string StudyReader::incompleteRun(const RunKey& run, const RunRows& rows) const {
    for (const TableKind kind : TABLE_KINDS) {
        const std::optional<std::int64_t> said = rows.expected[index(kind)];
        const std::int64_t found = rows.rows[index(kind)];
        if (!has(kind) || !said || found == *said) {
            continue;
        }
        const tables::TableDeclaration& table = tables::declarationOf(kind);
        // The table whose rows say how many this one holds is the one its rows belong to.
        const tables::TableDeclaration& teller = tables::declarationOf(table.owner);
        return "the " + std::string(table.name) + " table holds " + integerText(found) + " " +
               std::string(table.rowNoun) + (found == 1 ? "" : "s") + " of the run " +
               runLabel(run, named_) + ", where the " + std::string(teller.name) +
               " table says it has " + integerText(*said) + ": the " + std::string(table.name) +
               " table is incomplete";
    }
    return {};
}

} // namespace kristall::report
