#pragma once

// The rows a run adds to each table, as values by column: made here once, for the tables'
// text that a sweep writes and for every other reader of a run's rows (the Python module).

#include "simulation/play.h"
#include "simulation/state.h"
#include "study/run_statistics.h"
#include "study/sweep.h"
#include "study/topology.h"
#include "tables/table_row.h"

#include <cstdint>
#include <functional>
#include <span>

namespace kristall::study {

// The key columns that every row of run number run of field starts with.
tables::TableRow runKey(const Field& field, std::int32_t run);

// The steps table's row of the state after its run start (step 0) or a step.
tables::TableRow stepRow(const tables::TableRow& key, const SimulationState& state);

// The runs table's row of a run on a field of fieldCells cells that ended with result;
// cellsAfterStep[t] is the number of crystallised cells after step t (see fitAvrami).
tables::TableRow runRow(const tables::TableRow& key, const RunResult& result,
                        std::span<const std::int32_t> cellsAfterStep, std::int32_t fieldCells);

using TakeRow = std::function<void(const tables::TableRow& row)>;

// The crystals table's rows of state, crystal 1 to KNR in order, given to take one by one;
// extents and topology are the measures of state (measureCrystals). Allocates nothing but what
// take does.
void crystalRows(const tables::TableRow& key, const SimulationState& state,
                 const CrystalExtents& extents, const CrystalTopology& topology,
                 const TakeRow& take);

// The boundaries table's rows of a measured topology, its pairs in order.
void boundaryRows(const tables::TableRow& key, const CrystalTopology& topology,
                  const TakeRow& take);

} // namespace kristall::study
