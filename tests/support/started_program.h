#pragma once

// The program kristall as a user starts it, for the tests that drive its window through the X
// server. The process ends with the test: a failed check leaves no program behind on the server.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace kristall::testing {

class StartedProgram {
public:
    // Starts the program at path in environment; started() tells whether it began.
    StartedProgram(const QString& path, const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.start(path, {});
    }
    ~StartedProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() { return process_.waitForStarted(); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

} // namespace kristall::testing
