// kristall-run: plays crystal growth runs without a window: one field or a sweep of many, on
// every core, with run lines, tables, pictures, movies and plots.

#include "output/interrupts.h"
#include "output/messages.h"
#include "output/standard_streams.h"
#include "runner/command_line.h"
#include "runner/exit_status.h"
#include "runner/run_command.h"

#include <algorithm>
#include <sched.h>
#include <thread>
#include <variant>

namespace {

using namespace kristall;
using namespace kristall::runner;

int processorCount() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace

int main(int argc, char* argv[]) {
    output::Interrupts::install();
    output::keepStandardStreamsOccupied();
    const ParsedCommandLine parsed = parseCommandLine(argc, argv, processorCount());
    if (const auto* help = std::get_if<HelpRequest>(&parsed)) {
        return output::printHelp(PROGRAM_NAME, help->text) ? 0 : EXIT_WRITE_FAILED;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        output::printError(withProgramName(output::quotedForMessage(error->message)));
        return EXIT_USAGE;
    }
    return runCommand(std::get<RunnerCommand>(parsed));
}
