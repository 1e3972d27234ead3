#pragma once

// The temporary files in the making, kept where a signal handler can remove them: an
// interrupted program leaves no half-written file behind.

namespace kristall::output {

class TemporaryFiles {
public:
    // Reserves a place for one temporary file's name; -1 when every place is taken (the file is
    // then still written, only not removed on a signal).
    static int reserve();
    // Keeps path (at most PATH_MAX bytes) in the reserved place.
    static void record(int slot, const char* path);
    // Forgets the file in slot (the file itself is renamed or removed by the caller). -1 is
    // accepted and does nothing.
    static void release(int slot);
    // Removes every recorded file. Async-signal-safe: only atomic loads and unlink().
    static void removeAllFromSignalHandler();
    // Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT that remove every recorded file
    // and then end the process as the signal would have.
    static void removeOnTerminatingSignals();
};

} // namespace kristall::output
