// kristall-run: plays crystal growth runs without a window: one field or a sweep of many, on
// every core, with run lines, tables, pictures, movies and plots.

#include "runner/command_line.h"
#include "runner/run_command.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace {

int processorCount() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace kristall::runner;
    return PROGRAM.main<RunnerCommand>(
        argc, argv,
        [](int count, const char* const* arguments) {
            return parseCommandLine(count, arguments, processorCount());
        },
        runCommand);
}
