#pragma once

// How a command-line program ends when it is told to (Ctrl+C, kill, a closed terminal), when the
// reader of its standard output leaves, and when a file outgrows the size limit.

namespace kristall::output {

class Interrupts {
public:
    // To be called first in main, before any other thread exists:
    // - SIGINT, SIGTERM, SIGHUP and SIGQUIT are blocked in every thread, and one thread of their
    //   own waits for them: it removes what Cleanup has recorded, then ends the process as the
    //   signal would have. A signal that was ignored when the program started stays ignored.
    // - SIGPIPE and SIGXFSZ are ignored, so that writing to a pipe whose reader left or beyond the
    //   file-size limit fails like any other write (EPIPE, EFBIG) and is reported.
    // Returns false when the waiting thread could not be started; the terminating signals are
    // then left as they were.
    static bool install();

    // The reader of the standard output has left (a write failed with EPIPE). When SIGPIPE was
    // not ignored at start, the program ends as a pipeline expects: it cleans up and ends by
    // SIGPIPE, silently; this call then does not return. Otherwise it returns, and the failure
    // is reported as any other.
    static void endIfReaderLeft();
};

} // namespace kristall::output
