// kristall-report: a study's results from the tables kristall-run writes: the summary per
// setting, the merged tables of a sweep played in parts, and a figure that stays readable for
// any number of fields.

#include "report/options.h"
#include "report/report.h"

#include "output/interrupts.h"
#include "output/messages.h"
#include "output/standard_streams.h"

#include <variant>

namespace {

using namespace kristall;
using namespace kristall::report;

} // namespace

int main(int argc, char* argv[]) {
    output::Interrupts::install();
    output::keepStandardStreamsOccupied();
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (const auto* help = std::get_if<HelpRequest>(&parsed)) {
        return output::printHelp(PROGRAM_NAME, help->text) ? 0 : EXIT_WRITE_FAILED;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        output::printError(error->message);
        return EXIT_REFUSED;
    }
    return runReport(std::get<ReportOptions>(parsed));
}
