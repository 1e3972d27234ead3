// kristall-run: plays crystal growth runs without a window: one field or a sweep of many, on
// every core, with run lines, tables, pictures and movies.

#include "runner/command_line.h"
#include "runner/run_command.h"
#include "study/plan_rules.h"

int main(int argc, char* argv[]) {
    using namespace kristall::runner;
    return PROGRAM.main<RunnerCommand>(
        argc, argv,
        [](int count, const char* const* arguments) {
            return parseCommandLine(count, arguments, kristall::study::processorCount());
        },
        runCommand);
}
