/*
 * Starts programs with QProcess and gathers how they ended and what they wrote. The shell and
 * kristall helpers go through runProgram, which leaves the waiting and killing to finishProgram.
 */
#include "program_run.h"

namespace kristall::testing {

ProgramOutcome runProgram(const QString& executable, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(executable, arguments);
    // A program that reads its input meets the end of it at once instead of waiting until the
    // timeout.
    process.closeWriteChannel();
    return finishProgram(process, timeoutMs);
}

ProgramOutcome finishProgram(QProcess& process, int timeoutMs) {
    ProgramOutcome outcome;
    outcome.finished = process.waitForFinished(timeoutMs);
    // A program that could not start comes here too; finished stays false, so exitedWith() holds
    // for no code.
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
    }
    outcome.status = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

ProgramOutcome runShell(const QString& script, const QStringList& positional, int timeoutMs) {
    return runProgram(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), script} + positional, timeoutMs);
}

QString kristallRunPath() { return QStringLiteral(KRISTALL_RUN_PATH); }

ProgramOutcome runKristallRun(const QStringList& arguments, int timeoutMs) {
    return runProgram(kristallRunPath(), arguments, timeoutMs);
}

ProgramOutcome runKristallReport(const QStringList& arguments, int timeoutMs) {
    return runProgram(QStringLiteral(KRISTALL_REPORT_PATH), arguments, timeoutMs);
}

} // namespace kristall::testing
