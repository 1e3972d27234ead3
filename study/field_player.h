#pragma once

// Plays the runs of one field on the calling thread and produces everything that field adds to
// the outputs: its run lines and table rows (handed to the ordered output), and the moments its
// own files are due (handed to its FieldFiles).

#include "compression/compressor.h"
#include "simulation/play.h"
#include "study/field_files.h"
#include "study/field_text.h"
#include "study/ordered_output.h"
#include "study/plan.h"
#include "study/row_sink.h"
#include "study/run_statistics.h"
#include "study/sweep.h"
#include "study/topology.h"
#include "tables/table_row.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kristall::study {

class FieldPlayer : private RunObserver {
public:
    // files may be null when the plan asks for no file beside the tables; it must outlive the
    // player. With rows given (it must outlive the player too), the tables' rows go to it as
    // values and no table text is made.
    FieldPlayer(const StudyPlan& plan, FieldFiles* files, RowSink* rows = nullptr);

    // Plays field number index of the sweep. Returns why a file of the field could not be
    // written, or an empty text; the tables' failures are the ordered output's.
    [[nodiscard]] std::string play(std::int64_t index, const Field& field, OrderedOutput& ordered,
                                   const std::function<void()>& onRunDone);

private:
    void afterStep(const SimulationState& state) override;
    void runEnded(const SimulationState& state, const RunResult& result) override;

    bool produces(tables::TableKind table) const;
    // Compresses the text of each compressed channel that has reached least bytes.
    void compressStretches(std::size_t least);
    void appendRow(tables::TableKind table, const tables::TableRow& row);
    void recordStep(const SimulationState& state);
    void addFrame(std::int32_t step);
    void appendRunLine(const RunResult& result);
    void appendRunRow(const RunResult& result);
    void appendCrystalRows(const SimulationState& state);
    void appendBoundaryRows();

    StudyPlan plan_;
    FieldFiles* files_;
    RowSink* rows_;
    bool wantsFrames_;
    std::unique_ptr<SimulationState> state_;
    std::unique_ptr<HeadlessSurroundings> surroundings_;

    // The run being played.
    std::int32_t run_ = 0;
    FieldText text_;
    std::array<std::optional<compression::Compressor>, CHANNEL_COUNT> compressors_;
    std::string error_;               // the first failure of the field's files
    tables::TableRow runKey_;         // the key columns of the run's rows
    std::string linePrefix_;          // the field's label and a space when fields are named
    std::vector<std::int32_t> cells_; // cells after each step of the current run
    bool lastStepHasFrame_ = false;
    CrystalExtents extents_;
    CrystalTopology topology_;
};

} // namespace kristall::study
