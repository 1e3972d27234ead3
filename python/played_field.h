#pragma once

// One field of the Python module's kristall.Field: the engine's state and surroundings, played a
// run or a step at a time on the field's own random sequence, exactly as kristall-run plays a
// field with the same settings; and the rows the study's tables hold of its current run.

#include "python/table_columns.h"
#include "simulation/headless_surroundings.h"
#include "simulation/play.h"
#include "simulation/state.h"
#include "study/run_statistics.h"
#include "study/sweep.h"
#include "study/topology.h"
#include "tables/table_row.h"

#include <cstdint>
#include <memory>

namespace kristall::python {

class PlayedField {
public:
    // recordsSteps: every step of a run is kept as a row of the steps table.
    PlayedField(const study::Field& field, bool recordsSteps);

    const study::Field& field() const { return field_; }
    // The columns the tables of this field hold: the update rule's, the size's and the edges'
    // only when the field names them.
    tables::TableForm tableForm() const;

    // Starts the next run, as a click on "Wachsen!" does, also during a run.
    void start();
    // Whether the current run goes on: started, and the field not yet full.
    bool running() const { return surroundings_->timerEnabled; }
    // Makes steps while the run goes on, at most count of them and none beyond step number
    // stepLimit. Returns whether the run still goes on afterwards. Valid only after start().
    bool stepAtMost(std::int32_t count, std::int32_t stepLimit);

    // The current run as it stands; finished once the field is full.
    RunResult result() const;
    // The number of the current run: 1 for the first, 0 before it.
    std::int32_t run() const { return run_; }

    const SimulationState& state() const { return *state_; }
    const Picture& picture() const { return surroundings_->picture(); }

    // The crystals and boundaries tables' rows of the field as it stands (measured now, as
    // kristall-run measures a run's end; none before the first run, which shapes the field), and
    // the steps table's rows of the current run so far (empty unless steps are recorded).
    TableColumns crystalRows();
    TableColumns boundaryRows();
    const TableColumns& stepRows() const { return steps_; }
    bool recordsSteps() const { return recordsSteps_; }

private:
    void recordStep();
    // Measures the field's crystals into extents_ and topology_.
    void measure();

    study::Field field_;
    bool recordsSteps_;
    std::unique_ptr<SimulationState> state_;
    std::unique_ptr<HeadlessSurroundings> surroundings_;
    std::int32_t run_ = 0;
    tables::TableRow key_;
    TableColumns steps_;
    study::CrystalExtents extents_;
    study::CrystalTopology topology_;
};

} // namespace kristall::python
