#pragma once

// How a command-line program ends when it is told to (Ctrl+C, kill, a closed terminal), when the
// reader of its standard output leaves, and when a file outgrows the size limit.

#include <string>

namespace kristall::output {

class Interrupts {
public:
    // To be called first in main: SIGPIPE and SIGXFSZ are ignored from now on, so that writing
    // to a pipe whose reader left or beyond the file-size limit fails like any other write
    // (EPIPE, EFBIG) and is reported.
    static void install();

    // To be called before the first temporary file is made and before any other thread exists:
    // SIGINT, SIGTERM, SIGHUP and SIGQUIT are blocked in every thread, and one thread of their
    // own waits for them: it removes what Cleanup has recorded, then ends the process as the
    // signal would have; once the outputs are being committed (Cleanup::beginCommit) it does
    // neither, and the command completes. A signal that was ignored when the program started
    // stays ignored.
    // Until then these signals keep their default, which is right while nothing needs removing.
    // Returns why the waiting thread could not be started (the signals are then left as they
    // were), or an empty text.
    [[nodiscard]] static std::string armCleanup();

    // The reader of the standard output has left (a write failed with EPIPE). When SIGPIPE was
    // not ignored at start, the program ends as a pipeline expects: it cleans up (unless the
    // outputs are being committed, which leaves them as far as they came) and ends by SIGPIPE,
    // silently; this call then does not return. Otherwise it returns, and the failure
    // is reported as any other.
    static void endIfReaderLeft();
};

} // namespace kristall::output
