#pragma once

// What the tests of kristall-report share: running it and kristall-run as processes, tables made
// up row by row, and the files of a test folder.

#include "program_run.h"
#include "test_files.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace report_test {

inline const QByteArray RUNS_HEADER =
    "speed,crystals,pause,seed,run,steps,seeded,cells,finished,mean_area,avrami_n,avrami_k\n";
inline const QByteArray STEPS_HEADER = "speed,crystals,pause,seed,run,step,cells,seeded,front\n";
inline const QByteArray CRYSTALS_HEADER =
    "speed,crystals,pause,seed,run,crystal,grey,up,right,down,left,x,y,step,area,min_x,min_y,"
    "max_x,max_y\n";
inline const QByteArray BOUNDARIES_HEADER =
    "speed,crystals,pause,seed,run,crystal,neighbour,edges\n";
inline constexpr std::int32_t CELL_COUNT = 250'000;

using Outcome = kristall::testing::ProgramOutcome;
using kristall::testing::readFile;
using kristall::testing::TinyFileSystem;
using kristall::testing::writeFile;

Outcome runProcess(const QString& program, const QStringList& arguments);
Outcome runReport(const QStringList& arguments);
using kristall::testing::runKristallRun;
// Runs script with sh, with $0 the path of kristall-report and $1 the folder.
Outcome runShell(const QString& script, const QString& folder);

// The tables of a made-up sweep, in field order, as kristall-run would write them.
struct Tables {
    QByteArray runs = RUNS_HEADER;
    QByteArray steps = STEPS_HEADER;
    QByteArray crystals = CRYSTALS_HEADER;
};

struct Setting {
    int speed;
    int crystals;
    int pause;
};

// One run per field of the settings and seeds 0 to seeds - 1, each lasting steps steps along a
// smooth Avrami curve whose rate depends on the setting and the seed, with two crystals.
Tables madeUpSweep(const QList<Setting>& settings, int seeds, int steps);

// The files of folder and everything below it, with their contents, hidden ones included.
QMap<QByteArray, QByteArray> filesBelow(const QString& folder);

} // namespace report_test
