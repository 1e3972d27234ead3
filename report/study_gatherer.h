#pragma once

// Everything a study's rows go to, gathered in one pass in field order: the merged tables, the
// summary and the figure data, each only when asked for.

#include "report/grain_sizes.h"
#include "report/grain_topology.h"
#include "report/growth_curves.h"
#include "report/merged_output.h"
#include "report/study_reader.h"
#include "report/summary.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kristall::report {

// The figure data's tables, in the order written: DIR/tables.csv, DIR/summary.csv, ...
inline constexpr std::array<const char*, 7> FIGURE_DATA_TABLES{
    "tables", "summary", "curves", "avrami", "grain_sizes", "size_fits", "neighbours"};

class StudyGatherer : public RowSink {
public:
    // Gathers what the summary (needs a runs table) and the figure data show, of the tables
    // reader reads; a merge alone passes the rows on.
    StudyGatherer(const StudyReader& reader, bool summary, bool figureData);

    // The merged files, set by the caller where it merges; a write that fails stops the reading
    // and failure says why.
    std::array<std::unique_ptr<MergedOutput>, tables::TABLE_KIND_COUNT> merged;
    std::string failure;

    bool take(TableKind kind, const Row& row) override;
    // Called after each run, and once after the last row.
    void endRun();
    void finish();

    // The summary table (see Summary::table).
    std::string summaryTable() const;
    // The figure data's tables as CSV texts, in the order of FIGURE_DATA_TABLES.
    std::vector<std::string> figureData() const;

private:
    Summary::Sources summarySources() const;

    const StudyReader& reader_;
    std::optional<Summary> summary_;
    std::optional<GrowthCurves> curves_;
    std::optional<GrainSizes> sizes_;
    std::optional<GrainTopology> topology_;
};

} // namespace kristall::report
