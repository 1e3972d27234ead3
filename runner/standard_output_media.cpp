/*
 * Finds the first per-field output directed to standard output that cannot go there and returns
 * the message for it. It walks runnerOutputs and the command's values side by side by index, so
 * the two must have the same order and length.
 */
#include "runner/standard_output_media.h"

#include "runner/runner_outputs.h"
#include "study/sweep.h"

#include <span>
#include <unistd.h>

namespace kristall::runner {

namespace {

constexpr int STANDARD_OUTPUT = 1;

} // namespace

std::string standardOutputMediaRefusal(const RunnerCommand& command) {
    const std::span<const RunnerOutput> outputs = runnerOutputs();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // A null maker marks a table, which is text and may go to a terminal.
        if (outputs[i].makeFieldOutput == nullptr ||
            command.outputs[i] != output::STANDARD_OUTPUT_NAME) {
            continue;
        }
        const std::string option(outputs[i].output.option);
        // The terminal is tested first, so a command that breaks both rules hears about the
        // terminal.
        if (::isatty(STANDARD_OUTPUT) == 1) {
            return option + " - writes binary data to standard output, which is a terminal; "
                            "redirect standard output to a file or a pipe, or name a file";
        }
        const std::int64_t fields = study::Sweep(command.plan.sweep).fieldCount();
        if (fields > 1) {
            return option + " - writes one field's file to standard output, and the command " +
                   "plays " + std::to_string(fields) +
                   " fields; name a file, after which each field's file is named, or play one "
                   "field";
        }
    }
    return {};
}

} // namespace kristall::runner
