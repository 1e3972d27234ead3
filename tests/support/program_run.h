#pragma once

// Runs one of the project's programs as a user would, and keeps what it answered.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kristall::testing {

// A program may take this long before a test gives up on it: only a guard against hanging tests.
inline constexpr int PROGRAM_TIMEOUT_MS = 300'000;

struct ProgramOutcome {
    bool finished = false; // ended within the timeout (else it was killed)
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Ended by itself, with exit status code.
    bool exitedWith(int code) const {
        return finished && status == QProcess::NormalExit && exitCode == code;
    }
};

// Starts executable with arguments, its standard input empty, and waits for it to end.
ProgramOutcome runProgram(const QString& executable, const QStringList& arguments,
                          int timeoutMs = PROGRAM_TIMEOUT_MS);

// Waits for a started process to end (killing it after timeoutMs) and keeps what it answered.
ProgramOutcome finishProgram(QProcess& process, int timeoutMs = PROGRAM_TIMEOUT_MS);

// kristall-run and kristall-report, as this build made them, with arguments.
QString kristallRunPath();
ProgramOutcome runKristallRun(const QStringList& arguments, int timeoutMs = PROGRAM_TIMEOUT_MS);
ProgramOutcome runKristallReport(const QStringList& arguments, int timeoutMs = PROGRAM_TIMEOUT_MS);

// Runs script with /bin/sh -c, its $0, $1, ... being the words of positional.
ProgramOutcome runShell(const QString& script, const QStringList& positional,
                        int timeoutMs = PROGRAM_TIMEOUT_MS);

} // namespace kristall::testing
