#pragma once

// What a program has made but not yet finished (temporary files and folders), kept where an
// interrupt finds it: an interrupted program leaves no half-written file behind.

#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace kristall::output {

class Cleanup {
public:
    using Ticket = std::uint64_t;
    static constexpr Ticket NO_TICKET = 0;

    // Held while a file is made and recorded, or finished and forgotten, so that the clean-up of
    // an interrupt never falls between the two: it waits until the lock is given back.
    static std::unique_lock<std::mutex> hold();

    // Records a temporary file or folder (a folder is removed with the files in it); the caller
    // holds hold(). The ticket forgets it again.
    static Ticket recordFile(std::string path, const std::unique_lock<std::mutex>& held);
    static Ticket recordFolder(std::string path, const std::unique_lock<std::mutex>& held);
    // Forgets what ticket recorded, without touching it; NO_TICKET is accepted.
    static void forget(Ticket ticket, const std::unique_lock<std::mutex>& held);

    // The outputs are being committed: what is recorded is about to become the command's result,
    // so an interrupt from now on no longer ends the program (see removeAllForGood).
    static void beginCommit();

    // Removes every recorded file and folder, and keeps the lock for good: after
    // this nothing can be recorded or finished, so nothing new appears while the process ends.
    // For the end of the process only. Once a commit has begun it does nothing and returns
    // false: the program completes its commit and reports what it did.
    static bool removeAllForGood();
};

// Removes a temporary folder and the plain files in it (it holds nothing else).
void removeFolderAndFiles(const std::string& path);

} // namespace kristall::output
