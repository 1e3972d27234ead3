#include "reading_tool.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace kristall::media {

namespace {
// Only a guard against a tool that hangs: the test waits for the tool to end.
constexpr int PROCESS_TIMEOUT_MS = 120'000;
} // namespace

QByteArray runReadingTool(const char* tool, const QTemporaryDir& folder,
                          const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(QString::fromUtf8(tool), arguments);
    if (!process.waitForFinished(PROCESS_TIMEOUT_MS) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool << " " << arguments.join(' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace kristall::media
