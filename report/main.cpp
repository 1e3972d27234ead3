// kristall-report: a study's results from the tables kristall-run writes: the summary per
// setting, the merged tables of a sweep played in parts, and the figure data that kristall-plot
// draws.

#include "report/options.h"
#include "report/report.h"

int main(int argc, char* argv[]) {
    using namespace kristall::report;
    return PROGRAM.main<ReportCommand>(argc, argv, parseCommandLine, runReport);
}
