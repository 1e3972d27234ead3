/*
 * Drives a caller's command through rising address space limits and judges each failed run by its
 * exit status, its standard error and what it changed. No process is started here: the limit goes
 * as shell text to the run and help callbacks, which put it in front of their own commands. The
 * scan ends with the first run that exits with 0, after the last limit, or as soon as a run shows
 * that this machine or build allows no scan.
 */
#include "memory_limits.h"

namespace kristall::testing {

namespace {

// The status of a script whose limit cannot be set.
constexpr int LIMIT_NOT_SET = 125;

// For 2000 kB this gives "ulimit -v 2000 || exit 125", so a refused limit can be told from a
// failure of the command.
QString limitOf(int kilobytes) {
    return QStringLiteral("ulimit -v %1 || exit %2").arg(kilobytes).arg(LIMIT_NOT_SET);
}

} // namespace

MemoryLimitScan scanMemoryLimits(const MemoryLimits& limits, const QByteArray& outOfMemory,
                                 const std::function<LimitedRun(const QString& limit)>& run,
                                 const std::function<ProgramOutcome(const QString& limit)>& help) {
    MemoryLimitScan scan;
    for (int kilobytes = limits.firstKilobytes;
         kilobytes <= limits.lastKilobytes && !scan.completed; kilobytes += limits.stepKilobytes) {
        const QString limit = limitOf(kilobytes);
        const LimitedRun played = run(limit);
        const ProgramOutcome& outcome = played.outcome;
        if (outcome.exitedWith(LIMIT_NOT_SET)) {
            scan.skipped = QStringLiteral("the address space limit cannot be set here");
            return scan;
        }
        if (outcome.err.contains("Sanitizer")) {
            scan.skipped = QStringLiteral(
                "a sanitizer build reserves more address space than any such limit leaves");
            return scan;
        }
        if (outcome.exitedWith(0)) {
            scan.completed = true;
            continue;
        }
        // Where the program cannot even start, the limit meets nothing of the command's.
        if (!help(limit).exitedWith(0)) {
            continue;
        }
        const QByteArray context = QByteArray::number(kilobytes) + " kB: ";
        // One line: the program's own, or a library's that ran out before the program began.
        if (!outcome.exitedWith(1) || outcome.err.count('\n') != 1) {
            const QByteArray ending = outcome.status == QProcess::NormalExit
                                          ? "status " + QByteArray::number(outcome.exitCode)
                                          : QByteArray("ended by a signal");
            scan.failures.append(context + ending + ", " + outcome.err);
        }
        if (!played.changed.isEmpty()) {
            scan.failures.append(context + played.changed);
        }
        // Compares the whole of standard error, so the line counts only when nothing stands beside
        // it.
        scan.ranOut = scan.ranOut || outcome.err == outOfMemory;
    }
    return scan;
}

} // namespace kristall::testing
