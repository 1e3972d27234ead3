#include "output/write_sequence.h"

#include "output/interrupts.h"

namespace kristall::output {

namespace {

// Files in the making are removed when the program is interrupted: a command that writes files
// starts the thread that waits for the signals before the first file is made; one that writes
// only to the standard output has nothing to remove and needs none.
Outcome armCleanupFor(const OutputSet& outputs) {
    if (!outputs.writesFiles()) {
        return {};
    }
    const std::string error = Interrupts::armCleanup();
    return error.empty() ? Outcome()
                         : writeFailed("cannot start the thread that handles interrupts: " + error);
}

} // namespace

Outcome writeInSequence(OutputSet& outputs, const OutputPlaces& places,
                        const std::function<Outcome()>& afterOpen,
                        const std::function<Outcome()>& work) {
    return inOrder([&] { return refusedIf(outputs.settle(places)); },
                   [&] { return armCleanupFor(outputs); },
                   [&] { return refusedIf(outputs.open(places)); }, afterOpen, work,
                   [&] { return writeFailedIf(outputs.commit()); });
}

} // namespace kristall::output
