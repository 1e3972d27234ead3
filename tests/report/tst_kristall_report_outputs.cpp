// kristall-report's files as users meet them: the figure data each table brings, small at any
// sweep size; failed writes on a full disk or device, and the progress line.

#include "memory_limits.h"
#include "report_fixtures.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace report_test;

namespace {

const QByteArray OLD_CONTENTS = "old contents";

// The settings of a sweep over speed 1 to speeds and pause 1 to pauses, speed varying slowest.
QList<Setting> settingsOf(int speeds, int pauses) {
    QList<Setting> settings;
    for (int speed = 1; speed <= speeds; ++speed) {
        for (int pause = 1; pause <= pauses; ++pause) {
            settings.append({speed, 100, pause});
        }
    }
    return settings;
}

// Writes the tables into folder as runs.csv, steps.csv and crystals.csv.
bool writeTables(const QString& folder, const Tables& tables) {
    const QByteArray dir = QFile::encodeName(folder);
    return writeFile(dir + "/runs.csv", tables.runs) &&
           writeFile(dir + "/steps.csv", tables.steps) &&
           writeFile(dir + "/crystals.csv", tables.crystals);
}

// Whether signal is still waiting for process pid to take it (its shared pending set, which a
// thread that waits for the signal empties); false once the process is gone.
bool signalPending(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:")) {
            const quint64 pending = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (pending >> (signal - 1) & 1U) != 0;
        }
    }
    return false;
}

// Bytes the process writes to fd within timeoutMs; empty when none came.
QByteArray readSome(int fd, int timeoutMs) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, timeoutMs) <= 0) {
        return {};
    }
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

} // namespace

class KristallReportOutputsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void figureDataFollowsTheTablesGiven_data();
    void figureDataFollowsTheTablesGiven();
    void largeSweepsFigureDataStaysSmall();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void fullDeviceOrStandardOutputIsReported_data();
    void fullDeviceOrStandardOutputIsReported();
    void progressLineOnlyOnATerminal_data();
    void progressLineOnlyOnATerminal();
    void interruptOnceTheCommitHasBegunLetsItComplete();
    void memoryRunningOut();

private:
    QTemporaryDir played_;
    QString table(const char* name) const { return played_.filePath(QLatin1StringView(name)); }
};

void KristallReportOutputsTest::initTestCase() {
    QVERIFY(played_.isValid());
    const Outcome outcome = runKristallRun({"--speed", "4..6", "--seed", "1..2", "--runs-csv",
                                            table("runs.csv"), "--steps-csv", table("steps.csv"),
                                            "--crystals-csv", table("crystals.csv")});
    QCOMPARE(outcome.exitCode, 0);
}

void KristallReportOutputsTest::figureDataFollowsTheTablesGiven_data() {
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("filled"); // the figure data's tables with rows

    QTest::newRow("runs") << QStringList{"runs.csv"} << QStringList{"summary.csv", "tables.csv"};
    QTest::newRow("runs and steps")
        << QStringList{"runs.csv", "steps.csv"}
        << QStringList{"avrami.csv", "curves.csv", "summary.csv", "tables.csv"};
    QTest::newRow("crystals alone")
        << QStringList{"crystals.csv"}
        << QStringList{"grain_sizes.csv", "size_fits.csv", "tables.csv"};
    QTest::newRow("every table") << QStringList{"runs.csv", "steps.csv", "crystals.csv"}
                                 << QStringList{"avrami.csv",    "curves.csv",  "grain_sizes.csv",
                                                "size_fits.csv", "summary.csv", "tables.csv"};
}

// Every table of the figure data is written; those whose tables were not given hold their header
// alone, so that a reader finds the same columns whatever was given.
void KristallReportOutputsTest::figureDataFollowsTheTablesGiven() {
    QFETCH(QStringList, tables);
    QFETCH(QStringList, filled);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QStringList arguments{"--figure-data", out.filePath("figure")};
    for (const QString& name : tables) {
        arguments << played_.filePath(name);
    }
    const Outcome outcome = runReport(arguments);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    const QDir figure(out.filePath("figure"));
    QStringList withRows;
    const QStringList written = figure.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(written, (QStringList{"avrami.csv", "curves.csv", "grain_sizes.csv", "neighbours.csv",
                                   "size_fits.csv", "summary.csv", "tables.csv"}));
    for (const QString& name : written) {
        if (readFile(QFile::encodeName(figure.filePath(name))).count('\n') > 1) {
            withRows << name;
        }
    }
    QCOMPARE(withRows, filled);
}

// The figure data grows with the settings and steps, never with the runs.
void KristallReportOutputsTest::largeSweepsFigureDataStaysSmall() {
    const QList<Setting> settings = settingsOf(5, 1);
    constexpr int STEPS = 40;
    std::optional<qint64> smallSize;
    for (const int seeds : {4, 4000}) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(writeTables(folder.path(), madeUpSweep(settings, seeds, STEPS)));
        const QString figure = folder.filePath("figure");
        const Outcome outcome =
            runReport({"--figure-data", figure, folder.filePath("runs.csv"),
                       folder.filePath("steps.csv"), folder.filePath("crystals.csv")});
        QCOMPARE(outcome.exitCode, 0);
        qint64 size = 0;
        for (const QFileInfo& file : QDir(figure).entryInfoList(QDir::Files)) {
            size += file.size();
        }
        if (!smallSize) {
            smallSize = size;
            continue;
        }
        const QString sizes =
            QStringLiteral("%1 bytes for 20 fields, %2 for 20000").arg(*smallSize).arg(size);
        QVERIFY2(size < *smallSize * 11 / 10, qPrintable(sizes));
    }
}

void KristallReportOutputsTest::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<QStringList>("arguments"); // TINY: the tiny file system; IN: the tables
    QTest::addColumn<QByteArray>("oldName");    // a file below TINY before the command
    QTest::addColumn<QByteArray>("failing");    // the file the message names, below TINY

    QTest::newRow("summary replacing a file")
        << QStringList{"--summary", "TINY/keep.csv", "IN/runs.csv"} << QByteArray("keep.csv")
        << QByteArray("keep.csv");
    QTest::newRow("figure data beside a file")
        << QStringList{"--figure-data", "TINY", "IN/steps.csv"} << QByteArray("keep.csv")
        << QByteArray("curves.csv");
    QTest::newRow("merged steps table beside a file")
        << QStringList{"--merge", "TINY", "IN/steps.csv"} << QByteArray("keep.csv")
        << QByteArray("steps.csv");
}

void KristallReportOutputsTest::failedWriteKeepsTheOldFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, oldName);
    QFETCH(QByteArray, failing);

    if (::geteuid() != 0) {
        QSKIP("mounting a file system needs root");
    }
    QTemporaryDir tables;
    QTemporaryDir temporary;
    QVERIFY(tables.isValid() && temporary.isValid());
    // Summary rows, merged rows and the figure data's curves, each well beyond 16 kB.
    QVERIFY(writeTables(tables.path(), madeUpSweep(settingsOf(20, 20), 1, 5)));
    const TinyFileSystem tiny(temporary.path());
    if (!tiny.mounted()) {
        QSKIP("tmpfs cannot be mounted here");
    }
    const QByteArray dir = QFile::encodeName(temporary.path());
    QVERIFY(writeFile(dir + "/" + oldName, OLD_CONTENTS));

    arguments.replaceInStrings(QStringLiteral("TINY"), temporary.path());
    arguments.replaceInStrings(QStringLiteral("IN"), tables.path());
    const Outcome outcome = runReport(arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, "kristall-report: cannot write \"" + dir + "/" + failing +
                              "\": No space left on device\n");
    QCOMPARE(readFile(dir + "/" + oldName), OLD_CONTENTS);
    QCOMPARE(filesBelow(temporary.path()).keys(), QList<QByteArray>{"/" + oldName});
}

void KristallReportOutputsTest::fullDeviceOrStandardOutputIsReported_data() {
    QTest::addColumn<QString>("script"); // $0 kristall-report, $1 the folder with the tables
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("summary into a full device")
        << "\"$0\" --summary \"$1/full\" \"$1/runs.csv\""
        << QByteArray("cannot write \"DIR/full\": No space left on device");
    QTest::newRow("summary on a full standard output")
        << "\"$0\" --summary - \"$1/runs.csv\" > \"$1/full\""
        << QByteArray("cannot write standard output: No space left on device");
    QTest::newRow("summary on a closed standard output")
        << "\"$0\" --summary - \"$1/runs.csv\" >&-"
        << QByteArray("cannot write standard output: Bad file descriptor");
}

void KristallReportOutputsTest::fullDeviceOrStandardOutputIsReported() {
    QFETCH(QString, script);
    QFETCH(QByteArray, message);

    if (::geteuid() != 0) {
        QSKIP("making a device node needs root");
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray dir = QFile::encodeName(folder.path());
    QVERIFY(writeFile(dir + "/runs.csv", readFile(QFile::encodeName(table("runs.csv")))));
    QCOMPARE(::mknod((dir + "/full").constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const Outcome outcome = runShell(script, folder.path());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, "kristall-report: " + message.replace("DIR", dir) + '\n');
}

// Memory that runs out is a failed write like a full disk: one line, status 1, the old summary
// as it was, no temporary file and no merge folder left. The address space is limited for the
// child alone, from too little to load the program up, step by step, until the command
// completes, so that the limit meets the work at many of its stages.
void KristallReportOutputsTest::memoryRunningOut() {
    const QByteArray oldSummary = "old summary\n";
    const kristall::testing::MemoryLimitScan scan = kristall::testing::scanMemoryLimits(
        {8192, 1024, 1 << 21},
        "kristall-report: out of memory: the work needs more than the process may have\n",
        [&](const QString& limit) {
            QTemporaryDir folder;
            kristall::testing::LimitedRun run;
            const QByteArray dir = QFile::encodeName(folder.path());
            if (!folder.isValid() || !writeFile(dir + "/s.csv", oldSummary)) {
                run.changed = "no folder with the old summary could be made";
                return run;
            }
            const QMap<QByteArray, QByteArray> before = filesBelow(folder.path());
            run.outcome = runShell(
                limit + QStringLiteral("; exec \"$0\" --merge \"$1/m\" "
                                       "--compress zst --summary \"$1/s.csv\" "
                                       "%1 %2 %3")
                            .arg(table("runs.csv"), table("steps.csv"), table("crystals.csv")),
                folder.path());
            if (filesBelow(folder.path()) != before) {
                run.changed = "the old summary was replaced or a file or folder added";
            }
            return run;
        },
        [&](const QString& limit) {
            return runShell(limit + "; exec \"$0\" --help > /dev/null", QDir::tempPath());
        });
    if (!scan.skipped.isEmpty()) {
        QSKIP(qPrintable(scan.skipped));
    }
    QVERIFY2(scan.failures.isEmpty(), scan.failures.join('\n').constData());
    QVERIFY(scan.completed);
    QVERIFY2(scan.ranOut, "no limit made the work itself run out of memory");
}

void KristallReportOutputsTest::progressLineOnlyOnATerminal_data() {
    QTest::addColumn<bool>("terminal"); // standard error a terminal, else a pipe

    QTest::newRow("terminal") << true;
    QTest::newRow("pipe") << false;
}

void KristallReportOutputsTest::progressLineOnlyOnATerminal() {
    QFETCH(bool, terminal);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray fifo = QFile::encodeName(folder.filePath("steps.fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    int screen = -1;
    int replica = -1;
    QCOMPARE(::openpty(&screen, &replica, nullptr, nullptr, nullptr), 0);
    const auto closeTerminal = qScopeGuard([&] {
        ::close(screen);
        ::close(replica);
    });

    QProcess report;
    if (terminal) {
        report.setChildProcessModifier([replica] { ::dup2(replica, 2); });
    }
    report.start(QStringLiteral(KRISTALL_REPORT_PATH),
                 {"--merge", folder.path(), QFile::decodeName(fifo)});
    QVERIFY(report.waitForStarted());
    const int writer = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    const auto write = [writer](const QByteArray& bytes) {
        return ::write(writer, bytes.constData(), static_cast<std::size_t>(bytes.size())) ==
               bytes.size();
    };
    QVERIFY(write(STEPS_HEADER));

    // Runs arrive one by one: on a terminal until the line shows, which it does once a second
    // has passed; into a pipe for three seconds, in which it would have shown.
    QByteArray shown;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + (terminal ? std::chrono::minutes(2) : std::chrono::seconds(3));
    int seed = 0;
    while (!shown.contains("tables") && std::chrono::steady_clock::now() < deadline) {
        QVERIFY(write("5,100,1," + QByteArray::number(seed++) + ",1,0,1,1,1\n"));
        shown += readSome(screen, 10);
    }
    ::close(writer);
    QVERIFY(report.waitForFinished(60'000));
    QCOMPARE(report.exitCode(), 0);
    QCOMPARE(readFile(QFile::encodeName(folder.filePath("steps.csv"))).count('\n'), seed + 1);
    QCOMPARE(report.readAllStandardError(), QByteArray());
    if (!terminal) {
        QCOMPARE(shown, QByteArray());
        return;
    }
    // What the report wrote last may still be on its way to this side: a marker written behind
    // it once the report has ended says when all of it is here.
    constexpr char END_MARKER = '\x01';
    QCOMPARE(::write(replica, &END_MARKER, 1), ssize_t{1});
    while (!shown.endsWith(END_MARKER)) {
        const QByteArray more = readSome(screen, 60'000);
        QVERIFY2(!more.isEmpty(), "the end marker did not arrive");
        shown += more;
    }
    shown.chop(1);
    QVERIFY2(shown.contains("0/1 tables"), shown.constData());
    QVERIFY2(shown.endsWith("\r\x1b[K"), shown.constData());
}

// Once the outputs are being committed, an interrupt no longer ends the command: it completes,
// says what it did and exits with 0, every output new. Held here at the one moment a command
// waits inside its commit: the summary for the standard output is written last, into a pipe that
// is full until the test reads it.
void KristallReportOutputsTest::interruptOnceTheCommitHasBegunLetsItComplete() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray fifo = QFile::encodeName(folder.filePath("out.fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    int filler = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(filler >= 0);
    const auto closeEnds = qScopeGuard([&] {
        ::close(reader);
        if (filler >= 0) {
            ::close(filler);
        }
    });
    const QByteArray block(4096, 'x');
    qint64 filled = 0;
    for (ssize_t wrote = 0; (wrote = ::write(filler, block.constData(),
                                             static_cast<std::size_t>(block.size()))) > 0;) {
        filled += wrote;
    }
    QVERIFY(filled > 0);

    QProcess report;
    report.setStandardOutputFile(QFile::decodeName(fifo));
    const QString merged = folder.filePath(QStringLiteral("merged"));
    report.start(QStringLiteral(KRISTALL_REPORT_PATH),
                 {"--merge", merged, "--summary", "-", table("runs.csv"), table("steps.csv")});
    QVERIFY(report.waitForStarted());
    // The merged tables are in place once the commit's renames are done; the summary then waits
    // for room in the pipe.
    const QByteArray runs = readFile(QFile::encodeName(table("runs.csv")));
    const QByteArray steps = readFile(QFile::encodeName(table("steps.csv")));
    const QByteArray mergedRuns = QFile::encodeName(merged + "/runs.csv");
    const QByteArray mergedSteps = QFile::encodeName(merged + "/steps.csv");
    QVERIFY(QTest::qWaitFor(
        [&] {
            return report.state() != QProcess::Running ||
                   (readFile(mergedRuns) == runs && readFile(mergedSteps) == steps);
        },
        kristall::testing::PROGRAM_TIMEOUT_MS));
    QCOMPARE(report.state(), QProcess::Running);
    QCOMPARE(::kill(static_cast<pid_t>(report.processId()), SIGINT), 0);
    QVERIFY(QTest::qWaitFor([&] { return !signalPending(report.processId(), SIGINT); },
                            kristall::testing::PROGRAM_TIMEOUT_MS));

    ::close(filler);
    filler = -1;
    QByteArray drained;
    pollfd wait{reader, POLLIN, 0};
    for (;;) {
        QVERIFY(::poll(&wait, 1, kristall::testing::PROGRAM_TIMEOUT_MS) > 0);
        char buffer[4096];
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got > 0) {
            drained.append(buffer, got);
        }
    }
    const Outcome outcome = kristall::testing::finishProgram(report);
    QVERIFY2(outcome.exitedWith(0), outcome.err.constData());
    QCOMPARE(outcome.err, QByteArray());
    QVERIFY(drained.startsWith(block));
    QVERIFY(drained.mid(filled).startsWith("speed,crystals,pause,fields,runs,"));
    QCOMPARE(readFile(mergedRuns), runs);
    QCOMPARE(readFile(mergedSteps), steps);
}

QTEST_GUILESS_MAIN(KristallReportOutputsTest)
#include "tst_kristall_report_outputs.moc"
