#pragma once

// The figure data: small CSV tables of everything the study's figure shows, each row led by its
// setting's cells, rows in field order. kristall-report --figure-data writes them, the Python
// module reads the same texts, and matplotlib draws from them.

#include "report/grain_sizes.h"
#include "report/grain_topology.h"
#include "report/growth_curves.h"
#include "report/table_row.h"

#include <string>
#include <vector>

namespace kristall::report {

// What the tables are made of; null where the tables needed were not given.
struct FigureSources {
    NamedColumns named;
    std::vector<std::string> tablesGiven; // table kinds, and "topology"
    std::string summary;                  // the summary table's text
    const GrowthCurves* curves = nullptr;
    const GrainSizes* sizes = nullptr;
    const GrainTopology* topology = nullptr;
};

// The texts of tables, summary, curves, avrami, grain_sizes, size_fits and neighbours, in that
// order (FIGURE_DATA_TABLES); a table whose sources are missing is its header alone.
std::vector<std::string> figureDataTables(const FigureSources& sources);

} // namespace kristall::report
