#pragma once

// A command run under ever larger limits of its address space until it completes, so that memory
// runs out at many stages of its work, in whichever thread: each time, the command must end as a
// failed write does.

#include "program_run.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>

namespace kristall::testing {

// The limits tried, in kB: from too little for any program to load, up in steps.
struct MemoryLimits {
    int firstKilobytes;
    int stepKilobytes;
    int lastKilobytes;
};

// One run under a limit: what the program answered, and what it changed in its folder that it
// must not have (an old file replaced, a temporary file left); empty when nothing.
struct LimitedRun {
    ProgramOutcome outcome;
    QByteArray changed;
};

struct MemoryLimitScan {
    QString skipped;         // why no scan can be made here, for QSKIP; empty when it was made
    bool completed = false;  // a limit let the command complete
    bool ranOut = false;     // a run ended with the program's own out-of-memory line
    QByteArrayList failures; // runs that did not end as a failed write, each with its limit
};

// Calls run(limit) for each limit in turn until the command completes; limit is the shell
// command that sets it (it exits when the limit cannot be set), to begin run's script with. A run
// that fails where the program can start at all (help(limit), which runs --help the same way,
// exits 0; below that the loader or a library's own set-up runs out before main) must exit with
// status 1, write one line to standard error and change nothing; the out-of-memory line is
// outOfMemory, with its newline.
MemoryLimitScan scanMemoryLimits(const MemoryLimits& limits, const QByteArray& outOfMemory,
                                 const std::function<LimitedRun(const QString& limit)>& run,
                                 const std::function<ProgramOutcome(const QString& limit)>& help);

} // namespace kristall::testing
