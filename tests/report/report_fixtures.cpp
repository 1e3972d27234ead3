/*
 * Starts the report programs as child processes for the tests and makes up the tables they read,
 * with rows that agree across the three tables. The process helpers only forward to
 * kristall::testing, while filesBelow takes a snapshot of a folder that can be compared with
 * another one.
 */
#include "report_fixtures.h"

#include <QDirIterator>
#include <QFile>

#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace report_test {
namespace {

constexpr int CRYSTALS_PER_RUN = 2;

} // namespace

Outcome runProcess(const QString& program, const QStringList& arguments) {
    return kristall::testing::runProgram(program, arguments);
}

Outcome runReport(const QStringList& arguments) {
    return kristall::testing::runKristallReport(arguments);
}

Outcome runShell(const QString& script, const QString& folder) {
    return kristall::testing::runShell(script, {QStringLiteral(KRISTALL_REPORT_PATH), folder});
}

Tables madeUpSweep(const QList<Setting>& settings, int seeds, int steps) {
    Tables tables;
    for (const Setting& setting : settings) {
        for (int seed = 0; seed < seeds; ++seed) {
            const QByteArray field =
                QByteArray::number(setting.speed) + ',' + QByteArray::number(setting.crystals) +
                ',' + QByteArray::number(setting.pause) + ',' + QByteArray::number(seed) + ",1,";
            // This is the k of an Avrami curve with exponent 2, so the runs row ends in 2 and
            // rate. Speed 5, pause 1 and seed 8 give 1e-4 * (1 + 5 + 1) / 2 = 3.5e-4; seeds seven
            // apart share a curve.
            const double rate = 1e-4 * (1 + setting.speed + seed % 7) / (1 + setting.pause);
            std::int32_t cells = 0;
            for (int step = 0; step <= steps; ++step) {
                const double fraction = 1 - std::exp(-rate * step * step);
                // The curve only nears 1, so the last step is set to the full field, to match the
                // finished run in the runs row.
                cells = step == steps
                            ? CELL_COUNT
                            : static_cast<std::int32_t>(std::lround(fraction * CELL_COUNT));
                tables.steps +=
                    field + QByteArray::number(step) + ',' + QByteArray::number(cells) + ",2,100\n";
            }
            tables.runs += field + QByteArray::number(steps) + ",2,250000,1,125000,2,";
            tables.runs += QByteArray::number(rate, 'g', 6) + '\n';
            for (int crystal = 1; crystal <= CRYSTALS_PER_RUN; ++crystal) {
                // The two areas add up to 250000 for each seed, which gives the mean area of
                // 125000 in the runs row.
                const int area = crystal == 1 ? 100000 + seed : 150000 - seed;
                tables.crystals += field + QByteArray::number(crystal) + ",100,1,2,3,4,10,10," +
                                   QByteArray::number(crystal - 1) + ',' +
                                   QByteArray::number(area) + ",0,0,499,499\n";
            }
        }
    }
    return tables;
}

QMap<QByteArray, QByteArray> filesBelow(const QString& folder) {
    QMap<QByteArray, QByteArray> files;
    QDirIterator it(folder,
                    QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Names are taken relative to folder, so that trees in different places can compare equal.
        const QByteArray name = QFile::encodeName(path.mid(folder.size()));
        files.insert(name, it.fileInfo().isDir() ? QByteArray("folder")
                                                 : readFile(QFile::encodeName(path)));
    }
    return files;
}

} // namespace report_test
