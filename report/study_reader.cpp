#include "report/study_reader.h"

namespace kristall::report {
namespace {

using tables::TABLE_KINDS;

} // namespace

StudyReader::StudyReader(const std::vector<TableInput*>& inputs) {
    for (const TableKind kind : TABLE_KINDS) {
        std::vector<TableInput*> ofKind;
        for (TableInput* input : inputs) {
            if (input->kind() == kind) {
                ofKind.push_back(input);
            }
            namesUpdateRule_ = namesUpdateRule_ || input->form().updateRule;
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

void StudyReader::count(const RunKey& run) {
    const Setting setting = run.setting();
    if (settings_.empty() || settings_.back() != setting) {
        settings_.push_back(setting);
        ++fields_;
    } else if (lastRun_->values[tables::SEED_COLUMN] != run.values[tables::SEED_COLUMN]) {
        ++fields_;
    }
    ++runs_;
    lastRun_ = run;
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
                       runLabel(run, table.head().form.updateRule) + " is missing from the " +
                       std::string(tables::declarationOf(owner).name) + " table";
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
        for (const TableKind kind : TABLE_KINDS) {
            std::optional<MergedTable>& table = tables_[index(kind)];
            while (table && !table->empty() && table->head().runKey() == *run) {
                if (!sink.take(kind, table->head())) {
                    return {};
                }
                if (std::string refusal = table->pop(); !refusal.empty()) {
                    return refusal;
                }
            }
        }
        count(*run);
        afterRun();
    }
    return {};
}

} // namespace kristall::report
