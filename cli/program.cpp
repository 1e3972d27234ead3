/*
 * Turns how a command ended into its exit status, printing the reason for a stop on standard error
 * first.
 */
#include "cli/program.h"

#include "output/interrupts.h"
#include "output/messages.h"
#include "output/standard_streams.h"

namespace kristall::cli {

void Program::prepareProcess() {
    output::Interrupts::install();
    output::keepStandardStreamsOccupied();
}

int Program::exitStatus(const Outcome& outcome) const {
    if (!outcome) {
        return EXIT_DONE;
    }
    output::printError(std::string(name_) + ": " + outcome->message);
    return outcome->kind == output::StopKind::Refused ? EXIT_REFUSED : EXIT_WRITE_FAILED;
}

int Program::outOfMemory() const { return exitStatus(writeFailed(output::OUT_OF_MEMORY)); }

// Help that cannot be printed counts as a failed write.
int Program::printHelp(const std::string& text) const {
    return output::printHelp(std::string(name_), text) ? EXIT_DONE : EXIT_WRITE_FAILED;
}

// The message is quoted before SEE_HELP is added, so the suffix stays as written.
int Program::refuseUsage(const std::string& message) const {
    return exitStatus(refused(output::quotedForMessage(message) + std::string(SEE_HELP)));
}

} // namespace kristall::cli
