// kristall-report: a study's results from the tables kristall-run writes: the summary per
// setting, the merged tables of a sweep played in parts, and a figure that stays readable for
// any number of fields.

#include "report/options.h"
#include "report/report.h"

#include "output/checked_file.h"
#include "output/messages.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <variant>

namespace {

using namespace kristall;
using namespace kristall::report;

constexpr int LAST_STANDARD_STREAM = 2;

// A standard stream that is closed is opened read-only on /dev/null: no file opened later can
// take its number, and every write to it fails, so the loss is reported, not hidden.
void keepStandardStreamsOccupied() {
    for (int fd = 0; fd <= LAST_STANDARD_STREAM; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = ::open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                ::close(opened);
            }
        }
    }
}

int printHelp(const std::string& help) {
    output::OutputFile standardOutput;
    standardOutput.openStandardOutput();
    standardOutput.write(help);
    if (std::string error = standardOutput.commit(); !error.empty()) {
        output::printError(withProgramName("cannot write standard output: " + error));
        return EXIT_WRITE_FAILED;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    keepStandardStreamsOccupied();
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (const auto* help = std::get_if<HelpRequest>(&parsed)) {
        return printHelp(help->text);
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        output::printError(error->message);
        return EXIT_REFUSED;
    }
    return runReport(std::get<ReportOptions>(parsed));
}
