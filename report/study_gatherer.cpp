/*
 * Fans each row that a StudyReader delivers out to whatever needs it, so one pass over the tables
 * feeds the merged files, the summary and the figure data. The constructor decides from the tables
 * present which gatherers exist; an empty optional means its part was not asked for or lacks its
 * tables, and the other methods test for that. Rows come in through take, endRun follows the last
 * row of a run, and finish must come before the results are read, since it closes the last run's
 * Avrami fit.
 */
#include "report/study_gatherer.h"

#include "output/messages.h"
#include "report/figure_data.h"

namespace kristall::report {

using tables::BOUNDARIES_TABLE;
using tables::CRYSTALS_TABLE;

StudyGatherer::StudyGatherer(const StudyReader& reader, bool summary, bool figureData)
    : reader_(reader) {
    const bool shown = summary || figureData;
    if (shown && reader.has(TableKind::Runs)) {
        summary_.emplace();
    }
    // The mean curves are drawn, and held to Kolmogorov's exact curve in the summary.
    if (shown && reader.has(TableKind::Steps)) {
        curves_.emplace();
    }
    if (shown && reader.has(TableKind::Crystals)) {
        sizes_.emplace();
    }
    // The grains' topology needs both the crystals with their neighbour counts and the pairs of
    // touching crystals.
    if (shown && reader.has(TableKind::Crystals) && reader.has(TableKind::Boundaries) &&
        reader.formOf(TableKind::Crystals).topology) {
        topology_.emplace();
    }
}

bool StudyGatherer::take(TableKind kind, const Row& row) {
    MergedOutput* output = merged[static_cast<std::size_t>(kind)].get();
    // A failed write leaves the row uncounted by the gatherers. The false makes StudyReader::read
    // stop with an empty refusal, so the caller has to look at failure to tell this from a normal
    // end.
    if (output != nullptr && !output->add(row)) {
        failure = output::cannotWrite(output->path(), output->error());
        return false;
    }
    switch (kind) {
    case TableKind::Runs:
        if (summary_) {
            summary_->addRun(row);
        }
        break;
    case TableKind::Steps:
        if (summary_) {
            summary_->addStep(row);
        }
        if (curves_) {
            curves_->addStep(row);
        }
        break;
    case TableKind::Crystals:
        if (summary_) {
            summary_->addCrystal(row);
        }
        if (sizes_) {
            sizes_->addCrystal(row);
        }
        // The constructor saw only the form of the first crystals table, so each row's own form is
        // tested too before its topology columns are read.
        if (topology_ && row.form.topology) {
            topology_->addGrain(row.setting(), {row.whole[CRYSTALS_TABLE.column("crystal")],
                                                row.whole[CRYSTALS_TABLE.column("area")],
                                                row.whole[CRYSTALS_TABLE.column("neighbours")],
                                                row.whole[CRYSTALS_TABLE.column("border")]});
        }
        break;
    case TableKind::Boundaries:
        if (topology_) {
            topology_->addPair(row.whole[BOUNDARIES_TABLE.column("crystal")],
                               row.whole[BOUNDARIES_TABLE.column("neighbour")]);
        }
        break;
    }
    return true;
}

void StudyGatherer::endRun() {
    if (topology_) {
        topology_->endRun();
    }
}

void StudyGatherer::finish() {
    if (summary_) {
        summary_->finish();
    }
    if (sizes_) {
        sizes_->finish();
    }
}

// The pointers aim into this object's optionals and hold only as long as it does; a null leaves
// the matching summary cells empty.
Summary::Sources StudyGatherer::summarySources() const {
    return {sizes_ ? &*sizes_ : nullptr, topology_ ? &*topology_ : nullptr,
            curves_ ? &*curves_ : nullptr};
}

std::string StudyGatherer::summaryTable() const {
    // A fresh Summary has no settings, so its table is the header line alone.
    return summary_ ? summary_->table(reader_.named(), summarySources())
                    : Summary().table(reader_.named(), {});
}

std::vector<std::string> StudyGatherer::figureData() const {
    FigureSources sources;
    sources.named = reader_.named();
    for (const TableKind kind : tables::TABLE_KINDS) {
        if (reader_.has(kind)) {
            sources.tablesGiven.emplace_back(tables::declarationOf(kind).name);
        }
    }
    // Topology is listed from the crystals table's columns alone, so it can be named here while
    // topology_ is empty for want of a boundaries table.
    if (reader_.has(TableKind::Crystals) && reader_.formOf(TableKind::Crystals).topology) {
        sources.tablesGiven.emplace_back("topology");
    }
    sources.summary = summaryTable();
    sources.curves = curves_ ? &*curves_ : nullptr;
    sources.sizes = sizes_ ? &*sizes_ : nullptr;
    sources.topology = topology_ ? &*topology_ : nullptr;
    return figureDataTables(sources);
}

} // namespace kristall::report
