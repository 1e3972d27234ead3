#include "python/bindings.h"

#include "report/study_gatherer.h"
#include "report/study_tables.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace kristall::python {
namespace {

// The figure data of the tables at paths, as kristall-report --figure-data writes them: a dict
// from each table's name to its CSV text. A refusal raises ValueError in kristall-report's words.
py::dict studyTables(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        throw py::value_error("no table given; name the runs, steps, crystals or boundaries "
                              "tables that kristall-run wrote");
    }
    std::vector<std::string> texts;
    std::string refusal;
    {
        const py::gil_scoped_release released;
        report::StudyTables tables;
        refusal = tables.open(paths);
        if (refusal.empty()) {
            report::StudyGatherer gatherer(tables.reader(), false, true);
            refusal = tables.reader().read(gatherer, [&] { gatherer.endRun(); });
            if (refusal.empty()) {
                gatherer.finish();
                texts = gatherer.figureData();
            }
        }
    }
    if (!refusal.empty()) {
        throw py::value_error(refusal);
    }
    py::dict tables;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        tables[py::str(report::FIGURE_DATA_TABLES[t])] = py::str(texts[t]);
    }
    return tables;
}

} // namespace

void bindStudy(py::module_& module) {
    module.def("study_tables", &studyTables, py::arg("paths"),
               "The figure data of kristall-run's tables at paths, as kristall-report "
               "--figure-data writes it: a dict from each table's name to its CSV text.");
}

} // namespace kristall::python
